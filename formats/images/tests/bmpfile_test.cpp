// BMP files read into blocks, and the RLE blocks of such files expanded.
#include "fs/Path.h"
#include "ImgTestUtil.h"
#include "TestEnv.h"
#include "images/DibReader.h"

#include <gtest/gtest.h>

#include <cstring>

using imgtest::Bytes;
using namespace img;

namespace {

// Returns the row as it lies in the block, padding included, so the expected rows also fix the
// padding bytes. Row 0 is the first stored one, which is the bottom of the picture when the height
// is positive.
std::vector<uint8_t> StoredRow(const GlobalBlock& b, int row) {
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(b.Lock());
    const size_t stride = plat::DibRowBytes(h->biWidth, h->biBitCount);
    const uint8_t* p = GetDibBlockPixels(&b) + size_t(row) * stride;
    return {p, p + stride};
}

// A compressed block: header, colour table, then the RLE bytes.
HGlobal RleBlock(int w, int h, int bits, const std::vector<uint8_t>& data) {
    // The table has its full size, 16 or 256 entries, but is not filled in here, because the test
    // compares indices and not colours.
    const uint32_t colors = 1u << bits;
    HGlobal b = plat::GlobalAlloc(40 + 4 * colors + data.size());
    BITMAPINFOHEADER hd{40, w, h, 1, uint16_t(bits), bits == 8 ? plat::BI_RLE8 : plat::BI_RLE4,
                        uint32_t(data.size()), 0, 0, colors, 0};
    std::memcpy(b->Lock(), &hd, 40);
    std::memcpy(b->Lock() + 40 + 4 * colors, data.data(), data.size());
    return b;
}

// Keeps a block as a BMP file seed of the DIB library's fuzz target (QMV_WRITE_SEEDS).
void SeedBmp(const std::string& name, const GlobalBlock& b) {
    Bytes f;
    // The last value is the offset of the pixel data: the 14-byte file header, the 40-byte info
    // header and four bytes for each colour.
    f.str("BM").u32(uint32_t(14 + b.Size())).u32(0).u32(uint32_t(14 + 40 + 4 * GetDibBlockColorCount(&b)));
    f.s.append(reinterpret_cast<const char*>(b.Lock()), b.Size());
    imgtest::Seed("dib_util_fuzz/" + name, f.s);
}

// Each case expands a small hand-made stream and checks the stored rows, the header and the block
// size. Many of the streams are damaged on purpose: decoding has to stop or cut them at the
// picture's edge and still return a block, with unwritten pixels 0.
TEST(ExpandRleDib, DecodesRunsAndStaysInsideThePicture) {
    struct Case {
        const char* name;
        int w, h, bits;
        // Pairs of count and value. A count of 0 is an escape: 0 ends the line, 1 ends the
        // picture, 2 moves by the next two bytes, and 3 or more copies that many literal pixels,
        // padded to an even number of bytes.
        std::vector<uint8_t> data;
        std::vector<std::vector<uint8_t>> rows;  // stored rows expected
    };
    // In the delta case, 1, 5 writes column 0, then 0, 2, 2, 1 moves two columns on and one row
    // further, so the 9 lands in column 3 of row 1. In the 4-bit run from an odd column, 0xAB
    // repeated five times from column 1 gives A, B, A, B, A, which packs to 0A BA BA.
    const Case cases[] = {
        {"rle8 run, absolute odd run with padding, end of line, end",
         4, 2, 8, {2, 7, 0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 1}, {{7, 7, 0, 0}, {1, 2, 3, 0}}},
        {"rle8 delta", 4, 2, 8, {1, 5, 0, 2, 2, 1, 1, 9, 0, 1}, {{5, 0, 0, 0}, {0, 0, 0, 9}}},
        {"rle8 end of picture after the first row leaves the rest 0", 4, 2, 8, {4, 3, 0, 1, 4, 4},
         {{3, 3, 3, 3}, {0, 0, 0, 0}}},
        {"rle8 overlong run is cut at the row end", 4, 2, 8, {9, 6, 0, 0, 1, 1, 0, 1}, {{6, 6, 6, 6}, {1, 0, 0, 0}}},
        {"rle8 delta past the picture ends decoding", 4, 1, 8, {1, 1, 0, 2, 0, 9, 4, 4, 0, 1}, {{1, 0, 0, 0}}},
        {"rle8 stream without an end code", 4, 2, 8, {3, 2, 0}, {{2, 2, 2, 0}, {0, 0, 0, 0}}},
        {"rle8 absolute run longer than the data", 4, 1, 8, {0, 6, 1, 2}, {{1, 2, 0, 0}}},
        {"rle4 run of 5 from an odd column", 8, 1, 4, {0, 2, 1, 0, 5, 0xAB, 0, 1}, {{0x0A, 0xBA, 0xBA, 0}}},
        {"rle4 absolute run of 3 with padding", 8, 1, 4, {0, 3, 0x12, 0x30, 2, 0x44, 0, 1}, {{0x12, 0x34, 0x40, 0}}},
        {"rle4 overlong rows and runs", 4, 1, 4, {20, 0x56, 0, 0, 20, 0x11}, {{0x56, 0x56, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HGlobal in = RleBlock(c.w, c.h, c.bits, c.data);
        // The seed is named after the case's position, so a case inserted in the middle renames
        // the seeds after it.
        SeedBmp("rle" + std::to_string(&c - cases), *in);
        HGlobal out = ExpandRleDib(in.get());
        ASSERT_TRUE(out);
        const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(out->Lock());
        EXPECT_EQ(h->biCompression, plat::BI_RGB);
        // The picture data is now whole padded rows: for 4 by 2 at 8 bits the block has 40 + 1024
        // + 8 = 1072 bytes.
        EXPECT_EQ(out->Size(), 40 + 4 * (1u << c.bits) + plat::DibRowBytes(c.w, c.bits) * size_t(c.h));
        for (int r = 0; r < c.h; ++r) EXPECT_EQ(StoredRow(*out, r), c.rows[size_t(r)]) << "row " << r;
    }
    // A block that is not compressed gives no result, just like a null one, so a caller cannot use
    // the function as a plain copy.
    HGlobal plain = NewDibBlock(4, 1, 8, 256, 256);
    EXPECT_FALSE(ExpandRleDib(plain.get()));
    EXPECT_FALSE(ExpandRleDib(nullptr));
}

// A file with the 12-byte core header and three-byte colours must come back as a block with a
// 40-byte header and four-byte colours.
TEST(BmpFiles, CoreHeaderIsWidenedAndTheTableGetsFourByteEntries) {
    Bytes f;
    // The pixel offset is 14 for the file header, 12 for the core header and 6 for two colours of
    // three bytes.
    f.str("BM").u32(0).u32(0).u32(14 + 12 + 6);
    f.u32(12).u16(3).u16(1).u16(1).u16(1);
    f.u8(10).u8(20).u8(30).u8(40).u8(50).u8(60);  // blue, green, red
    // 0xA0 is binary 10100000, so the three pixels are 1, 0, 1; three zero bytes pad the row to
    // four.
    f.u8(0xA0).zeros(3);
    const auto path = testenv::WriteFile("core.bmp", f.s);
    imgtest::Seed("dib_util_fuzz/core", f.s);
    EXPECT_TRUE(IsBmpFile(path.string()));
    HGlobal b = ReadBmpFile(path.string());
    ASSERT_TRUE(b);
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(b->Lock());
    EXPECT_EQ(h->biSize, 40u);
    EXPECT_EQ(h->biWidth, 3);
    EXPECT_EQ(h->biClrUsed, 2u);
    EXPECT_EQ(h->biSizeImage, 4u);
    EXPECT_EQ(h->biXPelsPerMeter, kDibPelsPerMeter);
    const auto* t = reinterpret_cast<const RGBQUAD*>(b->Lock() + 40);
    // The second entry shows that the source was read in steps of three bytes; a step of four
    // would give 50 as its blue.
    EXPECT_EQ(t[1].rgbBlue, 40);
    EXPECT_EQ(t[1].rgbRed, 60);
    EXPECT_EQ(t[1].rgbReserved, 0);
    EXPECT_EQ(GetDibBlockPixels(b.get())[0], 0xA0);
    // Header, two entries of four bytes and one padded row.
    EXPECT_EQ(b->Size(), 40u + 8u + 4u);
}

TEST(BmpFiles, RefusesWhatTheLibraryCannotHold) {
    // Builds a 40-byte-header file from the fields the cases vary. The negative height of the
    // top-down case keeps its bits through the cast to unsigned.
    const auto info = [](int32_t w, int32_t h, uint16_t bits, uint32_t comp, uint32_t used) {
        Bytes f;
        f.str("BM").u32(0).u32(0).u32(54);
        f.u32(40).u32(uint32_t(w)).u32(uint32_t(h)).u16(1).u16(bits).u32(comp).u32(0).u32(0).u32(0).u32(used).u32(0);
        // A 2 by 2 picture at 24 bits needs only 16 of these bytes, so it is not refused for being
        // short, while 64 by 64 needs 12288 and is.
        f.zeros(64);
        return f.s;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"top-down", info(2, -2, 24, 0, 0)},
        {"zero width", info(0, 2, 24, 0, 0)},
        {"bit count 2", info(2, 2, 2, 0, 0)},
        {"RLE8 at 4 bits", info(2, 2, 4, 1, 0)},
        {"too many colours", info(2, 2, 8, 0, 100000)},
        {"uncompressed data cut short", info(64, 64, 24, 0, 0)},
        {"not BM", "BA" + info(2, 2, 24, 0, 0).substr(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadBmpFile(testenv::WriteFile("bad.bmp", c.bytes).string()));
    }
    EXPECT_FALSE(IsBmpFile(testenv::WriteFile("short.bmp", "BM").string()));
    // The file is 14 + 108 bytes long, so its header is complete and its size of 108 is what gets
    // it refused.
    EXPECT_FALSE(IsBmpFile(testenv::WriteFile("v4.bmp", Bytes().str("BM").zeros(12).u32(108).zeros(104).s).string()));
    EXPECT_FALSE(IsBmpFile((testenv::Root() / "missing.bmp").string()));
}

// WriteBmpFile output read by ImageMagick and by ReadBmpFile.
TEST(BmpFiles, WrittenFilesReadBackThroughImageMagick) {
    if (!imgtest::HaveProgram("convert")) GTEST_SKIP() << "ImageMagick missing";
    struct Case {
        int bits, w, h;
    };
    // The widths leave unused bits or padding at the row ends: 13 pixels at 1 bit use 2 bytes of
    // 4, 5 at 8 bits use 5 of 8, and 3 at 24 bits use 9 of 12.
    for (const Case& c : {Case{1, 13, 5}, Case{4, 7, 3}, Case{8, 5, 4}, Case{24, 3, 3}}) {
        SCOPED_TRACE(c.bits);
        const uint32_t colors = c.bits <= 8 ? 1u << c.bits : 0;
        HGlobal b = NewDibBlock(c.w, c.h, c.bits, colors, colors);
        auto* t = reinterpret_cast<RGBQUAD*>(b->Lock() + 40);
        // The green value 255 - i differs for each entry, so a wrong index always shows as a wrong
        // colour.
        for (uint32_t i = 0; i < colors; ++i) t[i] = {uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * 11), 0};
        uint8_t* bits = GetDibBlockPixels(b.get());
        const size_t stride = plat::DibRowBytes(c.w, c.bits);
        // Fills only the bytes that hold pixels and leaves the padding as NewDibBlock made it.
        for (int y = 0; y < c.h; ++y)
            for (size_t i = 0; i < (size_t(c.w) * size_t(c.bits) + 7) / 8; ++i)
                bits[size_t(y) * stride + i] = uint8_t(y * 71 + i * 29 + 5);
        const auto path = testenv::Root() / ("w" + std::to_string(c.bits) + ".bmp");
        ASSERT_TRUE(WriteBmpFile(plat::ToWindowsPath(path), *b));
        imgtest::Seed("dib_util_fuzz/written" + std::to_string(c.bits), imgtest::ReadAll(path));
        HGlobal back = ReadBmpFile(path.string());
        ASSERT_TRUE(back);
        // Compares the whole block, so header, colour table, pixels and padding must all survive
        // the round trip.
        EXPECT_EQ(back->bytes, b->bytes);
        const auto ppm = testenv::Root() / "w.ppm";
        // Depth 8 makes the maximum sample value 255, the only one ReadPnm accepts.
        ASSERT_EQ(imgtest::Run({"convert", path.string(), "-depth", "8", "ppm:" + ppm.string()}), 0);
        const imgtest::Diff d = imgtest::Compare(imgtest::ReadPnm(ppm), imgtest::FromDib(*b));
        EXPECT_TRUE(d.sizeMatch);
        EXPECT_EQ(d.max, 0);
    }
}

// An RLE8 file made by ImageMagick, expanded by us, against ImageMagick's own decoding.
TEST(BmpFiles, RleFileFromImageMagickExpandsToItsPixels) {
    if (!imgtest::HaveProgram("convert")) GTEST_SKIP() << "ImageMagick missing";
    imgtest::Rgb src;
    src.w = 37;
    // A width of 37 is not a multiple of 4, so the expanded rows need three bytes of padding.
    src.h = 23;
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            // Takes values from 0 to 39, each with its own colour, so the picture fits an 8-bit
            // palette without loss. Pixels repeat in blocks five wide and two high.
            const int i = (x / 5 + 3 * (y / 2)) % 40;  // runs and repeats for the encoder
            src.px.insert(src.px.end(), {uint8_t(i * 6), uint8_t(255 - i * 5), uint8_t((i * 37) % 256)});
        }
    const auto ppm = testenv::Root() / "rle_src.ppm", bmp = testenv::Root() / "rle.bmp";
    imgtest::WritePpm(ppm, src);
    // BMP3 asks for the older format with the 40-byte header; IsBmpFile refuses the 108-byte one.
    ASSERT_EQ(imgtest::Run({"convert", ppm.string(), "-type", "Palette", "-compress", "RLE", "BMP3:" + bmp.string()}), 0);
    EXPECT_TRUE(IsBmpFile(bmp.string()));
    HGlobal rle = ReadBmpFile(bmp.string());
    ASSERT_TRUE(rle);
    // Makes sure the tool really compressed the file; otherwise the expansion below would have
    // nothing to decode.
    ASSERT_EQ(reinterpret_cast<const BITMAPINFOHEADER*>(rle->Lock())->biCompression, plat::BI_RLE8);
    imgtest::Seed("dib_util_fuzz/imagemagick_rle8", imgtest::ReadAll(bmp));
    HGlobal plain = ExpandRleDib(rle.get());
    ASSERT_TRUE(plain);
    // The reference is the generated picture itself; palette and run-length coding lose nothing
    // here, so no channel may differ.
    const imgtest::Diff d = imgtest::Compare(imgtest::FromDib(*plain), src);
    EXPECT_TRUE(d.sizeMatch);
    EXPECT_EQ(d.max, 0);
}

}  // namespace
