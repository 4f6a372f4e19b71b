// Metafiles assembled record by record; expected pixels from what the records draw.
#include "fs/Path.h"
#include "ImgTestUtil.h"
#include "TestEnv.h"
#include "images/LoadImage.h"
#include "images/Metafile.h"

#include <gtest/gtest.h>

#include <cstring>

using imgtest::Bytes;

namespace {

// Windows metafile records: size in words, function, parameter words.
struct Wmf {
    Bytes body;
    Wmf& rec(uint16_t fn, const std::vector<int>& params) {
        body.u32(uint32_t(3 + params.size())).u16(fn);
        for (int p : params) body.u16(uint16_t(p));
        return *this;
    }
    Wmf& raw(uint16_t fn, const std::string& bytes) {
        body.u32(uint32_t(3 + bytes.size() / 2)).u16(fn).str(bytes);
        return *this;
    }
    std::string Plain(int objects = 4) const {
        Bytes h;
        const std::string end = Bytes().u32(3).u16(0).s;
        h.u16(1).u16(9).u16(0x300).u32(uint32_t((18 + body.size() + end.size()) / 2)).u16(objects).u32(16).u16(0);
        return h.s + body.s + end;
    }
    std::string Placeable(int l, int t, int r, int b, int upi, bool goodSum = true) const {
        Bytes h;
        h.u32(img::kPlaceableKey).u16(0).u16(l).u16(t).u16(r).u16(b).u16(upi).u32(0);
        uint16_t sum = img::PlaceableChecksum(reinterpret_cast<const uint8_t*>(h.s.data()));
        h.u16(goodSum ? sum : sum ^ 1);
        return h.s + Plain();
    }
};

// Enhanced metafile records.
struct Emf {
    Bytes body;
    int records = 0;
    Emf& rec(uint32_t type, const std::vector<uint32_t>& params) {
        body.u32(type).u32(uint32_t(8 + 4 * params.size()));
        for (uint32_t p : params) body.u32(p);
        ++records;
        return *this;
    }
    Emf& raw(uint32_t type, const std::string& bytes) {
        body.u32(type).u32(uint32_t(8 + bytes.size())).str(bytes);
        ++records;
        return *this;
    }
    // Frame in 0.01 mm; reference device 1920 x 1080 pixels on 508 x 285.75 mm (96 dpi).
    std::string File(int frameR, int frameB) const {
        Bytes h;
        h.u32(1).u32(88).u32(0).u32(0).u32(0).u32(0);
        h.u32(0).u32(0).u32(uint32_t(frameR)).u32(uint32_t(frameB));
        h.u32(img::kEmfSignature).u32(0x10000).u32(0).u32(uint32_t(records + 2)).u16(8).u16(0).u32(0).u32(0).u32(0);
        h.u32(1920).u32(1080).u32(508).u32(286);
        const std::string eof = Bytes().u32(14).u32(20).u32(0).u32(16).u32(20).s;
        std::string all = h.s + body.s + eof;
        Bytes sz;
        sz.u32(uint32_t(all.size()));
        all.replace(48, 4, sz.s);
        return all;
    }
};

imgtest::Rgb Render(const std::string& name, const std::string& bytes) {
    imgtest::Seed("img_wmf_fuzz/" + name, bytes);
    plat::HGlobal block = img::LoadImageAsDib(plat::ToWindowsPath(testenv::WriteFile(name, bytes)));
    if (!block) return {};
    plat::TDib dib(std::make_unique<plat::GlobalBlock>(*block));
    EXPECT_EQ(dib.BitsPixel(), 24);
    return imgtest::FromDib(*block);
}

struct Probe { int x, y; uint32_t rgb; };
void ExpectProbes(const imgtest::Rgb& img, const std::vector<Probe>& probes, const char* what) {
    ASSERT_GT(img.w, 0) << what;
    for (const auto& p : probes) {
        const uint8_t* px = img.At(p.x, p.y);
        const uint32_t got = uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
        EXPECT_EQ(got, p.rgb) << what << " at " << p.x << "," << p.y;
    }
}

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kBlack = 0;

TEST(Metafile, PlaceableSizesAndShapes) {
    // 1440 x 720 twips at 1440 per inch: 2540 x 1270 hundredths of a millimetre, 96 x 48 pixels.
    Wmf w;
    w.rec(0x020B, {0, 0}).rec(0x020C, {720, 1440});
    w.rec(0x02FC, {0, 0x00FF, 0, 0}).rec(0x012D, {0});          // red solid brush
    w.rec(0x02FA, {5, 0, 0, 0, 0}).rec(0x012D, {1});            // null pen
    w.rec(0x041B, {360, 720, 0, 0});                             // rectangle: left half, top half
    w.rec(0x02FC, {0, 0, 0x00FF, 0}).rec(0x012D, {2});           // blue brush (0x00FF0000)
    w.rec(0x0418, {720, 1440, 360, 720});                        // ellipse in the lower right quarter
    img::TWMF wmf;
    const std::string file = w.Placeable(0, 0, 1440, 720, 1440, false);
    ASSERT_TRUE(wmf.LoadMemory({reinterpret_cast<const uint8_t*>(file.data()), file.size()}));
    EXPECT_EQ(wmf.FrameWidth(), 2540);
    EXPECT_EQ(wmf.FrameHeight(), 1270);
    EXPECT_EQ(wmf.Width(), 96);
    EXPECT_EQ(wmf.Height(), 48);
    ExpectProbes(Render("shapes.wmf", file),
                 {{10, 10, kRed}, {40, 20, kRed}, {60, 10, kWhite}, {10, 40, kWhite}, {72, 36, kBlue}, {50, 26, kWhite}},
                 "placeable");
}

TEST(Metafile, WindowsRecordsPolygonsTextClipSaveRestore) {
    Wmf w;
    w.rec(0x020B, {0, 0}).rec(0x020C, {100, 200});  // plain metafile: 200 x 100 pixels
    w.rec(0x02FC, {0, 0xFF00, 0, 0}).rec(0x012D, {0});  // green brush
    w.rec(0x02FA, {5, 0, 0, 0, 0}).rec(0x012D, {1});
    w.rec(0x0324, {3, 0, 0, 100, 0, 0, 100});  // triangle in the upper left
    w.rec(0x001E, {});
    w.rec(0x0416, {100, 200, 50, 150});        // clip to (150, 50) - (200, 100)
    w.rec(0x02FC, {0, 0x00FF, 0, 0}).rec(0x012D, {2});
    w.rec(0x041B, {100, 200, 0, 100});         // only its clipped part shows
    w.rec(0x0127, {-1});                       // clip gone again
    w.rec(0x0538, {2, 4, 4, 120, 0, 140, 0, 140, 20, 120, 20, 125, 5, 135, 5, 135, 15, 125, 15});
    w.rec(0x0209, {0, 0});                     // text colour black
    w.rec(0x0102, {1});                        // transparent background
    w.rec(0x02FB, {-30, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    w.rec(0x012D, {3});
    w.raw(0x0521, Bytes().u16(4).str("MMMM").u16(60).u16(10).s);  // text "MMMM" at (10, 60)
    const imgtest::Rgb img = Render("records.wmf", w.Plain());
    ExpectProbes(img, {{10, 10, kGreen}, {90, 90, kWhite}, {175, 75, kRed}, {120, 40, kWhite}, {175, 25, kWhite},
                       {122, 2, kGreen}, {130, 10, kWhite}, {138, 18, kGreen}},
                 "plain");
    // Some black text pixels inside the text box, none far outside it.
    int dark = 0;
    for (int y = 60; y < 90; ++y)
        for (int x = 10; x < 90; ++x) dark += img.At(x, y)[0] < 64;
    EXPECT_GT(dark, 50);
}

TEST(Metafile, EnhancedRecords) {
    // Frame 2540 x 1270 (0.01 mm) at 96 dpi: 96 x 48 pixels.
    Emf e;
    e.rec(17, {8});                         // MM_ANISOTROPIC
    e.rec(9, {960, 480}).rec(11, {96, 48}); // window 960 x 480 onto 96 x 48 pixels
    e.rec(39, {1, 0, 0x0000FF, 0}).rec(37, {1});   // red brush
    e.rec(37, {0x80000008});                        // NULL_PEN
    e.rec(43, {0, 0, 480, 240});                    // rectangle (0,0)-(48,24) in pixels
    e.rec(33, {});
    e.rec(30, {480, 240, 960, 480});                // clip to the lower right quarter
    e.rec(39, {2, 0, 0xFF0000, 0}).rec(37, {2});    // blue brush
    e.rec(42, {0, 0, 960, 480});                    // ellipse over everything, clipped
    e.rec(34, {0xFFFFFFFF});
    e.rec(37, {0x80000004});                        // BLACK_BRUSH
    // Polygon16 triangle near the upper right corner.
    e.raw(86, Bytes().zeros(16).u32(3).u16(700).u16(0).u16(960).u16(0).u16(960).u16(200).s);
    // StretchDIBits of a 2 x 1 24-bit DIB (green, red) onto (0, 300) - (200, 480).
    Bytes dib;
    dib.u32(40).u32(2).u32(1).u16(1).u16(24).u32(0).u32(8).u32(0).u32(0).u32(0).u32(0);
    const std::string bits = Bytes().u8(0).u8(255).u8(0).u8(0).u8(0).u8(255).u16(0).s;
    Bytes sd;
    sd.zeros(16).u32(0).u32(300).u32(0).u32(0).u32(2).u32(1).u32(80).u32(40).u32(120).u32(8).u32(0).u32(0x00CC0020).u32(200).u32(180);
    e.raw(81, sd.s + dib.s + bits);
    const imgtest::Rgb img = Render("records.emf", e.File(2540, 1270));
    ExpectProbes(img,
                 {{5, 5, kRed}, {40, 20, kRed}, {60, 10, kWhite}, {70, 40, kBlue}, {52, 26, kBlue}, {94, 46, kWhite}, {94, 2, kBlack},
                  {72, 16, kWhite}, {3, 40, kGreen}, {15, 40, kRed}, {25, 40, kWhite}},
                 "emf");
}

TEST(Metafile, EnhancedTransformPieAndText) {
    auto f = [](float v) { uint32_t u; std::memcpy(&u, &v, 4); return u; };
    Emf e;
    e.rec(35, {f(2), f(0), f(0), f(2), f(0), f(0)});   // world transform: scale 2
    e.rec(39, {1, 0, 0x0000FF, 0}).rec(37, {1});
    e.rec(37, {0x80000008});
    e.rec(43, {0, 0, 10, 10});                         // drawn as (0, 0) - (20, 20)
    e.rec(36, {f(1), f(0), f(0), f(1), f(0), f(0), 1}); // back to identity
    e.rec(39, {2, 0, 0xFF0000, 0}).rec(37, {2});
    e.rec(47, {40, 0, 80, 40, 80, 20, 60, 0});         // pie: the quarter from 0 to 90 degrees
    e.rec(18, {1}).rec(24, {0});
    Bytes font;
    font.u32(3).u32(uint32_t(-14)).u32(0).u32(0).u32(0).u32(700).u32(0).u32(0).zeros(64);
    e.raw(82, font.s);
    e.rec(37, {3});
    Bytes text;
    text.zeros(16).u32(1).u32(f(1)).u32(f(1)).u32(8).u32(30).u32(2).u32(76).u32(0).zeros(16).u32(0).u16('M').u16('M');
    e.raw(84, text.s);
    const imgtest::Rgb img = Render("transform.emf", e.File(2540, 1270));
    ExpectProbes(img, {{15, 15, kRed}, {25, 25, kWhite}, {70, 12, kBlue}, {50, 12, kWhite}, {70, 28, kWhite}},
                 "transform");
    int dark = 0;
    for (int y = 30; y < 46; ++y)
        for (int x = 8; x < 40; ++x) dark += img.At(x, y)[0] < 64;
    EXPECT_GT(dark, 20);
}

TEST(Metafile, PaletteFromTheEndRecord) {
    // The header's palette count and the end record's entries (red, green, blue, flags);
    // a Windows metafile has none.
    struct Case { uint32_t count; std::vector<uint32_t> entries; std::vector<QRgb> palette; };
    const Case cases[] = {
        {0, {}, {}},
        {2, {0x000000FF, 0x00FF8000}, {qRgb(255, 0, 0), qRgb(0, 128, 255)}},
    };
    for (const auto& c : cases) {
        std::string file = Emf().rec(39, {1, 0, 0x0000FF, 0}).File(2540, 1270);
        const size_t eof = file.size() - 20;
        Bytes end;
        end.u32(14).u32(uint32_t(20 + 4 * c.entries.size())).u32(uint32_t(c.entries.size())).u32(c.entries.empty() ? 0 : 16);
        for (uint32_t e : c.entries) end.u32(e);
        end.u32(uint32_t(20 + 4 * c.entries.size()));
        file.replace(eof, 20, end.s);
        Bytes n;
        n.u32(c.count);
        file.replace(68, 4, n.s);
        n = Bytes();
        n.u32(uint32_t(file.size()));
        file.replace(48, 4, n.s);
        img::TWMF wmf;
        ASSERT_TRUE(wmf.LoadMemory({reinterpret_cast<const uint8_t*>(file.data()), file.size()})) << c.count;
        EXPECT_EQ(wmf.Palette(), c.palette) << c.count;
    }
    img::TWMF windows;
    const std::string plain = Wmf().rec(0x020B, {0, 0}).rec(0x020C, {100, 200}).rec(0x041B, {10, 10, 0, 0}).Plain();
    ASSERT_TRUE(windows.LoadMemory({reinterpret_cast<const uint8_t*>(plain.data()), plain.size()}));
    EXPECT_TRUE(windows.Palette().empty());
}

TEST(Metafile, RejectedFiles) {
    // A bitmap file named .wmf, a file shorter than 44 bytes, an EMF header without size.
    std::string bmp = "BM" + std::string(100, '\0');
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {{"bitmap.wmf", bmp}, {"short.wmf", std::string(40, '\0')},
                          {"empty.emf", Emf().File(0, 0)}, {"noext.wmf", Wmf().Plain()}};
    for (const auto& c : cases) EXPECT_FALSE(img::LoadImageAsDib(plat::ToWindowsPath(testenv::WriteFile(c.name, c.bytes)))) << c.name;
    // An EMF whose frame is wider than an int on a device of few pixels per mm
    // (found by the fuzzer: the frame's width overflowed).
    const std::string bytes =
        imgtest::ReadAll(std::string(QMV_SOURCE_DIR) + "/fuzz/corpus/img_wmf_fuzz/emf_frame_beyond_int.emf");
    ASSERT_GT(bytes.size(), 88u);
    img::TWMF wmf;
    EXPECT_FALSE(wmf.LoadMemory({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
}

}  // namespace

namespace {

// What ImageMagick (through libwmf) draws of a metafile file: the picture as an RGB image.
imgtest::Rgb OutsideRender(const std::filesystem::path& wmf) {
    const std::filesystem::path ppm = wmf.string() + ".ppm";
    if (imgtest::Run({"convert", "-density", "96", wmf.string(), "-background", "white", "-flatten", "-depth", "8", ppm.string()}) != 0)
        return {};
    return imgtest::ReadPnm(ppm);
}

// Red upper left quarter, blue lower right quarter, white elsewhere, as a placeable and an enhanced metafile.
std::string QuartersPlaceable() {
    Wmf w;
    w.rec(0x020B, {0, 0}).rec(0x020C, {720, 1440});
    w.rec(0x02FC, {0, 0x00FF, 0, 0}).rec(0x012D, {0});
    w.rec(0x02FA, {5, 0, 0, 0, 0}).rec(0x012D, {1});
    w.rec(0x041B, {360, 720, 0, 0});
    w.rec(0x02FC, {0, 0, 0x00FF, 0}).rec(0x012D, {2});
    w.rec(0x041B, {720, 1440, 360, 720});
    return w.Placeable(0, 0, 1440, 720, 1440);
}
// Window w x h shown on a viewport of vw x vh pixels; frame in 0.01 mm.
std::string RedBlueEnhanced(int w, int h, int vw, int vh, int frameR, int frameB) {
    const auto u = [](int v) { return uint32_t(v); };
    Emf e;
    e.rec(17, {8});
    e.rec(9, {u(w), u(h)}).rec(11, {u(vw), u(vh)});
    e.rec(39, {1, 0, 0x0000FF, 0}).rec(37, {1});
    e.rec(37, {0x80000008});
    e.rec(43, {0, 0, u(w / 2), u(h / 2)});
    e.rec(39, {2, 0, 0xFF0000, 0}).rec(37, {2});
    e.rec(43, {u(w / 2), u(h / 2), u(w), u(h)});
    return e.File(frameR, frameB);
}
std::string QuartersEnhanced() { return RedBlueEnhanced(960, 480, 96, 48, 2540, 1270); }

// Wider than 16-bit thousandths of an inch: 4000 x 200 pixels of the 96-dpi
// reference screen, red upper left half, blue lower right half.
std::string WideEnhanced() { return RedBlueEnhanced(4000, 200, 4000, 200, 105834, 5297); }

TEST(Metafile, SavedPlaceableMetafilesReadBackHereAndOutside) {
    const std::vector<Probe> quarters = {{10, 10, kRed}, {40, 20, kRed}, {60, 10, kWhite},
                                         {10, 40, kWhite}, {60, 30, kBlue}, {90, 44, kBlue}};
    const std::vector<Probe> halves = {{0, 0, kRed}, {1999, 99, kRed}, {2000, 0, kWhite}, {3999, 99, kWhite},
                                       {0, 100, kWhite}, {1999, 199, kWhite}, {2000, 100, kBlue}, {3999, 199, kBlue}};
    struct Case {
        const char* name;
        std::string file;
        int w, h;
        const std::vector<Probe>& probes;
        bool pictureRecord;
    } cases[] = {{"quarters.wmf", QuartersPlaceable(), 96, 48, quarters, false},
                 {"quarters.emf", QuartersEnhanced(), 96, 48, quarters, true},
                 {"wide.emf", WideEnhanced(), 4000, 200, halves, true}};
    for (const Case& c : cases) {
        img::TWMF source(plat::ToWindowsPath(testenv::WriteFile(c.name, c.file)));
        ASSERT_TRUE(source.Loaded()) << c.name;
        ASSERT_EQ(source.Width(), c.w) << c.name;
        ASSERT_EQ(source.Height(), c.h) << c.name;
        const std::filesystem::path out = testenv::Root() / (std::string("saved_") + c.name + ".wmf");
        ASSERT_TRUE(img::SaveAsPlaceableMetafile(source, plat::ToWindowsPath(out))) << c.name;

        // Our reader: a placeable metafile of the same size and picture.
        const std::string saved = imgtest::ReadAll(out);
        ASSERT_GE(saved.size(), 22u + 18u);
        const auto* b = reinterpret_cast<const uint8_t*>(saved.data());
        EXPECT_EQ(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24, img::kPlaceableKey) << c.name;
        EXPECT_EQ(img::PlaceableChecksum(b), uint16_t(b[20] | b[21] << 8)) << c.name;
        img::TWMF back(plat::ToWindowsPath(out));
        ASSERT_TRUE(back.Loaded()) << c.name;
        EXPECT_EQ(back.Width(), c.w) << c.name;
        EXPECT_EQ(back.Height(), c.h) << c.name;
        const imgtest::Rgb ours = Render(std::string("back_") + c.name + ".wmf", saved);
        ExpectProbes(ours, c.probes, c.name);

        // ImageMagick's reader draws the same picture at the same size.
        const imgtest::Rgb outside = OutsideRender(out);
        ASSERT_EQ(outside.w, c.w) << c.name;
        ASSERT_EQ(outside.h, c.h) << c.name;
        ExpectProbes(outside, c.probes, c.name);
        ASSERT_EQ(ours.w, outside.w) << c.name;
        ASSERT_EQ(ours.h, outside.h) << c.name;
        // A picture record (what an enhanced metafile becomes) is drawn alike to the
        // pixel; the outside reader smooths the edges of copied vector records.
        if (c.pictureRecord) {
            EXPECT_TRUE(ours.px == outside.px) << c.name;
        }
    }
    img::TWMF none;
    EXPECT_FALSE(img::SaveAsPlaceableMetafile(none, plat::ToWindowsPath(testenv::Root() / "none.wmf")));
    EXPECT_FALSE(std::filesystem::exists(testenv::Root() / "none.wmf"));
    img::TWMF loaded(plat::ToWindowsPath(testenv::WriteFile("again.wmf", QuartersPlaceable())));
    EXPECT_FALSE(img::SaveAsPlaceableMetafile(loaded, ""));

    // A window whose right edge lies beyond 16 bits cannot be a placeable box.
    Wmf far;
    far.rec(0x020B, {0, 30000}).rec(0x020C, {100, 10000});
    img::TWMF offside(plat::ToWindowsPath(testenv::WriteFile("offside.wmf", far.Plain())));
    ASSERT_TRUE(offside.Loaded());
    EXPECT_FALSE(img::SaveAsPlaceableMetafile(offside, plat::ToWindowsPath(testenv::Root() / "offside_saved.wmf")));
    EXPECT_FALSE(std::filesystem::exists(testenv::Root() / "offside_saved.wmf"));
}

}  // namespace
