#include "controls/ListBox.h"

#include <algorithm>
#include <type_traits>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QWheelEvent>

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

template <class Base>
TNotifyList<Base>::TNotifyList(QWidget* parent) : Base(parent) {
    this->setSelectionMode(QAbstractItemView::SingleSelection);
}

template <class Base>
int TNotifyList<Base>::Rows() const {
    return this->model() ? this->model()->rowCount() : 0;
}

template <class Base>
int TNotifyList<Base>::Row() const {
    const QModelIndex i = this->currentIndex();
    return i.isValid() ? i.row() : -1;
}

template <class Base>
QString TNotifyList<Base>::TextAt(int row) const {
    return this->model()->index(row, 0).data(Qt::DisplayRole).toString();
}

template <class Base>
void TNotifyList<Base>::Notify() {
    if (Rows() > 0 && OnSelChange) OnSelChange();
}

template <class Base>
void TNotifyList<Base>::mousePressEvent(QMouseEvent* e) {
    Base::mousePressEvent(e);
    pressed_ = e->button() == Qt::LeftButton;
}

template <class Base>
void TNotifyList<Base>::mouseReleaseEvent(QMouseEvent* e) {
    Base::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    Notify();
}

template <class Base>
void TNotifyList<Base>::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second press of a double click selects nothing anew: no release notice follows.
    Base::mouseDoubleClickEvent(e);
    pressed_ = false;
    if (e->button() == Qt::LeftButton && OnDblClk) OnDblClk();
}

template <class Base>
void TNotifyList<Base>::keyPressEvent(QKeyEvent* e) {
    const int before = Row();
    const bool navigation = IsNavigationKey(e);
    if (navigation && before < 0 && Rows() > 0) {
        // Nothing selected: the caret stands on the first item, and the key moves from there.
        {
            const QSignalBlocker quiet(this);
            this->selectionModel()->setCurrentIndex(this->model()->index(0, 0), QItemSelectionModel::NoUpdate);
        }
        Base::keyPressEvent(e);
        // A key that stays on the caret's item (Up, Home) lands on it all the same.
        if constexpr (std::is_base_of_v<QListWidget, Base>)
            if (Row() == 0) emit this->currentRowChanged(0);
    } else {
        Base::keyPressEvent(e);
    }
    if (navigation) {
        // A key that leaves no item current (an empty list) says nothing.
        if (Row() >= 0) {
            // The key also selects the item it lands on when none was selected.
            const QModelIndex i = this->currentIndex();
            if (!this->selectionModel()->isSelected(i)) this->selectionModel()->select(i, QItemSelectionModel::Select);
            Notify();
        }
        return;
    }
    // A letter lands on an item that begins with it.
    const QString typed = e->text();
    if (typed.isEmpty() || !typed.at(0).isPrint() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return;
    const int row = Row();
    if (row >= 0 && (row != before || TextAt(row).startsWith(typed.left(1), Qt::CaseInsensitive))) Notify();
}

template <class Base>
void TNotifyList<Base>::keyboardSearch(const QString& text) {
    // Nothing selected: the search starts after the caret on the first item.
    const int row = NextBeginningWith(std::max(Row(), 0), Rows(), text.isEmpty() ? QChar() : text.at(0),
                                      [this](int r) { return TextAt(r); });
    if (row >= 0) this->selectionModel()->setCurrentIndex(this->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

template <class Base>
void TNotifyList<Base>::focusInEvent(QFocusEvent* e) {
    // Focus alone selects nothing: no item becomes current on its way in, and no signal says so.
    const bool none = !this->currentIndex().isValid();
    const QSignalBlocker quiet(this);
    Base::focusInEvent(e);
    if (none && this->currentIndex().isValid())
        this->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

template <class Base>
void TNotifyList<Base>::wheelEvent(QWheelEvent* e) {
    // The wheel goes to the window with the focus; without it, to the parent.
    if (this->hasFocus()) Base::wheelEvent(e);
    else e->ignore();
}

template class TNotifyList<QListWidget>;
template class TNotifyList<QListView>;

int TNotifyListView::count() const { return model() ? model()->rowCount() : 0; }

int TNotifyListView::currentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TNotifyListView::setCurrentRow(int row) {
    // As a single-selection list widget selects a row.
    if (model()) selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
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
