#include "KindDescribe.h"

#include <QJsonArray>

#include "BookDescription.h"
#include "Button.h"
#include "TextObject.h"

namespace {

template <class T>
bool IntField(const QJsonObject& o, const char* key, T& target, std::string& error) {
    int64_t v = 0;
    if (!o.contains(key)) return true;
    if (!DescInt(o, key, v, error)) return false;
    target = static_cast<T>(v);
    return true;
}

bool FontField(const QJsonObject& d, TFontData& font, std::string& error) {
    if (!d.contains("Font")) return true;
    const QJsonObject f = d["Font"].toObject();
    int64_t height = 17;
    if (!DescInt(f, "Height", height, error)) return false;
    const std::string face = f.contains("Face") ? DescText(f["Face"]) : std::string("Arial");
    InitFontRecord(font, int(height), false, face.c_str());
    return IntField(f, "Weight", font.LogFont.lfWeight, error) && IntField(f, "Italic", font.LogFont.lfItalic, error) &&
           IntField(f, "Color", font.Color, error);
}

bool ActionField(const QJsonObject& o, TActionStruct& a, std::string& error) {
    if (!IntField(o, "Code", a.Code, error) || !IntField(o, "Flags", a.Flags, error) ||
        !IntField(o, "Param", a.Param, error) || !IntField(o, "TargetId", a.TargetId, error) ||
        !IntField(o, "StartDelay", a.StartDelay, error) || !IntField(o, "WaitForPrevious", a.WaitForPrevious, error))
        return false;
    if (o["Enabled"].toBool()) a.Flags |= 0x1;
    if (o.contains("Text1")) a.Text1 = DescText(o["Text1"]);
    if (o.contains("Text2")) a.Text2 = DescText(o["Text2"]);
    return true;
}

}  // namespace

bool DescribeText(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TTextData*>(&record);
    if (!r) {
        error = "text record expected";
        return false;
    }
    if (d.contains("Text")) r->Text = DescText(d["Text"]);
    if (!IntField(d, "ShadowColor", r->ShadowColor, error) || !IntField(d, "Angle", r->Angle, error) ||
        !IntField(d, "Alignment", r->Alignment, error) || !FontField(d, r->FontData, error))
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
    if (!IntField(d, "Style", r->Style, error) || !IntField(d, "FaceColor", r->FaceColor, error) ||
        !IntField(d, "Alignment", r->Alignment, error) || !IntField(d, "IconIndex", r->IconIndex, error) ||
        !IntField(d, "CursorIndex", r->CursorIndex, error) || !IntField(d, "FrameCount", r->FrameCount, error) ||
        !IntField(d, "FrameIndex", r->FrameIndex, error) || !IntField(d, "Transparent1", r->Transparent1, error) ||
        !IntField(d, "Transparent2", r->Transparent2, error) || !IntField(d, "Transparent3", r->Transparent3, error) ||
        !IntField(d, "KeyColor1", r->KeyColor1, error) || !IntField(d, "KeyColor2", r->KeyColor2, error) ||
        !IntField(d, "KeyColor3", r->KeyColor3, error) || !FontField(d, r->Font, error))
        return false;
    const QJsonArray actions = d["actions"].toArray();
    if (actions.size() > 4) {
        error = "a button has at most four actions";
        return false;
    }
    for (int i = 0; i < actions.size(); ++i)
        if (!ActionField(actions[i].toObject(), r->Actions[size_t(i)], error)) return false;
    r->LoadResources();
    return true;
}
