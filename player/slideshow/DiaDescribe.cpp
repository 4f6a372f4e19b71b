#include "DiaDescribe.h"

#include <QJsonArray>

#include "core/ObjectKind.h"
#include "DiaData.h"
#include "bookdesc/BookDescription.h"
#include "core/ObjectFactory.h"

bool DescribeDiaWindow(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TDiaWindowData*>(&record);
    if (!r) {
        error = "slide-window record expected";
        return false;
    }
    TDiaOption& o = r->Options;
    if (!DescTextField(d, "PictureFolder", r->PictureFolder, error)) return false;
    if (!DescTextField(d, "ThumbFolder", r->ThumbFolder, error)) return false;
    if (!DescTextField(d, "ThumbExtension", r->ThumbExtension, error)) return false;
    if (!DescTextField(d, "BackgroundSound", o.BackgroundSound, error)) return false;
    if (!DescTextField(d, "HeaderText", o.HeaderText, error)) return false;
    if (!DescTextField(d, "FooterText", o.FooterText, error)) return false;
    std::vector<std::string> pictures;
    if (!DescTextList(d, "Pictures", pictures, error)) return false;
    for (const std::string& p : pictures) o.Pictures.push_back(std::make_unique<TDiaFileInfo>(p));
    plat::TSize thumb = DiaThumbSize();
    if (!DescIntField(d, "ThumbWidth", thumb.cx, error) || !DescIntField(d, "ThumbHeight", thumb.cy, error)) return false;
    if (thumb.cx < 1 || thumb.cx > 1024 || thumb.cy < 1 || thumb.cy > 1024) {
        error = (thumb.cx < 1 || thumb.cx > 1024 ? "ThumbWidth" : "ThumbHeight") + std::string(": 1 to 1024 expected");
        return false;
    }
    DiaThumbSize() = thumb;
    if (d.contains("BackgroundColor")) {
        if (!DescIntField(d, "BackgroundColor", o.Background.Color1, error)) return false;
        o.Background.RebuildBrush();
    }
    const bool ok = DescIntField(d, "ListColor", r->ListColor, error) &&
                    DescIntField(d, "SelectionColor", r->SelectionColor, error) &&
                    DescIntField(d, "ViewerColor", r->ViewerColor, error) && DescIntField(d, "Endless", o.Endless, error) &&
                    DescIntField(d, "Transition", o.Transition, error) &&
                    DescIntField(d, "TransitionTime", o.TransitionTime, error) &&
                    DescIntField(d, "PageTime", o.PageTime, error) &&
                    DescIntField(d, "PcdResolution", o.PcdResolution, error) &&
                    DescIntField(d, "PcdColorDepth", o.PcdColorDepth, error) &&
                    DescIntField(d, "BackgroundSoundOn", o.BackgroundSoundOn, error) &&
                    DescIntField(d, "HeaderAlign", o.HeaderAlign, error) &&
                    DescIntField(d, "FooterAlign", o.FooterAlign, error) && DescIntField(d, "NextKey", o.NextKey, error) &&
                    DescIntField(d, "PrevKey", o.PrevKey, error) && DescIntField(d, "CancelKey", o.CancelKey, error);
    if (ok) r->LoadResources();
    return ok;
}

void RegisterSlideShowDescribers() {
    RegisterDiaStrings();
    RegisterDataFactory(ObjectKind::DiaWindow, CreateDiaWindowData);
    RegisterDataDescriber(ObjectKind::DiaWindow, DescribeDiaWindow,
                          {"PictureFolder", "ThumbFolder", "ThumbExtension", "ListColor", "SelectionColor",
                           "ViewerColor", "ThumbWidth", "ThumbHeight", "Pictures", "BackgroundColor", "Endless",
                           "Transition", "TransitionTime", "PageTime", "PcdResolution", "PcdColorDepth",
                           "BackgroundSoundOn", "BackgroundSound", "HeaderText", "FooterText", "HeaderAlign",
                           "FooterAlign", "NextKey", "PrevKey", "CancelKey"});
}
