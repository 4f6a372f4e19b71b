#include "AnimationDescribe.h"

#include "AnimationObjects.h"
#include "core/ObjectKind.h"
#include "SlideOverview.h"
#include "bookdesc/BookDescription.h"
#include "core/ObjectFactory.h"

namespace {

template <class T>
T* RecordOf(TData& record, const char* what, std::string& error) {
    auto* r = dynamic_cast<T*>(&record);
    if (!r) error = std::string(what) + " record expected";
    return r;
}

}  // namespace

bool DescribeFlx(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = RecordOf<TFLXData>(record, "animation", error);
    if (!r) return false;
    if (!DescTextField(d, "FileName", r->FileName, error)) return false;
    return DescIntField(d, "Value", r->Value, error) && DescIntField(d, "Options", r->Options, error);
}

bool DescribeAbp(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = RecordOf<TABPData>(record, "animated bitmap", error);
    if (!r) return false;
    if (!DescTextField(d, "FileName", r->FileName, error)) return false;
    return true;
}

bool DescribeBmpCont(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = RecordOf<TBmpContData>(record, "slide overview", error);
    if (!r) return false;
    if (!DescTextField(d, "FileName", r->FileName, error)) return false;
    return true;
}

void RegisterAnimationDescribers() {
    RegisterDataFactory(ObjectKind::Animation, CreateFLXData);
    RegisterDataDescriber(ObjectKind::Animation, DescribeFlx, {"FileName", "Value", "Options"});
    RegisterDataFactory(ObjectKind::ABP, CreateABPData);
    RegisterDataDescriber(ObjectKind::ABP, DescribeAbp, {"FileName"});
    RegisterDataFactory(ObjectKind::SlideOverview, CreateBmpContData);
    RegisterDataDescriber(ObjectKind::SlideOverview, DescribeBmpCont, {"FileName"});
}
