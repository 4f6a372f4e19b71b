#include "WebMediaDescribe.h"

#include "core/ObjectKind.h"
#include "IEData.h"
#include "bookdesc/BookDescription.h"
#include "core/ObjectFactory.h"
#include "media/dxshow/DXShowData.h"

bool DescribeDXShowData(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TDXShowData*>(&record);
    if (!r) {
        error = "DirectShow record expected";
        return false;
    }
    if (!DescTextField(d, "Path", r->Path, error)) return false;
    return true;
}

bool DescribeIEData(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TIEData*>(&record);
    if (!r) {
        error = "HTML window record expected";
        return false;
    }
    if (!DescTextField(d, "Address", r->Address, error)) return false;
    return true;
}

void RegisterWebMediaDescribers() {
    RegisterDataFactory(ObjectKind::DXShow, CreateDXShowData);
    RegisterDataDescriber(ObjectKind::DXShow, DescribeDXShowData, {"Path"});
    RegisterDataFactory(ObjectKind::HTMLWindow, CreateIEData);
    RegisterDataDescriber(ObjectKind::HTMLWindow, DescribeIEData, {"Address"});
}
