// Fixtures made by outside tools from a known source picture, decoded through
// imgconv and compared with the source (or with an outside decoder's output).
#include "fs/Path.h"
#include "ImgTestUtil.h"
#include "TestEnv.h"
#include "images/GifReader.h"
#include "images/LoadImage.h"
#include "images/ReaderCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;
using imgtest::Rgb;

namespace {

// Source pictures: colour counts chosen so that each tool picks the form under test.
Rgb Source(const std::string& kind, int w, int h) {
    // Each kind is a pure function of x and y, so a repeated run yields the same fixture input.
    // Pixels are packed as three bytes each, row by row from the top.
    Rgb img;
    img.w = w;
    img.h = h;
    img.px.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img.px[(size_t(y) * w + x) * 3];
            if (kind == "mono") {
                // Blocks 3 wide and 2 high alternate between 0 and 255. With only pure black and
                // white present, a 1-bit form can hold the picture exactly.
                const uint8_t v = ((x / 3 + y / 2) % 2) ? 255 : 0;
                p[0] = p[1] = p[2] = v;
            } else if (kind == "grey") {
                p[0] = p[1] = p[2] = uint8_t((x * 7 + y * 13) % 256);
            } else if (kind == "c16") {
                // The index runs from 0 to 15 and red is i * 17, so no two indexes share a colour
                // and the picture never exceeds 16 colours.
                const int i = (x / 2 + y) % 16;
                p[0] = uint8_t(i * 17);
                p[1] = uint8_t(255 - i * 16);
                p[2] = uint8_t((i * 85) % 256);
            } else if (kind == "c200") {
                // At 37x23 the index peaks at 36 + 66 = 102, giving 103 colours; the full 200
                // appear only in larger pictures such as 301x203. Either count is too many for 4
                // bits and fits in 8.
                const int i = (x + 3 * y) % 200;
                p[0] = uint8_t(i);
                p[1] = uint8_t((i * 37) % 256);
                p[2] = uint8_t(255 - i);
            } else if (kind == "smooth") {
                // Large soft areas: what Photo CD and JPEG keep well.
                p[0] = uint8_t(40 + 170 * x / w);
                // Multiplying before dividing keeps the ramp from collapsing to 0 in integer
                // arithmetic: with h = 10, y = 9 gives 200 - 1350 / 10 = 65.
                p[1] = uint8_t(200 - 150 * y / h);
                // One hard vertical edge in blue at half width, amid the soft ramps of the other
                // two channels.
                p[2] = uint8_t(x < w / 2 ? 60 : 180);
            } else {
                // Any kind not matched above lands here, "rgb" included. At 37x23 all 851 pixels
                // differ in colour, too many for a 256-entry palette. The max() prevents a
                // division by zero when a side is one pixel long.
                p[0] = uint8_t(x * 255 / std::max(1, w - 1));
                p[1] = uint8_t(y * 255 / std::max(1, h - 1));
                p[2] = uint8_t((x * y) % 256);
            }
        }
    return img;
}

// Rows are filled by position, so a new or moved field must be matched in every row of Cases().
struct Case {
    const char* name;
    const char* source;     // kind of source picture
    int w, h;
    const char* ext;        // fixture file extension
    // The test also replaces {pbm} and {tif}, and builds the {pgm}, {pbm} and {tif} inputs only
    // for rows that name them. A placeholder may sit inside a longer argument, as in "BMP3:{out}".
    std::vector<std::string> make;  // {src} {pgm} {out}; a leading ">" sends stdout to {out}
    // Checked against the BMP that imgconv writes, and only for rows that are expected to load.
    int bits;               // expected depth of the loaded block, 0 = any
    int refused;            // the loader's code (99: a refusal without one), 0 when it loads
    // Anything other than "source" or "pcd" is run as a program, with the fixture as its last
    // argument. Rows that expect a refusal end before this is used.
    const char* reference;  // "source", "pcd" (see below), or an outside decoder writing PNM
    // Largest allowed difference in one channel; 0 demands exact pixels. In a "pcd" row it is the
    // tolerance for the grey checks instead.
    int maxDiff;
    // Read only by the final comparison, so it has no effect in a "pcd" row.
    double maxMean;
};

// A static inside a function is built on first use, so the table is ready when the suite
// registration below asks for its size during start-up. The references handed out stay valid while
// the tests run.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // BMP and DIB
        {"bmp 24 (netpbm)", "rgb", 37, 23, "bmp", {">", "ppmtobmp", "-bpp=24", "{src}"}, 24, 0, "source", 0, 0},
        {"bmp 8 (netpbm)", "c200", 37, 23, "bmp", {">", "ppmtobmp", "-bpp=8", "{src}"}, 8, 0, "source", 0, 0},
        {"bmp 4 (netpbm)", "c16", 37, 23, "bmp", {">", "ppmtobmp", "-bpp=4", "{src}"}, 4, 0, "source", 0, 0},
        {"bmp 1 (netpbm)", "mono", 37, 23, "bmp", {">", "ppmtobmp", "-bpp=1", "{src}"}, 1, 0, "source", 0, 0},
        {"bmp OS/2 core header", "c200", 37, 23, "bmp", {">", "ppmtobmp", "-os2", "-bpp=8", "{src}"}, 8, 0, "source", 0, 0},
        {"bmp OS/2 24", "rgb", 37, 23, "bmp", {">", "ppmtobmp", "-os2", "{src}"}, 24, 0, "source", 0, 0},
        {"dib RLE8 (ImageMagick)", "c200", 37, 23, "dib", {"convert", "{src}", "-type", "Palette", "-compress", "RLE", "BMP3:{out}"}, 8, 0, "source", 0, 0},
        {"bmp 32 (ImageMagick)", "rgb", 37, 23, "bmp", {"convert", "{src}", "-alpha", "on", "-define", "bmp3:alpha=true", "BMP3:{out}"}, 32, 0, "source", 0, 0},
        {"bmp V5 header refused", "rgb", 9, 5, "bmp", {"convert", "{src}", "BMP:{out}"}, 0, 13, "source", 0, 0},
        // GIF
        {"gif 8 (netpbm)", "c200", 37, 23, "gif", {">", "pamtogif", "{src}"}, 8, 0, "source", 0, 0},
        {"gif 4 (netpbm)", "c16", 37, 23, "gif", {">", "pamtogif", "{src}"}, 4, 0, "source", 0, 0},
        {"gif 1 (netpbm)", "mono", 37, 23, "gif", {">", "pamtogif", "{src}"}, 1, 0, "source", 0, 0},
        {"gif interlaced (ImageMagick)", "c200", 37, 23, "gif", {"convert", "{src}", "-interlace", "GIF", "{out}"}, 8, 0, "source", 0, 0},
        {"gif large (ImageMagick)", "c200", 301, 203, "gif", {"convert", "{src}", "{out}"}, 8, 0, "source", 0, 0},
        // TIFF
        {"tif raw rgb (netpbm)", "rgb", 37, 23, "tif", {">", "pnmtotiff", "-truecolor", "-none", "{src}"}, 24, 0, "source", 0, 0},
        {"tif lzw rgb (netpbm)", "rgb", 37, 23, "tif", {">", "pnmtotiff", "-truecolor", "-lzw", "{src}"}, 24, 0, "source", 0, 0},
        {"tif lzw predictor rgb", "rgb", 37, 23, "tif", {">", "pnmtotiff", "-truecolor", "-lzw", "-predictor=2", "{src}"}, 24, 0, "source", 0, 0},
        {"tif packbits rgb", "rgb", 37, 23, "tif", {">", "pnmtotiff", "-truecolor", "-packbits", "{src}"}, 24, 0, "source", 0, 0},
        {"tif palette lzw", "c200", 37, 23, "tif", {">", "pnmtotiff", "-lzw", "{src}"}, 8, 0, "source", 0, 0},
        {"tif grey lzw predictor", "grey", 37, 23, "tif", {">", "pnmtotiff", "-lzw", "-predictor=2", "{pgm}"}, 8, 0, "source", 0, 0},
        {"tif bilevel", "mono", 37, 23, "tif", {">", "pnmtotiff", "-none", "{pbm}"}, 1, 0, "source", 0, 0},
        {"tif big-endian strips (tiffcp)", "rgb", 37, 23, "tif", {"tiffcp", "-B", "-c", "lzw", "-r", "4", "{tif}", "{out}"}, 24, 0, "source", 0, 0},
        {"tif big lzw (ImageMagick)", "rgb", 301, 203, "tif", {"convert", "{src}", "-compress", "LZW", "{out}"}, 24, 0, "source", 0, 0},
        {"tif tiled refused", "rgb", 37, 23, "tif", {"tiffcp", "-t", "{tif}", "{out}"}, 0, 2, "source", 0, 0},
        {"tif 16-bit grey refused", "grey", 9, 5, "tif", {"convert", "{src}", "-colorspace", "Gray", "-depth", "16", "{out}"}, 0, 16, "source", 0, 0},
        // Targa
        {"tga rgb rle (netpbm)", "rgb", 37, 23, "tga", {">", "ppmtotga", "-rgb", "{src}"}, 24, 0, "source", 0, 0},
        {"tga rgb raw (netpbm)", "rgb", 37, 23, "tga", {">", "ppmtotga", "-rgb", "-norle", "{src}"}, 24, 0, "source", 0, 0},
        {"tga colour map (netpbm)", "c200", 37, 23, "tga", {">", "ppmtotga", "-cmap", "{src}"}, 8, 0, "source", 0, 0},
        {"tga grey (netpbm)", "grey", 37, 23, "tga", {">", "ppmtotga", "-mono", "-norle", "{src}"}, 8, 0, "source", 0, 0},
        {"tga top-left rle (ImageMagick)", "rgb", 37, 23, "tga", {"convert", "{src}", "-compress", "RLE", "-orient", "TopLeft", "{out}"}, 24, 0, "source", 0, 0},
        // ImageMagick stores these rows top first but marks them bottom first: netpbm's reader follows the mark.
        {"tga 32 (ImageMagick)", "rgb", 37, 23, "tga", {"convert", "{src}", "-alpha", "on", "{out}"}, 24, 0, "tgatoppm", 0, 0},
        // PCX
        {"pcx 24 (netpbm)", "rgb", 37, 23, "pcx", {">", "ppmtopcx", "-24bit", "{src}"}, 24, 0, "source", 0, 0},
        {"pcx 8 (netpbm)", "c200", 37, 23, "pcx", {">", "ppmtopcx", "-8bit", "{src}"}, 8, 0, "source", 0, 0},
        {"pcx 16 planar (netpbm)", "c16", 37, 23, "pcx", {">", "ppmtopcx", "-planes=4", "{src}"}, 4, 0, "source", 0, 0},
        {"pcx 16 packed (netpbm)", "c16", 37, 23, "pcx", {">", "ppmtopcx", "-packed", "{src}"}, 4, 0, "source", 0, 0},
        {"pcx 1 (netpbm)", "mono", 37, 23, "pcx", {">", "ppmtopcx", "{src}"}, 1, 0, "source", 0, 0},
        // JPEG: the outside decoder of the same library is the reference.
        {"jpg colour (cjpeg)", "smooth", 33, 10, "jpg", {">", "cjpeg", "-quality", "90", "{src}"}, 24, 0, "djpeg", 0, 0},
        {"jpg grey (cjpeg)", "grey", 100, 50, "jpg", {">", "cjpeg", "-grayscale", "{src}"}, 8, 0, "djpeg", 0, 0},
        {"jpg progressive (cjpeg)", "smooth", 64, 48, "jpg", {">", "cjpeg", "-progressive", "{src}"}, 24, 0, "djpeg", 0, 0},
        {"jpg CMYK refused (ImageMagick)", "smooth", 16, 8, "jpg", {"convert", "{src}", "-colorspace", "CMYK", "{out}"}, 0, 99, "source", 0, 0},
        // Photo CD: ImageMagick stores luminance unscaled (white 255 where the Photo CD scale has 188), so
        // its packs are checked for size, neutral greys and luminance order, not for equal colours.
        {"pcd base (ImageMagick)", "grey", 768, 512, "pcd", {"convert", "{src}", "PCD:{out}"}, 24, 0, "pcd", 3, 0},
    };
    return cases;
}

// The parameter is an index into Cases(), which also serves to name the working directory.
class ToolFixture : public ::testing::TestWithParam<size_t> {};

// A case goes from source picture to outside tool to imgconv, then ends in one of three ways: a
// check of the refusal code, the looser Photo CD checks, or a pixel comparison with the source or
// an outside decoder's output.
TEST_P(ToolFixture, DecodesToSourcePixels) {
    const Case& c = Cases()[GetParam()];
    // Every case uses the same file names, such as src.ppm, so the index in the directory name
    // keeps their files apart.
    const fs::path dir = testenv::MakeDir("fixture" + std::to_string(GetParam()));
    const Rgb src = Source(c.source, c.w, c.h);
    const fs::path srcPath = dir / "src.ppm", pgm = dir / "src.pgm", pbm = dir / "src.pbm", tif = dir / "src.tif";
    imgtest::WritePpm(srcPath, src);
    const fs::path out = dir / (std::string("fixture.") + c.ext), bmp = dir / "out.bmp";
    std::vector<std::string> argv;
    bool toStdout = false;
    for (const auto& a : c.make) {
        // The marker is dropped rather than passed on, which leaves the program name in argv[0]
        // for the checks below.
        if (a == ">") { toStdout = true; continue; }
        std::string s = a;
        auto sub = [&](const std::string& key, const std::string& value) {
            // The search restarts at the beginning after each replacement, so a value must not
            // contain its own key or the loop would not end.
            for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
        };
        sub("{src}", srcPath.string());
        sub("{pgm}", pgm.string());
        sub("{pbm}", pbm.string());
        sub("{tif}", tif.string());
        sub("{out}", out.string());
        argv.push_back(s);
    }
    if (!imgtest::HaveProgram(argv[0])) GTEST_SKIP() << argv[0] << " is not installed";
    // This looks for a whole argument equal to the path, so {pgm}, and likewise {pbm} and {tif},
    // must stand alone in a row to have its input built.
    if (std::find(argv.begin(), argv.end(), pgm.string()) != argv.end()) {
        ASSERT_EQ(imgtest::Run({"ppmtopgm", srcPath.string()}, pgm.string()), 0);
    }
    // A plain threshold keeps the 0 and 255 pixels of the source as they are, where dithering
    // could move them.
    if (std::find(argv.begin(), argv.end(), pbm.string()) != argv.end()) {
        ASSERT_EQ(imgtest::Run({"ppmtopgm", srcPath.string()}, (dir / "m.pgm").string()) |
                      imgtest::Run({"pgmtopbm", "-threshold", (dir / "m.pgm").string()}, pbm.string()), 0);
    }
    // An uncompressed RGB TIFF is the starting point that tiffcp rewrites with another byte order,
    // strip size or tiling.
    if (std::find(argv.begin(), argv.end(), tif.string()) != argv.end()) {
        ASSERT_EQ(imgtest::Run({"pnmtotiff", "-truecolor", "-none", srcPath.string()}, tif.string()), 0);
    }
    const int made = imgtest::Run(argv, toStdout ? out.string() : std::string());
    // The exit code alone is not enough: the output must also exist and hold data before imgconv
    // is tried on it.
    if (made != 0 || !fs::exists(out) || fs::file_size(out) == 0) {
        // ImageMagick's policy may refuse a coder; that is the machine's setting, not our fault.
        if (argv[0] == "convert") GTEST_SKIP() << "ImageMagick refused to write " << c.ext << " (policy or coder missing)";
        FAIL() << "outside tool failed: " << argv[0];
    }
    const int rc = imgtest::Run({IMGCONV_PATH, out.string(), bmp.string()});
    // imgconv exits 1 for every refusal; the loader tells which.
    ASSERT_EQ(rc, c.refused ? 1 : 0) << c.name;
    // The loader is called directly here because imgconv's exit status cannot tell one refusal
    // from another.
    if (c.refused != 0) {
        int error = 0;
        EXPECT_FALSE(img::LoadImageAsDibCode(plat::ToWindowsPath(out), error)) << c.name;
        // A refusal that leaves error at 0 or below counts as 99, so the row for CMYK expects 99
        // while the V5 header row expects the loader's own 13.
        EXPECT_EQ(error > 0 ? error : 99, c.refused) << c.name;
        return;
    }
    const Rgb got = imgtest::FromBmpFile(bmp);
    if (c.bits) {
        // The bit count sits at offset 28: 14 bytes of file header plus 14 into the info header.
        // It is a 16-bit little-endian field, and its low byte is enough for depths up to 32. The
        // size check covers both bytes.
        const std::string b = imgtest::ReadAll(bmp);
        ASSERT_GE(b.size(), 30u);
        EXPECT_EQ(uint8_t(b[28]), c.bits) << c.name;
    }
    // The source is the default expectation; an outside decoder's picture replaces it below.
    Rgb want = src;
    const std::string reference = c.reference;
    if (reference == "pcd") {
        // Sizes must agree before sampling, because coordinates taken from the source are used to
        // index the decoded picture.
        ASSERT_EQ(got.w, src.w);
        ASSERT_EQ(got.h, src.h);
        // Grey in, grey out (within the stated tolerance), brighter source never darker output.
        std::vector<std::pair<int, int>> pairs;
        // A sparse grid that stays 8 pixels clear of the borders: 71 rows by 69 columns at
        // 768x512, or 4899 samples.
        for (int y = 8; y < src.h - 8; y += 7)
            for (int x = 8; x < src.w - 8; x += 11) {
                const uint8_t* p = got.At(x, y);
                // The spread between the highest and lowest channel measures how far a pixel is
                // from neutral grey.
                EXPECT_LE(std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}), c.maxDiff) << x << "," << y;
                pairs.emplace_back(src.At(x, y)[0], p[1]);
            }
        std::sort(pairs.begin(), pairs.end());
        for (size_t i = 1; i < pairs.size(); ++i)
            if (pairs[i].first > pairs[i - 1].first + 8) { EXPECT_GE(pairs[i].second + c.maxDiff, pairs[i - 1].second); }
        return;
    }
    // Both decoders read the same fixture, so what JPEG compression lost is missing from both
    // pictures and an exact match can still be demanded.
    if (reference != "source") {
        const fs::path ref = dir / "ref.pnm";
        std::vector<std::string> dec = {reference};
        // Asks djpeg for PNM explicitly, the format ReadPnm expects.
        if (reference == "djpeg") dec.push_back("-pnm");
        dec.push_back(out.string());
        ASSERT_EQ(imgtest::Run(dec, ref.string()), 0);
        want = imgtest::ReadPnm(ref);
    }
    const imgtest::Diff d = imgtest::Compare(got, want);
    // A size mismatch ends the test here, before the difference figures are judged.
    ASSERT_TRUE(d.sizeMatch) << c.name << ": " << got.w << "x" << got.h << " vs " << want.w << "x" << want.h;
    EXPECT_LE(d.max, c.maxDiff) << c.name;
    EXPECT_LE(d.mean, c.maxMean) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolFixture, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // Test names may hold only letters, digits and underscores, so "bmp
                             // 24 (netpbm)" becomes "bmp_24__netpbm_". Names in the table must
                             // still differ from each other after this.
                             std::string n = Cases()[info.param].name;
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char can hold.
                             for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(ToolFixtureGif, AnimatedFramesAndLargerLocalTable) {
    // First frame 2 colours (global table of 2), second frame 200 colours (local table of 256).
    if (!imgtest::HaveProgram("convert")) GTEST_SKIP() << "convert is not installed";
    const fs::path dir = testenv::MakeDir("anim");
    // Both frames have the same size, so the second covers the whole of the first. At 20x10 the
    // c200 index peaks at 19 + 27 = 46, still far more colours than the two of the first frame.
    const Rgb a = Source("mono", 20, 10), b = Source("c200", 20, 10);
    imgtest::WritePpm(dir / "a.ppm", a);
    imgtest::WritePpm(dir / "b.ppm", b);
    const fs::path gif = dir / "anim.gif";
    // The delay option stands before the file names because ImageMagick applies it to images read
    // after it.
    ASSERT_EQ(imgtest::Run({"convert", "-delay", "5", (dir / "a.ppm").string(), (dir / "b.ppm").string(), "-loop", "3",
                            gif.string()}),
              0);
    const fs::path bmp = dir / "first.bmp";
    ASSERT_EQ(imgtest::Run({IMGCONV_PATH, gif.string(), bmp.string()}), 0);
    // Without frame mode, converting an animation yields its first picture.
    EXPECT_EQ(imgtest::Compare(imgtest::FromBmpFile(bmp), a).max, 0);
    // Frame mode: the second image brings a local table larger than the global one.
    img::TGIF frames;
    // In frame mode each load of the same file through the same object moves on to the next
    // picture, so the order of the calls below is part of the test.
    frames.SetFrameMode(true);
    ASSERT_EQ(frames.LoadByName(plat::ToWindowsPath(gif)), 0);
    EXPECT_EQ(frames.BitCount(), 1);
    ASSERT_EQ(frames.LoadByName(plat::ToWindowsPath(gif)), 0);
    // The depth must rise from 1 to 8 on the same object, so nothing sized for the first frame may
    // be carried over.
    EXPECT_EQ(frames.BitCount(), 8);
    EXPECT_TRUE(frames.LocalTablePresent());
    // GIF stores delays in hundredths of a second: the 5 given to convert is 50 milliseconds.
    EXPECT_EQ(frames.Delay(), 50);
    const imgtest::Diff d = imgtest::Compare(imgtest::FromDib(*frames.Block()), b);
    EXPECT_TRUE(d.sizeMatch);
    EXPECT_EQ(d.max, 0);
    // With both frames consumed, a third call reports code 19 instead of starting again at the
    // first.
    EXPECT_EQ(frames.LoadByName(plat::ToWindowsPath(gif)), 19);
}

}  // namespace
