#pragma once
// A user's mouse and keys as Qt delivers them, for offscreen widget tests:
// the events go to the widget itself, not through a window system.
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace testenv {

// One notch of the wheel turned down (towards the user) at (10, 10) of `w`.
inline void WheelDown(QWidget* w) {
    const QPointF at(10, 10);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

// A left click (press and release) at `at` of `w`, with `mods` held.
inline void Click(QWidget* w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF p(at), g(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(w, &release);
}

// A click on the middle of row `row` of a list or tree view.
inline void ClickRow(QAbstractItemView* v, int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Click(v->viewport(), v->visualRect(v->model()->index(row, 0)).center(), mods);
}

// A double click on row `row`: press, release, double-click press, release.
inline void DoubleClickRow(QAbstractItemView* v, int row) {
    QWidget* w = v->viewport();
    const QPoint at = v->visualRect(v->model()->index(row, 0)).center();
    Click(w, at);
    const QPointF p(at), g(w->mapToGlobal(at));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &dbl);
    QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// A key pressed and released on `w`; Qt passes a press that `w` leaves unaccepted on to its parents.
inline void Key(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

}  // namespace testenv
