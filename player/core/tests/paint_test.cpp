// Background painting, probed at named pixels of a memory context.
#include <gtest/gtest.h>

#include "core/Background.h"
#include "core/DrawInfo.h"
#include "TestEnv.h"
#include "gdi/Gdi.h"
#include "controls/DrawHelpers.h"
#include "images/LoadImage.h"

namespace {

// Paints backgrounds of several kinds into a 40 x 30 image and reads single pixels back; the last
// case loads a linked picture from a file. The canvas starts black, so a pixel that reads RGB(0,
// 0, 0) where another colour is painted shows where painting stopped. Info joins the canvas to an
// update rectangle and an origin: the rectangle is in page coordinates, and a page point is drawn
// at that point minus the origin. The context is built on image, which must stay declared before
// dc.
struct Canvas {
    QImage image{40, 30, QImage::Format_RGB32};
    plat::TDC dc{image};
    Canvas() { image.fill(Qt::black); }
    plat::COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
};

// The result points to c.dc, so the canvas has to live as long as the result is used.
TObjectDrawInfo Info(Canvas& c, plat::TRect update, plat::TPoint origin = {}, plat::TRect page = {0, 0, 40, 30}) {
    TObjectDrawInfo i;
    i.Dc = i.FrameDc = &c.dc;
    i.UpdateRect = update;
    i.Origin = origin;
    i.PageRect = page;
    i.Flags = 3;
    return i;
}

TEST(BackgroundPaint, SolidFillsOnlyTheUpdateRect) {
    Canvas c;
    TBackground bg;
    bg.Kind = 2;
    bg.Color1 = plat::RGB(10, 20, 30);
    // The brush is made from the kind and colour set at this moment, so the call has to follow the
    // assignments.
    bg.RebuildBrush();
    bg.PaintPage(Info(c, {10, 10, 20, 20}, {5, 0}));
    EXPECT_EQ(c.At(5, 10), plat::RGB(10, 20, 30)) << "page (10,10) lies at device (5,10)";
    // The right edge is not painted: page x 10 to 19 become device x 5 to 14, and 15 is still
    // black.
    EXPECT_EQ(c.At(14, 19), plat::RGB(10, 20, 30));
    EXPECT_EQ(c.At(15, 10), plat::RGB(0, 0, 0));
}

TEST(BackgroundPaint, GradientBands) {
    Canvas c;
    TBackground bg;
    bg.Kind = 4;
    bg.Color1 = plat::RGB(0, 0, 0);
    bg.Color2 = plat::RGB(255, 255, 255);
    // The page rectangle is smaller than the update rectangle and limits the painting. Colours
    // change in steps: row 7 still has Color1, row 8 has 127, and the last row reaches 254, not
    // the 255 of Color2.
    bg.PaintPage(Info(c, {0, 0, 40, 30}, {}, {0, 0, 10, 20}));
    EXPECT_EQ(c.At(0, 7), plat::RGB(0, 0, 0));
    EXPECT_EQ(c.At(9, 8), plat::RGB(127, 127, 127));
    EXPECT_EQ(c.At(0, 19), plat::RGB(254, 254, 254));
    EXPECT_EQ(c.At(0, 20), plat::RGB(0, 0, 0)) << "bands end with the page rectangle";
    EXPECT_EQ(c.At(10, 0), plat::RGB(0, 0, 0));
}

TEST(BackgroundPaint, TilesStayOnThePageGrid) {
    Canvas c;
    TBackground bg;
    bg.Kind = 6;
    bg.Picture = std::make_unique<plat::TDib>(4, 4, 24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* px = bg.Picture->Row(y) + 3 * x;
            px[0] = 255;  // blue
            px[1] = 0;
            // The pixel at (0, 0) alone gets red as well, which marks the corner of each tile.
            px[2] = (x == 0 && y == 0) ? 255 : 0;
        }
    // With an origin of 3, device x 1 and 5 are page x 4 and 8, both multiples of the tile width.
    // Device x 17 is page x 20, the first column outside the update rectangle.
    bg.PaintPage(Info(c, {0, 0, 20, 8}, {3, 0}));
    EXPECT_EQ(c.At(1, 0), plat::RGB(255, 0, 255)) << "page x 4 starts a tile";
    EXPECT_EQ(c.At(5, 0), plat::RGB(255, 0, 255));
    EXPECT_EQ(c.At(2, 0), plat::RGB(0, 0, 255));
    EXPECT_EQ(c.At(17, 0), plat::RGB(0, 0, 0)) << "tiles are cut to the update rectangle";
}

TEST(BackgroundPaint, PatternFixedToThePageAndWindowColourFallback) {
    Canvas c;
    TBackground bg;
    bg.Kind = 1;
    bg.Pattern = 0;  // horizontal lines on even page rows
    bg.RebuildBrush();
    bg.PaintPage(Info(c, {0, 0, 8, 8}, {0, 1}));
    EXPECT_EQ(c.At(0, 0), plat::RGB(255, 255, 255)) << "device row 0 is page row 1";
    EXPECT_EQ(c.At(0, 1), plat::RGB(128, 128, 128));

    Canvas d;
    TBackground none;
    none.Kind = 0;
    none.PaintPage(Info(d, {0, 0, 4, 4}));
    EXPECT_EQ(d.At(1, 1), plat::GetSysColor(plat::COLOR_WINDOW));
    TBackground badPattern;
    badPattern.Kind = 1;
    // A pattern number that does not exist ends in the window colour, like kind 0.
    badPattern.Pattern = 12;
    badPattern.RebuildBrush();
    Canvas e;
    badPattern.Paint(e.dc, {0, 0, 4, 4}, {0, 0}, false);
    EXPECT_EQ(e.At(1, 1), plat::GetSysColor(plat::COLOR_WINDOW));
}

}  // namespace

namespace {

TEST(BackgroundPicture, LinkedPictureLoadsFromItsFile) {
    // An 8-bit file keeps its depth only through the picture library.
    SetPictureLoader({[](const std::string& name) -> plat::HGlobal { return img::LoadImageAsDib(name); }, {}, {}, {}});
    plat::TDib dib(3, 2, 8);
    const std::string block(reinterpret_cast<const char*>(dib.Block()->Lock()), dib.Block()->Size());
    std::string bmp = "BM";
    // The pixels begin after a file header of 14 bytes, an info header of 40 and 256 palette
    // entries of four bytes: 54 + 1024 = 1078.
    const uint32_t size = uint32_t(14 + block.size()), zero = 0, offset = 54 + 256 * 4;
    bmp.append(reinterpret_cast<const char*>(&size), 4).append(reinterpret_cast<const char*>(&zero), 4);
    bmp.append(reinterpret_cast<const char*>(&offset), 4).append(block);
    const auto file = testenv::WriteFile("drive_x/BILDER/HINTER.BMP", bmp);
    // Two steps up from the file lies the folder that plays drive X. The name in the book is in
    // small letters, so the search also has to ignore case.
    setenv("QMV_DRIVE_X", file.parent_path().parent_path().c_str(), 1);

    TBackground bg;
    bg.Kind = 3;
    bg.FileName = "x:\\bilder\\hinter.bmp";
    EXPECT_TRUE(bg.LoadPictureFile());
    ASSERT_TRUE(bg.Picture);
    EXPECT_EQ(bg.Picture->Width(), 3);
    EXPECT_EQ(bg.Picture->BitsPixel(), 8);
    // A load that fails must drop the picture of the earlier one too, so that Picture never
    // belongs to another file name.
    bg.FileName = "X:\\BILDER\\FEHLT.BMP";
    EXPECT_FALSE(bg.LoadPictureFile());
    EXPECT_FALSE(bg.Picture);
    unsetenv("QMV_DRIVE_X");
}

}  // namespace
