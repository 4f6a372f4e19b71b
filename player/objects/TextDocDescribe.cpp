#include "TextDocDescribe.h"

#include "core/ObjectKind.h"
#include "DbControlsDescribe.h"

#include <cstring>

#include "bookdesc/BookDescription.h"
#include "bookdesc/RecordJson.h"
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
    if (!DescTextField(d, "Text", r->Text, error)) return false;
    if (!DescTextField(d, "FileName", r->FileName, error)) return false;
    if (!DescIntField(d, "BackColor", r->BackColor, error) || !DescIntField(d, "Margin", r->Margin, error) ||
        !DescIntField(d, "Transparent", r->Transparent, error))
        return false;
    if (d.contains("Reserved")) {
        const QJsonValue v = d["Reserved"];
        const QByteArray text = v.toString().toLatin1();
        const QByteArray raw = QByteArray::fromHex(text);
        if (!v.isString() || text.size() != 2 * raw.size() || size_t(raw.size()) > sizeof r->Reserved ||
            raw.toHex().compare(text, Qt::CaseInsensitive) != 0) {
            error = "Reserved: at most " + std::to_string(sizeof r->Reserved) + " hexadecimal bytes expected";
            return false;
        }
        std::memcpy(r->Reserved, raw.constData(), size_t(raw.size()));
    }
    if (!FontField(d, r->FontData, error, r->FontData.LogFont.lfHeight, r->FontData.LogFont.lfFaceName)) return false;
    if (d.contains("ScrollBar")) {
        QJsonObject s;
        TBitmapScrollBar& b = r->ScrollBarTemplate;
        if (!DescObjectField(d, "ScrollBar", s, error)) return false;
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
            !DescIntField(s, "FillGroove", b.FillGroove, error) || !DescIntField(s, "Border", b.Border, error)) {
            error = DescAt("ScrollBar", error);
            return false;
        }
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
    RegisterDataDescriber(ObjectKind::Text, DescribeText, fields::Keys<TTextData>());
    fields::RegisterDataDumper(ObjectKind::Text, fields::DumpAs<TTextData>);
    RegisterDataDescriber(ObjectKind::Button, DescribeButton, fields::Keys<TButtonData>());
    fields::RegisterDataDumper(ObjectKind::Button, fields::DumpAs<TButtonData>);
    RegisterDataFactory(ObjectKind::Document, CreateTextDocData);
    RegisterDataFactory(ObjectKind::TranspDocument, CreateTextDocData);
    RegisterDataDescriber(ObjectKind::Document, DescribeTextDoc, kTextDocDescKeys);
    RegisterDataDescriber(ObjectKind::TranspDocument, DescribeTextDoc, kTextDocDescKeys);
    RegisterDbControlDescribers();
}
