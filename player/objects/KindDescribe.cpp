#include "KindDescribe.h"

#include <QJsonArray>

#include "bookdesc/BookDescription.h"
#include "Button.h"
#include "TextObject.h"

bool FontField(const QJsonObject& d, TFontData& font, std::string& error) {
    if (!d.contains("Font")) return true;
    const QJsonObject f = d["Font"].toObject();
    if (!DescKeys(f, {"Face", "Height", "Weight", "Italic", "Color"}, "Font", error)) return false;
    int64_t height = 17;
    if (!DescInt(f, "Height", height, error)) return false;
    const std::string face = f.contains("Face") ? DescText(f["Face"]) : std::string("Arial");
    InitFontRecord(font, int(height), false, face.c_str());
    return DescIntField(f, "Weight", font.LogFont.lfWeight, error) && DescIntField(f, "Italic", font.LogFont.lfItalic, error) &&
           DescIntField(f, "Color", font.Color, error);
}

const std::vector<std::string> kTextDescKeys = {"Text", "ShadowColor", "ShadowOffset", "Angle", "Alignment", "Font"};
const std::vector<std::string> kButtonDescKeys = {
    "Caption",    "Picture1",   "Picture2",   "Picture3",     "Style",        "FaceColor",    "Alignment",
    "IconIndex",  "CursorIndex", "FrameCount", "FrameIndex",  "Transparent1", "Transparent2", "Transparent3",
    "KeyColor1",  "KeyColor2",  "KeyColor3",  "Font",         "actions"};

bool DescribeText(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TTextData*>(&record);
    if (!r) {
        error = "text record expected";
        return false;
    }
    if (d.contains("Text")) r->Text = DescText(d["Text"]);
    if (!DescIntField(d, "ShadowColor", r->ShadowColor, error) || !DescIntField(d, "Angle", r->Angle, error) ||
        !DescIntField(d, "Alignment", r->Alignment, error) || !FontField(d, r->FontData, error))
        return false;
    const QJsonArray offset = d["ShadowOffset"].toArray();
    if (offset.size() == 2) {
        r->ShadowOffset[0] = offset[0].toInt();
        r->ShadowOffset[1] = offset[1].toInt();
    }
    r->LoadResources();
    return true;
}

bool DescribeButton(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TButtonData*>(&record);
    if (!r) {
        error = "button record expected";
        return false;
    }
    if (d.contains("Caption")) r->Caption = DescText(d["Caption"]);
    for (int k = 1; k <= 3; ++k) {
        const std::string key = "Picture" + std::to_string(k);
        if (d.contains(key.c_str())) r->PictureName(k) = DescText(d[key.c_str()]);
    }
    if (!DescIntField(d, "Style", r->Style, error) || !DescIntField(d, "FaceColor", r->FaceColor, error) ||
        !DescIntField(d, "Alignment", r->Alignment, error) || !DescIntField(d, "IconIndex", r->IconIndex, error) ||
        !DescIntField(d, "CursorIndex", r->CursorIndex, error) || !DescIntField(d, "FrameCount", r->FrameCount, error) ||
        !DescIntField(d, "FrameIndex", r->FrameIndex, error) || !DescIntField(d, "Transparent1", r->Transparent1, error) ||
        !DescIntField(d, "Transparent2", r->Transparent2, error) || !DescIntField(d, "Transparent3", r->Transparent3, error) ||
        !DescIntField(d, "KeyColor1", r->KeyColor1, error) || !DescIntField(d, "KeyColor2", r->KeyColor2, error) ||
        !DescIntField(d, "KeyColor3", r->KeyColor3, error) || !FontField(d, r->Font, error))
        return false;
    const QJsonArray actions = d["actions"].toArray();
    if (actions.size() > 4) {
        error = "a button has at most four actions";
        return false;
    }
    for (int i = 0; i < actions.size(); ++i)
        if (!DescAction(actions[i].toObject(), r->Actions[size_t(i)], error)) return false;
    r->LoadResources();
    return true;
}
