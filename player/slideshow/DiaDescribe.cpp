#include "DiaDescribe.h"

#include <QJsonArray>

#include "DiaData.h"
#include "bookdesc/BookDescription.h"
#include "bookdesc/RecordJson.h"

bool DescribeDiaWindow(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TDiaWindowData*>(&record);
    if (!r) {
        error = "slide-window record expected";
        return false;
    }
    // A picture given by its file name alone takes the default entry.
    QJsonObject desc = d;
    desc.remove("BackgroundColor");
    // Descriptions before ShowReserved gave the show's reserved bytes with the window's.
    if (desc.contains("Reserved") && !desc.contains("ShowReserved")) desc["ShowReserved"] = desc["Reserved"];
    if (d["Pictures"].isArray()) {
        QJsonArray pictures = d["Pictures"].toArray();
        for (QJsonValueRef p : pictures)
            if (p.isString()) p = QJsonObject{{"Path", p.toString()}};
        desc["Pictures"] = pictures;
    }
    r->Thumb = DiaThumbSize();
    if (!fields::Describe(desc, *r, error)) return false;
    const plat::TSize thumb = r->Thumb;
    if (thumb.cx < 1 || thumb.cx > 1024 || thumb.cy < 1 || thumb.cy > 1024) {
        error = (thumb.cx < 1 || thumb.cx > 1024 ? "ThumbWidth" : "ThumbHeight") + std::string(": 1 to 1024 expected");
        return false;
    }
    DiaThumbSize() = thumb;
    if (d.contains("BackgroundColor")) {
        if (!DescIntField(d, "BackgroundColor", r->Options.Background.Color1, error)) return false;
        r->Options.Background.RebuildBrush();
    }
    r->LoadResources();
    return true;
}

// The show's reserved bytes are dumped where they differ from the window's.
QJsonObject DumpDiaWindow(TData& data) {
    QJsonObject o = fields::DumpAs<TDiaWindowData>(data);
    if (o["ShowReserved"] == o["Reserved"]) o.remove("ShowReserved");
    return o;
}
