/*
 * Gathers the factories and the JSON functions of four object kinds in one table and hands it to
 * the kind registry. The strings are registered through a function pointer in that table, so
 * building the library alone registers nothing.
 */
#include "PictureKinds.h"

#include "AnimationObjects.h"
#include "PictureDescribe.h"
#include "PictureObject.h"
#include "SlideOverview.h"
#include "core/ObjectKind.h"

namespace {
void RegisterPictureAssets() {
    RegisterPictureStrings();
    RegisterAnimationStrings();
    RegisterSlideOverviewAssets();
}
}  // namespace

TKindLibrary PictureKindLibrary() {
    using fields::DescribeAs;
    using fields::DumpAs;
    using fields::Keys;
    // Only the picture kind has describe and dump functions of its own, because its bitmap lies
    // outside the field list; the others use the templates.
    return {"pictures",
            RegisterPictureAssets,
            {
                {ObjectKind::Picture, CreatePictureData, CreatePicObject, TSearchText::MediaFile, DescribePicture,
                 PictureKeys(), DumpPicture},
                {ObjectKind::Animation, CreateFLXData, CreateFLXObject, TSearchText::MediaFile, DescribeAs<TFLXData>,
                 Keys<TFLXData>(), DumpAs<TFLXData>},
                {ObjectKind::ABP, CreateABPData, CreateABPObject, TSearchText::MediaFile, DescribeAs<TABPData>,
                 Keys<TABPData>(), DumpAs<TABPData>},
                {ObjectKind::SlideOverview, CreateBmpContData, CreateBmpContObject, TSearchText::MediaFile,
                 DescribeAs<TBmpContData>, Keys<TBmpContData>(), DumpAs<TBmpContData>},
            }};
}

void RegisterPictureKinds() { RegisterKindLibrary(PictureKindLibrary()); }
