// Transparent drawing over a window's back buffer, bitmap conversions, the wait cursor.
#include "dibproc/DibConvert.h"
#include "drawing/DibDraw.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>

#include <cstring>

using namespace img;
using plat::COLORREF;
using plat::RGB;

namespace {

// White survives the 5-bit cut (255 >> 3 is 31, widened back to 255), so one key serves the 16-bit
// picture too. Back cannot produce it, as its blue is fixed at 90.
const COLORREF kKey = RGB(255, 255, 255);

// Background of the destination: a colour that depends on the position.
COLORREF Back(int x, int y) { return RGB(uint8_t(10 + x * 9), uint8_t(20 + y * 7), 90); }

// The background's red wraps at x 28 (262 becomes 6), yet no two columns share a value and rows
// differ in green, so a copy taken from a wrong offset fails the comparison.
struct Scene {
    plat::TBackBuffer buffer;
    Scene() {
        buffer.Resize(30, 20);
        plat::TDC dc(buffer);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) dc.SetPixel(x, y, Back(x, y));
    }
};

COLORREF At(const QImage& img, int x, int y) { return plat::FromQColor(QColor(img.pixel(x, y))); }

// A 3 x 2 picture (width x 3 not a multiple of 4) with the key colour in a cross pattern.
// Picture colours by image position: key where (x + y) is even, else a colour of its own.
COLORREF PictureColor(int x, int y) { return (x + y) % 2 == 0 ? kKey : RGB(uint8_t(200 + x), 50, uint8_t(60 + y)); }

plat::TDib Picture24() {
    plat::TDib d(3, 2, 24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Blue comes first. A row's 9 bytes of pixels are padded to 12, so rows must be
            // reached through Row, not by a running pointer.
            uint8_t* p = d.Row(y) + 3 * x;
            const COLORREF c = PictureColor(x, y);
            p[0] = plat::GetBValue(c), p[1] = plat::GetGValue(c), p[2] = plat::GetRValue(c);
        }
    return d;
}

// The same picture at 8 bits, with the key colour in two table entries (0 and 5).
plat::TDib Picture8() {
    plat::TDib d(3, 2, 8);
    d.Colors()[0] = {255, 255, 255, 0};
    d.Colors()[5] = {255, 255, 255, 0};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const COLORREF c = PictureColor(x, y);
            // The key is split: (0, 0) uses entry 0, while (2, 0) and (1, 1) use entry 5; the
            // others get 11, 13 and 15. Handling just the first table entry that matches the key
            // would leave two pixels wrong.
            const int i = (x + y) % 2 == 0 ? (x == 0 ? 0 : 5) : 10 + 3 * y + x;
            d.Colors()[i] = {plat::GetBValue(c), plat::GetGValue(c), plat::GetRValue(c), 0};
            d.Row(y)[x] = uint8_t(i);
        }
    return d;
}

// 16-bit 5-5-5 and 32-bit pictures of the same pattern (colours cut to 5 bits for 16).
plat::TDib PictureHigh(int bits) {
    plat::TDib d(3, 2, bits);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const COLORREF c = PictureColor(x, y);
            uint8_t* p = d.Row(y) + x * bits / 8;
            if (bits == 16) {
                // Red takes bits 10 to 14, green 5 to 9, blue 0 to 4, low byte stored first: pixel
                // (1, 0) is (201, 50, 60), cut to 25, 6, 7, which gives 0x64C7.
                const uint16_t v = uint16_t((plat::GetRValue(c) >> 3) << 10 | (plat::GetGValue(c) >> 3) << 5 | plat::GetBValue(c) >> 3);
                p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
            } else {
                p[0] = plat::GetBValue(c), p[1] = plat::GetGValue(c), p[2] = plat::GetRValue(c), p[3] = 0;
            }
        }
    return d;
}

// A colour through 5 bits a channel, widened again as the 16-bit pixels are shown.
HGlobal DibConvertForTest(const plat::TDib& pic) { return Dib24ToMono(pic.Block()); }

COLORREF Cut5(COLORREF c) {
    // The top bits refill the low three, so 0 and 255 stay exact: 201 becomes 25, then 200 | 6 =
    // 206.
    auto ch = [](uint8_t v) { return uint8_t((v >> 3) << 3 | (v >> 3) >> 2); };
    return RGB(ch(plat::GetRValue(c)), ch(plat::GetGValue(c)), ch(plat::GetBValue(c)));
}

TEST(DrawDibTransparent, KeyPixelsKeepTheBackgroundAtEveryDepth) {
    struct Case {
        const char* name;
        plat::TDib (*make)();
        bool cut5;
    };
    const Case cases[] = {
        {"24 bits, padded rows", Picture24, false},
        {"8 bits, key in two entries", Picture8, false},
        {"16 bits", [] { return PictureHigh(16); }, true},
        {"32 bits", [] { return PictureHigh(32); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        plat::TDC dest(s.buffer);
        // Made anew for each case because the transparent draw writes into the picture.
        plat::TDib pic = c.make();
        Bitmap composed;
        // Area 10 x 8 taken from the screen at (4, 5); picture at (2, 3) in the area.
        DrawDibTransparent(dest, {10, 8}, {3, 2}, {4, 5}, {2, 3}, kKey, false, true, &composed, nullptr, &pic);
        ASSERT_TRUE(composed);
        ASSERT_EQ(composed->width(), 10);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inPicture = x >= 2 && x < 5 && y >= 3 && y < 5;
                const int px = x - 2, py = y - 3;
                // The area's (0, 0) is the buffer's (4, 5), so the expected background is shifted
                // by that much.
                COLORREF want = Back(x + 4, y + 5);
                if (inPicture && (px + py) % 2) want = c.cut5 ? Cut5(PictureColor(px, py)) : PictureColor(px, py);
                EXPECT_EQ(At(*composed, x, y), want) << x << "," << y;
            }
        // The caller's picture: key pixels are now black, the rest unchanged.
        const QImage after = plat::DibToImage(pic);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const COLORREF was = c.cut5 ? Cut5(PictureColor(x, y)) : PictureColor(x, y);
                EXPECT_EQ(At(after, x, y), (x + y) % 2 == 0 ? RGB(0, 0, 0) : was) << x << "," << y;
            }
        // Nothing was drawn onto the destination.
        EXPECT_EQ(At(s.buffer.Image(), 6, 8), Back(6, 8));
    }
}

TEST(DrawDibTransparent, OpaqueStretchedDraw) {
    Scene s;
    plat::TDC dest(s.buffer);
    plat::TDib pic = Picture24();
    // A copy from before the draw: an opaque draw must leave the bytes alone, while a transparent
    // one blackens the key pixels.
    const auto before = pic.Block()->bytes;
    Bitmap composed;
    // Doubled to 6 x 4 at (1, 1), the picture fills x 1 to 6 and y 1 to 4. Area pixel (6, 4)
    // therefore shows picture pixel (5 / 2, 3 / 2) = (2, 1), and (7, 5) is background again.
    DrawDibTransparent(dest, {12, 10}, {6, 4}, {0, 0}, {1, 1}, kKey, false, false, &composed, nullptr, &pic);
    ASSERT_TRUE(composed);
    EXPECT_EQ(At(*composed, 0, 0), Back(0, 0));
    EXPECT_EQ(At(*composed, 1, 1), PictureColor(0, 0));  // key drawn as it is
    EXPECT_EQ(At(*composed, 6, 4), PictureColor(2, 1));
    EXPECT_EQ(At(*composed, 7, 5), Back(7, 5));
    EXPECT_EQ(pic.Block()->bytes, before);
}

TEST(DrawDibTransparent, SavedBackgroundIsCapturedOnceAndReused) {
    Scene s;
    plat::TDib pic = Picture24();
    // Both outlive the two draws: the first finds saved empty and fills it, the second finds it
    // filled and uses it instead of the screen.
    Bitmap composed, saved;
    {
        plat::TDC dest(s.buffer);
        DrawDibTransparent(dest, {6, 6}, {3, 2}, {0, 0}, {0, 0}, kKey, true, true, &composed, &saved, &pic);
    }
    ASSERT_TRUE(saved);
    EXPECT_EQ(At(*saved, 5, 5), Back(5, 5));
    EXPECT_EQ(At(*composed, 5, 5), Back(5, 5));
    {
        plat::TDC dest(s.buffer);
        // Repaints the whole buffer, so a second capture would show up as (1, 2, 3) in the checks
        // below.
        dest.FillRect({0, 0, 30, 20}, RGB(1, 2, 3));
    }
    // The first draw turned the key pixels of pic black; drawn again, they would no longer match
    // the key and would cover the background.
    plat::TDib again = Picture24();
    {
        plat::TDC dest(s.buffer);
        DrawDibTransparent(dest, {6, 6}, {3, 2}, {0, 0}, {0, 0}, kKey, true, true, &composed, &saved, &again);
    }
    EXPECT_EQ(At(*composed, 5, 5), Back(5, 5));
    EXPECT_EQ(At(*composed, 0, 0), Back(0, 0));        // key pixel over the old background
    EXPECT_EQ(At(*composed, 1, 0), PictureColor(1, 0));
    // Without a picture nothing happens.
    Bitmap none;
    plat::TDC dest(s.buffer);
    DrawDibTransparent(dest, {6, 6}, {3, 2}, {0, 0}, {0, 0}, kKey, false, true, &none, nullptr, nullptr);
    EXPECT_FALSE(none);
}

TEST(DibBitmaps, BlockToBitmapAndBack) {
    plat::TDib pic = Picture24();
    const QImage bmp = DibBlockToBitmap(pic.Block(), nullptr);
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(At(bmp, 1, 0), PictureColor(1, 0));
    HGlobal back = BitmapToDibBlock(bmp, nullptr, 24, 0);
    ASSERT_TRUE(back);
    plat::TDib b24(std::move(back));
    EXPECT_EQ(At(plat::DibToImage(b24), 2, 1), PictureColor(2, 1));
    EXPECT_FALSE(BitmapToDibBlock(bmp, nullptr, 24, plat::BI_RLE8));
    EXPECT_TRUE(DibBlockToBitmap(nullptr, nullptr).isNull());

    // Palette depths take the nearest colour of the palette.
    TPalette pal({{0, 0, 0, 0}, {255, 255, 255, 0}, {200, 50, 60, 0}});
    HGlobal eight = BitmapToDibBlock(bmp, &pal, 8, 0);
    ASSERT_TRUE(eight);
    plat::TDib b8(std::move(eight));
    EXPECT_EQ(b8.Row(0)[0], 1);  // white key
    // Pixel (1, 0) is (201, 50, 60), one step of red away from entry 2, so an exact-match search
    // would not find it.
    EXPECT_EQ(b8.Row(0)[1], 2);
    HGlobal mono = BitmapToDibBlock(bmp, nullptr, 1, 0);
    ASSERT_TRUE(mono);
    plat::TDib b1(std::move(mono));
    // One bit a pixel, the leftmost in the top bit: 101 gives 0xA0. The mask keeps the picture's
    // three pixels and ignores the padding bits.
    EXPECT_EQ(b1.Row(0)[0] & 0xE0, 0xA0);  // white, dark, white
}

TEST(DibBitmaps, StretchDrawDibFillsTheRectangle) {
    Scene s;
    plat::TDib pic = Picture24();
    plat::TDC dc(s.buffer);
    EXPECT_TRUE(StretchDrawDib(dc, pic.Block(), nullptr, 10, 10, 6, 4));
    // Painting through dc may still be pending, so it is flushed before the image is read
    // directly.
    dc.Flush();
    EXPECT_EQ(At(s.buffer.Image(), 10, 10), PictureColor(0, 0));
    EXPECT_EQ(At(s.buffer.Image(), 15, 13), PictureColor(2, 1));
    EXPECT_EQ(At(s.buffer.Image(), 16, 10), Back(16, 10));
    EXPECT_FALSE(StretchDrawDib(dc, nullptr, nullptr, 0, 0, 1, 1));
}

TEST(WaitCursor, ShowsAndRestoresAndReleasesTheCapture) {
    // Qt keeps override cursors on a stack; starting from none, a null cursor after the scope
    // shows that the destructor took its own off.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        TWaitCursor wait;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QWidget w;
    // Qt lets only visible widgets grab the mouse, so the widget is shown first.
    w.show();
    w.grabMouse();
    ASSERT_EQ(QWidget::mouseGrabber(), &w);
    {
        TWaitCursor wait;
        wait.SetCapture(true);
    }
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST(WaitCursor, LongRunningLibraryFunctionsShowIt) {
    InstallDibWaitCursor();
    static Qt::CursorShape during = Qt::ArrowCursor;
    // Must follow the install call to pick up the hook just set. Static storage lets the lambda
    // use both variables without a capture, which would stop it converting to a function pointer.
    static void (*installed)(bool) = gDibBusy;
    gDibBusy = [](bool on) {
        // The installed hook runs first because it sets the cursor read on the next line. The
        // shape is copied out, as the cursor is gone again once the conversion returns.
        installed(on);
        if (on && QGuiApplication::overrideCursor()) during = QGuiApplication::overrideCursor()->shape();
    };
    plat::TDib pic = Picture24();
    HGlobal mono = DibConvertForTest(pic);
    EXPECT_TRUE(mono);
    // The value starts as an arrow, so this fails if the conversion never reports that it is busy.
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    gDibBusy = nullptr;
}

}  // namespace
