#include "controls/ListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>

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
    case Qt::Key_Left:
    case Qt::Key_Right:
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

void TNotifyListBox::focusInEvent(QFocusEvent* e) {
    // Focus alone selects nothing: no item becomes current on its way in.
    const bool none = currentRow() < 0;
    QListWidget::focusInEvent(e);
    if (none && currentRow() >= 0) {
        const QSignalBlocker quiet(this);
        setCurrentRow(-1);
    }
}
