// GIF writer: files read back through our reader, giflib and ImageMagick.
#include "fs/Path.h"
#include "ImgTestUtil.h"
#include "TestEnv.h"
#include "images/GifReader.h"
#include "images/GifWriter.h"
#include "gdi/WinTypes.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace img;
namespace fs = std::filesystem;

namespace {

// An indexed picture with a table of distinct colours and pixels from a rule (image order).
plat::TDib Picture(int w, int h, int bits, const std::function<int(int, int)>& index, int tableSeed) {
    // The 4-bit and 1-bit branches below OR their pixels into the row, so they rely on a new dib
    // starting with zeroed pixels. The 8-bit branch assigns whole bytes.
    plat::TDib dib(w, h, bits);
    const int n = 1 << bits;
    // Green equals i, so no two entries are alike even where red wraps: with tableSeed 1, entry 37
    // has red 37 * 7 + 1 = 260, stored as 4. The colour lookups in the tests need this uniqueness.
    for (int i = 0; i < n; ++i)
        dib.Colors()[i] = {uint8_t((i * 7 + tableSeed) & 0xFF), uint8_t(i), uint8_t(255 - i), 0};
    for (int y = 0; y < h; ++y) {
        uint8_t* row = dib.Row(y);
        for (int x = 0; x < w; ++x) {
            // The mask keeps a rule's value inside the table. At 8 bits, x * 3 + y * 5 reaches 262
            // at (39, 29), which becomes index 6.
            const int v = index(x, y) & (n - 1);
            if (bits == 8) row[x] = uint8_t(v);
            else if (bits == 4) row[x / 2] |= uint8_t((x & 1) ? v : v << 4);
            else if (v) row[x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
    return dib;
}

// Undoes the packing of Picture: at 4 bits the even column sits in the high nibble, at 1 bit the
// leftmost pixel is the top bit. A depth other than 8 or 4 is read as 1 bit.
int IndexAt(const plat::TDib& d, int x, int y) {
    const uint8_t* row = d.Row(y);
    switch (d.BitsPixel()) {
        case 8: return row[x];
        case 4: return (x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4;
        default: return (row[x / 8] >> (7 - x % 8)) & 1;
    }
}

struct Frame {
    plat::TDib pic;
    TGifFrame desc;
};

// Owns the stream and closes it at the end of the scope, which flushes it. A test that reads the
// path back must let this object go first, hence the inner blocks around some writers.
struct File {
    FILE* f;
    explicit File(const fs::path& p) : f(std::fopen(p.c_str(), "wb")) {}
    ~File() {
        if (f) std::fclose(f);
    }
};

// Writes a whole animation in the order the format needs: header, then control block and image for
// each frame, then comment and trailer. The list must not be empty, because the first frame's
// picture supplies the header's table.
bool WriteGif(const fs::path& path, int w, int h, int bits, std::vector<Frame>& frames, int loops,
              const std::string& comment = {}) {
    File out(path);
    TGifWriter wr;
    wr.loopCount = loops;
    wr.comment = comment;
    bool ok = wr.WriteHeader(out.f, w, h, bits, &frames[0].pic) > 0;
    for (Frame& fr : frames) {
        // The write stands left of &&, so it still runs after an earlier step has failed. With the
        // operands swapped, one failure would skip all later blocks.
        ok = wr.WriteGraphicControl(out.f, fr.desc, &fr.pic) && ok;
        ok = wr.WriteImage(out.f, fr.desc, &fr.pic) && ok;
    }
    ok = wr.WriteComment(out.f) && ok;
    ok = wr.WriteTrailer(out.f) && ok;
    return ok && !wr.Failed();
}

// Builds three 40 x 30 frames whose table seeds 1, 3 and 5 give different colours. The first
// relies on the global table and the other two carry local ones, so a reader that picks the wrong
// table shows wrong colours.
std::vector<Frame> Animation() {
    std::vector<Frame> frames;
    // Plain frame: delay 120 ms is stored as 12.
    Frame a{Picture(40, 30, 8, [](int x, int y) { return x * 3 + y * 5; }, 1), {}};
    a.desc.delay = 120;
    // A code followed by every value overflows its 12 links; interlaced, local
    // table, transparent, disposal 2.
    Frame b{Picture(40, 30, 8, [](int x, int y) { const int i = y * 40 + x; return i % 2 ? (i / 2) % 256 : 0; }, 3), {}};
    b.desc.delay = 50;
    b.desc.interlaced = 1;
    b.desc.localTablePresent = 1;
    b.desc.transparent = 1;
    b.desc.disposal = 2;
    // Entry 7 of this table is red 52, green 7, blue 248. The frame names the colour and not the
    // index, so the writer has to find 7 by itself.
    b.desc.transparentColor = plat::RGB(b.pic.Colors()[7].rgbRed, b.pic.Colors()[7].rgbGreen, b.pic.Colors()[7].rgbBlue);
    // Noise: the string table fills and restarts.
    uint32_t seed = 12345;
    // The lambda changes seed with each pixel, so the noise depends on Picture's row-by-row order.
    // The start value is fixed, so repeated calls of Animation give identical frames.
    Frame c{Picture(40, 30, 8, [&](int, int) { seed = seed * 1103515245u + 12345u; return int(seed >> 16); }, 5), {}};
    c.desc.delay = 0;
    c.desc.localTablePresent = 1;
    c.desc.userInput = 1;
    frames.push_back(std::move(a));
    frames.push_back(std::move(b));
    frames.push_back(std::move(c));
    return frames;
}

TEST(GifWriter, AnimationReadsBackThroughOurReader) {
    std::vector<Frame> frames = Animation();
    const fs::path path = testenv::Root() / "anim.gif";
    // A GIF sub-block holds at most 255 bytes, so this comment of 300 has to be split when written
    // and joined again when read.
    ASSERT_TRUE(WriteGif(path, 40, 30, 8, frames, 5, std::string(300, 'c')));

    TGIF reader;
    // In frame mode, repeated loads of the same path through the same reader step from image to
    // image. The reader must therefore live across the loop.
    reader.SetFrameMode(true);
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(reader.LoadByName(plat::ToWindowsPath(path)), 0);
        EXPECT_EQ(reader.Delay(), frames[i].desc.delay);
        EXPECT_EQ(reader.Interlaced(), bool(frames[i].desc.interlaced));
        EXPECT_EQ(reader.Transparent(), bool(frames[i].desc.transparent));
        EXPECT_EQ(reader.Disposal(), frames[i].desc.disposal);
        EXPECT_EQ(reader.UserInput(), bool(frames[i].desc.userInput));
        // The looping block stands once, ahead of the first frame, yet the count must be reported
        // with all three frames.
        EXPECT_EQ(reader.LoopCount(), 5);
        plat::TDib got(reader.TakeBlock());
        ASSERT_TRUE(got.Valid());
        // Differences are counted over the 1200 pixels, so a broken frame gives one failure
        // instead of hundreds.
        int wrong = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) wrong += IndexAt(got, x, y) != IndexAt(frames[i].pic, x, y);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(std::memcmp(got.Colors(), frames[i].pic.Colors(), 256 * 4), 0);
        const TGifFrame back = FrameOf(reader);
        if (frames[i].desc.transparent) {
            EXPECT_EQ(back.transparentIndex, 7);
            EXPECT_EQ(back.transparentColor, frames[i].desc.transparentColor);
        }
    }
    // The fourth load finds no further image. In getting there it has passed the comment block
    // behind the last frame, so the comment can be checked now.
    EXPECT_EQ(reader.LoadByName(plat::ToWindowsPath(path)), kErrNoFrame);
    EXPECT_EQ(reader.Comment(), std::string(300, 'c'));

    // One looping block, before the first graphic control block.
    const std::string bytes = imgtest::ReadAll(path);
    const size_t app = bytes.find("NETSCAPE2.0");
    ASSERT_NE(app, std::string::npos);
    EXPECT_EQ(bytes.find("NETSCAPE2.0", app + 1), std::string::npos);
    EXPECT_LT(app, bytes.find("\x21\xF9"));
    // Behind the 11 characters of the name come the sub-block length and an identifier byte, so
    // the low byte of the loop count is at offset 13.
    EXPECT_EQ(uint8_t(bytes[app + 13]), 5);
}

TEST(GifWriter, AnimationReadsBackThroughGiflib) {
    std::vector<Frame> frames = Animation();
    const fs::path path = testenv::Root() / "anim_giflib.gif";
    ASSERT_TRUE(WriteGif(path, 40, 30, 8, frames, 5));
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << gif->Error;
    ASSERT_EQ(gif->ImageCount, 3);
    EXPECT_EQ(gif->SWidth, 40);
    // The start value -1 differs from any stored count, so a missing looping block fails the check
    // after the loop.
    int loops = -1;
    for (int i = 0; i < gif->ImageCount; ++i) {
        SCOPED_TRACE(i);
        const SavedImage& im = gif->SavedImages[i];
        ASSERT_EQ(im.ImageDesc.Width, 40);
        ASSERT_EQ(im.ImageDesc.Height, 30);
        int wrong = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) wrong += im.RasterBits[y * 40 + x] != IndexAt(frames[size_t(i)].pic, x, y);
        EXPECT_EQ(wrong, 0);
        GraphicsControlBlock gcb;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
        // The file holds hundredths of a second and the description milliseconds: 12 * 10 = 120
        // for the first frame.
        EXPECT_EQ(gcb.DelayTime * 10, frames[size_t(i)].desc.delay);
        EXPECT_EQ(gcb.TransparentColor, frames[size_t(i)].desc.transparent ? 7 : NO_TRANSPARENT_COLOR);
        EXPECT_EQ(gcb.DisposalMode, frames[size_t(i)].desc.disposal);
        EXPECT_EQ(im.ImageDesc.ColorMap != nullptr, bool(frames[size_t(i)].desc.localTablePresent));
        // giflib keeps the name and the data of an application block as two neighbouring entries.
        // The bound k + 1 keeps the look at the second inside the array, and its bytes 1 and 2 are
        // the count, low byte first.
        for (int k = 0; k + 1 < im.ExtensionBlockCount; ++k)
            if (im.ExtensionBlocks[k].Function == APPLICATION_EXT_FUNC_CODE &&
                std::memcmp(im.ExtensionBlocks[k].Bytes, "NETSCAPE2.0", 11) == 0)
                loops = im.ExtensionBlocks[k + 1].Bytes[1] | im.ExtensionBlocks[k + 1].Bytes[2] << 8;
    }
    EXPECT_EQ(loops, 5);
    DGifCloseFile(gif, &err);
}

TEST(GifWriter, AnimationReadsBackThroughImageMagick) {
    if (!imgtest::HaveProgram("convert") || !imgtest::HaveProgram("identify")) GTEST_SKIP() << "ImageMagick missing";
    std::vector<Frame> frames = Animation();
    const fs::path path = testenv::Root() / "anim_im.gif";
    ASSERT_TRUE(WriteGif(path, 40, 30, 8, frames, 5));
    const fs::path info = testenv::Root() / "info.txt";
    // %T prints the delay in hundredths of a second, so 120, 50 and 0 ms appear as 12, 5 and 0.
    // The doubled backslash leaves the line break for identify to expand.
    ASSERT_EQ(imgtest::Run({"identify", "-format", "%T %w %h\\n", path.string()}, info.string()), 0);
    EXPECT_EQ(imgtest::ReadAll(info), "12 40 30\n5 40 30\n0 40 30\n");
    ASSERT_EQ(imgtest::Run({"identify", "-verbose", path.string()}, info.string()), 0);
    // ImageMagick counts the first play too: a stored loop count of 5 is 6 iterations.
    EXPECT_NE(imgtest::ReadAll(info).find("Iterations: 6\n"), std::string::npos);
    for (size_t i : {size_t(0), size_t(2)}) {  // frames without transparency
        SCOPED_TRACE(i);
        const fs::path ppm = testenv::Root() / "frame.ppm";
        ASSERT_EQ(imgtest::Run({"convert", path.string() + "[" + std::to_string(i) + "]", "-depth", "8", "ppm:" + ppm.string()}), 0);
        const imgtest::Rgb got = imgtest::ReadPnm(ppm);
        const imgtest::Rgb want = imgtest::FromDib(*frames[i].pic.Block());
        const imgtest::Diff d = imgtest::Compare(got, want);
        EXPECT_TRUE(d.sizeMatch);
        EXPECT_EQ(d.max, 0);
    }
}

TEST(GifWriter, FourAndOneBitPictures) {
    struct Case {
        const char* name;
        int bits, w, h;
        bool interlaced;
    };
    // The odd widths make rows end inside a byte: 13 pixels at 4 bits take six and a half bytes,
    // 21 at 1 bit take two bytes and five bits.
    for (const Case& c : {Case{"4 bits", 4, 13, 7, false}, Case{"4 bits interlaced", 4, 9, 5, true},
                          Case{"1 bit", 1, 21, 3, false}}) {
        SCOPED_TRACE(c.name);
        Frame f{Picture(c.w, c.h, c.bits, [](int x, int y) { return x * x + 3 * y; }, 9), {}};
        f.desc.interlaced = c.interlaced;
        const fs::path path = testenv::Root() / "small.gif";
        {
            File out(path);
            TGifWriter wr;
            // Six signature bytes, seven of screen descriptor and three for each table entry: 61
            // bytes at 4 bits, 19 at 1 bit. With the default settings no looping block follows, so
            // the image starts right there.
            ASSERT_EQ(wr.WriteHeader(out.f, c.w, c.h, c.bits, &f.pic), 13 + 3 * (1 << c.bits));
            ASSERT_TRUE(wr.WriteImage(out.f, f.desc, &f.pic));
            ASSERT_TRUE(wr.WriteTrailer(out.f));
        }
        const std::string bytes = imgtest::ReadAll(path);
        const size_t image = 13 + 3 * (size_t(1) << c.bits);
        EXPECT_EQ(uint8_t(bytes[10]), 0x80 | (c.bits - 1));
        ASSERT_EQ(uint8_t(bytes[image]), 0x2C);
        // The ninth byte after the separator holds the flags. The depth less one is in the low
        // bits although no local table is announced, so the interlaced 4-bit case gives 0x43.
        EXPECT_EQ(uint8_t(bytes[image + 9]), (c.interlaced ? 0x40 : 0) | (c.bits - 1));
        // GIF allows no minimum code size below 2, so 1-bit pictures use 2 as well.
        EXPECT_EQ(int(bytes[image + 10]), c.bits == 1 ? 2 : c.bits);  // minimum code size
        TGIF reader;
        ASSERT_EQ(reader.LoadByName(plat::ToWindowsPath(path)), 0);
        EXPECT_EQ(reader.BitCount(), c.bits);
        plat::TDib got(reader.TakeBlock());
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) wrong += IndexAt(got, x, y) != IndexAt(f.pic, x, y);
        EXPECT_EQ(wrong, 0);
        if (imgtest::HaveProgram("convert")) {
            const fs::path ppm = testenv::Root() / "small.ppm";
            ASSERT_EQ(imgtest::Run({"convert", path.string(), "-depth", "8", "ppm:" + ppm.string()}), 0);
            const imgtest::Diff d = imgtest::Compare(imgtest::ReadPnm(ppm), imgtest::FromDib(*f.pic.Block()));
            EXPECT_TRUE(d.sizeMatch);
            EXPECT_EQ(d.max, 0);
        }
    }
}

TEST(GifWriter, BackgroundAndTransparentIndexFromColours) {
    // Table entry i is (red i * 7 + 9, green i, blue 255 - i); a colour not in it gives 0.
    plat::TDib pic = Picture(4, 2, 4, [](int x, int) { return x; }, 9);
    auto colour = [&](int i) { return plat::RGB(pic.Colors()[i].rgbRed, pic.Colors()[i].rgbGreen, pic.Colors()[i].rgbBlue); };
    struct Case { uint32_t background; uint32_t transparentColour; uint8_t transparent; int bgIndex; int trIndex; };
    // Green equals the index in this table and stays below 16. The two strange colours have 0x34
    // and 0x43 as their middle byte, so they cannot match an entry.
    const Case cases[] = {
        {colour(5), colour(11), 1, 5, 11},
        {0x123456, 0x654321, 1, 0, 0},
        {colour(3), colour(7), 0, 3, 0},  // not transparent: index 0
    };
    const fs::path path = testenv::Root() / "indices.gif";
    for (const Case& c : cases) {
        {
            File out(path);
            TGifWriter wr;
            wr.backgroundColor = c.background;
            TGifFrame f;
            f.transparent = c.transparent;
            f.transparentColor = c.transparentColour;
            ASSERT_GT(wr.WriteHeader(out.f, 4, 2, 4, &pic), 0);
            ASSERT_TRUE(wr.WriteGraphicControl(out.f, f, &pic));
        }
        const std::string bytes = imgtest::ReadAll(path);
        EXPECT_EQ(int(uint8_t(bytes[11])), c.bgIndex);
        const size_t gce = bytes.find("\x21\xF9\x04");
        ASSERT_NE(gce, std::string::npos);
        // User input and disposal are left at their defaults, so the flag byte is just the
        // transparency bit. The delay takes the next two bytes, which puts the index at offset 6.
        EXPECT_EQ(int(uint8_t(bytes[gce + 3])), c.transparent);
        EXPECT_EQ(int(uint8_t(bytes[gce + 6])), c.trIndex);
    }
}

TEST(GifWriter, ReportsWriteErrorsAndUnwritableParts) {
    plat::TDib pic = Picture(8, 8, 8, [](int x, int) { return x; }, 0);
    {
        FILE* full = std::fopen("/dev/full", "wb");
        if (!full) GTEST_SKIP() << "no /dev/full";
        // Without a buffer the device's refusal reaches the header write itself. /dev/full fails
        // each write for lack of space.
        std::setvbuf(full, nullptr, _IONBF, 0);
        TGifWriter wr;
        EXPECT_EQ(wr.WriteHeader(full, 8, 8, 8, &pic), -1);
        EXPECT_TRUE(wr.Failed());
        std::fclose(full);
    }
    {
        // Buffered: the error shows when the trailer flushes.
        FILE* full = std::fopen("/dev/full", "wb");
        TGifWriter wr;
        // The results of these two calls are not checked, since their bytes may still sit in the
        // stream's buffer.
        wr.WriteHeader(full, 8, 8, 8, &pic);
        wr.WriteImage(full, {}, &pic);
        EXPECT_FALSE(wr.WriteTrailer(full));
        EXPECT_TRUE(wr.Failed());
        std::fclose(full);
    }
    File out(testenv::Root() / "bad.gif");
    TGifWriter wr;
    // 24 bits have no colour table and cannot be a GIF depth. The refused calls from here on must
    // leave the file empty, because the position checked further down is counted from its start.
    EXPECT_EQ(wr.WriteHeader(out.f, 8, 8, 24, nullptr), -1);
    plat::TDib rgb(4, 4, 24);
    EXPECT_FALSE(wr.WriteImage(out.f, {}, &rgb));
    EXPECT_FALSE(wr.WriteImage(out.f, {}, nullptr));
    EXPECT_TRUE(wr.Failed());
    // Global entries larger than the depth allows fall back to 2^bits.
    TGifWriter big;
    big.globalEntries = 512;
    // 512 entries exceed the 16 that 4 bits can index, so 16 are written: 13 + 48 = 61 bytes.
    const long end = big.WriteHeader(out.f, 8, 8, 4, nullptr);
    EXPECT_EQ(end, std::ftell(out.f));
    EXPECT_EQ(end, 13 + 3 * 16);  // the announced table is written even without a picture
    EXPECT_EQ(big.globalEntries, 0);
}

}  // namespace
