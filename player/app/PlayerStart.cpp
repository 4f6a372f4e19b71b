#include "app/PlayerStart.h"

#include <QCoreApplication>

#include "actions/BookActions.h"
#include "actions/ProgramActions.h"
#include "controls/DrawHelpers.h"
#include "core/Background.h"
#include "core/BookStruct.h"
#include "database/RecordMoves.h"
#include "display/DisplayServices.h"
#include "drawing/DibDraw.h"
#include "foundation/Paths.h"
#include "fs/FileOps.h"
#include "gdi/Gdi.h"
#include "images/LoadImage.h"
#include "images/PhotoCd.h"
#include "install/InstallActions.h"
#include "media/dxshow/DXShowKinds.h"
#include "media/mci/MediaKinds.h"
#include "media/web/IEKinds.h"
#include "objects/ObjectKinds.h"
#include "pictureactions/PictureActionsBook.h"
#include "pictures/AnimationObjects.h"
#include "pictures/PictureKinds.h"
#include "search/SearchDialog.h"
#include "slideshow/SlideShow.h"
#include "sys/Screen.h"
#include "sys/StringTable.h"

namespace {
// The picture library (all readers, Photo CD settings) loads every picture
// the player loads by file name.
void InstallPictureLoader() {
    SetPictureLoader({[](const std::string& fileName) -> plat::HGlobal {
                          if (!plat::IsFile(fileName)) return nullptr;
                          return img::LoadImageAsDib(fileName);
                      },
                      [] { return std::pair<int, int>(img::PcdResolution, img::PcdFormat); },
                      [](int resolution, int depth) {
                          img::PcdResolution = int16_t(resolution);
                          img::PcdFormat = int16_t(depth);
                      }});
}
}  // namespace

void InstallPlayerServices() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    plat::InstallFontSubstitutions();
    plat::RegisterFoundationStrings();
    RegisterBookActions();
    RegisterProgramActions();
    InstallPictureLoader();
    img::InstallDibWaitCursor();
    RegisterObjectKinds();
    RegisterPictureKinds();
    RegisterAnimationKinds();
    RegisterMediaKinds();
    RegisterDXShowKind();
    RegisterIEKind(QCoreApplication::instance() ? QCoreApplication::applicationDirPath().toStdString() : std::string());
    RegisterDisplayServices();
    RegisterDatabase();
    RegisterSearch();
    RegisterInstallActions();
    RegisterSlideShow();
    RegisterBookPictureActions();
    SetWorkAreaQuery([](TRect& area) {
        area = plat::GetScreenMetrics().workArea;
        return !area.IsEmpty();
    });
}
