#include "controls/ListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QWheelEvent>

TNotifyListBox::TNotifyListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TNotifyListBox::Notify() {
    if (count() > 0 && OnSelChange) OnSelChange();
}

void TNotifyListBox::mousePressEvent(QMouseEvent* e) {
    QListWidget::mousePressEvent(e);
    pressed_ = e->button() == Qt::LeftButton;
}

void TNotifyListBox::mouseReleaseEvent(QMouseEvent* e) {
    QListWidget::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    Notify();
}

void TNotifyListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second press of a double click selects nothing anew: no release notice follows.
    QListWidget::mouseDoubleClickEvent(e);
    pressed_ = false;
    if (e->button() == Qt::LeftButton && OnDblClk) OnDblClk();
}

void TNotifyListBox::keyPressEvent(QKeyEvent* e) {
    const int before = currentRow();
    QListWidget::keyPressEvent(e);
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return;
        // A key that leaves no item current (an empty list) says nothing.
        if (currentRow() >= 0) {
            // The key also selects the item it lands on when none was selected.
            if (QListWidgetItem* i = currentItem(); i && !i->isSelected()) i->setSelected(true);
            Notify();
        }
        return;
    default:
        break;
    }
    // A letter lands on an item that begins with it.
    const QString typed = e->text();
    if (typed.isEmpty() || !typed.at(0).isPrint() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return;
    const QListWidgetItem* i = currentItem();
    if (i && (currentRow() != before || i->text().startsWith(typed.left(1), Qt::CaseInsensitive))) Notify();
}

namespace {
// The row after `from` (round to the first) whose text begins with the first
// character of `typed`, ignoring case; -1 when none does.
template <class TextOf>
int NextBeginningWith(int from, int count, const QString& typed, TextOf textOf) {
    if (typed.isEmpty()) return -1;
    const QString c = typed.left(1);
    for (int i = 1; i <= count; ++i) {
        const int row = ((from < 0 ? -1 : from) + i) % count;
        if (textOf(row).startsWith(c, Qt::CaseInsensitive)) return row;
    }
    return -1;
}
}  // namespace

void TNotifyListBox::keyboardSearch(const QString& text) {
    const int row = NextBeginningWith(currentRow(), count(), text, [this](int r) { return item(r)->text(); });
    if (row >= 0) setCurrentRow(row);
}

void TNotifyListBox::focusInEvent(QFocusEvent* e) {
    // Focus alone selects nothing: no item becomes current on its way in, and no signal says so.
    const bool none = !currentIndex().isValid();
    const QSignalBlocker quiet(this);
    QListWidget::focusInEvent(e);
    if (none && currentIndex().isValid()) selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

TNotifyComboBox::TNotifyComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // The wheel over the field gives it no focus.
    setFocusPolicy(Qt::StrongFocus);
    // A choice in the open list, a wheel step or a key that moved the selection.
    connect(this, &QComboBox::activated, this, [this] {
        if (!keyed_) Notify();
    });
}

void TNotifyComboBox::Notify() {
    if (count() > 0 && currentIndex() >= 0 && OnSelChange) OnSelChange();
}

void TNotifyComboBox::wheelEvent(QWheelEvent* e) {
    if (hasFocus()) QComboBox::wheelEvent(e);
    else e->ignore();
}

void TNotifyComboBox::keyPressEvent(QKeyEvent* e) {
    const bool navigation = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                            (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_Home ||
                             e->key() == Qt::Key_End || e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown);
    const QString typed = e->text();
    const bool letter = !navigation && !typed.isEmpty() && typed.at(0).isPrint() && typed.at(0) != ' ' &&
                        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!navigation && !letter) {
        QComboBox::keyPressEvent(e);
        return;
    }
    if (letter) {
        // The next item that begins with the letter, as in the list box.
        const int row = NextBeginningWith(currentIndex(), count(), typed, [this](int r) { return itemText(r); });
        if (row < 0) return;
        setCurrentIndex(row);
        Notify();
        return;
    }
    // The key notifies once, whether or not it moved the selection.
    keyed_ = true;
    QComboBox::keyPressEvent(e);
    keyed_ = false;
    Notify();
}
