#pragma once
// A page object's own child window that hands the mouse and the keys on to
// the page's object manager (points in page coordinates) while a book is open.
#include <QWidget>
#include <cstdint>

#include "core/ObjectElement.h"

class TPageInputForwarder {
public:
    explicit TPageInputForwarder(TObjectElement& element) : element_(element) {}
    virtual ~TPageInputForwarder() = default;

    // p: in the window's client coordinates.
    virtual void EvLButtonDown(uint32_t keys, TPoint p);
    virtual void EvLButtonUp(uint32_t keys, TPoint p);
    virtual void EvLButtonDblClk(uint32_t keys, TPoint p);
    virtual void EvMouseMove(uint32_t keys, TPoint p);
    virtual void EvSysKeyDown(int key, int repeat, uint32_t flags);
    virtual void EvKeyDown(int key, int repeat, uint32_t flags);
    virtual void EvKeyUp(int key, int repeat, uint32_t flags);

private:
    TObjectElement& element_;
};

class TPageInputWindow : public QWidget {
public:
    TPageInputWindow(QWidget* parent, TPageInputForwarder* owner);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    TPageInputForwarder* owner_;
};
