#include "richedit/RichEditWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "gdi/Gdi.h"

namespace plat {

TRichEditWidget::TRichEditWidget(TRichEditControl& control, QWidget* parent) : QWidget(parent), control_(control) {
    setMouseTracking(true);
    setCursor(Qt::IBeamCursor);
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

void TRichEditWidget::resizeEvent(QResizeEvent*) { control_.SetClientSize(width(), height()); }

void TRichEditWidget::wheelEvent(QWheelEvent* e) {
    if (control_.LineScroll(e->angleDelta().y() > 0 ? -3 : 3)) update();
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
        update();
    } else if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) {
        control_.LineScroll(e->key() == Qt::Key_Down ? 1 : -1);
        update();
    }
    if (OnKey) OnKey(e->key(), true);
}
void TRichEditWidget::keyReleaseEvent(QKeyEvent* e) {
    if (OnKey) OnKey(e->key(), false);
}

}  // namespace plat
