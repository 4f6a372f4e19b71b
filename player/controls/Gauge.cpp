/*
 * Draws a progress gauge into an off-screen image and copies that image to the widget. SetRange
 * and SetValue keep the numbers that PaintTo turns into pixels; the range should be set first,
 * because SetValue clamps to the range in force at the time. paintEvent calls PaintTo, which draws
 * the frame through the virtual PaintBorder and then either LED segments or a solid bar with the
 * text from FormatCaption. SetValue is the one setter that asks for a repaint.
 */
#include "controls/Gauge.h"

#include <QPainter>

#include <cctype>
#include <cstring>

#include "controls/DialogSupport.h"
#include "text/QtText.h"

using namespace plat;

namespace {
constexpr int kBorder = 1;  // system border width and height
}

TxGauge::TxGauge(QWidget* parent, const std::string& title, int id, int x, int y, int w, int h, bool horizontal,
                 int margin)
    : QWidget(parent), Margin(margin * kBorder), IsHorizontal(horizontal), title_(title) {
    SetControlId(this, id);
    setGeometry(x, y, w, h);
    setFocusPolicy(Qt::NoFocus);
    // paintEvent draws an image of the widget's full size, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    LOGFONT lf{};
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    // A negative height in a LOGFONT asks for the character height, here 11 pixels, not the cell
    // height.
    lf.lfHeight = -11;
    setFont(FontFromLogFont(lf));
}

// A maximum not above the minimum becomes min + 1, because PaintTo divides by the difference.
void TxGauge::SetRange(int min, int max) {
    Min_ = min;
    Max_ = max > min ? max : min + 1;
}

// With the range 0 to 100, 150 is stored as 100, and setting 150 again then asks for no repaint.
// update() only schedules the paint event, so storing the value after it is early enough.
void TxGauge::SetValue(int value) {
    value = std::clamp(value, Min_, Max_);
    if (value == Value_) return;
    ++invalidations_;
    update();
    Value_ = value;
}

// The spacing is in units of the range, not in pixels, and 0 selects the solid bar. thickPercent
// is the lit share of each segment's pitch.
void TxGauge::SetLed(int spacing, int thickPercent) {
    LedSpacing = spacing;
    LedThick = thickPercent;
}

// One pass copies the title and puts the value in at the first conversion that parses. With the
// value 5, "%d/%d" gives "5/%d" and "%3d%%" gives "  5%".
std::string TxGauge::FormatCaption(const std::string& title, int value) {
    std::string out;
    bool used = false;
    for (size_t i = 0; i < title.size(); ++i) {
        if (title[i] != '%') {
            out += title[i];
            continue;
        }
        if (i + 1 < title.size() && title[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %[flags][width][l|h](d|i|u|x|X): the one integer conversion.
        size_t j = i + 1;
        std::string flags;
        while (j < title.size() && std::strchr("-+ 0#", title[j])) flags += title[j++];
        int width = 0;
        // The width stops growing once it reaches 100, so a long run of digits cannot overflow it;
        // the loop after this one skips the digits left over.
        while (j < title.size() && std::isdigit(static_cast<unsigned char>(title[j])) && width < 100)
            width = width * 10 + (title[j++] - '0');
        while (j < title.size() && std::isdigit(static_cast<unsigned char>(title[j]))) ++j;
        if (j < title.size() && (title[j] == 'l' || title[j] == 'h')) ++j;
        if (!used && j < title.size() && std::strchr("diuxX", title[j])) {
            const char conv = title[j];
            std::string digits;
            const bool neg = value < 0 && (conv == 'd' || conv == 'i');
            // Negating in unsigned arithmetic also works for the smallest int, whose magnitude an
            // int cannot hold. Under u, x and X a negative value shows its 32-bit pattern, so -1
            // in x gives ffffffff.
            uint32_t mag = neg ? uint32_t(0) - uint32_t(value) : uint32_t(value);
            const int base = (conv == 'x' || conv == 'X') ? 16 : 10;
            const char* set = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
            do {
                digits.insert(digits.begin(), set[mag % base]);
                mag /= base;
            } while (mag);
            std::string sign = neg ? "-" : (flags.find('+') != std::string::npos && base == 10) ? "+" : "";
            std::string body = sign + digits;
            if (int(body.size()) < width) {
                // Left alignment wins over zero padding. Zeros go in after the sign: "%05d" with
                // -42 gives "-0042".
                if (flags.find('-') != std::string::npos)
                    body.append(width - body.size(), ' ');
                else if (flags.find('0') != std::string::npos)
                    body.insert(sign.size(), width - body.size(), '0');
                else
                    body.insert(0, width - body.size(), ' ');
            }
            out += body;
            used = true;
            i = j;
            continue;
        }
        out += '%';  // anything else stays literal
    }
    if (out.size() > 31) out.resize(31);
    return out;
}

void TxGauge::PaintBorder(TDC& dc) {
    const int W = width(), H = height(), bx = kBorder, by = kBorder;
    dc.FillRect({0, 0, W, by}, GetSysColor(COLOR_BTNSHADOW));
    dc.FillRect({0, by, bx, H - by}, GetSysColor(COLOR_BTNSHADOW));
    dc.FillRect({bx, H - by, W - bx, H}, GetSysColor(COLOR_BTNHIGHLIGHT));
    dc.FillRect({W - bx, by, W, H - by}, GetSysColor(COLOR_BTNHIGHLIGHT));
    TRect r{bx, by, W - bx, H - by};
    // Each pass draws a frame one pixel wide and moves inward, so a margin wider than the window
    // ends at an empty rectangle.
    for (int i = 0; i < Margin && !r.IsEmpty(); ++i) {
        dc.FrameRect(r, GetSysColor(COLOR_BTNFACE));
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
}

void TxGauge::PaintTo(TDC& dc) {
    PaintBorder(dc);
    const int W = width(), H = height();
    const TRect in{kBorder + Margin, kBorder + Margin, W - kBorder - Margin, H - kBorder - Margin};
    if (in.IsEmpty()) return;
    const int length = IsHorizontal ? in.Width() : in.Height();
    const int64_t range = int64_t(Max_) - Min_;
    // The 64-bit product keeps a wide range from overflowing. With 200 pixels, a range of 0 to 100
    // and the value 25, L is 50.
    const int L = int((int64_t(Value_) - Min_) * length / range);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int64_t pitch = LedSpacing ? int64_t(length) * LedSpacing / range : 0;
    if (LedSpacing != 0 && pitch > 0) {
        const int lit = int(pitch * LedThick / 100), gap = int(pitch) - lit;
        if (IsHorizontal) {
            int x = in.left;
            // A segment that starts before L is drawn whole. With length and range both 100,
            // spacing 10 and thickness 70, the pitch is 10 with 7 lit; the value 25 lights the
            // segments at 0, 10 and 20.
            for (; x < in.left + L; x += int(pitch)) {
                dc.FillRect({x, in.top, x + lit, in.bottom}, FillColor);
                dc.FillRect({x + lit, in.top, x + lit + gap, in.bottom}, face);
            }
            dc.FillRect({x, in.top, in.right, in.bottom}, face);
        } else {
            int y = in.bottom;
            for (; y > in.bottom - L; y -= int(pitch)) {
                dc.FillRect({in.left, y - lit, in.right, y}, FillColor);
                dc.FillRect({in.left, y - lit - gap, in.right, y - lit}, face);
            }
            dc.FillRect({in.left, in.top, in.right, y}, face);
        }
        return;
    }
    // Solid bar (also when the LED pitch comes out below one pixel).
    TRect filled, rest;
    if (IsHorizontal) {
        filled = {in.left, in.top, in.left + L, in.bottom};
        rest = {in.left + L, in.top, in.right, in.bottom};
    } else {
        filled = {in.left, in.bottom - L, in.right, in.bottom};
        rest = {in.left, in.top, in.right, in.bottom - L};
    }
    dc.FillRect(filled, FillColor);
    dc.FillRect(rest, face);
    if (title_.empty() || LedSpacing != 0) return;
    const QString text = FromCp1252(FormatCaption(title_, Value_));
    dc.SelectFont(font());
    const TSize ext = dc.TextExtent(text);
    const int tx = ext.cx <= in.Width() ? in.left + (in.Width() - ext.cx) / 2 : in.left;
    const int ty = ext.cy <= in.Height() ? in.top + (in.Height() - ext.cy) / 2 : in.top;
    dc.SetBkMode(TRANSPARENT);
    // The caption is drawn twice at one position, clipped first to the filled part and then to the
    // rest, so a letter that crosses the bar's edge changes colour there.
    for (int pass = 0; pass < 2; ++pass) {
        const TRect clip = pass == 0 ? filled : rest;
        if (clip.IsEmpty()) continue;
        dc.SetClip(clip);
        dc.SetTextColor(pass == 0 ? face : FillColor);
        dc.TextOut(tx, ty, text);
        dc.ClearClip();
    }
}

void TxGauge::paintEvent(QPaintEvent*) {
    // A QImage with a zero side is null and cannot be painted on, hence at least one pixel each
    // way.
    QImage img(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    {
        TDC dc(img);
        PaintTo(dc);
    }
    QPainter p(this);
    p.drawImage(0, 0, img);
}
