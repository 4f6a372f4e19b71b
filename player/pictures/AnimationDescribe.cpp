/*
 * Fills the three animation record types from JSON descriptions: each function casts the generic
 * record to the class it handles and leaves the fields themselves to fields::Describe.
 */
#include "AnimationDescribe.h"

#include "AnimationObjects.h"
#include "SlideOverview.h"
#include "bookdesc/RecordJson.h"

namespace {

template <class T>
T* RecordOf(TData& record, const char* what, std::string& error) {
    // Null means a record of another class; the callers then return false with the error set,
    // before any field is touched.
    auto* r = dynamic_cast<T*>(&record);
    if (!r) error = std::string(what) + " record expected";
    return r;
}

}  // namespace

bool DescribeFlx(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = RecordOf<TFLXData>(record, "animation", error);
    if (!r) return false;
    return fields::Describe(d, *r, error);
}

bool DescribeAbp(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = RecordOf<TABPData>(record, "animated bitmap", error);
    if (!r) return false;
    return fields::Describe(d, *r, error);
}

bool DescribeBmpCont(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = RecordOf<TBmpContData>(record, "slide overview", error);
    if (!r) return false;
    return fields::Describe(d, *r, error);
}
