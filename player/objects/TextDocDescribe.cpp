#include "TextDocDescribe.h"

#include "core/ObjectKind.h"
#include "DbControlsDescribe.h"

#include <cstring>

#include "bookdesc/BookDescription.h"
#include "Button.h"
#include "KindDescribe.h"
#include "TextObject.h"
#include "TextDoc.h"
#include "core/ObjectFactory.h"

bool DescribeTextDoc(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TTextDocData*>(&record);
    if (!r) {
        error = "document record expected";
        return false;
    }
    if (d.contains("Text")) r->Text = DescText(d["Text"]);
    if (d.contains("FileName")) r->FileName = DescText(d["FileName"]);
    if (!DescIntField(d, "BackColor", r->BackColor, error) || !DescIntField(d, "Margin", r->Margin, error) ||
        !DescIntField(d, "Transparent", r->Transparent, error))
        return false;
    if (d.contains("Reserved")) {
        const QByteArray raw = QByteArray::fromHex(d["Reserved"].toString().toLatin1());
        std::memcpy(r->Reserved, raw.constData(), std::min<size_t>(sizeof r->Reserved, size_t(raw.size())));
    }
    if (d.contains("Font")) {
        const QJsonObject f = d["Font"].toObject();
        if (!DescKeys(f, {"Face", "Height", "Weight", "Italic", "Color"}, "Font", error)) return false;
        int64_t height = r->FontData.LogFont.lfHeight;
        if (!DescInt(f, "Height", height, error)) return false;
        const std::string face = f.contains("Face") ? DescText(f["Face"]) : std::string(r->FontData.LogFont.lfFaceName);
        InitFontRecord(r->FontData, int(height), false, face.c_str());
        if (!DescIntField(f, "Weight", r->FontData.LogFont.lfWeight, error) ||
            !DescIntField(f, "Italic", r->FontData.LogFont.lfItalic, error) ||
            !DescIntField(f, "Color", r->FontData.Color, error))
            return false;
    }
    if (d.contains("ScrollBar")) {
        const QJsonObject s = d["ScrollBar"].toObject();
        TBitmapScrollBar& b = r->ScrollBarTemplate;
        if (!DescKeys(s, {"BarColor", "BeforeColor", "AfterColor", "GrooveThickness", "RepeatInterval", "ThumbStyle",
                          "ArrowStyle", "TickMarks", "Transparent", "FillGroove", "Border"},
                      "ScrollBar", error))
            return false;
        if (!DescIntField(s, "BarColor", b.BarColor, error) || !DescIntField(s, "BeforeColor", b.BeforeColor, error) ||
            !DescIntField(s, "AfterColor", b.AfterColor, error) ||
            !DescIntField(s, "GrooveThickness", b.GrooveThickness, error) ||
            !DescIntField(s, "RepeatInterval", b.RepeatInterval, error) ||
            !DescIntField(s, "ThumbStyle", b.ThumbStyle, error) || !DescIntField(s, "ArrowStyle", b.ArrowStyle, error) ||
            !DescIntField(s, "TickMarks", b.TickMarks, error) || !DescIntField(s, "Transparent", b.Transparent, error) ||
            !DescIntField(s, "FillGroove", b.FillGroove, error) || !DescIntField(s, "Border", b.Border, error))
            return false;
    }
    r->LoadResources();
    return true;
}

namespace {
const std::vector<std::string> kTextDocDescKeys = {"Text", "FileName", "BackColor", "Margin", "Transparent",
                                                    "Reserved", "Font", "ScrollBar"};
}  // namespace

void RegisterObjectDescribers() {
    RegisterDataFactory(ObjectKind::Text, CreateTextData);
    RegisterDataFactory(ObjectKind::Button, CreateButtonData);
    RegisterDataDescriber(ObjectKind::Text, DescribeText, kTextDescKeys);
    RegisterDataDescriber(ObjectKind::Button, DescribeButton, kButtonDescKeys);
    RegisterDataFactory(ObjectKind::Document, CreateTextDocData);
    RegisterDataFactory(ObjectKind::TranspDocument, CreateTextDocData);
    RegisterDataDescriber(ObjectKind::Document, DescribeTextDoc, kTextDocDescKeys);
    RegisterDataDescriber(ObjectKind::TranspDocument, DescribeTextDoc, kTextDocDescKeys);
    RegisterDbControlDescribers();
}
