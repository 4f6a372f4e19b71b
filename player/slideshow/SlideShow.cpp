#include "SlideShow.h"

#include <QCoreApplication>

#include "DiaWindow.h"
#include "actions/ActionExecutor.h"
#include "core/BookStruct.h"
#include "core/ObjectFactory.h"
#include "core/ObjectManager.h"

namespace {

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

}  // namespace

void RegisterSlideShow() {
    RegisterDiaStrings();
    RegisterDataFactory(16, CreateDiaWindowData);
    RegisterObjectFactory(16, CreateDiaWindowObject);
    OnTarget(47, [](TDiaWindowObject& o, const TActionStruct&) { o.AddSelectedToShow(); });
    OnTarget(48, [](TDiaWindowObject& o, const TActionStruct&) { o.AddAllToShow(); });
    OnTarget(49, [](TDiaWindowObject& o, const TActionStruct&) { o.ClearShow(); });
    OnTarget(50, [](TDiaWindowObject& o, const TActionStruct& a) { o.CopySelectedFiles(&a.Text2); });
    OnTarget(51, [](TDiaWindowObject& o, const TActionStruct&) { o.Configure(); });
    OnTarget(52, [](TDiaWindowObject& o, const TActionStruct&) { o.RunShow(); });
    InitSlideModule();
    qAddPostRoutine(ExitSlideModule);
}
