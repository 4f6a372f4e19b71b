/*
 * Fills a picture record from a JSON description and registers this step, together with the
 * record's factory, under kind 1.
 */
#include "PictureDescribe.h"

#include "BookDescription.h"
#include "PictureObject.h"
#include "core/ObjectFactory.h"

namespace {

// A missing key counts as success and leaves the target's present value alone; a key whose value
// cannot be read fails and leaves the reason in error.
template <class T>
bool IntField(const QJsonObject& o, const char* key, T& target, std::string& error) {
    int64_t v = 0;
    if (!o.contains(key)) return true;
    if (!DescInt(o, key, v, error)) return false;
    target = static_cast<T>(v);
    return true;
}

}  // namespace

bool DescribePicture(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TPictureData*>(&record);
    if (!r) {
        error = "picture record expected";
        return false;
    }
    if (d.contains("FileName")) r->FileName = DescText(d["FileName"]);
    // The chain stops at the first bad field, so error describes that one.
    return IntField(d, "Transparent", r->Transparent, error) && IntField(d, "KeyColor", r->KeyColor, error) &&
           IntField(d, "ViewerColor", r->ViewerColor, error) &&
           IntField(d, "PcdResolution", r->PcdResolution, error) && IntField(d, "PcdFormat", r->PcdFormat, error);
}

void RegisterPictureDescribers() {
    RegisterDataFactory(1, CreatePictureData);
    RegisterDataDescriber(1, DescribePicture);
}
