/*
 * Translates Qt mouse and key events of a page object's own window into calls on the page's object
 * manager. A window handler reduces the event to button flags, a key code or a client point and
 * hands it to the forwarder, whose virtual methods shift points to page coordinates through its
 * element. The manager is looked up again for each event and not kept, so input is dropped while
 * no book is current or open. The window holds a bare pointer to its forwarder, which must stay
 * alive while events can still arrive.
 */
#include "PageInputWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "core/BookStruct.h"
#include "core/ObjectManager.h"
#include "core/ObjectWindow.h"
#include "objects/DocumentHost.h"

namespace {

TObjectManager* PageManager() {
    TBookStruct* book = CurrentBook();
    return book && DocumentHost().BookOpen() ? book->PageManager.get() : nullptr;
}

// On a release Qt has already taken the released button out of buttons(), so letting go of the
// left button with Shift held gives 0x0004, not 0x0005.
uint32_t KeysOf(const QMouseEvent* e) {
    uint32_t k = 0;
    if (e->buttons() & Qt::LeftButton) k |= 0x0001;
    if (e->buttons() & Qt::RightButton) k |= 0x0002;
    if (e->modifiers() & Qt::ShiftModifier) k |= 0x0004;
    if (e->modifiers() & Qt::ControlModifier) k |= 0x0008;
    if (e->buttons() & Qt::MiddleButton) k |= 0x0010;
    return k;
}

TPoint PointOf(const QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    return {p.x(), p.y()};
}

}  // namespace

void TPageInputForwarder::EvLButtonDown(uint32_t keys, TPoint p) {
    if (TObjectManager* m = PageManager()) m->LButtonDown(keys, element_.ToPageCoords(p));
}
void TPageInputForwarder::EvLButtonUp(uint32_t keys, TPoint p) {
    if (TObjectManager* m = PageManager()) m->LButtonUp(keys, element_.ToPageCoords(p));
}
void TPageInputForwarder::EvLButtonDblClk(uint32_t keys, TPoint p) {
    if (TObjectManager* m = PageManager()) m->LButtonDblClk(keys, element_.ToPageCoords(p));
}
void TPageInputForwarder::EvMouseMove(uint32_t keys, TPoint p) {
    if (TObjectManager* m = PageManager()) m->MouseMove(keys, element_.ToPageCoords(p));
}
void TPageInputForwarder::EvSysKeyDown(int key, int repeat, uint32_t flags) {
    if (TObjectManager* m = PageManager()) m->SysKeyDown(key, repeat, flags);
}
void TPageInputForwarder::EvKeyDown(int key, int repeat, uint32_t flags) {
    if (TObjectManager* m = PageManager()) m->KeyDown(key, repeat, flags);
}
void TPageInputForwarder::EvKeyUp(int key, int repeat, uint32_t flags) {
    if (TObjectManager* m = PageManager()) m->KeyUp(key, repeat, flags);
}

TPageInputWindow::TPageInputWindow(QWidget* parent, TPageInputForwarder* owner) : QWidget(parent), owner_(owner) {
    setMouseTracking(true);
    // A click leaves the keyboard focus where it was, as on a plain child window;
    // the page's tab order still gives it the focus.
    setFocusPolicy(Qt::NoFocus);
}

// The other buttons are swallowed: the event stays accepted because the base handler is not
// called, so it does not climb to the parent widget.
void TPageInputWindow::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) owner_->EvLButtonDown(KeysOf(e), PointOf(e));
}

void TPageInputWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) owner_->EvLButtonUp(KeysOf(e), PointOf(e));
}

// Qt sends this in place of the second press, so the page gets down, up, double click, up.
void TPageInputWindow::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) owner_->EvLButtonDblClk(KeysOf(e), PointOf(e));
}

void TPageInputWindow::mouseMoveEvent(QMouseEvent* e) { owner_->EvMouseMove(KeysOf(e), PointOf(e)); }

// A held key reports a repeat count of 2, which tells it from a first press. With Alt down the key
// takes the separate system-key path and carries bit 29.
void TPageInputWindow::keyPressEvent(QKeyEvent* e) {
    const int vk = VirtualKeyOf(e->key(), e->modifiers());
    const int repeat = e->isAutoRepeat() ? 2 : 1;
    if (e->modifiers() & Qt::AltModifier) owner_->EvSysKeyDown(vk, repeat, 0x20000000u);
    else owner_->EvKeyDown(vk, repeat, 0);
}

void TPageInputWindow::keyReleaseEvent(QKeyEvent* e) {
    owner_->EvKeyUp(VirtualKeyOf(e->key(), e->modifiers()), 1, 0xC0000000u);
}
