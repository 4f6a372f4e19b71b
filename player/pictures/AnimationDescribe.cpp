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
    if (d.contains("FileName")) r->FileName = DescText(d["FileName"]);
    return DescIntField(d, "Value", r->Value, error) && DescIntField(d, "Options", r->Options, error);
}

bool DescribeAbp(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = RecordOf<TABPData>(record, "animated bitmap", error);
    if (!r) return false;
    if (d.contains("FileName")) r->FileName = DescText(d["FileName"]);
    return true;
}

bool DescribeBmpCont(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = RecordOf<TBmpContData>(record, "slide overview", error);
    if (!r) return false;
    if (d.contains("FileName")) r->FileName = DescText(d["FileName"]);
    return true;
}

void RegisterAnimationDescribers() {
    RegisterDataFactory(ObjectKind::Animation, CreateFLXData);
    RegisterDataDescriber(ObjectKind::Animation, DescribeFlx);
    RegisterDataFactory(ObjectKind::ABP, CreateABPData);
    RegisterDataDescriber(ObjectKind::ABP, DescribeAbp);
    RegisterDataFactory(ObjectKind::SlideOverview, CreateBmpContData);
    RegisterDataDescriber(ObjectKind::SlideOverview, DescribeBmpCont);
}
