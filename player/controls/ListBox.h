#pragma once
// Windows-like notices of list and combo boxes.
//
// A single-selection list box that notifies as a list box with LBS_NOTIFY does:
// after every click in it and every navigation or letter key that lands on an
// item, also when the selection stays where it was. Selections made by the
// program (setCurrentRow) do not notify.
#include <QComboBox>
#include <QListView>
#include <QListWidget>

#include <functional>

class QKeyEvent;

// Alt (without Ctrl, so not AltGr) with a character: a mnemonic or a hot key, never typed text.
bool IsMnemonicKey(const QKeyEvent* e);
// Up, Down, Home, End, Page Up or Page Down without Ctrl and Alt.
bool IsNavigationKey(const QKeyEvent* e);
// The character a key types for a search of the items (not Space, nor with Ctrl or Alt); null when none.
QChar SearchLetter(const QKeyEvent* e);
// The row after `from` (round to the first; from -1: the first row on) whose
// text begins with `letter`, ignoring case; -1 when none does. Each typed
// character is a search of its own: a letter typed again goes on to the next row.
int NextBeginningWith(int from, int count, QChar letter, const std::function<QString(int)>& textOf);

// A list box with nothing selected keeps its caret on the first item: a
// navigation key moves from there (Down to the second, End to the last).
// Base: QListWidget (an item per row) or QListView (over a model of rows).
template <class Base>
class TNotifyList : public Base {
public:
    explicit TNotifyList(QWidget* parent = nullptr);
    std::function<void()> OnSelChange;
    std::function<void()> OnDblClk;
    // A typed character selects the next item that begins with it (from the
    // one after the selected item, round to the first); characters typed in
    // quick succession are not joined into one search text.
    void keyboardSearch(const QString& text) override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    int Rows() const;
    int Row() const;
    QString TextAt(int row) const;
    void Notify();
    bool pressed_ = false;
};

extern template class TNotifyList<QListWidget>;
extern template class TNotifyList<QListView>;

class TNotifyListBox : public TNotifyList<QListWidget> {
public:
    using TNotifyList::TNotifyList;
};

// The same list box over a model: no item is made per row, so a list of many
// thousand rows is set in one step.
class TNotifyListView : public TNotifyList<QListView> {
public:
    using TNotifyList::TNotifyList;
    int count() const;
    // -1: none.
    int currentRow() const;
    // Selects the row as the program does: no notice.
    void setCurrentRow(int row);
};

// A drop-down list combo box that notifies as CBN_SELCHANGE does: after every
// item chosen in its list (also the one shown already) and every navigation or
// letter key that lands on an item while it is closed, also when the
// selection stays where it was. In the open list a key that moves the highlight
// selects that item at once and notifies (the mouse only highlights); Esc closes
// the list keeping it. Selections made by the program do not notify.
// Its list drops below the box (above it where the screen ends), never over
// it, as high as SetDropHeight allows in whole items, with a scroll bar for the rest.
class TNotifyComboBox : public QComboBox {
public:
    explicit TNotifyComboBox(QWidget* parent = nullptr);
    std::function<void()> OnSelChange;
    // The template's height of the control in pixels: the box and its open list.
    void SetDropHeight(int pixels) { dropHeight_ = pixels; }
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Notify();
    bool keyed_ = false;
    bool listKey_ = false;  // a key being handled by the open list
    bool listHooked_ = false;
    int dropHeight_ = 0;
};
