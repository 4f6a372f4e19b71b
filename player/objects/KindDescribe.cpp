#include "KindDescribe.h"

#include <QJsonArray>

#include "bookdesc/BookDescription.h"
#include "Button.h"
#include "TextObject.h"

bool FontField(const QJsonObject& d, TFontData& font, std::string& error, int defaultHeight,
               const std::string& defaultFace) {
    if (!d.contains("Font")) return true;
    QJsonObject f;
    int32_t height = defaultHeight;
    std::string face = defaultFace;
    if (!DescObjectField(d, "Font", f, error)) return false;
    if (!DescKeys(f, {"Face", "Height", "Weight", "Italic", "Color"}, "", error) ||
        !DescIntField(f, "Height", height, error) || !DescTextField(f, "Face", face, error, 31)) {
        error = DescAt("Font", error);
        return false;
    }
    InitFontRecord(font, int(height), false, face.c_str());
    if (DescIntField(f, "Weight", font.LogFont.lfWeight, error) && DescIntField(f, "Italic", font.LogFont.lfItalic, error) &&
        DescIntField(f, "Color", font.Color, error))
        return true;
    error = DescAt("Font", error);
    return false;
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
    std::vector<int32_t> offset;
    if (!DescTextField(d, "Text", r->Text, error) || !DescIntField(d, "ShadowColor", r->ShadowColor, error) ||
        !DescIntField(d, "Angle", r->Angle, error) || !DescIntField(d, "Alignment", r->Alignment, error) ||
        !FontField(d, r->FontData, error) || !DescIntList(d, "ShadowOffset", offset, error))
        return false;
    if (d.contains("ShadowOffset")) {
        if (offset.size() != 2) {
            error = "ShadowOffset: two numbers expected";
            return false;
        }
        r->ShadowOffset[0] = offset[0];
        r->ShadowOffset[1] = offset[1];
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
    if (!DescTextField(d, "Caption", r->Caption, error)) return false;
    for (int k = 1; k <= 3; ++k) {
        const std::string key = "Picture" + std::to_string(k);
        if (!DescTextField(d, key.c_str(), r->PictureName(k), error)) return false;
    }
    if (!DescIntField(d, "Style", r->Style, error) || !DescIntField(d, "FaceColor", r->FaceColor, error) ||
        !DescIntField(d, "Alignment", r->Alignment, error) || !DescIntField(d, "IconIndex", r->IconIndex, error) ||
        !DescIntField(d, "CursorIndex", r->CursorIndex, error) || !DescIntField(d, "FrameCount", r->FrameCount, error) ||
        !DescIntField(d, "FrameIndex", r->FrameIndex, error) || !DescIntField(d, "Transparent1", r->Transparent1, error) ||
        !DescIntField(d, "Transparent2", r->Transparent2, error) || !DescIntField(d, "Transparent3", r->Transparent3, error) ||
        !DescIntField(d, "KeyColor1", r->KeyColor1, error) || !DescIntField(d, "KeyColor2", r->KeyColor2, error) ||
        !DescIntField(d, "KeyColor3", r->KeyColor3, error) || !FontField(d, r->Font, error))
        return false;
    QJsonArray actions;
    if (!DescArrayField(d, "actions", actions, error)) return false;
    if (actions.size() > 4) {
        error = "actions: a button has at most four actions";
        return false;
    }
    if (!DescEachObject(d, "actions", error, [&](const QJsonObject& a, int i, std::string& e) {
            return DescAction(a, r->Actions[size_t(i)], e);
        }))
        return false;
    r->LoadResources();
    return true;
}
