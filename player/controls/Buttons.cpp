/*
 * Draws a push button from a resource bitmap and lets a second kind of button open the help file.
 * The bitmap button keeps just the bitmap's id: SetupWindow loads the picture to fix the button's
 * size, and Render loads it again at each paint, composing the whole face in an image that
 * paintEvent copies to the widget. Qt's pressed and released signals set the flag that Render
 * reads to shift the picture.
 */
#include "controls/Buttons.h"

#include <QMouseEvent>
#include <QPainter>

#include "controls/DialogSupport.h"
#include "foundation/SysInfo.h"
#include "controls/ObjectFrame.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "sys/Shell.h"

using namespace plat;

TOwnerDrawPushbutton::TOwnerDrawPushbutton(QWidget* parent, int id, int bitmapId)
    : QPushButton(parent), bitmapId_(bitmapId) {
    SetControlId(this, id);
    // The folder picture must be registered before SetupWindow or Render looks it up by id;
    // repeated calls do nothing.
    RegisterControlBitmaps();
    connect(this, &QPushButton::pressed, this, [this] {
        pressed_ = true;
        update();
    });
    connect(this, &QPushButton::released, this, [this] {
        pressed_ = false;
        update();
    });
}

void TOwnerDrawPushbutton::SetupWindow() {
    const QImage bmp = LoadBitmapResource(bitmapId_);
    // The 20 x 20 folder picture gives a 24 x 24 button. A null bitmap leaves the size as it was.
    if (!bmp.isNull()) setFixedSize(bmp.width() + 4, bmp.height() + 4);
}

QImage TOwnerDrawPushbutton::Render() const {
    // At least 1 x 1, since a QImage without area is null and cannot be painted on.
    QImage img(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    img.fill(ToQColor(GetSysColor(COLOR_3DFACE)));
    TDC dc(img);
    const TRect r{0, 0, img.width(), img.height()};
    // Raised soft button edge; the face is its inner rectangle.
    TRect face = r;
    DrawEdge(dc, face, EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST);
    dc.FillRect(face, GetSysColor(COLOR_3DFACE));
    QImage bmp = LoadBitmapResource(bitmapId_);
    if (!bmp.isNull()) {
        // White is the bitmap's background: it takes the face colour.
        const TColorMap bg[] = {{RGB(255, 255, 255), GetSysColor(COLOR_3DFACE)}};
        bmp = MapBitmapColors(bmp, bg);
        int x = face.left + (face.Width() - bmp.width()) / 2, y = face.top + (face.Height() - bmp.height()) / 2;
        if (!isEnabled()) {
            // Disabled: the picture embossed in highlight and shadow.
            const QImage src = bmp;
            for (int yy = 0; yy < src.height(); ++yy)
                for (int xx = 0; xx < src.width(); ++xx) {
                    // Pixels in the face colour are background and stay unpainted.
                    if ((src.pixel(xx, yy) & 0xFFFFFF) == (ToQColor(GetSysColor(COLOR_3DFACE)).rgb() & 0xFFFFFF))
                        continue;
                    // The highlight lies one pixel right and down. Where a later pixel's shadow
                    // falls on it, the shadow wins, as rows run downwards.
                    dc.SetPixel(x + xx + 1, y + yy + 1, GetSysColor(COLOR_3DHILIGHT));
                    dc.SetPixel(x + xx, y + yy, GetSysColor(COLOR_3DSHADOW));
                }
        } else {
            if (pressed_) ++x, ++y;
            BitBlt(dc, x, y, bmp.width(), bmp.height(), &bmp, 0, 0, SRCCOPY);
        }
    }
    if (hasFocus()) {
        // Every second pixel of the focus rectangle's sides, from the smaller coordinate.
        const int l = r.left + 3, t = r.top + 3, rr = r.right - 4, b = r.bottom - 4;
        for (int x = l; x <= rr; x += 2) {
            dc.SetPixel(x, t, RGB(0, 0, 0));
            dc.SetPixel(x, b, RGB(0, 0, 0));
        }
        for (int y = t; y <= b; y += 2) {
            dc.SetPixel(l, y, RGB(0, 0, 0));
            dc.SetPixel(rr, y, RGB(0, 0, 0));
        }
    }
    return img;
}

void TOwnerDrawPushbutton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, Render());
}

void TOwnerDrawPushbutton::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double click counts as a second press.
    mousePressEvent(e);
}

THelpButton::THelpButton(QWidget* parent, int id) : QPushButton(QStringLiteral("&Hilfe"), parent) {
    SetControlId(this, id);
    connect(this, &QPushButton::clicked, this, [this] { ShowHelp(); });
}

void THelpButton::ShowHelp() {
    std::string file = file_;
    // The button's own file goes before the program's; with neither, a click does nothing.
    if (file.empty()) file = HelpFileName();
    if (file.empty()) return;
    // Help ships as pages opened by the desktop; the context has no place there.
    const auto native = ToNativePath(file);
    if (!native.empty()) OpenDocument(native);
}
