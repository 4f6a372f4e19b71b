/*
 * Drives a real main window with made-up F10 events and checks which menu the bar has active
 * afterwards. Each case builds its own window with two menus, passes the bar to
 * GiveMenuBarWindowsKeys, sends the keys to the central widget rather than to the bar, and then
 * reads activeAction, so no selection carries over to the next case.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <vector>

#include "sys/MenuBarKeys.h"

namespace {

struct Key {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
};

// The keys go to a child of the window, as the page or the field has the focus.
void Send(QWidget* to, const std::vector<Key>& keys) {
    for (const Key& k : keys) {
        // sendEvent delivers at once and takes no ownership, so the event may live on the stack
        // and each key is handled before the next.
        QKeyEvent e(k.type, k.key, k.mods);
        QCoreApplication::sendEvent(to, &e);
    }
}

TEST(MenuBarKeys, F10SelectsTheBarUnlessTheProgramTakesIt) {
    const Key down{QEvent::KeyPress, Qt::Key_F10}, up{QEvent::KeyRelease, Qt::Key_F10};
    const Key shiftDown{QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier},
        shiftUp{QEvent::KeyRelease, Qt::Key_F10, Qt::ShiftModifier};
    struct Case {
        const char* name;
        bool takesF10;
        std::vector<Key> keys;
        bool selected;
    };
    const Case cases[] = {
        {"F10 pressed and released", false, {down, up}, true},
        {"F10 again leaves", false, {down, up, down, up}, false},
        {"a release without its press (pressed elsewhere)", false, {up}, false},
        {"Shift+F10 is the context menu's", false, {shiftDown, shiftUp}, false},
        {"the program's own F10", true, {down, up}, false},
    };
    for (const Case& c : cases) {
        QMainWindow window;
        auto* field = new QWidget(&window);
        window.setCentralWidget(field);
        QMenu* game = window.menuBar()->addMenu("&Game");
        game->addAction("New game");
        window.menuBar()->addMenu("&Help")->addAction("About");
        plat::GiveMenuBarWindowsKeys(window.menuBar(), c.takesF10);
        window.show();
        Send(field, c.keys);
        EXPECT_EQ(window.menuBar()->activeAction() == game->menuAction(), c.selected) << c.name;
        // Where no selection is expected, the check above would also pass with Help active; this
        // one rules that out.
        EXPECT_EQ(window.menuBar()->activeAction() != nullptr, c.selected) << c.name;
        EXPECT_FALSE(game->isVisible()) << c.name << ": the popup stays closed until Down or Enter";
    }
}

}  // namespace
