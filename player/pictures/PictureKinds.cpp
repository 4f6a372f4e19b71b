#include "PictureKinds.h"

#include "AnimationDescribe.h"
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
    using fields::DumpAs;
    using fields::Keys;
    return {"pictures",
            RegisterPictureAssets,
            {
                {ObjectKind::Picture, CreatePictureData, CreatePicObject, TSearchText::MediaFile, DescribePicture,
                 PictureKeys(), DumpPicture},
                {ObjectKind::Animation, CreateFLXData, CreateFLXObject, TSearchText::MediaFile, DescribeFlx,
                 Keys<TFLXData>(), DumpAs<TFLXData>},
                {ObjectKind::ABP, CreateABPData, CreateABPObject, TSearchText::MediaFile, DescribeAbp, Keys<TABPData>(),
                 DumpAs<TABPData>},
                {ObjectKind::SlideOverview, CreateBmpContData, CreateBmpContObject, TSearchText::MediaFile,
                 DescribeBmpCont, Keys<TBmpContData>(), DumpAs<TBmpContData>},
            }};
}

void RegisterPictureKinds() { RegisterKindLibrary(PictureKindLibrary()); }
