/*
 * Connects the slide window to the rest of the program. The registry gets one library with the
 * kind's factories, description and dump, and the library's setup function registers the texts and
 * binds the action codes. An action finds its window only when it runs, through the target id in
 * the current book, and then calls one operation on it. The thumbnail cache is not part of that
 * registration; StartSlideModule opens it and arranges its end.
 */
#include "SlideShow.h"

#include "core/ActionCode.h"
#include "core/ObjectKind.h"
#include "DiaDescribe.h"
#include "DiaWindow.h"
#include "actions/ActionExecutor.h"
#include "core/BookStruct.h"
#include "core/ObjectManager.h"
#include "sys/ProgramStart.h"

namespace {

// Gives null without a current book or page manager, and also when the id belongs to another kind
// of object, because the cast fails.
TDiaWindowObject* TargetOf(const TActionStruct& a) {
    TBookStruct* book = CurrentBook();
    if (!book || !book->PageManager) return nullptr;
    return dynamic_cast<TDiaWindowObject*>(book->PageManager->FindObject(a.TargetId));
}

void OnTarget(int16_t code, void (*run)(TDiaWindowObject&, const TActionStruct&)) {
    RegisterActionCode(code, [run](TActionHost&, TActionStruct& a, int32_t, bool&) {
        if (TDiaWindowObject* o = TargetOf(a)) run(*o, a);
    });
}

void SetUpSlideShow() {
    RegisterDiaStrings();
    OnTarget(ActionCode::SlideAddSelected, [](TDiaWindowObject& o, const TActionStruct&) { o.AddSelectedToShow(); });
    OnTarget(ActionCode::SlideAddAll, [](TDiaWindowObject& o, const TActionStruct&) { o.AddAllToShow(); });
    OnTarget(ActionCode::SlideClear, [](TDiaWindowObject& o, const TActionStruct&) { o.ClearShow(); });
    // The action's own text goes over by address, so the pointer is non-null even for an empty
    // text.
    OnTarget(ActionCode::SlideCopySelected, [](TDiaWindowObject& o, const TActionStruct& a) { o.CopySelectedFiles(&a.Text2); });
    OnTarget(ActionCode::SlideConfigure, [](TDiaWindowObject& o, const TActionStruct&) { o.Configure(); });
    OnTarget(ActionCode::SlideRunShow, [](TDiaWindowObject& o, const TActionStruct&) { o.RunShow(); });
}

}  // namespace

TKindLibrary SlideShowKindLibrary() {
    std::vector<std::string> keys = fields::Keys<TDiaWindowData>();
    keys.push_back("BackgroundColor");
    return {"slideshow",
            SetUpSlideShow,
            {
                {ObjectKind::DiaWindow, CreateDiaWindowData, CreateDiaWindowObject, TSearchText::Stored,
                 DescribeDiaWindow, keys, DumpDiaWindow},
            }};
}

void RegisterSlideShowKind() { RegisterKindLibrary(SlideShowKindLibrary()); }

void StartSlideModule() {
    InitSlideModule();
    // The thumbnails' temporary files go however the player ends, a lost display too.
    plat::AtProgramEnd(ExitSlideModule);
}
