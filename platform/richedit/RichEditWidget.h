#pragma once
// A thin window over a TRichEditControl: paints its lines from the first
// visible one on its background colour, scrolls with the wheel, and hands
// mouse and key input to its owner. While it has the focus it shows the
// selection, or the caret when nothing is selected; its keys move the caret,
// select and copy. The owner decides which clicks the control's own
// selection sees (the Control... calls).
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
    // A vertical scroll bar at the right edge that moves the first visible
    // line. It shows only while the text does not fit (the text then wraps
    // beside it); a text that fits does not scroll.
    void SetVerticalScrollBar(bool on);
    QScrollBar* VerticalScrollBar() const { return vbar_; }
    // After the text or the size changed: whether the bar shows, its range
    // and position, repaint.
    void Refresh();
    // Places the bar and sizes the control to the widget (also while hidden).
    void Layout();

    // The control's own mouse processing: a press puts the caret at the point
    // (Shift extends the selection to it), moves with the button held extend
    // it, the release ends it; a double click selects the word.
    void ControlButtonDown(QPoint p, bool extend);
    void ControlMouseMove(QPoint p);
    void ControlButtonUp();
    void ControlDoubleClick(QPoint p);
    bool Selecting() const { return selecting_; }
    // Puts the selection on the clipboard (nothing when it is empty).
    void Copy();

    // Input goes to these when set; without a handler the event is ignored.
    std::function<void(MouseKind, QPoint, Qt::MouseButtons, Qt::KeyboardModifiers)> OnMouse;
    std::function<void(int key, bool down)> OnKey;
    // Called with the line count when the lines counted between events are all counted.
    std::function<void(int lines)> OnLinesCounted;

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
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // Caret and selection keys; false for keys the control leaves alone.
    bool SelectionKey(QKeyEvent* e);
    // A selection made by the user becomes the window system's primary selection.
    void OfferSelection();
    // Sizes the control to a client width at the widget's height; a
    // formatting rectangle of its own keeps its margins.
    void SizeControl(int width);
    // Shows the bar when the text does not fit at the full width.
    void FitBar();
    // After the first line or the selection changed: bar position, repaint.
    void ShowScroll();
    // The bar's range and position from the lines counted so far.
    void SetBarRange();
    // Counts a part of the lines not yet counted, then goes on after the next events.
    void CountMore();
    bool selecting_ = false;
    bool counting_ = false;

    TRichEditControl& control_;
    QScrollBar* vbar_ = nullptr;
};

}  // namespace plat
