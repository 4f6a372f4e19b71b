/*
 * Checks the drawing helpers, the window contour reader, the picture loading and the shared
 * printer. The drawing tests paint into a small image filled with a colour the helpers do not use
 * and read single pixels back, so drawn and untouched places can be told apart. Contour files are
 * built byte by byte, first parsed from memory and then applied to a widget through a file. The
 * picture loader and the printer are shared by the whole program, so the tests that alter them put
 * them back at the end.
 */
#include <gtest/gtest.h>

#include <QPrinter>
#include <QWidget>

#include <cstring>

#include "TestEnv.h"
#include "controls/DrawHelpers.h"
#include "controls/ObjectFrame.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"

using namespace plat;

namespace {

// The default fill is the same colour as kBg, and the tests use it to recognise pixels nobody has
// drawn on.
QImage Canvas(int w, int h, COLORREF c = RGB(1, 2, 3)) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(ToQColor(c));
    return img;
}

constexpr COLORREF kBg = RGB(1, 2, 3), kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0),
                   kLight = RGB(223, 223, 223), kShadow = RGB(128, 128, 128);

// Builds the bytes of a contour file: six signature bytes, four zero bytes, the count as a 32-bit
// number and eight bytes per point. The count is passed separately from the points, so a test can
// claim more or fewer than follow. The signature must have six characters, since exactly that many
// are read.
std::string Contour(int32_t n, const std::vector<TPoint>& pts, const char* sig = "KONTUR") {
    std::string b(sig, 6);
    b.append(4, '\0');
    b.append(reinterpret_cast<const char*>(&n), 4);
    for (const TPoint& p : pts) b.append(reinterpret_cast<const char*>(&p), 8);
    return b;
}

}  // namespace

// Right and bottom edges are exclusive, so an object from 10 to 20 has its first outside pixels at
// x 9 and x 20. Style numbers outside the table, such as 11, 12 and -1, are drawn like style 9.
TEST(ObjectFrame, GrowthAndColoursPerStyle) {
    // Probes on the left and right edges of an object (10,10)-(20,20), at y 15:
    // the outer band (x 8 / 21 for two-pixel edges) and the inner one (x 9 / 20).
    struct Case {
        int style;
        int grow;
        COLORREF outerL, innerL, innerR, outerR;
    } cases[] = {
        {0, 0, kBg, kBg, kBg, kBg},
        {1, 1, kBg, kBlack, kBlack, kBg},
        {2, 1, kBg, kLight, kBlack, kBg},
        {3, 1, kBg, kShadow, kWhite, kBg},
        {4, 2, kLight, kBlack, kLight, kBlack},
        {5, 2, kShadow, kWhite, kShadow, kWhite},
        {6, 2, kWhite, kLight, kShadow, kBlack},
        {7, 2, kBlack, kShadow, kLight, kWhite},
        {8, 2, kLight, kWhite, kShadow, kBlack},
        {9, 2, kShadow, kBlack, kLight, kWhite},
        {10, 2, kBlack, kWhite, kWhite, kBlack},
        {11, 2, kShadow, kBlack, kLight, kWhite},
        {12, 2, kShadow, kBlack, kLight, kWhite},
        {-1, 2, kShadow, kBlack, kLight, kWhite},
    };
    const TRect obj{10, 10, 20, 20};
    for (const Case& c : cases) {
        QImage img = Canvas(30, 30);
        TDC dc(img);
        TRect out;
        DrawObjectFrame(&dc, obj, c.style, &out, false);
        EXPECT_EQ(out, (TRect{10 - c.grow, 10 - c.grow, 20 + c.grow, 20 + c.grow})) << "style " << c.style;
        TRect measured;
        // The separate measuring function must agree with the rectangle the drawing reports, or
        // callers that reserve space with it would clip or overlap the frame.
        GetObjectFrameRect(obj, c.style, measured);
        EXPECT_EQ(measured, out) << "style " << c.style;
        EXPECT_EQ(dc.GetPixel(8, 15), c.outerL) << "style " << c.style;
        EXPECT_EQ(dc.GetPixel(9, 15), c.innerL) << "style " << c.style;
        EXPECT_EQ(dc.GetPixel(20, 15), c.innerR) << "style " << c.style;
        EXPECT_EQ(dc.GetPixel(21, 15), c.outerR) << "style " << c.style;
        EXPECT_EQ(dc.GetPixel(10, 10), kBg) << "the object itself stays untouched";
    }
    QImage img = Canvas(30, 30);
    TDC dc(img);
    TRect out;
    DrawObjectFrame(&dc, obj, 9, &out, true);
    EXPECT_EQ(dc.GetPixel(8, 15), kBg) << "measure only draws nothing";
}

// The side that limits the scale fills the target and the other follows: 200 by 100 in 101 by 101
// gives 101 by 50.5, and the half is rounded up to 51. When a source or target side is zero the
// call returns false and the size passed in, here 7 by 7, is not written.
TEST(DrawHelpers, FitSizeKeepAspect) {
    struct Case {
        int sw, sh, tw, th;
        bool ok;
        TSize out;
    } cases[] = {
        {200, 100, 100, 100, true, {100, 50}}, {100, 200, 100, 100, true, {50, 100}},
        {100, 100, 50, 80, true, {50, 50}},    {200, 100, 101, 101, true, {101, 51}},
        {0, 100, 100, 100, false, {7, 7}},     {100, 100, 100, 0, false, {7, 7}},
    };
    for (const Case& c : cases) {
        TSize s{7, 7};
        EXPECT_EQ(FitSizeKeepAspect(c.sw, c.sh, c.tw, c.th, s), c.ok);
        EXPECT_EQ(s, c.out) << c.sw << "x" << c.sh << " in " << c.tw << "x" << c.th;
    }
    EXPECT_EQ(RoundToInt(50.5), 51);
    EXPECT_EQ(RoundToInt(2.4), 2);
}

// The picture is fitted to 101 by 51 and centred, which leaves (101 - 51) / 2 = 25 rows above it,
// so it covers rows 25 to 75.
TEST(DrawHelpers, DrawDibFittedCentres) {
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    const TDib dib = ImageToDib(red, 24);
    QImage img = Canvas(101, 101, kWhite);
    TDC dc(img);
    TDrawDibParams p;
    p.Stretch = p.Fit = 1;
    p.HorizontalAlign = p.VerticalAlign = 1;
    p.Source = {0, 0, 200, 100};
    p.Destination = {0, 0, 101, 101};
    EXPECT_TRUE(DrawDibFitted(dc, &dib, p));
    // The call writes the fitted rectangle back into the parameters. That is why the destination
    // has to be set again before the next fit; otherwise the picture would be fitted into its own
    // last result.
    EXPECT_EQ(TRect(p.Destination), (TRect{0, 25, 101, 76}));
    EXPECT_EQ(dc.GetPixel(50, 24), kWhite);
    EXPECT_EQ(dc.GetPixel(50, 25), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(100, 75), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(50, 76), kWhite);
    EXPECT_FALSE(DrawDibFitted(dc, nullptr, p));
    EXPECT_FALSE(DrawDibBlit(dc, nullptr, 0, 0, 1, 1, 0, 0, 1, 1, false, 0));
    // Alignment values beyond 2 count as 0.
    p.Destination = {0, 0, 101, 101};
    p.HorizontalAlign = p.VerticalAlign = 7;
    DrawDibFitted(dc, &dib, p);
    EXPECT_EQ(TRect(p.Destination), (TRect{0, 0, 101, 51}));
}

// One pen draws the left and top lines, the other the bottom and right ones. When the face has the
// same colour as an edge, that edge changes so it can still be seen: a white face gets a light
// grey lit edge, and a shadow-grey face gets a black dark edge.
TEST(DrawHelpers, Draw3DFrame) {
    struct Case {
        COLORREF face;
        bool raised;
        COLORREF topLeft, bottomLeft, bottomRight;
    } cases[] = {
        {RGB(10, 20, 30), true, kWhite, kShadow, kShadow},
        {RGB(10, 20, 30), false, kShadow, kWhite, kWhite},
        {kWhite, true, RGB(192, 192, 192), kShadow, kShadow},
        {kShadow, true, kWhite, kBlack, kBlack},
    };
    for (const Case& c : cases) {
        QImage img = Canvas(5, 5);
        TDC dc(img);
        Draw3DFrame(dc, {0, 0, 5, 5}, c.face, c.raised);
        EXPECT_EQ(dc.GetPixel(0, 0), c.topLeft);
        EXPECT_EQ(dc.GetPixel(0, 2), c.topLeft);
        EXPECT_EQ(dc.GetPixel(2, 0), c.topLeft);
        EXPECT_EQ(dc.GetPixel(0, 4), c.bottomLeft) << "the second pen draws over the first's start";
        EXPECT_EQ(dc.GetPixel(4, 4), c.bottomRight);
        EXPECT_EQ(dc.GetPixel(4, 2), c.bottomRight);
        EXPECT_EQ(dc.GetPixel(4, 0), kBg) << "the far top corner is no line's pixel";
        EXPECT_EQ(dc.GetPixel(2, 2), c.face);
    }
}

TEST(DrawHelpers, BevelFrameBands) {
    QImage img = Canvas(20, 20);
    TDC dc(img);
    const COLORREF face = RGB(50, 60, 70);
    // Across the middle row this gives an edge pixel at 0, three pixels of face at 1 to 3, and the
    // inner edge at 4; from the right the same count leads from 19 to 15. The inner edge has light
    // and dark swapped, which makes the field look sunken.
    DrawBevelFrame(dc, {0, 0, 20, 20}, {3, 3}, face, true, true);
    EXPECT_EQ(dc.GetPixel(0, 10), kWhite);   // outer left lit
    EXPECT_EQ(dc.GetPixel(19, 10), kShadow); // outer right dark
    EXPECT_EQ(dc.GetPixel(2, 10), face);     // band
    EXPECT_EQ(dc.GetPixel(4, 10), kShadow);  // inner left dark (sunken field)
    EXPECT_EQ(dc.GetPixel(15, 10), kWhite);  // inner right lit
    EXPECT_EQ(dc.GetPixel(10, 10), face);    // filled field
}

TEST(DrawHelpers, FontRecords) {
    TChooseFontDialog::TData d;
    // Filling in the record must leave the error field alone, so it gets a recognisable value
    // first.
    d.Error = 77;
    InitFontData(d, 12, false, nullptr);
    EXPECT_STREQ(d.LogFont.lfFaceName, "Arial");
    EXPECT_EQ(d.LogFont.lfHeight, 12);
    EXPECT_EQ(d.PointSize, 120);
    EXPECT_EQ(d.Flags, 0x10103u);
    EXPECT_EQ(d.FontType, 0x6000);
    EXPECT_EQ(d.Error, 77u);
    InitFontData(d, 10, true, "Times New Roman");
    EXPECT_EQ(d.Flags, 0x50103u);
    EXPECT_EQ(d.LogFont.lfOutPrecision, 7);
    // Creating a font also rewrites the quality in the record: the two lowest bits are cleared and
    // the bit worth 4 is set. So 5 becomes 4, 2 becomes 4, and 0xFF becomes 0xFC, where that bit
    // was already set.
    for (auto [in, out] : {std::pair{2, 4}, {5, 4}, {0xFF, 0xFC | 4}}) {
        d.LogFont.lfQuality = uint8_t(in);
        CreateFontFromData(d);
        EXPECT_EQ(d.LogFont.lfQuality, out);
    }
}

// The count in the file is only an upper limit: a claim of a million with three points present
// yields three, and a negative one yields none, and both still count as valid. A wrong signature
// or data that ends before the count yields no result at all, which is different from an empty
// list.
TEST(Contour, ParseBoundsTheCount) {
    const std::vector<TPoint> tri = {{0, 0}, {50, 0}, {0, 50}};
    struct Case {
        std::string bytes;
        bool ok;
        size_t points;
    } cases[] = {
        {Contour(3, tri), true, 3},
        {Contour(0, {}), true, 0},
        {Contour(1000000, tri), true, 3},
        {Contour(-5, tri), true, 0},
        {Contour(3, tri, "KONTUX"), false, 0},
        {"KONTUR", false, 0},
    };
    for (const Case& c : cases) {
        const auto r = ParseContour({reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()});
        ASSERT_EQ(r.has_value(), c.ok);
        if (r) {
            EXPECT_EQ(r->size(), c.points);
        }
    }
}

TEST(Contour, ApplyShapesTheWindow) {
    QWidget w;
    w.resize(100, 100);
    const auto file = [](const std::string& name, const std::string& bytes) {
        return ToWindowsPath(testenv::WriteFile(name, bytes));
    };
    EXPECT_FALSE(ApplyWindowContour("", &w));
    EXPECT_FALSE(ApplyWindowContour(file("bad.kon", Contour(3, {{0, 0}, {50, 0}, {0, 50}}, "KONTUX")), &w));
    EXPECT_TRUE(w.mask().isEmpty()) << "a bad signature leaves the shape alone";
    // The count of 99 is cut to the three points present. They form a triangle whose long side is
    // x + y = 100, so (10, 10) lies inside and (90, 90) outside.
    EXPECT_TRUE(ApplyWindowContour(file("tri.kon", Contour(99, {{0, 0}, {100, 0}, {0, 100}})), &w));
    EXPECT_TRUE(WindowShape(&w).contains(QPoint(10, 10)));
    EXPECT_FALSE(WindowShape(&w).contains(QPoint(90, 90)));
    EXPECT_TRUE(ApplyWindowContour(file("none.kon", Contour(0, {})), &w));
    // A contour without points succeeds and leaves the window with no area. QWidget::mask cannot
    // show this, because an empty mask there also means that none is set, so the shape is asked
    // for separately.
    EXPECT_TRUE(WindowShape(&w).isEmpty());
    EXPECT_FALSE(ApplyWindowContour("C:\\missing.kon", &w));
}

TEST(DrawHelpers, LoadDibFromFile) {
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 255));
    const auto path = testenv::Root() / "pic.bmp";
    ASSERT_TRUE(img.save(QString::fromStdString(path.string()), "BMP"));
    auto dib = LoadDibFromFile(ToWindowsPath(path));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->Width(), 3);
    EXPECT_EQ(LoadDibFromFile(""), nullptr);
    EXPECT_EQ(LoadDibFromFile("C:\\nothing.bmp"), nullptr);
    int res = 1, depth = 2;
    SetPictureLoader({[](const std::string&) { return TDib(1, 1, 24).Release(); },
                      [&] { return std::pair{res, depth}; }, [&](int r, int d) { res = r, depth = d; }, {}});
    int seenRes = 0;
    // This loader notes the resolution in force at the moment of loading, through the same
    // variable the setter writes. That proves the order: the settings are changed to 5 before the
    // load and are back at 1 after it.
    SetPictureLoader({[&](const std::string&) { seenRes = res; return TDib(1, 1, 24).Release(); },
                      [&] { return std::pair{res, depth}; }, [&](int r, int d) { res = r, depth = d; }, {}});
    auto pcd = LoadDibWithPcdSettings(ToWindowsPath(path), 5, 24);
    ASSERT_TRUE(pcd);
    EXPECT_EQ(seenRes, 5);
    EXPECT_EQ(res, 1) << "settings restored";
    // The callbacks refer to local variables of this test, so they must be removed before it
    // returns.
    SetPictureLoader({});
}

TEST(DrawHelpers, GetPrinterIsTheOneProgramPrinter) {
    QPrinter* printer = GetPrinter();
    ASSERT_NE(printer, nullptr);
    // Every call, and the print jobs' own access, meet the same printer with its settings.
    printer->setPageOrientation(QPageLayout::Landscape);
    // The orientation serves as a mark that every way to the printer must show. It is set back to
    // portrait at the end, because whoever uses the shared printer next would otherwise print in
    // landscape.
    EXPECT_EQ(GetPrinter(), printer);
    EXPECT_EQ(plat::ThePrinter(), printer);
    EXPECT_EQ(GetPrinter()->pageLayout().orientation(), QPageLayout::Landscape);
    printer->setPageOrientation(QPageLayout::Portrait);
}
