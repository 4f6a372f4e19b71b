#include "richedit/RichEditWidget.h"

#include <QKeyEvent>

#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "gdi/Gdi.h"

namespace plat {

TRichEditWidget::TRichEditWidget(TRichEditControl& control, QWidget* parent) : QWidget(parent), control_(control) {
    setMouseTracking(true);
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::ClickFocus);
    control_.SetClientSize(width(), height());
}

void TRichEditWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(control_.Background()));
    const QRect fr = control_.FormatRect();
    p.setClipRect(fr);
    // Twice the height, so the partly visible last line is drawn and clipped.
    QRect target(fr.left(), fr.top(), fr.width(), fr.height() * 2);
    control_.FormatRange(&p, target, control_.LineIndex(control_.FirstVisibleLine()), true);
}

void TRichEditWidget::SetVerticalScrollBar(bool on) {
    if (on && !vbar_) {
        vbar_ = new QScrollBar(Qt::Vertical, this);
        QObject::connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) {
            if (control_.LineScroll(v - control_.FirstVisibleLine())) update();
        });
    } else if (!on && vbar_) {
        delete vbar_;
        vbar_ = nullptr;
    }
    Layout();
}

void TRichEditWidget::Layout() {
    const int barWidth = vbar_ ? vbar_->sizeHint().width() : 0;
    if (vbar_) {
        vbar_->setGeometry(width() - barWidth, 0, barWidth, height());
        vbar_->show();
    }
    control_.SetClientSize(width() - barWidth, height());
    Refresh();
}

void TRichEditWidget::Refresh() {
    if (vbar_) {
        const QSignalBlocker block(vbar_);
        vbar_->setRange(0, std::max(0, control_.LineCount() - 1));
        vbar_->setPageStep(std::max(1, control_.FormatRect().height() / std::max(1, fontMetrics().height())));
        vbar_->setValue(control_.FirstVisibleLine());
    }
    update();
}

void TRichEditWidget::resizeEvent(QResizeEvent*) { Layout(); }

void TRichEditWidget::wheelEvent(QWheelEvent* e) {
    if (control_.LineScroll(e->angleDelta().y() > 0 ? -3 : 3)) Refresh();
}

void TRichEditWidget::mousePressEvent(QMouseEvent* e) {
    if (OnMouse) OnMouse(MouseKind::Down, e->position().toPoint(), e->buttons());
}
void TRichEditWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (OnMouse) OnMouse(MouseKind::Up, e->position().toPoint(), e->buttons());
}
void TRichEditWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (OnMouse) OnMouse(MouseKind::DoubleClick, e->position().toPoint(), e->buttons());
}
void TRichEditWidget::mouseMoveEvent(QMouseEvent* e) {
    if (OnMouse) OnMouse(MouseKind::Move, e->position().toPoint(), e->buttons());
}
void TRichEditWidget::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_PageDown || e->key() == Qt::Key_PageUp) {
        control_.ScrollPage(e->key() == Qt::Key_PageDown);
        Refresh();
    } else if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) {
        control_.LineScroll(e->key() == Qt::Key_Down ? 1 : -1);
        Refresh();
    }
    if (OnKey) OnKey(e->key(), true);
}
void TRichEditWidget::keyReleaseEvent(QKeyEvent* e) {
    if (OnKey) OnKey(e->key(), false);
}

}  // namespace plat
