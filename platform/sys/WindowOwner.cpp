#include "sys/WindowOwner.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstring>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

#include "sys/AppFilter.h"
#include "sys/TimerQueue.h"

namespace plat {

namespace {

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// The windows watched for their end by another program.
class GoneWatch : public QAbstractNativeEventFilter {
public:
    struct Watch {
        QPointer<QWidget> window;
        std::function<void()> gone;
    };
    std::vector<Watch> watches;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* e = static_cast<xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
        const xcb_window_t destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window;
        for (const Watch& w : watches) {
            // The toolkit's own destruction has given the widget another window (or none) by now.
            if (!w.window || w.window->internalWinId() != WId(destroyed)) continue;
            std::function<void()> gone = w.gone;
            QMetaObject::invokeMethod(
                qApp, [gone] { if (!detail::HoldDuringPoll(gone)) gone(); }, Qt::QueuedConnection);
        }
        return false;
    }
};

GoneWatch* TheGoneWatch() {
    static GoneWatch* watch = nullptr;
    if (!watch && qApp) {
        watch = new GoneWatch;
        qApp->installNativeEventFilter(watch);
        QObject::connect(qApp, &QObject::destroyed, [] {
            delete watch;
            watch = nullptr;
        });
    }
    return watch;
}

// Whether the modal window blocks the top-level window w: any other window
// for an application-modal one, its owners for a window-modal one; never a
// window of its own (a box it opened).
bool Blocks(QWidget* modal, QWidget* w) {
    if (modal == w) return false;
    for (QWindow* p = w->windowHandle(); p; p = p->transientParent())
        if (p == modal->windowHandle()) return false;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p == modal) return false;
    if (modal->windowModality() == Qt::ApplicationModal) return true;
    for (QWindow* p = modal->windowHandle() ? modal->windowHandle()->transientParent() : nullptr; p;
         p = p->transientParent())
        if (p == w->windowHandle()) return true;
    for (QWidget* p = modal->parentWidget(); p; p = p->parentWidget())
        if (p->window() == w) return true;
    return false;
}

// The window a window manager names as its own (_NET_SUPPORTING_WM_CHECK on
// the root window); none without one.
xcb_window_t ManagerWindow(xcb_connection_t* c, xcb_window_t root) {
    static const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t window = XCB_NONE;
    if (reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) >= 4)
        window = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    free(reply);
    return window;
}

// Whether the keyboard focus of the display is nowhere: on no window, on the
// root window (where it falls back when the focused window is unmapped and no
// window manager hands it on), or on the window manager's own window (where
// one puts it when it finds no window to hand it to).
bool FocusNowhere(xcb_connection_t* c) {
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!reply) return false;
    const xcb_window_t focus = reply->focus;
    free(reply);
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT) return true;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
        if (it.data->root == focus || ManagerWindow(c, it.data->root) == focus) return true;
    return false;
}

// The window that owned the modal window w: its parent's window, else the
// window it is transient for.
QWidget* OwnerOf(QWidget* w) {
    if (QWidget* parent = w->parentWidget()) return parent->window();
    QWindow* owner = w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
    if (!owner) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == owner) return top;
    return nullptr;
}

bool Shown(const QWidget* w) { return w && w->isVisible() && !w->isMinimized(); }

// When a modal window closes, Windows activates its owner. A window manager
// hands the focus on itself, but when windows close in quick succession (a
// question, then the dialog it asked for) one may find none to hand it to and
// keep it on its own window; without a window manager it falls to the root
// window. Either way the keys typed next would reach nothing: the modal
// window still open, else the nearest owner still shown, takes them back,
// unless the focus has gone to another window meanwhile. The window manager
// is asked first; a busy or stopped one that has not moved the focus 300 ms
// later is passed by, as without one. The focus is looked at for two seconds,
// until it is somewhere.
void HandBackKeys(QWidget* closed) {
    xcb_connection_t* c = X11Connection();
    if (!c) return;
    QPointer<QWidget> owner = OwnerOf(closed);
    auto* timer = new QTimer(qApp);
    timer->setInterval(100);
    struct Looks {
        int done = 0;
        int asked = -1;  // the look that asked the window manager
    };
    auto looks = std::make_shared<Looks>();
    auto look = [owner, c, timer, looks] {
        QWidget* target = QApplication::activeModalWidget();
        if (!Shown(target)) target = nullptr;
        for (QWidget* w = owner; !target && w; w = OwnerOf(w))
            if (Shown(w)) target = w;
        bool done = !target || ++looks->done > 20;
        if (!done && FocusNowhere(c)) {
            if (looks->asked < 0) {
                target->activateWindow();
                looks->asked = looks->done;
            } else if (looks->done - looks->asked >= 3) {
                xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(target->winId()), XCB_CURRENT_TIME);
                xcb_flush(c);
            }
        } else if (!done) {
            const QWindow* focus = QGuiApplication::focusWindow();
            done = looks->asked >= 0 || (focus && focus->isVisible());
        }
        if (done) {
            timer->stop();
            timer->deleteLater();
        } else if (!timer->isActive()) {
            timer->start();
        }
    };
    QObject::connect(timer, &QTimer::timeout, timer, look);
    // The first look once the events of the close have been handled.
    QMetaObject::invokeMethod(timer, look, Qt::QueuedConnection);
}

class ModalActivation : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Hide) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && w->isWindow() && w->isModal() && !e->spontaneous()) HandBackKeys(w);
            return false;
        }
        if (e->type() != QEvent::WindowActivate) return false;
        auto* w = qobject_cast<QWidget*>(o);
        QWidget* modal = QApplication::activeModalWidget();
        if (!w || !w->isWindow() || !modal || !modal->isVisible() || !Blocks(modal, w)) return false;
        QPointer<QWidget> target = modal;
        QMetaObject::invokeMethod(
            this,
            [target] {
                if (!target || !target->isVisible()) return;
                target->raise();
                target->activateWindow();
            },
            Qt::QueuedConnection);
        return false;
    }
};

}  // namespace

void PassActivationToModalWindows() { detail::InstallApplicationFilterOnce<ModalActivation>(); }

void WatchWindowGone(QWidget* window, std::function<void()> gone) {
    GoneWatch* watch = window && gone && X11Connection() ? TheGoneWatch() : nullptr;
    if (!watch) return;
    std::erase_if(watch->watches, [window](const GoneWatch::Watch& w) { return !w.window || w.window == window; });
    watch->watches.push_back({window, std::move(gone)});
}

void SetWindowOwner(QWidget* owned, QWidget* owner) {
    if (!owned) return;
    const WId ownedId = owned->winId();
    const WId ownerId = owner ? owner->winId() : 0;
    if (QWindow* w = owned->windowHandle()) w->setTransientParent(owner ? owner->windowHandle() : nullptr);
    // Qt writes the property only for dialogs and tools, and removes it from
    // other windows each time it shows them: the caller sets it again then.
    xcb_connection_t* c = X11Connection();
    if (!c) return;
    const auto window = xcb_window_t(ownedId);
    if (owner) {
        const auto ownerWindow = xcb_window_t(ownerId);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &ownerWindow);
    } else {
        xcb_delete_property(c, window, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    xcb_flush(c);
}

QWidget* DefaultOwner() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && !w->isMinimized() && type != Qt::Popup && type != Qt::ToolTip &&
            type != Qt::SplashScreen && !(w->windowFlags() & Qt::WindowDoesNotAcceptFocus))
            return w;
    }
    return nullptr;
}

void SetModalOwner(QWidget* dialog, QWidget* owner) {
    if (!dialog || !owner) return;
    dialog->setWindowModality(Qt::WindowModal);
    dialog->winId();
    owner->window()->winId();
    // Qt writes the transient property for dialogs from the transient parent at each show.
    if (QWindow* w = dialog->windowHandle()) w->setTransientParent(owner->window()->windowHandle());
}

void SetFrameParts(QWidget* window, unsigned parts) {
    if (!window) return;
    xcb_connection_t* c = X11Connection();
    if (!c) return;
    enum : uint32_t { kFunctions = 0x1, kDecorations = 0x2 };
    enum : uint32_t { kFnResize = 0x2, kFnMove = 0x4, kFnMinimise = 0x8, kFnMaximise = 0x10, kFnClose = 0x20 };
    enum : uint32_t {
        kDeBorder = 0x2, kDeResizeHandle = 0x4, kDeTitle = 0x8, kDeMenu = 0x10, kDeMinimise = 0x20, kDeMaximise = 0x40
    };
    uint32_t functions = kFnMove, decorations = 0;
    const bool caption = parts & kFrameCaption;
    if (caption) decorations |= kDeTitle | kDeBorder;
    if (parts & kFrameSizing) {
        functions |= kFnResize;
        // A resize handle without a title counts as a whole frame to some
        // window managers: a plain border is asked for then.
        decorations |= caption ? kDeBorder | kDeResizeHandle : kDeBorder;
    }
    if (caption && (parts & kFrameMinimise)) {
        functions |= kFnMinimise;
        decorations |= kDeMinimise;
    }
    if (caption && (parts & kFrameMaximise)) {
        functions |= kFnMaximise;
        decorations |= kDeMaximise;
    }
    if (caption && (parts & kFrameClose)) {
        functions |= kFnClose;
        decorations |= kDeMenu;
    }
    const uint32_t hints[5] = {kFunctions | kDecorations, functions, decorations, 0, 0};
    const xcb_atom_t atom = Atom(c, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE) return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom, atom, 32, 5, hints);
    xcb_flush(c);
}

void ClearWindowCaption(QWidget* window) {
    if (!window) return;
    xcb_connection_t* c = X11Connection();
    if (!c) return;
    const auto id = xcb_window_t(window->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
    if (netName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, netName, utf8, 8, 0, nullptr);
    xcb_flush(c);
}

}  // namespace plat
