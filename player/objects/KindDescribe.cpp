/*
 * Fills font, text and button records from JSON objects. Failures return false with a message in
 * error; the text and button functions call LoadResources only after all fields were read.
 */
#include "KindDescribe.h"

#include <QJsonArray>

#include "bookdesc/BookDescription.h"
#include "bookdesc/RecordJson.h"
#include "Button.h"
#include "TextObject.h"

bool FontField(const QJsonObject& d, TFontData& font, std::string& error, int defaultHeight,
               const std::string& defaultFace) {
    // A description without "Font" is no error and leaves the font untouched.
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
    // The whole font record is set up first, so that Weight, Italic and Color can then overwrite
    // single values in it. In the other order their values would be lost.
    InitFontRecord(font, int(height), false, face.c_str());
    if (DescIntField(f, "Weight", font.LogFont.lfWeight, error) && DescIntField(f, "Italic", font.LogFont.lfItalic, error) &&
        DescIntField(f, "Color", font.Color, error))
        return true;
    error = DescAt("Font", error);
    return false;
}

bool DescribeText(const QJsonObject& d, TData& record, std::string& error) {
    // Guards against a record of another kind, which the cast turns into null.
    auto* r = dynamic_cast<TTextData*>(&record);
    if (!r) {
        error = "text record expected";
        return false;
    }
    if (!fields::Describe(d, *r, error)) return false;
    r->LoadResources();
    return true;
}

bool DescribeButton(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TButtonData*>(&record);
    if (!r) {
        error = "button record expected";
        return false;
    }
    if (!fields::Describe(d, *r, error)) return false;
    r->LoadResources();
    return true;
}
