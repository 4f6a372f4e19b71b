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
    if (!fields::Describe(d, *r, error)) return false;
    r->LoadResources();
    return true;
}

void RegisterObjectDescribers() {
    RegisterDataFactory(ObjectKind::Text, CreateTextData);
    RegisterDataFactory(ObjectKind::Button, CreateButtonData);
    RegisterDataDescriber(ObjectKind::Text, DescribeText, fields::Keys<TTextData>());
    fields::RegisterDataDumper(ObjectKind::Text, fields::DumpAs<TTextData>);
    RegisterDataDescriber(ObjectKind::Button, DescribeButton, fields::Keys<TButtonData>());
    fields::RegisterDataDumper(ObjectKind::Button, fields::DumpAs<TButtonData>);
    RegisterDataFactory(ObjectKind::Document, CreateTextDocData);
    RegisterDataFactory(ObjectKind::TranspDocument, CreateTextDocData);
    RegisterDataDescriber(ObjectKind::Document, DescribeTextDoc, fields::Keys<TTextDocData>());
    RegisterDataDescriber(ObjectKind::TranspDocument, DescribeTextDoc, fields::Keys<TTextDocData>());
    fields::RegisterDataDumper(ObjectKind::Document, fields::DumpAs<TTextDocData>);
    fields::RegisterDataDumper(ObjectKind::TranspDocument, fields::DumpAs<TTextDocData>);
    RegisterDbControlDescribers();
}
