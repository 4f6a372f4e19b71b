#include "controls/ListBox.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleFactory>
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
    const bool navigation = IsNavigationKey(e);
    if (navigation && before < 0 && count() > 0) {
        // Nothing selected: the caret stands on the first item, and the key moves from there.
        {
            const QSignalBlocker quiet(this);
            selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
        }
        QListWidget::keyPressEvent(e);
        // A key that stays on the caret's item (Up, Home) lands on it all the same.
        if (currentRow() == 0) emit currentRowChanged(0);
    } else {
        QListWidget::keyPressEvent(e);
    }
    if (navigation) {
        // A key that leaves no item current (an empty list) says nothing.
        if (currentRow() >= 0) {
            // The key also selects the item it lands on when none was selected.
            if (QListWidgetItem* i = currentItem(); i && !i->isSelected()) i->setSelected(true);
            Notify();
        }
        return;
    }
    // A letter lands on an item that begins with it.
    const QString typed = e->text();
    if (typed.isEmpty() || !typed.at(0).isPrint() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return;
    const QListWidgetItem* i = currentItem();
    if (i && (currentRow() != before || i->text().startsWith(typed.left(1), Qt::CaseInsensitive))) Notify();
}

bool IsMnemonicKey(const QKeyEvent* e) {
    return (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == Qt::AltModifier && !e->text().isEmpty();
}

bool IsNavigationKey(const QKeyEvent* e) {
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

QChar SearchLetter(const QKeyEvent* e) {
    const QString typed = e->text();
    if (typed.isEmpty() || !typed.at(0).isPrint() || typed.at(0) == ' ' ||
        (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return {};
    return typed.at(0);
}

int NextBeginningWith(int from, int count, QChar letter, const std::function<QString(int)>& textOf) {
    if (letter.isNull()) return -1;
    const QString c(letter);
    for (int i = 1; i <= count; ++i) {
        const int row = ((from < 0 ? -1 : from) + i) % count;
        if (textOf(row).startsWith(c, Qt::CaseInsensitive)) return row;
    }
    return -1;
}

void TNotifyListBox::keyboardSearch(const QString& text) {
    // Nothing selected: the search starts after the caret on the first item.
    const int row = NextBeginningWith(std::max(currentRow(), 0), count(), text.isEmpty() ? QChar() : text.at(0),
                                      [this](int r) { return item(r)->text(); });
    if (row >= 0) setCurrentRow(row);
}

void TNotifyListBox::focusInEvent(QFocusEvent* e) {
    // Focus alone selects nothing: no item becomes current on its way in, and no signal says so.
    const bool none = !currentIndex().isValid();
    const QSignalBlocker quiet(this);
    QListWidget::focusInEvent(e);
    if (none && currentIndex().isValid()) selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void TNotifyListBox::wheelEvent(QWheelEvent* e) {
    // The wheel goes to the window with the focus; without it, to the parent.
    if (hasFocus()) QListWidget::wheelEvent(e);
    else e->ignore();
}

namespace {
// The application's style with a combo box's list dropping below it instead of
// opening as a menu over it.
class TDropListStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

QStyle* DropListStyle() {
    // Owned by the application, so a later application gets its own.
    static QPointer<TDropListStyle> style;
    if (!style && qApp) {
        style = new TDropListStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}
}  // namespace

TNotifyComboBox::TNotifyComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // Tab and a click give the focus, the wheel does not.
    setFocusPolicy(Qt::StrongFocus);
    // A choice in the open list, a wheel step or a key that moved the selection.
    connect(this, &QComboBox::activated, this, [this] {
        if (!keyed_) Notify();
    });
}

void TNotifyComboBox::showPopup() {
    // Set when the list first opens: setting a style makes the list's window at
    // once, which every box would then hold from its start. A list made earlier
    // (a size asked for) was set up as a menu, without a scroll bar: it gets one.
    if (QStyle* s = DropListStyle(); s && style() != s) {
        setStyle(s);
        view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    if (!listHooked_) {
        listHooked_ = true;
        view()->installEventFilter(this);
        connect(view()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
            if (!listKey_ || !i.isValid() || i.row() == currentIndex()) return;
            setCurrentIndex(i.row());
            Notify();
        });
    }
    if (dropHeight_ > 0 && count() > 0) {
        // Whole items in the height below the box, less the list's frame.
        const int frame = 2 * view()->frameWidth();
        const int row = std::max(1, view()->sizeHintForRow(0));
        setMaxVisibleItems(std::max(1, (dropHeight_ - height() - frame) / row));
    }
    QComboBox::showPopup();
    // Below the box, not over its last row, where the toolkit puts it.
    QWidget* list = view()->window();
    const QPoint bottom = mapToGlobal(QPoint(0, height()));
    if (list != window() && list->y() == bottom.y() - 1) list->move(list->x(), bottom.y());
}

void TNotifyComboBox::Notify() {
    if (count() > 0 && currentIndex() >= 0 && OnSelChange) OnSelChange();
}

void TNotifyComboBox::keyPressEvent(QKeyEvent* e) {
    const bool navigation = IsNavigationKey(e);
    const QChar letter = navigation ? QChar() : SearchLetter(e);
    if (!navigation && letter.isNull()) {
        QComboBox::keyPressEvent(e);
        return;
    }
    if (!letter.isNull()) {
        // The next item that begins with the letter, as in the list box.
        const int row = NextBeginningWith(currentIndex(), count(), letter, [this](int r) { return itemText(r); });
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

bool TNotifyComboBox::eventFilter(QObject* watched, QEvent* e) {
    // A key in the open list: the highlight it moves becomes the selection. The
    // key is delivered here, marked, and not again.
    if (watched == view() && e->type() == QEvent::KeyPress && !listKey_) {
        listKey_ = true;
        QCoreApplication::sendEvent(watched, e);
        listKey_ = false;
        return true;
    }
    return QComboBox::eventFilter(watched, e);
}

void TNotifyComboBox::wheelEvent(QWheelEvent* e) {
    // The wheel turns the focused control only.
    if (hasFocus()) QComboBox::wheelEvent(e);
    else e->ignore();
}
