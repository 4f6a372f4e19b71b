#pragma once
// A progress gauge: a solid bar with an optional caption, or a row of LED
// segments, in a sunken frame.
#include <QWidget>

#include <string>

#include "gdi/Gdi.h"

class TxGauge : public QWidget {
public:
    // title: caption format (1252) with at most one integer substitution.
    TxGauge(QWidget* parent, const std::string& title, int id, int x, int y, int w, int h, bool horizontal = true,
            int margin = 0);
    void SetRange(int min, int max);
    void SetValue(int value);
    void SetLed(int spacing, int thickPercent);
    void SetFillColor(plat::COLORREF c) { FillColor = c; }
    void SetTitle(const std::string& title) { title_ = title; }
    int Value() const { return Value_; }
    int Min() const { return Min_; }
    int Max() const { return Max_; }
    // Repaints requested so far (tests).
    int Invalidations() const { return invalidations_; }

    // Paints the whole gauge into a device context of the window's size.
    void PaintTo(plat::TDC& dc);
    virtual void PaintBorder(plat::TDC& dc);

    // The caption: the title with its first integer conversion replaced by the
    // value; every other character literal; cut to 31 characters.
    static std::string FormatCaption(const std::string& title, int value);

    plat::COLORREF FillColor = plat::RGB(0, 0, 255);
    int Margin = 0;
    bool IsHorizontal = true;
    int LedSpacing = 0;
    int LedThick = 0;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int Min_ = 0, Max_ = 100, Value_ = 0;
    std::string title_;
    int invalidations_ = 0;
};
