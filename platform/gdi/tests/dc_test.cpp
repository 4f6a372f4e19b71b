/*
 * Tests the drawing layer on small in-memory images and widgets, comparing pixels with values
 * worked out by hand. A typical test fills an image, opens a TDC on it, draws, and reads pixels
 * back through the DC, or from the image once the DC has ended or been flushed. Tables of cases
 * name the failing entry in the message. The font tests need the Liberation and DejaVu families
 * installed, and the edge and bitmap tests expect the classic grey system colours.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPrinter>

#include <functional>
#include <string>
#include <vector>

#include "AddressRoom.h"
#include "gdi/Gdi.h"

using namespace plat;

namespace {

// Colours pass through ToQColor because a COLORREF keeps red in its low byte and Qt keeps it in
// the high one.
QImage Solid(int w, int h, COLORREF c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(ToQColor(c));
    return img;
}

// A 4x1 strip of distinct source colours: red, green, blue, white.
QImage Strip() {
    QImage img(4, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(0, 255, 0));
    img.setPixel(2, 0, qRgb(0, 0, 255));
    img.setPixel(3, 0, qRgb(255, 255, 255));
    return img;
}

// A picture of 16 MiB, more than the 8 MiB left to the children below.
constexpr int kBigSide = 2048;
// Half of what one 2048x2048 image at 4 bytes a pixel takes, 16,777,216 bytes, so a single deep
// copy cannot fit.
constexpr unsigned long long kRoom = 8ull << 20;

}  // namespace

TEST(RasterOps, EachOperationOnKnownPixels) {
    // The three channels carry different bit patterns, so a wrong operation shows in at least one
    // of them. In red, destination F0 and source CC give C0 for AND, FC for OR, 3C for XOR and F3
    // for the inverted source ORed with the destination.
    const COLORREF d = RGB(0xF0, 0x0F, 0x55), s = RGB(0xCC, 0x33, 0xAA), p = RGB(0x12, 0x34, 0x56);
    struct Case {
        const char* name;
        uint32_t rop;
        COLORREF expected;
    } cases[] = {
        {"SRCCOPY", SRCCOPY, s},
        {"SRCAND", SRCAND, RGB(0xC0, 0x03, 0x00)},
        {"SRCPAINT", SRCPAINT, RGB(0xFC, 0x3F, 0xFF)},
        {"SRCINVERT", SRCINVERT, RGB(0x3C, 0x3C, 0xFF)},
        {"MERGEPAINT", MERGEPAINT, RGB(0xF3, 0xCF, 0x55)},
        {"NOTSRCCOPY", NOTSRCCOPY, RGB(0x33, 0xCC, 0x55)},
        {"SRCERASE", SRCERASE, RGB(0x0C, 0x30, 0xAA)},
        {"DSTINVERT", DSTINVERT, RGB(0x0F, 0xF0, 0xAA)},
        {"PATCOPY", PATCOPY, p},
        {"BLACKNESS", BLACKNESS, RGB(0, 0, 0)},
        {"WHITENESS", WHITENESS, RGB(255, 255, 255)},
        {"NOTSRCERASE", NOTSRCERASE, RGB(0x03, 0xC0, 0x00)},
        {"PATINVERT", PATINVERT, RGB(0xE2, 0x3B, 0x03)},
    };
    const QImage src = Solid(2, 2, s);
    for (const Case& c : cases) {
        // A fresh target for each operation, as most results depend on the destination's old
        // value.
        QImage dst = Solid(4, 4, d);
        TDC dc(dst);
        // The brush is the pattern operand, which PATCOPY and PATINVERT read: 12 XOR F0 gives E2
        // in red.
        dc.SetBrush(p);
        // The 2x2 block covers pixels 1..2 both ways. The checks read its two opposite corners and
        // the pixels diagonally outside them, so an offset or size that is one off is caught.
        EXPECT_TRUE(BitBlt(dc, 1, 1, 2, 2, &src, 0, 0, c.rop)) << c.name;
        EXPECT_EQ(dc.GetPixel(1, 1), c.expected) << c.name;
        EXPECT_EQ(dc.GetPixel(2, 2), c.expected) << c.name;
        EXPECT_EQ(dc.GetPixel(0, 0), d) << c.name << " outside";
        EXPECT_EQ(dc.GetPixel(3, 3), d) << c.name << " outside";
    }
}

TEST(RasterOps, SourceOperationsNeedASource) {
    QImage dst = Solid(2, 2, RGB(1, 2, 3));
    TDC dc(dst);
    // The cast picks the image overload, since BitBlt also accepts a device context as source and
    // a bare nullptr would fit both. SRCCOPY reads the source and must fail without one, while
    // BLACKNESS does not need it.
    EXPECT_FALSE(BitBlt(dc, 0, 0, 2, 2, static_cast<const QImage*>(nullptr), 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(dc, 0, 0, 2, 2, static_cast<const QImage*>(nullptr), 0, 0, BLACKNESS));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 0, 0));
    EXPECT_TRUE(PatBlt(dc, 0, 0, 1, 1, WHITENESS));
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 255, 255));
    // PatBlt has no source argument, so an operation that reads one has to be refused.
    EXPECT_FALSE(PatBlt(dc, 0, 0, 1, 1, SRCCOPY));
}

TEST(StretchBlt, NegativeExtentsMirrorAgainstTheOrigin) {
    const QImage src = Strip();
    struct Case {
        int x, w;
        int sx, sw;
        COLORREF at[6];  // destination pixels 0..5
    } cases[] = {
        // plain copy to 1..4
        {1, 4, 0, 4, {RGB(9, 9, 9), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(9, 9, 9)}},
        // origin 5, width -4: covers 1..4, mirrored
        {5, -4, 0, 4, {RGB(9, 9, 9), RGB(255, 255, 255), RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0), RGB(9, 9, 9)}},
        // negative source extent mirrors too: source columns 0..3 taken from 4 down
        {1, 4, 4, -4, {RGB(9, 9, 9), RGB(255, 255, 255), RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0), RGB(9, 9, 9)}},
        // both negative: no mirror
        {5, -4, 4, -4, {RGB(9, 9, 9), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(9, 9, 9)}},
        // doubling: 0..1 red, 2..3 green, 4..5 blue
        {0, 6, 0, 3, {RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 0, 255)}},
    };
    for (const Case& c : cases) {
        // The grey 9,9,9 is in no source pixel, so it shows which destination pixels were left
        // alone.
        QImage dst = Solid(6, 1, RGB(9, 9, 9));
        TDC dc(dst);
        // With origin 5 and width -4, source column 0 lands on pixel 4 and column 3 on pixel 1, so
        // pixel 5 itself stays grey.
        StretchBlt(dc, c.x, 0, c.w, 1, &src, c.sx, 0, c.sw, 1, SRCCOPY);
        for (int x = 0; x < 6; ++x) EXPECT_EQ(dc.GetPixel(x, 0), c.at[x]) << "x=" << c.x << " w=" << c.w << " px " << x;
    }
}

TEST(StretchBlt, VerticalMirrorLiesAboveTheOrigin) {
    QImage src(1, 2, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(255, 0, 0));
    src.setPixel(0, 1, qRgb(0, 0, 255));
    QImage dst = Solid(1, 5, RGB(0, 0, 0));
    TDC dc(dst);
    // Origin 5 with height -2 covers rows 3 and 4. Source row 0 (red) lands on row 4 and row 1
    // (blue) on row 3, while row 2 stays black.
    StretchBlt(dc, 0, 5, 1, -2, &src, 0, 0, 1, 2, SRCCOPY);
    EXPECT_EQ(dc.GetPixel(0, 2), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(0, 3), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(0, 4), RGB(255, 0, 0));
}

TEST(BitBlt, ClipsToSourceDestinationAndClipRect) {
    const QImage src = Solid(3, 3, RGB(255, 0, 0));
    QImage dst = Solid(4, 4, RGB(0, 0, 0));
    TDC dc(dst);
    BitBlt(dc, -1, -1, 10, 10, &src, 0, 0, SRCCOPY);  // source covers only 0..1 after the shift
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(0, 0, 0));
    // Leaves a clip of the single pixel 3,3, although the fill after it asks for the whole image.
    dc.SetClip({3, 3, 4, 4});
    BitBlt(dc, 0, 0, 4, 4, static_cast<const QImage*>(nullptr), 0, 0, WHITENESS);
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(255, 255, 255));
    // Cleared before pixel 2,3 is read, so the check is about what the fill wrote and does not
    // depend on how a clip affects reading.
    dc.ClearClip();
    EXPECT_EQ(dc.GetPixel(2, 3), RGB(0, 0, 0));
    // A read outside the 4x4 image gives CLR_INVALID and not a colour.
    EXPECT_EQ(dc.GetPixel(9, 9), CLR_INVALID);
}

TEST(BitBlt, BetweenDeviceContextsAndOntoItself) {
    QImage a = Strip(), b = Solid(4, 1, RGB(0, 0, 0));
    TDC da(a), db(b);
    BitBlt(db, 0, 0, 4, 1, &da, 0, 0, SRCCOPY);
    EXPECT_EQ(db.GetPixel(2, 0), RGB(0, 0, 255));
    // Copying left to right in place would smear the red of pixel 0 over the whole strip. The
    // right result is red, red, green, blue.
    BitBlt(da, 1, 0, 3, 1, &da, 0, 0, SRCCOPY);  // overlapping self copy reads the old pixels
    EXPECT_EQ(da.GetPixel(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(da.GetPixel(2, 0), RGB(0, 255, 0));
    EXPECT_EQ(da.GetPixel(3, 0), RGB(0, 0, 255));
}

TEST(Dc, LinesExcludeTheEndPointAndRop2Inverts) {
    QImage img = Solid(5, 5, RGB(255, 255, 255));
    TDC dc(img);
    dc.SetPen(RGB(255, 0, 0));
    dc.MoveTo(0, 0);
    // Draws pixels 0 to 3; pixel 4, the end point, keeps the background.
    dc.LineTo(4, 0);
    EXPECT_EQ(dc.GetPixel(3, 0), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(4, 0), RGB(255, 255, 255));
    // R2_NOT inverts what is already there and ignores the pen colour. Pixel 0,0 was red from the
    // first line and turns cyan, the white pixels below it turn black, and 0,3 is the excluded end
    // point.
    dc.SetROP2(R2_NOT);
    dc.MoveTo(0, 0);
    dc.LineTo(0, 3);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 255, 255));
    EXPECT_EQ(dc.GetPixel(0, 2), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(0, 3), RGB(255, 255, 255));
}

TEST(Dc, RectangleAndPainterMixWithPixels) {
    QImage img = Solid(6, 6, RGB(0, 0, 0));
    TDC dc(img);
    dc.SetPen(RGB(255, 0, 0));
    dc.SetBrush(RGB(0, 255, 0));
    // Right and bottom are exclusive, so the border runs through 1 and 4, the brush fills 2..3,
    // and pixel 5,5 is untouched.
    dc.Rectangle({1, 1, 5, 5});
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(4, 4), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(2, 3), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 0, 0));
    // Painting through the QPainter and reading through the DC must see the same pixels, in
    // whichever order they are mixed.
    dc.Painter().fillRect(QRect(0, 0, 1, 1), QColor(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(1, 2, 3));
    // Inverting takes each channel from 255: 1, 2, 3 become 254, 253, 252.
    dc.InvertRect({0, 0, 1, 1});
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(254, 253, 252));
}

TEST(DrawEdge, ClassicColoursAndAdjust) {
    // TL holds the colour of the top and left sides, BR that of the bottom and right. The values
    // rest on the system palette: 255 highlight, 223 light, 128 shadow and 0 dark shadow.
    struct Case {
        uint32_t edge, flags;
        COLORREF outerTL, outerBR, innerTL, innerBR;
        int shrink;
    } cases[] = {
        {EDGE_RAISED, BF_RECT, RGB(223, 223, 223), RGB(0, 0, 0), RGB(255, 255, 255), RGB(128, 128, 128), 2},
        {EDGE_SUNKEN, BF_RECT, RGB(128, 128, 128), RGB(255, 255, 255), RGB(0, 0, 0), RGB(223, 223, 223), 2},
        {EDGE_ETCHED, BF_RECT, RGB(128, 128, 128), RGB(255, 255, 255), RGB(255, 255, 255), RGB(128, 128, 128), 2},
        {EDGE_BUMP, BF_RECT, RGB(223, 223, 223), RGB(0, 0, 0), RGB(0, 0, 0), RGB(223, 223, 223), 2},
        {EDGE_RAISED, BF_RECT | BF_SOFT, RGB(255, 255, 255), RGB(0, 0, 0), RGB(223, 223, 223), RGB(128, 128, 128), 2},
        {EDGE_ETCHED, BF_RECT | BF_MONO, RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255), 2},
    };
    for (const Case& c : cases) {
        QImage img = Solid(10, 10, RGB(1, 1, 1));
        TDC dc(img);
        TRect r{0, 0, 10, 10};
        // BF_ADJUST is added to every case so that r comes back as the inner rectangle, 2,2,8,8
        // after two bands.
        DrawEdge(dc, r, c.edge, c.flags | BF_ADJUST);
        EXPECT_EQ(dc.GetPixel(0, 5), c.outerTL) << c.edge;
        EXPECT_EQ(dc.GetPixel(5, 0), c.outerTL) << c.edge;
        EXPECT_EQ(dc.GetPixel(9, 5), c.outerBR) << c.edge;
        // Top and right both cover this pixel, and DrawEdge paints the right side later, so its
        // colour stays.
        EXPECT_EQ(dc.GetPixel(9, 0), c.outerBR) << "top-right corner belongs to the far edge";
        // Column 1 and column 8 belong to the second band, just inside the outer one at 0 and 9.
        EXPECT_EQ(dc.GetPixel(1, 5), c.innerTL) << c.edge;
        EXPECT_EQ(dc.GetPixel(8, 5), c.innerBR) << c.edge;
        EXPECT_EQ(dc.GetPixel(5, 5), RGB(1, 1, 1)) << "no BF_MIDDLE";
        EXPECT_EQ(r, (TRect{c.shrink, c.shrink, 10 - c.shrink, 10 - c.shrink}));
    }
}

TEST(Fonts, SubstitutionsAndLogFont) {
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {{"Arial", "Liberation Sans"},       {"Times New Roman", "Liberation Serif"},
                 {"Courier New", "Liberation Mono"}, {"MS Sans Serif", "Liberation Sans"},
                 {"Fixedsys", "DejaVu Sans Mono"}};
    for (const Case& c : cases) {
        LOGFONT lf{};
        // Copies at most 31 characters; the value-initialised record keeps the last byte zero, so
        // the name stays terminated.
        std::strncpy(lf.lfFaceName, c.face, 31);
        // A negative height is the em size itself, so 20 pixels are expected exactly.
        lf.lfHeight = -20;
        lf.lfWeight = 700;
        lf.lfItalic = 1;
        const QFont f = FontFromLogFont(lf);
        // QFontInfo reports the font actually found, whereas the QFont would still give the
        // requested name.
        EXPECT_EQ(QFontInfo(f).family(), QString(c.family)) << c.face;
        EXPECT_EQ(f.pixelSize(), 20);
        EXPECT_TRUE(f.bold());
        EXPECT_TRUE(f.italic());
    }
    LOGFONT cell{};
    std::strcpy(cell.lfFaceName, "Arial");
    cell.lfHeight = 20;  // cell height: the em is smaller
    const QFont f = FontFromLogFont(cell);
    EXPECT_LT(f.pixelSize(), 20);
    // Rounding the em size to whole pixels can move the cell height by one.
    EXPECT_NEAR(QFontMetrics(f).height(), 20, 1);
}

TEST(Resources, RegisteredBitmapsAndColourMapping) {
    // The last pixel, 10,20,30, is in no entry of the system colour mapping, and its three
    // channels differ, so swapped red and blue would be noticed.
    RegisterBitmapResource(9001, [] {
        QImage img(4, 1, QImage::Format_RGB32);
        img.setPixel(0, 0, qRgb(0, 0, 0));
        img.setPixel(1, 0, qRgb(128, 128, 128));
        img.setPixel(2, 0, qRgb(192, 192, 192));
        img.setPixel(3, 0, qRgb(10, 20, 30));
        return img;
    });
    // An id that was not registered gives a null image and no error.
    EXPECT_TRUE(LoadBitmapResource(9002).isNull());
    const QImage raw = LoadBitmapResource(9001);
    ASSERT_EQ(raw.width(), 4);
    const TColorMap map[] = {{RGB(10, 20, 30), RGB(1, 2, 3)}, {RGB(0, 0, 0), RGB(9, 9, 9)}};
    // Only listed colours change. The grey at pixel 1 is not in this map and stays 0x808080; the
    // mask drops the alpha byte from the comparison.
    const QImage mapped = MapBitmapColors(raw, map);
    EXPECT_EQ(mapped.pixel(0, 0) & 0xFFFFFF, 0x090909u);
    EXPECT_EQ(mapped.pixel(1, 0) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(mapped.pixel(3, 0) & 0xFFFFFF, 0x010203u);
    // Grey 192 is replaced by the button face colour, which has the same value in the classic
    // palette, so it comes out unchanged.
    EXPECT_EQ(LoadMappedBitmap(9001).pixel(2, 0) & 0xFFFFFF, 0xC0C0C0u);
}

TEST(WindowShape, PolygonMaskAndEmptyOutline) {
    QWidget w;
    w.resize(100, 100);
    // The long side runs from 100,0 to 0,100, so points with x + y below 100 are inside: 10,10 is,
    // 90,90 is not.
    const TPoint tri[] = {{0, 0}, {100, 0}, {0, 100}};
    SetWindowShape(&w, tri);
    EXPECT_TRUE(WindowShape(&w).contains(QPoint(10, 10)));
    EXPECT_FALSE(WindowShape(&w).contains(QPoint(90, 90)));
    EXPECT_TRUE(w.mask().contains(QPoint(10, 10)));
    // An empty outline hides the window. WindowShape reports the empty region itself, while the
    // mask is one pixel outside the window and so does not contain 10,10.
    SetWindowShape(&w, std::span<const TPoint>{});
    EXPECT_TRUE(WindowShape(&w).isEmpty());
    EXPECT_FALSE(w.mask().contains(QPoint(10, 10)));
}

TEST(BackBuffer, WidgetShowsAndKeepsItsBuffer) {
    TBufferedWidget w;
    w.resize(20, 10);
    w.SetBufferFill(RGB(0, 0, 255));
    {
        // The DC ends with this block, so its drawing is in the buffer before the widget is
        // grabbed.
        TDC dc(w.Buffer());
        dc.FillRect({0, 0, 5, 5}, RGB(255, 0, 0));
    }
    // At least the widget's width; the buffer may be larger.
    EXPECT_GE(w.Buffer().Image().width(), 20);
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(shot.pixel(2, 2) & 0xFFFFFF, 0xFF0000u);
    // Pixel 2,2 lies inside both sizes, so neither step has a reason to clear it or refill it with
    // blue.
    w.resize(5, 5);
    w.resize(20, 10);
    TDC dc(w.Buffer());
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(255, 0, 0)) << "a shrink keeps the pixels";
}

// Without room for the copy a drawing needs (pixels shared with another
// image, a conversion to 32 bits), the DC is null and draws nothing, the
// images stay as they were.
TEST(NoRoom, DrawingThatNeedsACopySkipsAndKeepsTheImage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitized build reserves more address space than any cap allows";
#endif
    const QImage red = Solid(kBigSide, kBigSide, RGB(255, 0, 0));
    // One byte a pixel: 4096 x 4096 is 16 MiB. Drawing needs 4 bytes a pixel, hence the 64 MiB.
    QImage indexed(kBigSide * 2, kBigSide * 2, QImage::Format_Indexed8);  // 16 MiB; 64 MiB as 32 bits
    indexed.setColorTable({qRgb(0, 0, 255)});
    indexed.fill(0);
    // The two probes lie where the cases would draw: 0,0 is in the filled square, and 7,3 is also
    // hit by SetPixel and by the line.
    auto intact = [](const QImage& img, QRgb c) { return !img.isNull() && img.pixel(0, 0) == c && img.pixel(7, 3) == c; };
    struct Case {
        const char* name;
        std::function<std::string()> check;
    } cases[] = {
        {"a DC on shared pixels",
         [&] {
             // Copying a QImage only shares its pixels. The first write would have to make a
             // private copy of 16 MiB, which does not fit in the room given.
             QImage shared = red;
             TDC dc(shared);
             dc.FillRect({0, 0, 8, 8}, RGB(0, 0, 0));
             dc.SetPixel(7, 3, RGB(0, 0, 0));
             dc.InvertRect({0, 0, 8, 8});
             dc.MoveTo(0, 3);
             dc.LineTo(8, 3);
             BitBlt(dc, 0, 0, 8, 8, &red, 0, 0, NOTSRCCOPY);
             // Faults are gathered as text, since the check's return value is what the loop below
             // compares with an empty string.
             std::string failed;
             if (!dc.IsNull()) failed += " not null;";
             if (dc.GetPixel(0, 0) != CLR_INVALID) failed += " a pixel read;";
             if (!intact(shared, qRgb(255, 0, 0)) || !intact(red, qRgb(255, 0, 0))) failed += " image changed;";
             return failed;
         }},
        {"a DC on a window's shared back buffer",
         [&] {
             TBackBuffer buffer;
             // Assigning the image shares the pixels with red, so this buffer needs the same copy
             // before it can be drawn on.
             buffer.Image() = red;
             TDC dc(buffer);
             dc.FillRect({0, 0, 8, 8}, RGB(0, 0, 0));
             return std::string(dc.IsNull() ? "" : " not null;") +
                    (intact(buffer.Image(), qRgb(255, 0, 0)) ? "" : " buffer changed;");
         }},
        {"a DC on an indexed image without room for 32 bits",
         [&] {
             TDC dc(indexed);
             dc.FillRect({0, 0, 8, 8}, RGB(0, 0, 0));
             return std::string(dc.IsNull() ? "" : " not null;") +
                    (intact(indexed, qRgb(0, 0, 255)) ? "" : " image changed;");
         }},
    };
    for (const Case& c : cases) EXPECT_EQ(testenv::WithAddressRoom(kRoom, c.check), "") << c.name;
    // With room the same drawing is done.
    QImage shared = red;
    {
        TDC dc(shared);
        EXPECT_FALSE(dc.IsNull());
        dc.FillRect({0, 0, 8, 8}, RGB(0, 0, 0));
    }
    EXPECT_EQ(shared.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(red.pixel(0, 0), qRgb(255, 0, 0));
}

// A back buffer that cannot grow (a size no image can have) keeps its
// picture; a DC on a null image draws nothing.
TEST(NoRoom, BackBufferKeepsItsPictureWhenTheNewOneCannotBeMade) {
    TBackBuffer buffer;
    buffer.Resize(20, 10, RGB(0, 255, 0));
    // At 32 bits a pixel one row would take 2,240,000,000 bits, more than a signed 32-bit int
    // holds, so no image is made. The 20x10 picture has to survive the failed resize in size and
    // content.
    buffer.Resize(70000000, 2);
    EXPECT_EQ(buffer.Image().size(), QSize(20, 10));
    EXPECT_EQ(buffer.Image().pixel(5, 5), qRgb(0, 255, 0));
    // A default-constructed image has no pixels, so drawing is skipped and a read gives
    // CLR_INVALID.
    QImage none;
    TDC dc(none);
    EXPECT_TRUE(dc.IsNull());
    dc.FillRect({0, 0, 8, 8}, RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
}

// The printer is made on the first call and kept, so both calls must give the same pointer.
TEST(Printer, OneInstance) { EXPECT_EQ(ThePrinter(), ThePrinter()); }

// Shapes far larger than the target (damaged records, giant objects) draw
// only what the target shows.
TEST(Dc, HugeShapesAreClippedToTheTarget) {
    constexpr COLORREF kBack = RGB(255, 255, 255), kPen = RGB(255, 0, 0), kBrush = RGB(0, 255, 0);
    // Fits in 32 bits, but the distance from -kFar to kFar, 4,000,000,000, does not. Shapes that
    // span it catch size arithmetic done in plain int.
    constexpr int kFar = 2000000000;
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    struct Case {
        const char* name;
        std::function<void(TDC&)> draw;
        std::vector<Probe> probes;
    };
    auto line = [](int x0, int y0, int x1, int y1, int width = 1) {
        // Captures by value, because the returned function runs long after the arguments of this
        // call are gone.
        return [=](TDC& dc) {
            dc.SetPen(kPen, width);
            dc.MoveTo(x0, y0);
            dc.LineTo(x1, y1);
        };
    };
    // Probes are within the 20x20 target: some on the visible part of the shape and some beside
    // it, so both a missing and a misplaced shape fail.
    const Case cases[] = {
        {"vertical line to a damaged y", line(5, 5, 5, 795418331), {{5, 5, kPen}, {5, 19, kPen}, {5, 4, kBack}}},
        {"horizontal line across", line(-kFar, 10, kFar, 10), {{0, 10, kPen}, {19, 10, kPen}, {0, 9, kBack}}},
        {"diagonal through the corner", line(-1000000000, -1000000000, 1000000000, 1000000000),
         {{0, 0, kPen}, {7, 7, kPen}, {19, 19, kPen}, {7, 8, kBack}}},
        {"line beside the target", line(30, -5, 300000000, -5), {{0, 0, kBack}, {19, 19, kBack}}},
        {"wide pen", line(10, -795418331, 10, 795418331, 3), {{10, 0, kPen}, {10, 19, kPen}, {15, 10, kBack}}},
        {"rectangle of a giant button",
         [](TDC& dc) {
             dc.SetPen(kPen);
             dc.SetBrush(kBrush);
             // Only the left and top borders fall inside the target. The far ones are outside, so
             // 10,10 shows the brush and not the pen.
             dc.Rectangle({2, 2, 300000000, 300000000});
         },
         {{2, 2, kPen}, {2, 19, kPen}, {19, 2, kPen}, {10, 10, kBrush}, {1, 1, kBack}}},
        {"frame around the target", [](TDC& dc) { dc.FrameRect({-kFar, -kFar, kFar, kFar}, kPen); },
         {{0, 0, kBack}, {10, 10, kBack}}},
        {"frame from inside", [](TDC& dc) { dc.FrameRect({3, 3, kFar, kFar}, kPen); },
         {{3, 3, kPen}, {3, 19, kPen}, {19, 3, kPen}, {10, 10, kBack}}},
        {"fill of every coordinate", [](TDC& dc) { dc.FillRect({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, kBrush); },
         {{0, 0, kBrush}, {19, 19, kBrush}}},
        {"inverted giant rectangle", [](TDC& dc) { dc.InvertRect({-kFar, 5, kFar, 6}); },
         {{0, 5, RGB(0, 0, 0)}, {19, 5, RGB(0, 0, 0)}, {0, 6, kBack}}},
        {"focus rectangle", [](TDC& dc) { dc.DrawFocusRect({0, 0, 300000000, 300000000}); },
         {{0, 0, RGB(0, 0, 0)}, {1, 0, kBack}, {2, 0, RGB(0, 0, 0)}, {5, 5, kBack}}},
        {"ellipse around the target",
         [](TDC& dc) {
             dc.SetPen(kPen);
             // Without a brush only the outline could mark the target, and that passes far
             // outside, so 10,10 must keep the background.
             dc.SetNullBrush();
             dc.Ellipse({-kFar, -kFar, kFar, kFar});
         },
         {{10, 10, kBack}}},
        {"pattern blit past the end of int", [](TDC& dc) { PatBlt(dc, -kFar, -kFar, INT32_MAX, INT32_MAX, BLACKNESS); },
         {{0, 0, RGB(0, 0, 0)}, {19, 19, RGB(0, 0, 0)}}},
    };
    for (const Case& c : cases) {
        QImage img = Solid(20, 20, kBack);
        {
            // The drawing DC ends before a second one is opened on the same image to read the
            // probes.
            TDC dc(img);
            c.draw(dc);
        }
        TDC probe(img);
        for (const Probe& p : c.probes)
            EXPECT_EQ(probe.GetPixel(p.x, p.y), p.colour) << c.name << " at " << p.x << "," << p.y;
    }
}

// Lines that end inside the target keep every pixel of the full walk.
TEST(Dc, ClippedLinesMatchTheFullWalkInside) {
    // Each entry is x0, y0, x1, y1 for a 20x20 target. The first four start or end outside it; the
    // last lies wholly inside as a control.
    const int ends[][4] = {{-7, 3, 25, 11}, {4, -9, 13, 30}, {-3, -20, 22, 23}, {19, 0, -40, 17}, {2, 2, 17, 9}};
    for (const auto& e : ends) {
        QImage clipped = Solid(20, 20, RGB(255, 255, 255));
        // Shifted by 40, the coordinates run from 0 to 70, so on 80x80 the line is drawn without
        // any clipping and serves as the reference.
        QImage full = Solid(80, 80, RGB(255, 255, 255));
        {
            TDC a(clipped), b(full);
            a.SetPen(RGB(0, 0, 0));
            b.SetPen(RGB(0, 0, 0));
            a.MoveTo(e[0], e[1]);
            a.LineTo(e[2], e[3]);
            b.MoveTo(e[0] + 40, e[1] + 40);
            b.LineTo(e[2] + 40, e[3] + 40);
        }
        // The 20x20 cut at 40,40 is the same window that the small image shows. Equality of whole
        // images also catches a line that is shifted by one pixel because clipping changed its
        // starting error.
        EXPECT_EQ(clipped, full.copy(40, 40, 20, 20)) << e[0] << "," << e[1] << " to " << e[2] << "," << e[3];
    }
}

// DrawText with DT_EXPANDTABS: a stop every 8 average character widths from the
// line's start, in lines aligned left, centred and right alike. Arial's average
// is 904/2048 of the em: 9 pixels at 20, so a stop every 72; the face standing
// in for it has its advances and gets its average.
TEST(Dc, DrawTextExpandsTabsInEveryAlignment) {
    QFont font("Liberation Sans");
    font.setPixelSize(20);
    const QFontMetrics fm(font);
    const int stop = 72;
    // The letter A is narrower than one stop, so B starts at the first stop, and the line is as
    // wide as that stop plus the advance of B.
    const int line = stop + fm.horizontalAdvance(u'B');
    constexpr int kWidth = 400;
    // The starts of the runs of dark columns.
    auto runs = [](const QImage& img) {
        std::vector<int> starts;
        bool inRun = false;
        for (int x = 0; x < img.width(); ++x) {
            bool ink = false;
            // A column has ink if any of its pixels is darker than mid grey, so faint antialiased
            // edges do not count.
            for (int y = 0; y < img.height(); ++y) ink = ink || qGray(img.pixel(x, y)) < 128;
            // A run starts where ink follows a column without it, so each separate letter gives
            // one entry.
            if (ink && !inRun) starts.push_back(x);
            inRun = ink;
        }
        return starts;
    };
    struct Case {
        uint32_t align;
        // The left edge that the alignment should give a line of this width within 400 pixels.
        int lineLeft;
    } cases[] = {{DT_LEFT, 0}, {DT_CENTER, (kWidth - line) / 2}, {DT_RIGHT, kWidth - line}};
    for (const Case& c : cases) {
        QImage img = Solid(kWidth, 40, RGB(255, 255, 255));
        TDC dc(img);
        dc.SelectFont(font);
        dc.SetBkMode(TRANSPARENT);
        TRect r{0, 0, kWidth, 40};
        const uint32_t flags = c.align | DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | DT_NOPREFIX;
        dc.DrawText(QString("A\tB"), r, flags);
        // The image is read while the DC is still open, so pending painting has to be written out
        // first.
        dc.Flush();
        const std::vector<int> at = runs(img);
        // One run for A and one for B. The test stops here otherwise, as the next checks index
        // both entries.
        ASSERT_EQ(at.size(), 2u) << c.align;
        // The extra pixel allows for the blank space before a letter's ink, and the tolerance of 2
        // for antialiasing and rounding.
        EXPECT_NEAR(at[0], c.lineLeft + 1, 2) << c.align;         // A
        EXPECT_NEAR(at[1], c.lineLeft + stop + 1, 2) << c.align;  // B at the stop
        TRect calc{0, 0, kWidth, 40};
        // DT_CALCRECT measures instead of drawing. The rectangle starts at 0, so its right edge is
        // the line width, and it must be the same for all three alignments.
        dc.DrawText(QString("A\tB"), calc, flags | DT_CALCRECT);
        EXPECT_NEAR(calc.right, line, 1) << c.align;
    }
}

// The lines of a text with a tab stand where those of the same text without
// one stand: one font height apart, in every font of the table.
TEST(Dc, TabbedTextKeepsTheLinePitch) {
    // The first row of each run of dark rows.
    auto rows = [](const QImage& img) {
        std::vector<int> starts;
        bool inRun = false;
        for (int y = 0; y < img.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < img.width(); ++x) ink = ink || qGray(img.pixel(x, y)) < 128;
            if (ink && !inRun) starts.push_back(y);
            inRun = ink;
        }
        return starts;
    };
    const struct {
        const char* family;
        int pixels;
    } fonts[] = {{"Liberation Sans", 20}, {"Liberation Serif", 24}, {"DejaVu Sans", 13}};
    for (const auto& f : fonts) {
        QFont font(f.family);
        font.setPixelSize(f.pixels);
        // Index 0 holds the text without a tab, index 1 the one with it.
        std::vector<int> lines[2];
        int heights[2] = {};
        for (int tab = 0; tab < 2; ++tab) {
            QImage img = Solid(200, 200, RGB(255, 255, 255));
            TDC dc(img);
            dc.SelectFont(font);
            dc.SetBkMode(TRANSPARENT);
            // The tab comes last and leaves no ink, so both texts should make dark rows in the
            // same places. Any difference comes from the way tabbed text is laid out.
            const QString text = tab ? QString("1\n2\n3\t") : QString("1\n2\n3");
            TRect r{0, 0, 200, 200};
            dc.DrawText(text, r, DT_EXPANDTABS | DT_NOPREFIX);
            dc.Flush();
            lines[tab] = rows(img);
            TRect calc{0, 0, 200, 200};
            // The return value is the height of the whole text, which a tab must not change
            // either.
            heights[tab] = dc.DrawText(text, calc, DT_EXPANDTABS | DT_NOPREFIX | DT_CALCRECT);
        }
        // Guards the comparison below: two equally empty pictures would otherwise pass as equal.
        ASSERT_EQ(lines[0].size(), 3u) << f.family;
        EXPECT_EQ(lines[1], lines[0]) << f.family;
        EXPECT_EQ(heights[1], heights[0]) << f.family;
    }
}
