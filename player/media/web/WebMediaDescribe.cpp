/*
 * Ties the DirectShow and HTML window record kinds to the book writer: registration gives each
 * kind a factory, a JSON describer with its list of keys, and a dumper. A describer checks the
 * generic record's real type and leaves the fields to the shared field templates.
 */
#include "WebMediaDescribe.h"

#include "core/ObjectKind.h"
#include "IEData.h"
#include "bookdesc/BookDescription.h"
#include "bookdesc/RecordJson.h"
#include "core/ObjectFactory.h"
#include "media/dxshow/DXShowData.h"

bool DescribeDXShowData(const QJsonObject& d, TData& record, std::string& error) {
    // The cast gives null for a record of another kind, so the call ends with an error text before
    // a field is touched.
    auto* r = dynamic_cast<TDXShowData*>(&record);
    if (!r) {
        error = "DirectShow record expected";
        return false;
    }
    return fields::Describe(d, *r, error);
}

bool DescribeIEData(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TIEData*>(&record);
    if (!r) {
        error = "HTML window record expected";
        return false;
    }
    return fields::Describe(d, *r, error);
}

void RegisterWebMediaDescribers() {
    RegisterDataFactory(ObjectKind::DXShow, CreateDXShowData);
    RegisterDataDescriber(ObjectKind::DXShow, DescribeDXShowData, fields::Keys<TDXShowData>());
    fields::RegisterDataDumper(ObjectKind::DXShow, fields::DumpAs<TDXShowData>);
    RegisterDataFactory(ObjectKind::HTMLWindow, CreateIEData);
    RegisterDataDescriber(ObjectKind::HTMLWindow, DescribeIEData, fields::Keys<TIEData>());
    fields::RegisterDataDumper(ObjectKind::HTMLWindow, fields::DumpAs<TIEData>);
}
