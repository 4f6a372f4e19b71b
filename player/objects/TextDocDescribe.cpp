#include "TextDocDescribe.h"

#include <cstring>

#include "BookDescription.h"
#include "Button.h"
#include "KindDescribe.h"
#include "TextObject.h"
#include "TextDoc.h"
#include "core/ObjectFactory.h"

namespace {

template <class T>
bool IntField(const QJsonObject& o, const char* key, T& target, std::string& error) {
    int64_t v = 0;
    if (!o.contains(key)) return true;
    if (!DescInt(o, key, v, error)) return false;
    target = static_cast<T>(v);
    return true;
}

}  // namespace

bool DescribeTextDoc(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TTextDocData*>(&record);
    if (!r) {
        error = "document record expected";
        return false;
    }
    if (d.contains("Text")) r->Text = DescText(d["Text"]);
    if (d.contains("FileName")) r->FileName = DescText(d["FileName"]);
    if (!IntField(d, "BackColor", r->BackColor, error) || !IntField(d, "Margin", r->Margin, error) ||
        !IntField(d, "Transparent", r->Transparent, error))
        return false;
    if (d.contains("Reserved")) {
        const QByteArray raw = QByteArray::fromHex(d["Reserved"].toString().toLatin1());
        std::memcpy(r->Reserved, raw.constData(), std::min<size_t>(sizeof r->Reserved, size_t(raw.size())));
    }
    if (d.contains("Font")) {
        const QJsonObject f = d["Font"].toObject();
        int64_t height = r->FontData.LogFont.lfHeight;
        if (!DescInt(f, "Height", height, error)) return false;
        const std::string face = f.contains("Face") ? DescText(f["Face"]) : std::string(r->FontData.LogFont.lfFaceName);
        InitFontRecord(r->FontData, int(height), false, face.c_str());
        if (!IntField(f, "Weight", r->FontData.LogFont.lfWeight, error) ||
            !IntField(f, "Italic", r->FontData.LogFont.lfItalic, error) ||
            !IntField(f, "Color", r->FontData.Color, error))
            return false;
    }
    if (d.contains("ScrollBar")) {
        const QJsonObject s = d["ScrollBar"].toObject();
        TBitmapScrollBar& b = r->ScrollBarTemplate;
        if (!IntField(s, "BarColor", b.BarColor, error) || !IntField(s, "BeforeColor", b.BeforeColor, error) ||
            !IntField(s, "AfterColor", b.AfterColor, error) ||
            !IntField(s, "GrooveThickness", b.GrooveThickness, error) ||
            !IntField(s, "RepeatInterval", b.RepeatInterval, error) ||
            !IntField(s, "ThumbStyle", b.ThumbStyle, error) || !IntField(s, "ArrowStyle", b.ArrowStyle, error) ||
            !IntField(s, "TickMarks", b.TickMarks, error) || !IntField(s, "Transparent", b.Transparent, error) ||
            !IntField(s, "FillGroove", b.FillGroove, error) || !IntField(s, "Border", b.Border, error))
            return false;
    }
    r->LoadResources();
    return true;
}

void RegisterObjectDescribers() {
    RegisterDataFactory(0, CreateTextData);
    RegisterDataFactory(6, CreateButtonData);
    RegisterDataDescriber(0, DescribeText);
    RegisterDataDescriber(6, DescribeButton);
    RegisterDataFactory(8, CreateTextDocData);
    RegisterDataFactory(15, CreateTextDocData);
    RegisterDataDescriber(8, DescribeTextDoc);
    RegisterDataDescriber(15, DescribeTextDoc);
}
