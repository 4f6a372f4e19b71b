#include "app/PlayerStart.h"

#include "actions/BookActions.h"
#include "actions/ProgramActions.h"
#include "core/BookStruct.h"
#include "core/Background.h"
#include "foundation/Paths.h"
#include "gdi/Gdi.h"
#include "sys/Screen.h"
#ifdef HAVE_QMV_CORE_DISPLAY
#include "core/display/DisplayServices.h"
#endif
#ifdef HAVE_QMV_OBJECTS
#include "objects/ObjectKinds.h"
#endif
#ifdef HAVE_QMV_PICTURE_OBJECTS
#include "images/objects/PictureKinds.h"
#endif
#ifdef HAVE_QMV_MEDIA
#include "media/mci/MediaKinds.h"
#endif
#ifdef HAVE_QMV_DATABASE
#include "database/RecordMoves.h"
#endif

void InstallPlayerServices() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    plat::InstallFontSubstitutions();
    RegisterBookActions();
    RegisterProgramActions();
    InstallPictureLoader();
#ifdef HAVE_QMV_OBJECTS
    RegisterObjectKinds();
#endif
#ifdef HAVE_QMV_PICTURE_OBJECTS
    RegisterPictureKinds();
#endif
#ifdef HAVE_QMV_MEDIA
    RegisterMediaKinds();
#endif
#ifdef HAVE_QMV_CORE_DISPLAY
    RegisterDisplayServices();
#endif
#ifdef HAVE_QMV_DATABASE
    RegisterDatabase();
#endif
    SetWorkAreaQuery([](TRect& area) {
        area = plat::GetScreenMetrics().workArea;
        return !area.IsEmpty();
    });
}
