#include "sys/WindowOwner.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace plat {

void SetWindowOwner(QWidget* owned, QWidget* owner) {
    if (!owned) return;
    const WId ownedId = owned->winId();
    const WId ownerId = owner ? owner->winId() : 0;
    if (QWindow* w = owned->windowHandle()) w->setTransientParent(owner ? owner->windowHandle() : nullptr);
    // Qt writes the property only for dialogs and tools, and removes it from
    // other windows each time it shows them: the caller sets it again then.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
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

}  // namespace plat
