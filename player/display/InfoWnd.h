#pragma once
// The tool-tip window: a word-wrapped text on a coloured ground or a picture,
// shown near the resting mouse. At most one is open (Current()).
#include <QWidget>

#include <memory>

#include "core/ObjectInfo.h"

class TInfoWnd : public QWidget {
public:
    static constexpr int kInitialWidth = 200;
    static constexpr int kInitialHeight = 150;
    static constexpr int kBelowMouse = 20;

    // x, y: the mouse in screen coordinates. Becomes the open tip.
    TInfoWnd(QWidget* parent, const TToolTipInfo& tip, int x, int y);
    ~TInfoWnd() override;
    // Sizes a text tip to its wrapped text.
    void SetupWindow();
    // The open tip, or null.
    static TInfoWnd* Current();
    // Closes the tip at once for everyone; the window goes when control is
    // back in the event loop (it may be the one handling the current event).
    void Dismiss();

    const TToolTipInfo& Tip() const { return tip_; }
    // The client area: inside the one-pixel border.
    QRect ClientRect() const { return rect().adjusted(1, 1, -1, -1); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TToolTipInfo tip_;
    std::unique_ptr<plat::TDib> picture_;
};
