/*
 * Puts tool tips, page transitions and page menu commands behind the function table of
 * PlayerServices(), so callers need not know the display classes. At most one transition exists,
 * held by Current(): starting creates it, stepping advances it and ending removes it.
 */
#include "display/DisplayServices.h"

#include <memory>

#include "core/BookStruct.h"
#include "core/ObjectElement.h"
#include "core/ObjectManager.h"
#include "core/PlayerServices.h"
#include "display/InfoWnd.h"
#include "display/PageMenu.h"
#include "core/ObjectWindow.h"
#include "display/Transition.h"
#include "gdi/Gdi.h"

namespace {

std::unique_ptr<TTransition>& Current() {
    static std::unique_ptr<TTransition> transition;
    return transition;
}

void EndTransition() {
    if (!Current()) return;
    // The last picture stays up until the new page has been painted.
    Current()->KeepOverlayUntil([] { return PagePainted(); });
    Current().reset();
}

// Gives the timer interval for StepTransition, or -1 when there is no window or the effect is not
// running after Start. A transition still present is ended first.
int32_t StartTransition(QWidget* window, uint8_t effect, int32_t durationMs) {
    EndTransition();
    if (!window) return -1;
    Current() = std::make_unique<TTransition>(window, plat::FromQRect(window->rect()), true);
    const uint32_t interval = Current()->Start(effect, durationMs);
    if (!Current()->Running()) {
        Current().reset();
        return -1;
    }
    // Capped because a large unsigned interval would turn negative and could be taken for the -1
    // of a failed start.
    return int32_t(std::min<uint32_t>(interval, INT32_MAX));
}

// A false result leaves the finished transition in Current(); EndTransition or the next start
// removes it.
bool StepTransition() {
    if (!Current()) return false;
    Current()->Timer(0);
    return Current()->Running();
}

void OpenToolTip(TBookStruct& book, TObjectElement& object, plat::TPoint screenPoint) {
    QWidget* parent = book.OwnerWindow ? book.OwnerWindow->Widget() : nullptr;
    // No owner is kept here: the tip deletes itself on closing and is found again through
    // TInfoWnd::Current().
    auto* tip = new TInfoWnd(parent, object.Info.Style.ToolTip, screenPoint.x, screenPoint.y);
    tip->SetupWindow();
    tip->show();
}

void CloseToolTip() {
    if (TInfoWnd* tip = TInfoWnd::Current()) tip->Dismiss();
}

void MenuCommand(int id) {
    TBookStruct* book = CurrentBook();
    if (book && book->PageManager) PageMenuCommand(*book, *book->PageManager, id);
}

}  // namespace

TTransition* BookTransition() { return Current().get(); }

void BuildPageMenuBar(TObjectManager& page) { TPageMenuBar::Instance().Build(page); }

void RegisterDisplayServices() {
    TPlayerServices& s = PlayerServices();
    s.ToolTipOpen = [] { return TInfoWnd::Current() != nullptr; };
    s.OpenToolTip = OpenToolTip;
    s.CloseToolTip = CloseToolTip;
    s.StartTransition = StartTransition;
    s.StepTransition = StepTransition;
    s.EndTransition = EndTransition;
    s.MenuCommand = MenuCommand;
    s.BuildMenuBar = BuildPageMenuBar;
}
