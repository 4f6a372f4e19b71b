#include "app/PlayerStart.h"

#include "actions/BookActions.h"
#include "actions/ProgramActions.h"
#include "core/BookStruct.h"
#include "core/Background.h"
#include "foundation/Paths.h"
#include "controls/DrawHelpers.h"
#include "fs/FileOps.h"
#include "drawing/DibDraw.h"
#include "images/LoadImage.h"
#include "images/PhotoCd.h"
#include "gdi/Gdi.h"
#include "sys/Screen.h"
#include "sys/StringTable.h"
#ifdef HAVE_QMV_CORE_DISPLAY
#include "display/DisplayServices.h"
#endif
#ifdef HAVE_QMV_OBJECTS
#include "objects/ObjectKinds.h"
#endif
#ifdef HAVE_QMV_PICTURE_OBJECTS
#include "pictures/PictureKinds.h"
#include "pictures/AnimationObjects.h"
#endif
#ifdef HAVE_QMV_MEDIA
#include "media/mci/MediaKinds.h"
#endif
#ifdef HAVE_QMV_DXSHOW
#include "media/dxshow/DXShowKinds.h"
#endif
#ifdef HAVE_QMV_WEBWIN
#include <QCoreApplication>
#include "media/web/IEKinds.h"
#endif
#ifdef HAVE_QMV_PLAYLIST
#include "media/playlist/PlayList.h"
#endif
#ifdef HAVE_QMV_DATABASE
#include "database/RecordMoves.h"
#endif
#ifdef HAVE_QMV_SEARCH
#include "search/SearchDialog.h"
#endif
#ifdef HAVE_QMV_INSTALL
#include "install/InstallActions.h"
#endif
#ifdef HAVE_QMV_SLIDESHOW
#include "slideshow/SlideShow.h"
#endif
#ifdef HAVE_QMV_ACTIONS_PICTURES
#include "pictureactions/PictureActionsBook.h"
#endif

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
#ifdef HAVE_QMV_OBJECTS
    RegisterObjectKinds();
#endif
#ifdef HAVE_QMV_PICTURE_OBJECTS
    RegisterPictureKinds();
    RegisterAnimationKinds();
#endif
#ifdef HAVE_QMV_MEDIA
    RegisterMediaKinds();
#endif
#ifdef HAVE_QMV_DXSHOW
    RegisterDXShowKind();
#endif
#ifdef HAVE_QMV_PLAYLIST
    // The audio player's process-wide lists: two file lists and a play list, empty for the whole run.
    static FileList fileLists[2];
    static PlayList playList;
    (void)fileLists;
    (void)playList;
#endif
#ifdef HAVE_QMV_WEBWIN
    RegisterIEKind(QCoreApplication::instance() ? QCoreApplication::applicationDirPath().toStdString() : std::string());
#endif
#ifdef HAVE_QMV_CORE_DISPLAY
    RegisterDisplayServices();
#endif
#ifdef HAVE_QMV_DATABASE
    RegisterDatabase();
#endif
#ifdef HAVE_QMV_SEARCH
    RegisterSearch();
#endif
#ifdef HAVE_QMV_INSTALL
    RegisterInstallActions();
#endif
#ifdef HAVE_QMV_SLIDESHOW
    RegisterSlideShow();
#endif
#ifdef HAVE_QMV_ACTIONS_PICTURES
    RegisterBookPictureActions();
#endif
    SetWorkAreaQuery([](TRect& area) {
        area = plat::GetScreenMetrics().workArea;
        return !area.IsEmpty();
    });
}
