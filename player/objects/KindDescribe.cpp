#include "KindDescribe.h"

#include <QJsonArray>

#include "bookdesc/BookDescription.h"
#include "Button.h"
#include "TextObject.h"

namespace {


bool FontField(const QJsonObject& d, TFontData& font, std::string& error) {
    if (!d.contains("Font")) return true;
    const QJsonObject f = d["Font"].toObject();
    int64_t height = 17;
    if (!DescInt(f, "Height", height, error)) return false;
    const std::string face = f.contains("Face") ? DescText(f["Face"]) : std::string("Arial");
    InitFontRecord(font, int(height), false, face.c_str());
    return DescIntField(f, "Weight", font.LogFont.lfWeight, error) && DescIntField(f, "Italic", font.LogFont.lfItalic, error) &&
           DescIntField(f, "Color", font.Color, error);
}

bool ActionField(const QJsonObject& o, TActionStruct& a, std::string& error) {
    if (!DescIntField(o, "Code", a.Code, error) || !DescIntField(o, "Flags", a.Flags, error) ||
        !DescIntField(o, "Param", a.Param, error) || !DescIntField(o, "TargetId", a.TargetId, error) ||
        !DescIntField(o, "StartDelay", a.StartDelay, error) || !DescIntField(o, "WaitForPrevious", a.WaitForPrevious, error))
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
        if (!ActionField(actions[i].toObject(), r->Actions[size_t(i)], error)) return false;
    r->LoadResources();
    return true;
}
