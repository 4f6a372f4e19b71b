#include "richedit/RichEditWidget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "gdi/Gdi.h"

namespace plat {

TRichEditWidget::TRichEditWidget(TRichEditControl& control, QWidget* parent) : QWidget(parent), control_(control) {
    setMouseTracking(true);
    setCursor(Qt::IBeamCursor);
    // The focus comes with the control's own processing of a click, not with every click.
    setFocusPolicy(Qt::NoFocus);
    control_.SetClientSize(width(), height());
}

void TRichEditWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(control_.Background()));
    const QRect fr = control_.FormatRect();
    p.setClipRect(fr);
    // Twice the height, so the partly visible last line is drawn and clipped.
    QRect target(fr.left(), fr.top(), fr.width(), fr.height() * 2);
    // Like the control without "keep selection": shown only while focused.
    control_.FormatRange(&p, target, control_.LineIndex(control_.FirstVisibleLine()), true, hasFocus());
}

void TRichEditWidget::focusInEvent(QFocusEvent*) { update(); }
void TRichEditWidget::focusOutEvent(QFocusEvent*) {
    selecting_ = false;
    update();
}

void TRichEditWidget::ControlButtonDown(QPoint p, bool extend) {
    const int pos = control_.CaretFromPos(p);
    control_.SetSel(extend ? control_.SelAnchor() : pos, pos);
    selecting_ = true;
    setFocus(Qt::MouseFocusReason);
    update();
}

void TRichEditWidget::ControlMouseMove(QPoint p) {
    if (!selecting_) return;
    // Beyond the top or bottom edge the text scrolls under the mouse.
    const QRect fr = control_.FormatRect();
    if (p.y() < fr.top()) control_.LineScroll(-1);
    else if (p.y() > fr.bottom()) control_.LineScroll(1);
    const QPoint inside(std::clamp(p.x(), fr.left(), std::max(fr.left(), fr.right())),
                        std::clamp(p.y(), fr.top(), std::max(fr.top(), fr.bottom())));
    control_.SetSel(control_.SelAnchor(), control_.CaretFromPos(inside));
    ShowScroll();
}

void TRichEditWidget::ControlButtonUp() {
    if (!selecting_) return;
    selecting_ = false;
    OfferSelection();
}

void TRichEditWidget::ControlDoubleClick(QPoint p) {
    selecting_ = false;
    control_.SelectWord(control_.CharFromPos(p));
    setFocus(Qt::MouseFocusReason);
    update();
    OfferSelection();
}

void TRichEditWidget::Copy() {
    if (control_.SelMin() == control_.SelMax()) return;
    QClipboard* board = QGuiApplication::clipboard();
    if (!board) return;
    auto* data = new QMimeData;
    data->setText(control_.SelectedText());
    data->setHtml(control_.SelectedHtml());
    board->setMimeData(data, QClipboard::Clipboard);
}

void TRichEditWidget::OfferSelection() {
    QClipboard* board = QGuiApplication::clipboard();
    if (!board || !board->supportsSelection() || control_.SelMin() == control_.SelMax()) return;
    board->setText(control_.SelectedText(), QClipboard::Selection);
}

bool TRichEditWidget::SelectionKey(QKeyEvent* e) {
    using Move = TRichEditControl::CaretMove;
    if (e == QKeySequence::Copy) {
        Copy();
        return true;
    }
    if (e == QKeySequence::SelectAll) {
        control_.SelectAll();
        update();
        OfferSelection();
        return true;
    }
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    Move move;
    switch (e->key()) {
        case Qt::Key_Left: move = ctrl ? Move::WordLeft : Move::Left; break;
        case Qt::Key_Right: move = ctrl ? Move::WordRight : Move::Right; break;
        case Qt::Key_Home: move = ctrl ? Move::Start : Move::LineStart; break;
        case Qt::Key_End: move = ctrl ? Move::End : Move::LineEnd; break;
        // Without Shift these keys scroll the text (below).
        case Qt::Key_Up: move = Move::LineUp; break;
        case Qt::Key_Down: move = Move::LineDown; break;
        case Qt::Key_PageUp: move = Move::PageUp; break;
        case Qt::Key_PageDown: move = Move::PageDown; break;
        default: return false;
    }
    const bool scrollKey = e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp ||
                           e->key() == Qt::Key_PageDown;
    if (scrollKey && !shift) return false;
    const int anchor = control_.SelAnchor();
    int caret = control_.MovedCaret(move);
    // An arrow without Shift ends a selection at its side.
    if (!shift && anchor != control_.SelCaret() && (move == Move::Left || move == Move::Right))
        caret = move == Move::Left ? control_.SelMin() : control_.SelMax();
    control_.SetSel(shift ? anchor : caret, caret);
    control_.ScrollCaret();
    ShowScroll();
    if (shift) OfferSelection();
    return true;
}

void TRichEditWidget::SetVerticalScrollBar(bool on) {
    if (on && !vbar_) {
        vbar_ = new QScrollBar(Qt::Vertical, this);
        vbar_->hide();
        QObject::connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) {
            if (v == vbar_->maximum() && !control_.AllLinesCounted()) {
                // The thumb at the end means the text's end: the rest is counted now.
                control_.LineCount();
                control_.LineScroll(control_.LastPageLine() - control_.FirstVisibleLine());
                SetBarRange();
                update();
                return;
            }
            if (control_.LineScroll(v - control_.FirstVisibleLine())) update();
        });
    } else if (!on && vbar_) {
        delete vbar_;
        vbar_ = nullptr;
    }
    Layout();
}

void TRichEditWidget::Layout() { Refresh(); }

void TRichEditWidget::SizeControl(int w) {
    const QRect client = control_.ClientRect();
    const int h = height();
    if (client.width() == w && client.height() == h) return;
    const QRect fr = control_.FormatRect();
    control_.SetClientSize(w, h);
    if (fr != client) control_.SetFormatRect(fr.adjusted(0, 0, w - client.width(), h - client.height()));
}

void TRichEditWidget::FitBar() {
    if (!vbar_) {
        SizeControl(width());
        return;
    }
    const int barWidth = vbar_->sizeHint().width();
    const int narrow = std::max(0, width() - barWidth);
    bool show = false;
    if (control_.TextLength() == 0) {
        // Nothing to wrap: the width beside the bar waits for a long text.
        SizeControl(narrow);
    } else if (control_.ClientRect().size() == QSize(narrow, height()) &&
               control_.ContentTaller(2.0 * std::max(0, control_.FormatRect().height()))) {
        // More than twice too high beside the bar: the bar's width at most
        // halves what a line holds, so the full width cannot hold it either.
        show = true;
    } else {
        SizeControl(width());
        show = !control_.TextFits();
        if (show) SizeControl(narrow);
    }
    vbar_->setGeometry(width() - barWidth, 0, barWidth, height());
    vbar_->setVisible(show);
    // A text that fits stands at its top.
    if (!show && control_.FirstVisibleLine() != 0) control_.LineScroll(-control_.FirstVisibleLine());
}

void TRichEditWidget::Refresh() {
    FitBar();
    ShowScroll();
}

void TRichEditWidget::ShowScroll() {
    SetBarRange();
    update();
}

void TRichEditWidget::SetBarRange() {
    if (!vbar_) return;
    const QSignalBlocker block(vbar_);
    // At its end the bar shows the last page, as the window's own bar does.
    vbar_->setRange(0, control_.AllLinesCounted() ? control_.LastPageLine()
                                                  : std::max(0, control_.EstimatedLineCount() - 1));
    vbar_->setPageStep(std::max(1, control_.FormatRect().height() / std::max(1, fontMetrics().height())));
    vbar_->setValue(control_.FirstVisibleLine());
    // The lines not yet counted are counted a part at a time between events.
    if (!control_.AllLinesCounted() && !counting_) {
        counting_ = true;
        QTimer::singleShot(0, this, [this] { CountMore(); });
    }
}

void TRichEditWidget::CountMore() {
    counting_ = false;
    if (!vbar_ || vbar_->isHidden()) return;
    const bool all = control_.CountMoreLines(10);
    SetBarRange();
    if (all && OnLinesCounted) OnLinesCounted(control_.CountedLines());
}

void TRichEditWidget::resizeEvent(QResizeEvent*) { Refresh(); }

void TRichEditWidget::wheelEvent(QWheelEvent* e) {
    // The wheel goes to the window with the focus; without it, to the parent.
    if (!hasFocus()) {
        e->ignore();
        return;
    }
    if (control_.LineScroll(e->angleDelta().y() > 0 ? -3 : 3)) ShowScroll();
}

void TRichEditWidget::mousePressEvent(QMouseEvent* e) {
    if (OnMouse) OnMouse(MouseKind::Down, e->position().toPoint(), e->buttons(), e->modifiers());
}
void TRichEditWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (OnMouse) OnMouse(MouseKind::Up, e->position().toPoint(), e->buttons(), e->modifiers());
}
void TRichEditWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (OnMouse) OnMouse(MouseKind::DoubleClick, e->position().toPoint(), e->buttons(), e->modifiers());
}
void TRichEditWidget::mouseMoveEvent(QMouseEvent* e) {
    if (OnMouse) OnMouse(MouseKind::Move, e->position().toPoint(), e->buttons(), e->modifiers());
}
void TRichEditWidget::keyPressEvent(QKeyEvent* e) {
    if (SelectionKey(e)) {
    } else if (e->key() == Qt::Key_PageDown || e->key() == Qt::Key_PageUp) {
        control_.ScrollPage(e->key() == Qt::Key_PageDown);
        ShowScroll();
    } else if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) {
        control_.LineScroll(e->key() == Qt::Key_Down ? 1 : -1);
        ShowScroll();
    }
    if (OnKey) OnKey(e->key(), true);
}
void TRichEditWidget::keyReleaseEvent(QKeyEvent* e) {
    if (OnKey) OnKey(e->key(), false);
}

}  // namespace plat
