#pragma once
// A thin window over a TRichEditControl: paints its lines from the first
// visible one on its background colour, scrolls with the wheel, and hands
// mouse and key input to its owner.
#include <QWidget>

#include <functional>

class QScrollBar;

#include "richedit/RichEdit.h"

namespace plat {

class TRichEditWidget : public QWidget {
public:
    enum class MouseKind { Down, Up, DoubleClick, Move };

    TRichEditWidget(TRichEditControl& control, QWidget* parent = nullptr);
    TRichEditControl& Control() { return control_; }
    // A vertical scroll bar at the right edge that moves the first visible line.
    void SetVerticalScrollBar(bool on);
    QScrollBar* VerticalScrollBar() const { return vbar_; }
    // After the text or the first line changed: bar range and position, repaint.
    void Refresh();
    // Places the bar and sizes the control to the widget (also while hidden).
    void Layout();

    // Input goes to these when set; without a handler the event is ignored.
    std::function<void(MouseKind, QPoint, Qt::MouseButtons)> OnMouse;
    std::function<void(int key, bool down)> OnKey;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:

    TRichEditControl& control_;
    QScrollBar* vbar_ = nullptr;
};

}  // namespace plat
