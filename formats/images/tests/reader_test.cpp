// Readers on byte fixtures assembled from the formats' own tables.
#include "fs/Path.h"
#include "ImgTestUtil.h"
#include "TestEnv.h"
#include "images/DibReader.h"
#include "dibproc/DibUtil.h"
#include "images/GifReader.h"
#include "images/JpegLoader.h"
#include "images/LoadImage.h"
#include "images/ReaderCodes.h"
#include "images/PhotoCd.h"
#include "images/PcxReader.h"
#include "images/TgaReader.h"
#include "images/TifReader.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <type_traits>
#include <cstring>

using imgtest::Bytes;

namespace {

// The span only points into the string, so the string must outlive it. A temporary serves within a
// single full expression, as some calls below use it.
std::span<const uint8_t> Span(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Loads the bytes with the given reader and also stores them as a seed for that reader's fuzzer.
// The directory follows from the reader's type, and a type not listed counts as pcx.
template <class Reader>
int LoadBytes(Reader& r, const std::string& bytes, const char* options = nullptr) {
    // Each instantiation of the template has its own counter, so the numbers run separately for
    // each reader and follow the order of the loads.
    static int seed = 0;
    const char* kind = std::is_same_v<Reader, img::TDIBFile> ? "bmp" : std::is_same_v<Reader, img::TGIF> ? "gif"
                     : std::is_same_v<Reader, img::TTIF> ? "tif" : std::is_same_v<Reader, img::TTGA> ? "tga" : "pcx";
    imgtest::Seed(std::string("img_") + kind + "_fuzz/built" + std::to_string(++seed), bytes);
    // The byte file ends with this call. What a test looks at afterwards has to be in the reader's
    // own block.
    img::TByteFile f(Span(bytes));
    return r.LoadFromFile(f, options);
}

// Views the start of the packed DIB as its 40-byte header. The reader must hold a block, so call
// this after a load that returned 0.
const plat::BITMAPINFOHEADER& Header(const img::TBitmap_Base& r) {
    return *reinterpret_cast<const plat::BITMAPINFOHEADER*>(r.Block()->Lock());
}
// Finds the pixels behind the header, the colour table and, for compression 3, the three 4-byte
// masks. It counts on biClrUsed being filled in by the reader: 256 colours give 40 + 1024 = 1064.
const uint8_t* Bits(const img::TBitmap_Base& r) {
    const auto& h = Header(r);
    return r.Block()->Lock() + 40 + 4 * h.biClrUsed + (h.biCompression == 3 ? 12 : 0);
}
// The table follows the header directly. That holds for pictures without masks, which would occupy
// the same place.
const plat::RGBQUAD* Table(const img::TBitmap_Base& r) {
    return reinterpret_cast<const plat::RGBQUAD*>(r.Block()->Lock() + 40);
}

// A BMP file: file header, information header of `size` bytes (12 = core), colour
// table, then the pixel bytes.
std::string Bmp(uint32_t size, int w, int h, int bpp, uint32_t compression, uint32_t used,
                const std::vector<uint32_t>& table, const std::string& bits) {
    Bytes b;
    // The 12-byte core header goes with table entries of three bytes. The other headers use four,
    // the last one zero.
    const size_t entry = size == 12 ? 3 : 4;
    const uint32_t off = uint32_t(14 + size + entry * table.size());
    b.str("BM").u32(uint32_t(off + bits.size())).u32(0).u32(off).u32(size);
    if (size == 12) {
        b.u16(w).u16(h).u16(1).u16(bpp);
    } else {
        Bytes info;
        info.u32(uint32_t(w)).u32(uint32_t(h)).u16(1).u16(bpp).u32(compression).u32(uint32_t(bits.size())).u32(0).u32(0).u32(used).u32(0);
        info.zeros(64);
        // The size field is already written, so the rest of the header is cut to size - 4 bytes.
        // Size 20 ends after the compression, and size 64 gets 24 zero bytes after the usual 40.
        b.str(info.s.substr(0, size - 4));
    }
    for (uint32_t c : table) {
        // Low byte first, so the same list can carry colours as 0x00RRGGBB or bit masks: 0x7C00
        // becomes the bytes 00 7C 00 00.
        b.u8(c & 0xFF).u8(c >> 8 & 0xFF).u8(c >> 16 & 0xFF);
        if (entry == 4) b.u8(0);
    }
    b.str(bits);
    return b.s;
}

TEST(BitmapBase, OptionsAreWholeWordsIgnoringCase) {
    // The last field is the offset of the word within the text, or -1 when it is not there.
    struct Case { const char* text; const char* word; bool prefix; long at; };
    const Case cases[] = {
        {"INV,other", "inv", false, 0},
        {"invb", "inv", false, -1},
        {"a\tinvb", "invb", false, 2},
        {"x INDEX=2", "index=", true, 2},
        {nullptr, "inv", false, -1},
        // Far past the 104 bytes the readers' copy once held.
        {"x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,Inv",
         "inv", false, 120},
        {"x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,inv",
         "index=", true, -1},
    };
    // The prefix form accepts a word that goes on after the pattern, as INDEX=2 does for "index=".
    // The whole-word form refuses invb for inv.
    for (const auto& c : cases)
        EXPECT_EQ(c.prefix ? img::FindOptionPrefix(c.text, c.word) : img::FindOption(c.text, c.word), c.at)
            << (c.text ? c.text : "(null)");
}

TEST(BitmapBase, RowConverters) {
    const uint8_t px16[2] = {0xFF, 0x7F};
    uint8_t out[3];
    // The bytes FF 7F are 0x7FFF, all three colours at 31. Each is shifted up by three bits,
    // giving 248 and not 255.
    img::Row16To24(px16, out, 1);
    EXPECT_EQ(out[0], 248);
    EXPECT_EQ(out[1], 248);
    EXPECT_EQ(out[2], 248);
    const uint8_t px32[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t out24[6];
    img::Row32To24(px32, out24, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out24), 6), std::string("\1\2\3\5\6\7", 6));
    const uint8_t row1[1] = {0xC0};
    uint8_t mirrored[1];
    // Three pixels 110 become 011, which is 0x60 when counted from the top bit. Mirroring the
    // whole byte would give 0x03.
    img::MirrorRow1(row1, mirrored, 3);
    EXPECT_EQ(mirrored[0], 0x60);

    // The converters no reader calls: one row of each, against the rule written out.
    const uint8_t bgr[9] = {10, 20, 30, 255, 128, 7, 0, 0, 255};
    uint8_t to32[12];
    // The fill value shows which bytes the converter leaves alone: the fourth byte of each pixel
    // keeps 0xEE.
    std::memset(to32, 0xEE, sizeof to32);
    img::Row24To32(bgr, to32, 3);
    EXPECT_EQ(std::vector<uint8_t>(to32, to32 + 12), (std::vector<uint8_t>{10, 20, 30, 0xEE, 255, 128, 7, 0xEE, 0, 0, 255, 0xEE}));
    uint8_t to16[6];
    img::Row24To16(bgr, to16, 3);
    EXPECT_EQ(std::vector<uint8_t>(to16, to16 + 6),  // 1 | 2 << 5 | 3 << 10, 31 | 16 << 5, 31 << 10
              (std::vector<uint8_t>{0x41, 0x0C, 0x1F, 0x02, 0x00, 0x7C}));
    const uint8_t idx[5] = {3, 15, 16, 200, 9};
    uint8_t to4[3] = {0xEE, 0xEE, 0xEE};
    // Indices above 15 are held at 15, so 16 and 200 both turn into F. The fifth pixel fills a
    // high nibble, and the unused low nibble is cleared.
    img::Row8To4(idx, to4, 5);
    EXPECT_EQ(std::vector<uint8_t>(to4, to4 + 3), (std::vector<uint8_t>{0x3F, 0xFF, 0x90}));
    // Grey 128 is 256 * 128 = 32768 (set); 127 is below; pure red 77 * 255 is below.
    const uint8_t greys[12] = {128, 128, 128, 127, 127, 127, 0, 0, 255, 255, 255, 255};
    // Starting from all ones proves that dark pixels and the unused bits are cleared. The first
    // and last pixel are set, giving 1001 0000.
    uint8_t to1 = 0xFF;
    img::Row24To1(greys, &to1, 4);
    EXPECT_EQ(to1, 0x90);
    const uint8_t bits1[2] = {0xA0, 0x80};
    uint8_t from1[27];
    // Nine pixels reach into the second byte. Pixels 0, 2 and 8 are white, and 3 * 255 is 765.
    img::Row1To24(bits1, from1, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(from1[3 * i] + from1[3 * i + 1] + from1[3 * i + 2], (i == 0 || i == 2 || i == 8) ? 765 : 0) << i;
}

TEST(BitmapBase, PaletteRowConverters) {
    // Entries in blue, green, red order; 4 and 5 lie equally far from (0, 0, 15).
    const std::vector<plat::RGBQUAD> pal = {{0, 0, 0, 0},   {255, 255, 255, 0}, {0, 0, 255, 0}, {128, 0, 0, 0},
                                            {0, 0, 10, 0},  {0, 0, 20, 0}};
    // Row of five colours (blue, green, red) and the entry each is nearest to.
    const uint8_t row24[15] = {2, 3, 0, 250, 240, 250, 30, 30, 200, 0, 0, 15, 120, 5, 0};
    // The fourth colour is 5 away from entry 4 and from entry 5, and the lower index wins the tie.
    const uint8_t nearest[5] = {0, 1, 2, 4, 3};
    uint8_t row8[5] = {};
    img::Row24To8ByPalette(row24, row8, 5, pal);
    EXPECT_EQ(std::vector<uint8_t>(row8, row8 + 5), std::vector<uint8_t>(nearest, nearest + 5));
    // The 0xEE bytes make leftovers visible. Five pixels end in the high nibble of the third byte,
    // and its low nibble must come out zero.
    uint8_t row4[3] = {0xEE, 0xEE, 0xEE};
    img::Row24To4ByPalette(row24, row4, 5, pal);
    EXPECT_EQ(std::vector<uint8_t>(row4, row4 + 3), (std::vector<uint8_t>{0x01, 0x24, 0x30}));

    // Back: each index its entry, an index past the palette black; high nibble first.
    const uint8_t indices[4] = {2, 0, 3, 9};
    uint8_t back[12];
    img::Row8To24ByPalette(indices, back, 4, pal);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 12), (std::vector<uint8_t>{0, 0, 255, 0, 0, 0, 128, 0, 0, 0, 0, 0}));
    const uint8_t nibbles[2] = {0x20, 0x39};
    std::memset(back, 0xEE, sizeof back);
    // Three pixels are asked for, so the last nibble, 9, is not converted and the final three
    // bytes keep 0xEE.
    img::Row4To24ByPalette(nibbles, back, 3, pal);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 12),
              (std::vector<uint8_t>{0, 0, 255, 0, 0, 0, 128, 0, 0, 0xEE, 0xEE, 0xEE}));

    // Palette colours go there and back unchanged, at 8 and at 4 bits.
    std::vector<uint8_t> colours, to8(pal.size()), to4((pal.size() + 1) / 2), again(3 * pal.size());
    for (const auto& c : pal) colours.insert(colours.end(), {c.rgbBlue, c.rgbGreen, c.rgbRed});
    const int n = int(pal.size());
    // No two entries of the palette are equal, so each colour finds itself at distance 0 and the
    // way back gives the same bytes. Duplicate entries would still return the colour, though
    // perhaps by another index.
    img::Row24To8ByPalette(colours.data(), to8.data(), n, pal);
    img::Row8To24ByPalette(to8.data(), again.data(), n, pal);
    EXPECT_EQ(again, colours);
    img::Row24To4ByPalette(colours.data(), to4.data(), n, pal);
    img::Row4To24ByPalette(to4.data(), again.data(), n, pal);
    EXPECT_EQ(again, colours);

    // A 4-bit row only takes the first 16 entries of a longer palette.
    std::vector<plat::RGBQUAD> wide(20, plat::RGBQUAD{0, 0, 0, 0});
    wide[17] = {0, 0, 200, 0};
    wide[3] = {0, 0, 150, 0};
    const uint8_t red[3] = {0, 0, 200};
    uint8_t one8 = 0, one4 = 0;
    // Index 17 matches exactly and fits in a byte. At 4 bits it is out of reach, so entry 3, 50
    // away in red, beats the black entries that are 200 away, and lands in the high nibble.
    img::Row24To8ByPalette(red, &one8, 1, wide);
    img::Row24To4ByPalette(red, &one4, 1, wide);
    EXPECT_EQ(one8, 17);
    EXPECT_EQ(one4, 0x30);
}

// A stream that takes at most `room` bytes and records each write it is given
// (a write past the room takes a part; the cases never leave it nothing).
struct LimitedSink {
    size_t room;
    std::vector<size_t> writes;
    std::string taken;
    // Has the shape of the write hook that fopencookie expects; the cookie is the sink itself.
    static ssize_t Write(void* cookie, const char* buf, size_t n) {
        auto* s = static_cast<LimitedSink*>(cookie);
        // Records the size asked for before it is cut to the room left, so a piece taken in part
        // still appears with its full size.
        s->writes.push_back(n);
        // taken never grows past room, so the subtraction cannot wrap below zero.
        const size_t k = std::min(n, s->room - s->taken.size());
        s->taken.append(buf, k);
        return k ? ssize_t(k) : -1;
    }
};

TEST(BitmapBase, WriteInvertedInPiecesOf1024) {
    std::string bytes(2500, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
    std::string inverted = bytes;
    for (char& c : inverted) c = char(~c);
    // The fourth case leaves 1500 - 1024 = 476 bytes for the second piece. The function then
    // reports 1500 and does not try the rest.
    const struct {
        size_t n, room, written;
        std::vector<size_t> writes;
    } cases[] = {
        {0, 5000, 0, {}},
        {2500, 5000, 2500, {1024, 1024, 452}},
        {2048, 5000, 2048, {1024, 1024}},
        {2500, 1500, 1500, {1024, 1024}},  // the second piece goes in part: no third
    };
    for (const auto& c : cases) {
        LimitedSink sink{c.room, {}, {}};
        std::FILE* f = fopencookie(&sink, "w", cookie_io_functions_t{nullptr, LimitedSink::Write, nullptr, nullptr});
        ASSERT_NE(f, nullptr);
        // Unbuffered, so each piece reaches the sink as a write of its own. With a buffer, stdio
        // would choose the sizes that are recorded.
        std::setvbuf(f, nullptr, _IONBF, 0);
        EXPECT_EQ(img::WriteInverted(f, reinterpret_cast<const uint8_t*>(bytes.data()), c.n), c.written) << c.n << "/" << c.room;
        std::fclose(f);
        EXPECT_EQ(sink.writes, c.writes) << c.n << "/" << c.room;
        EXPECT_EQ(sink.taken, inverted.substr(0, c.written)) << c.n << "/" << c.room;
    }
    // A device that takes nothing.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(img::WriteInverted(full, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0u);
    std::fclose(full);
}

TEST(BitmapBase, BitCountForColors) {
    // The limits are inclusive: 16 colours still fit 4 bits and 17 need 8. Zero and negative
    // counts give the smallest depth.
    const struct {
        long colours;
        short bits;
    } cases[] = {{0, 1},   {2, 1},   {3, 4},     {16, 4},     {17, 8},       {256, 8},
                 {257, 16}, {65536, 16}, {65537, 24}, {16777216, 24}, {-5, 1}};
    for (const auto& c : cases) EXPECT_EQ(img::TBitmap_Base::BitCountForColors(c.colours), c.bits) << c.colours;
    // Each depth with a colour table holds exactly the colours that ask for it.
    for (int bits : {1, 4, 8}) EXPECT_EQ(img::TBitmap_Base::BitCountForColors(img::TBitmap_Base::ColorsForBitCount(bits)), bits);
}

// Pixel x of row y (storage order) of a loaded reader, any depth up to 24 bits.
uint32_t PixelAt(const img::TBitmap_Base& r, int x, int y) {
    // Row 0 is the bottom line of the picture here, unlike in Px and Px8 further down, which count
    // from the top.
    const uint8_t* row = Bits(r) + r.RowBytes() * size_t(y);
    switch (r.BitCount()) {
        case 1: return row[x / 8] >> (7 - x % 8) & 1;
        case 4: return (x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4;
        case 8: return row[x];
        case 16: return row[2 * x] | row[2 * x + 1] << 8;
        default: return row[3 * x] | row[3 * x + 1] << 8 | uint32_t(row[3 * x + 2]) << 16;
    }
}

TEST(BitmapBase, MirrorHorizontalTurnsEveryRowOfTheTableDepths) {
    const struct {
        int w, bpp;
        bool mirrored;
    } cases[] = {{11, 1, true}, {5, 4, true}, {6, 4, true}, {5, 8, true}, {3, 24, true}, {3, 16, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " pixels at " + std::to_string(c.bpp) + " bits");
        // Two rows of counting bytes; padding bytes zero.
        const int h = 2;
        // stride is the padded row and used the part holding pixels: 11 pixels at 1 bit use 2 of 4
        // bytes, 3 pixels at 24 bits use 9 of 12.
        const size_t stride = plat::DibRowBytes(c.w, c.bpp), used = (size_t(c.w) * c.bpp + 7) / 8;
        std::string bits(stride * h, '\0');
        for (int y = 0; y < h; ++y)
            for (size_t i = 0; i < used; ++i) bits[y * stride + i] = char(0x11 + 0x23 * (y * used + i));
        if (c.bpp == 1 || c.bpp == 4) {  // bits past the last pixel stay clear
            // 11 pixels at 1 bit leave 16 - 11 = 5 spare bits, so the mask 0xE0 keeps three. Set
            // spare bits would not be pixels, and the byte comparison after mirroring twice could
            // then fail.
            const int spare = int(used * 8) - c.w * c.bpp;
            for (int y = 0; y < h; ++y) bits[y * stride + used - 1] &= char(0xFF << spare);
        }
        const std::vector<uint32_t> table(c.bpp <= 8 ? size_t(1) << c.bpp : 0);
        img::TDIBFile r;
        ASSERT_EQ(LoadBytes(r, Bmp(40, c.w, h, c.bpp, 0, 0, table, bits)), 0);
        // The pixels are noted one by one before the mirror changes the block in place.
        std::vector<uint32_t> before;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < c.w; ++x) before.push_back(PixelAt(r, x, y));
        const std::string rowsBefore(reinterpret_cast<const char*>(Bits(r)), bits.size());
        EXPECT_EQ(r.MirrorHorizontal(), 0);
        // 16-bit rows stay as they are, and the call still returns 0. The result code does not
        // tell whether anything was mirrored.
        if (!c.mirrored) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(Bits(r)), bits.size()), rowsBefore);
            continue;
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < c.w; ++x) EXPECT_EQ(PixelAt(r, x, y), before[size_t(y * c.w + c.w - 1 - x)]) << x << "," << y;
            // Padding stays zero.
            const uint8_t* row = Bits(r) + stride * size_t(y);
            for (size_t i = used; i < stride; ++i) EXPECT_EQ(row[i], 0) << "byte " << i << " of row " << y;
        }
        // Twice is the picture again.
        EXPECT_EQ(r.MirrorHorizontal(), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(Bits(r)), bits.size()), rowsBefore);
    }
    img::TDIBFile empty;
    // Without a picture the call does nothing and reports success.
    EXPECT_EQ(empty.MirrorHorizontal(), 0);
}

TEST(BitmapBase, RowBytesOfThePictureAndTurned) {
    // turned is the row size once width and height change places. For 5 x 9 at 4 bits a row has 20
    // bits, padded to 4 bytes; turned it has 36 bits, padded to 8.
    const struct {
        int w, h, bpp;
        size_t row, turned;
    } cases[] = {{3, 10, 8, 4, 12}, {33, 2, 1, 8, 4}, {5, 9, 4, 4, 8}, {2, 3, 24, 8, 12}};
    for (const auto& c : cases) {
        img::TDIBFile r;
        const std::vector<uint32_t> table(c.bpp <= 8 ? size_t(1) << c.bpp : 0);
        ASSERT_EQ(LoadBytes(r, Bmp(40, c.w, c.h, c.bpp, 0, 0, table, std::string(c.row * c.h, '\0'))), 0);
        EXPECT_EQ(r.RowBytes(), c.row) << c.w << "x" << c.h;
        EXPECT_EQ(r.RowBytesTurned(), c.turned) << c.w << "x" << c.h;
        EXPECT_EQ(r.RowBytesTurned(), plat::DibRowBytesTurned(Header(r))) << c.w << "x" << c.h;
    }
}

TEST(DibReader, HeaderForms) {
    // The fields after rc are compared when the load succeeds; in the refused cases they are
    // placeholders. The fixtures store no resolution, so 2953 pixels a metre, about 75 an inch, is
    // the value the reader puts in.
    struct Case { const char* name; std::string file; int rc; int bits; uint32_t colors; int xppm; };
    // Four bytes are one padded row for the one-pixel pictures below, whatever their depth.
    const std::string px8(4, '\0');
    const Case cases[] = {
        {"40 bytes, used 0, 8 bits", Bmp(40, 1, 1, 8, 0, 0, std::vector<uint32_t>(256), px8), 0, 8, 256, 2953},
        {"40 bytes, used 16", Bmp(40, 1, 1, 8, 0, 16, std::vector<uint32_t>(16), px8), 0, 8, 16, 2953},
        {"20 bytes, 16 bits: no table", Bmp(20, 2, 1, 16, 0, 0, {}, std::string(4, '\0')), 0, 16, 0, 2953},
        {"core header", Bmp(12, 1, 1, 4, 0, 0, std::vector<uint32_t>(16), px8), 0, 4, 16, 2953},
        {"OS/2 2.0 64 bytes", Bmp(64, 1, 1, 24, 0, 0, {}, px8), 0, 24, 0, 2953},
        {"46 bytes", Bmp(46, 1, 1, 24, 0, 0, {}, px8), 0, 24, 0, 2953},
        {"unknown size 108", Bmp(108, 1, 1, 24, 0, 0, {}, px8), 13, 0, 0, 0},
        {"size 18 not a multiple of 4", Bmp(18, 1, 1, 24, 0, 0, {}, px8), 13, 0, 0, 0},
        {"zero width", Bmp(40, 0, 1, 24, 0, 0, {}, px8), 6, 0, 0, 0},
        {"bit count 2", Bmp(40, 1, 1, 2, 0, 0, {}, px8), 13, 0, 0, 0},
        {"compression 4", Bmp(40, 1, 1, 24, 4, 0, {}, px8), 15, 0, 0, 0},
        {"used above depth is capped", Bmp(40, 1, 1, 1, 0, 0xFFFFFFFF, {0, 0xFFFFFF}, px8), 0, 1, 2, 2953},
        {"bitfields 16 bits", Bmp(40, 1, 1, 16, 3, 0, {0x7C00, 0x3E0, 0x1F}, px8), 0, 16, 0, 2953},
        {"short pixel data", Bmp(40, 4, 4, 24, 0, 0, {}, px8), 7, 24, 0, 2953},
        {"core header, short pixel data", Bmp(12, 4, 4, 24, 0, 0, {}, px8), 7, 24, 0, 2953},
        {"signature", "XX" + std::string(60, '\0'), 5, 0, 0, 0},
    };
    for (const auto& c : cases) {
        img::TDIBFile r;
        EXPECT_EQ(LoadBytes(r, c.file), c.rc) << c.name;
        // A refused file has no header worth reading, so the remaining checks would have nothing
        // to look at.
        if (c.rc != 0 || !r.Block()) continue;
        EXPECT_EQ(Header(r).biBitCount, c.bits) << c.name;
        EXPECT_EQ(Header(r).biClrUsed, c.colors) << c.name;
        EXPECT_EQ(Header(r).biXPelsPerMeter, c.xppm) << c.name;
        EXPECT_TRUE(plat::TDib(std::make_unique<plat::GlobalBlock>(*r.Block())).Valid()) << c.name;
    }
    // Planes not 1 gives 12.
    std::string planes = Bmp(40, 1, 1, 24, 0, 0, {}, px8);
    // The low byte of the planes field: 14 bytes of file header, then size, width and height at
    // four bytes each make 26.
    planes[26] = 2;
    img::TDIBFile r;
    EXPECT_EQ(LoadBytes(r, planes), 12);
}

// Headers of 52 to 64 bytes hold the three masks at their bytes 40 to 51.
TEST(DibReader, MasksInsideALongHeader) {
    std::string file = Bmp(56, 1, 1, 16, 3, 0, {}, std::string("\x1F\x00\x00\x00", 4));
    Bytes masks;
    masks.u32(0xF800).u32(0x07E0).u32(0x001F);
    // Bmp fills the bytes behind the first 40 with zeros. The masks are put over them here, at
    // their place inside the 56-byte header.
    file.replace(14 + 40, 12, masks.s);
    img::TDIBFile r;
    ASSERT_EQ(LoadBytes(r, file), 0);
    EXPECT_EQ(Header(r).biCompression, 3u);
    // In the block the header has shrunk to 40 bytes. The masks follow it directly and the pixels
    // start at 40 + 12 = 52.
    EXPECT_EQ(std::memcmp(r.Block()->Lock() + 40, masks.s.data(), 12), 0);
    EXPECT_EQ(r.Block()->Lock()[52], 0x1F);
}

TEST(DibReader, InvertOptions) {
    // 8 x 1 picture, pixels 1,0,1,0,... black and white table.
    const std::string file = Bmp(40, 8, 1, 1, 0, 0, {0x000000, 0xFFFFFF}, std::string("\xAA\0\0\0", 4));
    img::TDIBFile plain, inv, invb;
    ASSERT_EQ(LoadBytes(plain, file), 0);
    // INV acts on the colour table and leaves the pixel bits alone, while invb turns the bits,
    // 0xAA to 0x55, and leaves the table. Either one shows the negative, so mixing them up would
    // not be noticed in the picture.
    ASSERT_EQ(LoadBytes(inv, file, "INV"), 0);
    ASSERT_EQ(LoadBytes(invb, file, "x,invb"), 0);
    EXPECT_EQ(Table(inv)[0].rgbRed, 255);
    EXPECT_EQ(Table(inv)[1].rgbRed, 0);
    EXPECT_EQ(Bits(inv)[0], 0xAA);
    EXPECT_EQ(Table(invb)[0].rgbRed, 0);
    EXPECT_EQ(Bits(invb)[0], 0x55);
}

TEST(DibReader, Os2BitmapArrayIndex) {
    // Three elements, each holding a 1x1 24-bit core-header picture of its own colour.
    Bytes b;
    // One element is an array header of 14 bytes, a file header of 14, a core header of 12 and a
    // single padded pixel row of 4, together 44.
    const uint32_t elem = 14 + 14 + 12 + 4;
    for (int i = 0; i < 3; ++i) {
        const uint32_t start = uint32_t(b.size());
        // The third number points at the next element, counted from the start of the file, and 0
        // ends the chain. The elements therefore start at 0, 44 and 88.
        b.str("BA").u32(elem).u32(i < 2 ? start + elem : 0).u16(0).u16(0);
        // The bits offset also counts from the start of the file, not of the element: start + 40.
        b.str("BM").u32(0).u32(0).u32(start + 14 + 14 + 12).u32(12).u16(1).u16(1).u16(1).u16(24);
        b.u8(10 * (i + 1)).u8(0).u8(0).u8(0);
    }
    struct Case { const char* options; int rc; uint8_t blue; };
    const Case cases[] = {{nullptr, 0, 10}, {"index=1", 0, 20}, {"index=2", 0, 30}, {"index=3", 16, 0}};
    // The index counts from zero and no option means the first picture. Asking for a fourth one
    // runs off the chain and gives 16.
    for (const auto& c : cases) {
        img::TDIBFile r;
        ASSERT_EQ(LoadBytes(r, b.s, c.options), c.rc) << (c.options ? c.options : "none");
        if (c.rc == 0) { EXPECT_EQ(Bits(r)[0], c.blue) << (c.options ? c.options : "none"); }
    }
}

TEST(DibReader, TopDownFileIsTurnedBottomUp) {
    // 1 x 2, 24 bits, height -2: first stored row is the top (red).
    const std::string file = Bmp(40, 1, -2, 24, 0, 0, {}, std::string("\0\0\xFF\0\xFF\0\0\0", 8));
    img::TDIBFile r;
    ASSERT_EQ(LoadBytes(r, file), 0);
    // The block has a positive height, so later code can take the rows as bottom-up without
    // looking at the sign.
    EXPECT_EQ(Header(r).biHeight, 2);
    EXPECT_EQ(Bits(r)[4 + 2], 0xFF);  // top row (stored last) is red
    EXPECT_EQ(Bits(r)[0], 0xFF);      // bottom row blue
}

TEST(DibReader, Rle8) {
    // In the second case a run of 1, 2, 3 ends at column 3. The delta then moves one right and one
    // up to column 4 of row 1, which is past the width, so the 9 lands in column 0 of row 2.
    struct Case { const char* name; std::string data; std::string rows; };
    // 4 x 3 picture; rows listed bottom first, 4 bytes each.
    const Case cases[] = {
        {"end of picture after the first row", std::string("\x04\x07\x00\x00\x00\x01", 6),
         std::string("\7\7\7\7\0\0\0\0\0\0\0\0", 12)},
        {"absolute run with padding and delta", std::string("\x00\x03\x01\x02\x03\x00\x00\x02\x01\x01\x01\x09\x00\x01", 14),
         std::string("\1\2\3\0\0\0\0\0\x09\0\0\0", 12)},
        {"runs past the image stop inside it", std::string("\xFF\x05\xFF\x05\x00\x02\xFF\xFF\x05\x05", 10),
         std::string(12, '\5')},
    };
    for (const auto& c : cases) {
        img::TDIBFile r;
        ASSERT_EQ(LoadBytes(r, Bmp(40, 4, 3, 8, 1, 0, std::vector<uint32_t>(256), c.data)), 0) << c.name;
        // Four 8-bit pixels make a row without padding, so the 12 bytes are exactly the three
        // rows.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(Bits(r)), 12), c.rows) << c.name;
    }
}

TEST(DibReader, Rle4) {
    // In the first case one pixel 0 comes first, then A, B, A, B, A start at column 1. The nibbles
    // swap places against the run's byte, and the row reads 0A BA BA.
    struct Case { const char* name; std::string data; std::string rows; };
    // 8 x 2 picture, 4 bytes a row, bottom row first.
    const Case cases[] = {
        {"run of 5 from an odd column", std::string("\x01\x00\x05\xAB\x00\x01", 6), std::string("\x0A\xBA\xBA\0\0\0\0\0", 8)},
        {"absolute run of 3 with padding", std::string("\x00\x03\x12\x30\x00\x00\x02\xCC\x00\x01", 10),
         std::string("\x12\x30\0\0\xCC\0\0\0", 8)},
        {"delta", std::string("\x00\x02\x02\x01\x01\xF0\x00\x01", 8), std::string("\0\0\0\0\0\xF0\0\0", 8)},
        {"runs stay inside", std::string("\xFF\x11\xFF\x22\x00\x02\xFF\xFF\xFF\x33", 10), std::string("\x11\x11\x11\x11\x11\x11\x11\x11", 8)},
    };
    for (const auto& c : cases) {
        img::TDIBFile r;
        ASSERT_EQ(LoadBytes(r, Bmp(40, 8, 2, 4, 2, 0, std::vector<uint32_t>(16), c.data)), 0) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(Bits(r)), 8), c.rows) << c.name;
    }
}

TEST(DibReader, WriteKeepsStoredBitmapForm) {
    // Made by size instead of loaded. Its block is the header, 256 table entries and 30 rows
    // padded from 30 to 32 bytes.
    img::TDIBFile empty(30, 30, 8);  // 40 + 1024 + 32 x 30 bytes
    ASSERT_TRUE(empty.Block());
    const auto path = testenv::Root() / "stored.bmp";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_EQ(empty.Write(f, empty.Block()), 0);
    std::fclose(f);
    const std::string d = imgtest::ReadAll(path);
    uint32_t size, off;
    std::memcpy(&size, d.data() + 2, 4);
    std::memcpy(&off, d.data() + 10, 4);
    EXPECT_EQ(size, empty.Block()->Size() + 40);
    // 14 bytes of file header, 40 of information header and 256 * 4 of table make 1078.
    EXPECT_EQ(off, 1078u);
    // The bits offset follows the bit count, not the used colours of the header.
    const struct { int bpp; uint32_t used; size_t table; uint32_t off; } loaded[] = {
        {8, 16, 16, 1078}, {4, 2, 2, 118}, {1, 0, 2, 62}, {24, 0, 0, 54}};
    for (const auto& c : loaded) {
        img::TDIBFile r;
        const std::vector<uint32_t> table(c.table, 0x808080);
        ASSERT_EQ(LoadBytes(r, Bmp(40, 2, 1, c.bpp, 0, c.used, table, std::string(8, '\x11'))), 0) << c.bpp;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_EQ(r.Write(out, r.Block()), 0);
        std::fclose(out);
        const std::string w = imgtest::ReadAll(path);
        std::memcpy(&size, w.data() + 2, 4);
        std::memcpy(&off, w.data() + 10, 4);
        EXPECT_EQ(size, r.Block()->Size() + 40) << c.bpp;
        EXPECT_EQ(off, c.off) << c.bpp;
        EXPECT_EQ(w.size(), 14 + r.Block()->Size()) << c.bpp;
    }
    img::TDIBFile none;
    // With no picture the call returns 10 before it could need the stream, which is null here too.
    EXPECT_EQ(none.Write(nullptr, nullptr), 10);
}

TEST(DibReader, SecondLoadFreesFirstUnlessTaken) {
    const std::string file = Bmp(40, 1, 1, 24, 0, 0, {}, std::string(4, '\0'));
    img::TDIBFile r;
    ASSERT_EQ(LoadBytes(r, file), 0);
    // Taking the block moves its ownership to the caller. The second load has nothing to free, and
    // the taken picture stays valid beside the new one.
    plat::HGlobal taken = r.TakeBlock();
    ASSERT_EQ(LoadBytes(r, file), 0);
    EXPECT_TRUE(taken);
    EXPECT_TRUE(r.Block());
    EXPECT_NE(taken.get(), r.Block());
}

// A GIF: header, optional global table, then the given blocks and a trailer.
std::string Gif(int w, int h, int tableBits, const std::string& blocks, bool trailer = true) {
    Bytes b;
    b.str("GIF89a").u16(w).u16(h);
    // The top bit announces the global table and the low bits hold its size exponent less one: 3
    // gives 0x82 and 8 entries. With tableBits 0 there is no table at all.
    b.u8(tableBits ? 0x80 | (tableBits - 1) : 0).u8(0).u8(0);
    // The tests compute their expected colours from this rule. Entry 3 is red 30, green 60, blue
    // 252.
    for (int i = 0; i < (tableBits ? 1 << tableBits : 0); ++i) b.u8(i * 10).u8(i * 20 % 256).u8(255 - i);
    b.str(blocks);
    // Leaving out the trailer makes a file that simply stops, as the truncated case needs.
    if (trailer) b.u8(0x3B);
    return b.s;
}

std::string GifImage(int left, int top, int w, int h, const std::vector<uint8_t>& px, int localBits = 0,
                     bool interlaced = false) {
    Bytes b;
    b.u8(0x2C).u16(left).u16(top).u16(w).u16(h);
    b.u8((localBits ? 0x80 | (localBits - 1) : 0) | (interlaced ? 0x40 : 0));
    // The local table follows another rule than the global one of Gif, so the two can be told
    // apart by their colours.
    for (int i = 0; i < (localBits ? 1 << localBits : 0); ++i) b.u8(255 - i).u8(i).u8(7);
    // Without a local table the codes start from 8 bits whatever the global table's size, so a
    // small file may carry a larger code size than its depth. 2 is the least that GIF allows.
    b.str(imgtest::GifLzw(px, std::max(2, localBits ? localBits : 8)));
    return b.s;
}

// Bit 0 of the flags marks transparency and the disposal starts at bit 2. The delay is in
// hundredths of a second, as in the file.
std::string Gce(int flags, int delay, int index) {
    return Bytes().u8(0x21).u8(0xF9).u8(4).u8(flags).u16(delay).u8(index).u8(0).s;
}

// Picture index at (x, y from the top) of an 8-bit block.
int Px8(const img::TBitmap_Base& r, int x, int y) {
    const auto& h = Header(r);
    // The block stores the bottom row first, so row y from the top is biHeight - 1 - y. This
    // version takes a byte as a pixel and is for 8-bit blocks.
    return Bits(r)[plat::DibRowBytes(h.biWidth, 8) * size_t(h.biHeight - 1 - y) + x];
}
// As Px8, for 1 and 4 bits too. It takes the depth from the loaded header, so a test need not know
// which one the reader chose.
int Px(const img::TBitmap_Base& r, int x, int y) {
    const auto& h = Header(r);
    const uint8_t* row = Bits(r) + plat::DibRowBytes(h.biWidth, h.biBitCount) * size_t(h.biHeight - 1 - y);
    switch (h.biBitCount) {
        case 1: return row[x / 8] >> (7 - x % 8) & 1;
        case 4: return (x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4;
        default: return row[x];
    }
}

TEST(GifReader, DepthFromTables) {
    // A DIB has no 3-bit form, so 8 colours are raised to 4 bits with 16 entries. A local table
    // takes precedence over the global one when the depth is chosen.
    struct Case { const char* name; int global; int local; int bits; uint32_t colors; int rc; };
    const Case cases[] = {
        {"2 colours", 1, 0, 1, 2, 0},
        {"8 colours", 3, 0, 4, 16, 0},
        {"256 colours", 8, 0, 8, 256, 0},
        {"local 256 over global 16", 4, 8, 8, 256, 0},
        {"no table at all", 0, 0, 0, 0, 16},
    };
    for (const auto& c : cases) {
        img::TGIF r;
        const std::string file = Gif(4, 2, c.global, GifImage(0, 0, 4, 2, {1, 0, 1, 0, 0, 1, 0, 1}, c.local));
        ASSERT_EQ(LoadBytes(r, file), c.rc) << c.name;
        if (c.rc) continue;
        EXPECT_EQ(Header(r).biBitCount, c.bits) << c.name;
        EXPECT_EQ(Header(r).biClrUsed, c.colors) << c.name;
        EXPECT_EQ(Px(r, 0, 0), 1) << c.name;
        EXPECT_EQ(Px(r, 1, 0), 0) << c.name;
        EXPECT_EQ(Px(r, 1, 1), 1) << c.name;
    }
    // Colours of an 8-colour file fill 8 of the 16 entries.
    img::TGIF r;
    ASSERT_EQ(LoadBytes(r, Gif(1, 1, 3, GifImage(0, 0, 1, 1, {0}))), 0);
    // By the table rule of Gif entry 8 would have blue 247, so the 0 shows that the entries past
    // the file's 8 colours are cleared.
    EXPECT_EQ(Table(r)[7].rgbBlue, 255 - 7);
    EXPECT_EQ(Table(r)[8].rgbBlue, 0);
}

TEST(GifReader, ImagePlacement) {
    // 16 x 2 screen, 1-bit: an image 10 wide at left 3 keeps its own columns.
    std::vector<uint8_t> px(10, 1);
    img::TGIF r;
    ASSERT_EQ(LoadBytes(r, Gif(16, 2, 1, GifImage(3, 1, 10, 1, px))), 0);
    // Left 3 is not on a byte boundary at 1 bit, so the row has to be shifted: columns 3 to 12 are
    // set and the rest of the screen keeps 0.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(Px(r, x, 1), x >= 3 && x < 13 ? 1 : 0) << x;
    EXPECT_EQ(r.ImageLeft(), 3);
    // Clipped at the screen edge, and wholly outside.
    img::TGIF clipped;
    // The image covers columns 2 to 5 and rows 0 to 2 of a 4 x 2 screen. What is left is 2 x 2
    // pixels, and the reported height is the clipped one.
    ASSERT_EQ(LoadBytes(clipped, Gif(4, 2, 8, GifImage(2, 0, 4, 3, std::vector<uint8_t>(12, 9)))), 0);
    EXPECT_EQ(Px8(clipped, 3, 1), 9);
    EXPECT_EQ(Px8(clipped, 1, 1), 0);
    EXPECT_EQ(clipped.ImageHeight(), 2);
    img::TGIF outside;
    // Left 4 on a screen 4 wide leaves no column to show. That is an error of its own and not an
    // empty picture.
    EXPECT_EQ(LoadBytes(outside, Gif(4, 2, 8, GifImage(4, 0, 1, 1, {1}))), 18);
}

TEST(GifReader, InterlacedRowOrder) {
    // Decoded rows carry their number; stored order for height 5 is 0, 4, 2, 1, 3.
    const std::vector<uint8_t> px = {10, 14, 12, 11, 13};
    img::TGIF r;
    ASSERT_EQ(LoadBytes(r, Gif(1, 5, 8, GifImage(0, 0, 1, 5, px, 0, true))), 0);
    for (int y = 0; y < 5; ++y) EXPECT_EQ(Px8(r, 0, y), 10 + y);
}

TEST(GifReader, FramesAndControlBlocks) {
    const std::string netscape = Bytes().u8(0x21).u8(0xFF).u8(11).str("NETSCAPE2.0").u8(3).u8(1).u16(5).u8(0).s;
    // The text is split over two sub-blocks, and the reader has to join them to "hi!".
    const std::string comment = Bytes().u8(0x21).u8(0xFE).u8(2).str("hi").u8(1).str("!").u8(0).s;
    const std::string file = Gif(2, 1, 2,
                                 netscape + comment + Gce(1 | 2 << 2, 5, 3) + GifImage(0, 0, 2, 1, {1, 2}) +
                                     GifImage(1, 0, 1, 1, {3}) + Gce(0, 7, 0) + GifImage(0, 0, 2, 1, {2, 2}));
    // Outside frame mode the load gives the first image, together with the blocks that stand ahead
    // of it.
    img::TGIF single;
    ASSERT_EQ(LoadBytes(single, file), 0);
    EXPECT_EQ(Px(single, 1, 0), 2);
    EXPECT_EQ(single.LoopCount(), 5);
    EXPECT_EQ(single.Comment(), "hi!");
    EXPECT_EQ(single.Delay(), 50);
    EXPECT_TRUE(single.Transparent());
    EXPECT_EQ(single.Disposal(), 2);
    // Index 3 of the global table, packed with red in the low byte. The delay of 5 in the file is
    // reported as 50 ms.
    EXPECT_EQ(single.TransparentColor(), uint32_t(30 | 60 << 8 | 252 << 16));

    struct Frame { int rc; int px0; int px1; int delay; bool transparent; };
    // The control block belongs to the first image only.
    const Frame frames[] = {{0, 1, 2, 50, true}, {0, 0, 3, 0, false}, {0, 2, 2, 70, false}, {19, 0, 0, 0, false}};
    img::TGIF r;
    r.SetFrameMode(true);
    for (const auto& f : frames) {
        // Every load gets a fresh byte file, so the place of the next image is kept in the reader,
        // not in the file object. The fourth load returns 19.
        ASSERT_EQ(LoadBytes(r, file), f.rc);
        if (f.rc) break;
        EXPECT_EQ(Px(r, 0, 0), f.px0);
        EXPECT_EQ(Px(r, 1, 0), f.px1);
        EXPECT_EQ(r.Delay(), f.delay);
        EXPECT_EQ(r.Transparent(), f.transparent);
    }
    // NETSCAPE block with loop count 0.
    img::TGIF zero;
    const std::string loop0 = Bytes().u8(0x21).u8(0xFF).u8(11).str("NETSCAPE2.0").u8(3).u8(1).u16(0).u8(0).s;
    ASSERT_EQ(LoadBytes(zero, Gif(1, 1, 1, loop0 + GifImage(0, 0, 1, 1, {0}))), 0);
    EXPECT_EQ(zero.LoopCount(), 0);
}

TEST(GifReader, Failures) {
    struct Case { const char* name; std::string file; int rc; };
    std::string broken = GifImage(0, 0, 2, 1, {1, 1});
    // Ten descriptor bytes, the code size and the sub-block length come first, so the codes begin
    // at byte 12. Codes are 9 bits wide at the start, and two 0xFF bytes make the first one 511.
    broken[12] = char(0xFF);  // first code 511: past the table
    broken[13] = char(0xFF);
    const Case cases[] = {
        {"signature", "GIF88a" + std::string(20, '\0'), 5},
        {"no image before the trailer", Gif(1, 1, 1, ""), 19},
        {"unknown block", Gif(1, 1, 1, "\x99"), 13},
        {"truncated", Gif(1, 1, 1, GifImage(0, 0, 1, 1, {0}).substr(0, 8), false), 7},
        {"broken data", Gif(2, 1, 8, broken), 17},
        {"too few pixels without end code", Gif(2, 2, 8, std::string("\x2C\0\0\0\0\x02\0\x02\0\0\x08\x01\x00\x00", 14)), 17},
    };
    for (const auto& c : cases) {
        img::TGIF r;
        EXPECT_EQ(LoadBytes(r, c.file), c.rc) << c.name;
    }
}

// A logical screen past the limit is refused before its picture is allocated,
// in both modes, whatever the images; one at the limit is read.
TEST(GifReader, LogicalScreenLimit) {
    // The limit is 8192 * 8192 = 67108864 pixels and counts the product, not the sides: 65535 *
    // 1024 is 1024 below it, while 8193 * 8192 is 8192 above. The 1-bit tables keep the accepted
    // pictures to about 8 MB.
    struct Case { const char* name; int w, h, tableBits; int rc; };
    const Case cases[] = {
        {"8192 x 8192", 8192, 8192, 1, 0},
        {"one column more", 8193, 8192, 1, 1},
        {"20000 x 20000", 20000, 20000, 8, 1},
        {"65535 x 65535", 65535, 65535, 1, 1},
        {"65535 x 1024", 65535, 1024, 1, 0},
        {"65535 x 1025", 65535, 1025, 1, 1},
    };
    static_assert(img::kMaxGifScreenPixels == 8192 * 8192);
    const std::string frame = Gce(0, 10, 0) + GifImage(0, 0, 1, 1, {1});
    for (const auto& c : cases) {
        for (bool frameMode : {false, true}) {
            img::TGIF r;
            r.SetFrameMode(frameMode);
            EXPECT_EQ(LoadBytes(r, Gif(c.w, c.h, c.tableBits, frame + frame)), c.rc) << c.name << frameMode;
            // A refusal has to leave the reader without a block, not just return a code.
            EXPECT_EQ(r.Block() != nullptr, c.rc == 0) << c.name << frameMode;
        }
    }
}

// A TIFF file: header, then entries (tag, type, count, value) of one directory,
// then `tail` at offset 8 + 2 + 12n + 4.
std::string Tiff(bool little, const std::vector<std::array<uint32_t, 4>>& entries, const std::string& tail) {
    std::string s;
    // The two helpers write in the file's byte order; put32 is built on put16, so the order is
    // decided in one place.
    auto put16 = [&](uint32_t v) {
        if (little) { s.push_back(char(v)); s.push_back(char(v >> 8)); }
        else { s.push_back(char(v >> 8)); s.push_back(char(v)); }
    };
    auto put32 = [&](uint32_t v) {
        if (little) { put16(v & 0xFFFF); put16(v >> 16); }
        else { put16(v >> 16); put16(v & 0xFFFF); }
    };
    s += little ? "II" : "MM";
    put16(42);
    // The directory starts right behind the 8-byte header.
    put32(8);
    put16(uint32_t(entries.size()));
    for (const auto& e : entries) {
        put16(e[0]);
        put16(e[1]);
        put32(e[2]);
        // A single 16-bit value sits at the start of the four-byte field in either byte order.
        // Written as a 32-bit number in a big-endian file, it would land in the last two bytes and
        // read as 0.
        if (e[1] == 3 && e[2] == 1) { put16(e[3]); put16(0); }
        else put32(e[3]);
    }
    // No further directory follows.
    put32(0);
    return s + tail;
}

TEST(TifReader, HeaderCases) {
    // Behind nine entries the tail starts at 8 + 2 + 108 + 4 = 122, and the strip offset points
    // there.
    const uint32_t dataAt = 8 + 2 + 12 * 9 + 4;
    // Builds a 2 x 1 picture and lets a case change it. An extra with a known tag replaces that
    // entry, while a new tag is appended and moves the tail by 12 bytes. The cases that append one
    // expect a refusal.
    auto grey = [&](bool little, uint32_t photometric, uint32_t bits, std::vector<std::array<uint32_t, 4>> extra = {}) {
        std::vector<std::array<uint32_t, 4>> e = {
            {256, 3, 1, 2}, {257, 3, 1, 1}, {258, 3, 1, bits}, {259, 3, 1, 1}, {262, 3, 1, photometric},
            {273, 4, 1, dataAt}, {277, 3, 1, 1}, {279, 4, 1, 2}, {296, 3, 1, 2}};
        for (auto& x : extra) {
            bool replaced = false;
            for (auto& y : e) if (y[0] == x[0]) { y = x; replaced = true; }
            if (!replaced) e.push_back(x);
        }
        return Tiff(little, e, std::string("\x12\x34", 2));
    };
    struct Case { const char* name; std::string file; int rc; };
    // Several files have more than one reason to be refused, so the codes also pin the order of
    // the checks. A reader that looks at the strips before the sample layout would return 7 in
    // place of 16.
    const Case cases[] = {
        {"little-endian grey", grey(true, 1, 8), 0},
        {"big-endian grey", grey(false, 1, 8), 0},
        {"CCITT", grey(true, 1, 1, {{259, 3, 1, 3}}), 2},
        {"tiles", grey(true, 1, 8, {{322, 3, 1, 16}}), 2},
        {"planar 2", grey(true, 1, 8, {{284, 3, 1, 2}}), 2},
        {"CMYK", grey(true, 5, 8), 2},
        {"16-bit grey", grey(true, 1, 16), 16},
        {"predictor on 4 bits", grey(true, 1, 4, {{317, 3, 1, 2}}), 2},
        {"strip array outside the file", grey(true, 1, 8, {{273, 4, 4, 60000}}), 7},
        // The header refuses CCITT and old JPEG first, then the sample layout, then a compression it cannot decode.
        {"layout 9 with Deflate", grey(true, 9, 8, {{259, 3, 1, 8}}), 16},
        {"16-bit grey with Deflate", grey(true, 1, 16, {{259, 3, 1, 32946}}), 16},
        {"16-bit grey with compression 7", grey(true, 1, 16, {{259, 3, 1, 7}}), 16},
        {"two-sample RGB with compression 7", grey(true, 2, 8, {{259, 3, 1, 7}}), 16},
        {"layout 9 with CCITT", grey(true, 9, 8, {{259, 3, 1, 4}}), 2},
        {"layout 9 with old JPEG", grey(true, 9, 8, {{259, 3, 1, 6}}), 2},
        {"CMYK with Deflate", grey(true, 5, 8, {{259, 3, 1, 8}}), 2},
        {"layout 9, strip array outside the file", grey(true, 9, 8, {{273, 4, 4, 60000}}), 16},
        {"no byte-order mark", "XX" + grey(true, 1, 8).substr(2), 19},
        {"not 42", grey(true, 1, 8).replace(2, 1, "\x2B"), 5},
    };
    for (const auto& c : cases) {
        img::TTIF r;
        EXPECT_EQ(LoadBytes(r, c.file), c.rc) << c.name;
    }
    img::TTIF be;
    ASSERT_EQ(LoadBytes(be, grey(false, 1, 8)), 0);
    // The values 0x12 and 0x34 in file order show that byte order applies to the fields and not to
    // 8-bit pixels.
    EXPECT_EQ(Px8(be, 0, 0), 0x12);
    EXPECT_EQ(Px8(be, 1, 0), 0x34);
}

// Strips packed by a method the reader lacks are smaller than their rows: the
// compression is refused as unsupported, not as a file that ends early.
TEST(TifReader, OtherCompressionsAreUnsupportedWhateverTheStripSizes) {
    const uint32_t dataAt = 8 + 2 + 12 * 9 + 4;
    auto file = [&](uint32_t compression, uint32_t byteCount) {
        return Tiff(true,
                    {{256, 3, 1, 64}, {257, 3, 1, 64}, {258, 3, 1, 8}, {259, 3, 1, compression}, {262, 3, 1, 1},
                     {273, 4, 1, dataAt}, {277, 3, 1, 1}, {279, 4, 1, byteCount}, {317, 3, 1, 2}},
                    std::string(16, '\x55'));
    };
    // CCITT 1D, old and new JPEG, Deflate (both numbers), JBIG, LZMA, an unknown number.
    for (const uint32_t compression : {2u, 6u, 7u, 8u, 32946u, 34661u, 34925u, 65000u}) {
        // 16 is the size of the strip present and 9999 reaches far past the end of the file. Both
        // must give 2, so the compression is judged before any strip size.
        for (const uint32_t byteCount : {16u, 9999u}) {
            img::TTIF r;
            EXPECT_EQ(LoadBytes(r, file(compression, byteCount)), 2) << compression << " " << byteCount;
        }
    }
    // The same strip stored raw is too short for its rows.
    img::TTIF raw;
    // 64 x 64 grey pixels need 4096 bytes and the strip has 16. Now the data is at fault and the
    // code is 7.
    EXPECT_EQ(LoadBytes(raw, file(1, 16)), 7);
}

TEST(TifReader, GreyRampsAndResolution) {
    // 4-bit white-is-zero: table from 255 down to 0 in steps of 17.
    const uint32_t dataAt = 8 + 2 + 12 * 10 + 4;
    // The resolution is a fraction of two 32-bit numbers at the start of the tail, 300 / 1, which
    // pushes the pixel byte to dataAt + 8.
    const std::string file = Tiff(true,
                                  {{256, 3, 1, 2}, {257, 3, 1, 1}, {258, 3, 1, 4}, {259, 3, 1, 1}, {262, 3, 1, 0},
                                   {273, 4, 1, dataAt + 8}, {277, 3, 1, 1}, {279, 4, 1, 1}, {282, 5, 1, dataAt},
                                   {296, 3, 1, 2}},
                                  Bytes().u32(300).u32(1).u8(0x0F).s);
    img::TTIF r;
    ASSERT_EQ(LoadBytes(r, file), 0);
    EXPECT_EQ(Table(r)[0].rgbRed, 255);
    // White-is-zero turns the ramp round: 255 - 17 = 238 for index 1.
    EXPECT_EQ(Table(r)[1].rgbRed, 238);
    EXPECT_EQ(Table(r)[15].rgbRed, 0);
    // 300 pixels an inch divided by 0.0254 m is 11811. No vertical resolution is given in the
    // file.
    EXPECT_EQ(Header(r).biXPelsPerMeter, 11811);
    EXPECT_EQ(Header(r).biYPelsPerMeter, 2953);  // 0 per inch: the default
}

TEST(TifReader, NoPictureOrStripsOutsideTheFileFail) {
    // 2 x 2 grey, one row a strip; the tail holds offsets, byte counts and pixels.
    auto file = [](uint32_t w, uint32_t h, uint32_t off2, uint32_t count2, int strips = 2) {
        return Tiff(true,
                    {{256, 3, 1, w}, {257, 3, 1, h}, {258, 3, 1, 8}, {262, 3, 1, 1}, {273, 4, uint32_t(strips), 110},
                     {277, 3, 1, 1}, {278, 3, 1, 1}, {279, 4, uint32_t(strips), 118}},
                    Bytes().u32(126).u32(off2).u32(2).u32(count2).u8(7).u8(7).u8(9).u8(9).s);
    };
    struct Case { const char* name; std::string file; int rc; };
    const Case cases[] = {
        {"whole", file(2, 2, 128, 2), 0},
        {"width 0", file(0, 2, 128, 2), 6},
        {"length 0", file(2, 0, 128, 2), 6},
        {"strip offset past the end", file(2, 2, 99999, 2), 7},
        {"byte count past the end", file(2, 2, 128, 3), 7},
        {"fewer strips than rows need", file(2, 2, 128, 2, 1), 7},
    };
    for (const auto& c : cases) {
        img::TTIF r;
        EXPECT_EQ(LoadBytes(r, c.file), c.rc) << c.name;
        // The last pixel comes from the second strip, so this also shows that its own offset was
        // used.
        if (c.rc == 0) { EXPECT_EQ(Px8(r, 1, 1), 9) << c.name; }
    }
}

// Two 16-bit strip offsets or byte counts fit the entry's own four bytes and
// are read from there, in either byte order; a pair of 32-bit values does not
// fit and is read at the position the field gives.
TEST(TifReader, ShortStripArraysInsideTheirEntry) {
    // 2 x 2 grey, one row a strip; the tail follows the directory.
    const uint32_t tailAt = 8 + 2 + 12 * 8 + 4;
    for (const bool little : {true, false}) {
        // Places two 16-bit values side by side in file order. Tiff writes them as one 32-bit
        // number, so the first must be in the low half for little-endian and in the high half for
        // big-endian files.
        auto pair = [&](uint32_t a, uint32_t b) { return little ? a | b << 16 : a << 16 | b; };
        auto u32s = [&](uint32_t a, uint32_t b) {
            std::string s;
            // Arrays in the tail need the file's byte order too. Here they are written byte by
            // byte, from the low or the high end.
            for (const uint32_t v : {a, b})
                for (int i = 0; i < 4; ++i) s.push_back(char(v >> (little ? 8 * i : 24 - 8 * i)));
            return s;
        };
        const std::string pixels = Bytes().u8(7).u8(8).u8(9).u8(10).s;
        auto file = [&](std::array<uint32_t, 4> offsets, std::array<uint32_t, 4> counts, const std::string& tail) {
            return Tiff(little, {{256, 3, 1, 2}, {257, 3, 1, 2}, {258, 3, 1, 8}, {262, 3, 1, 1}, offsets,
                                 {277, 3, 1, 1}, {278, 3, 1, 1}, counts},
                        tail);
        };
        struct Case { const char* name; std::string file; };
        // Where the pixels lie depends on what shares the tail. With 32-bit counts these follow
        // the 4 pixel bytes at tailAt + 4; with 32-bit offsets the 8 bytes of the array come first
        // and the pixels start at tailAt + 8.
        const Case cases[] = {
            {"both in their entries", file({273, 3, 2, pair(tailAt, tailAt + 2)}, {279, 3, 2, pair(2, 2)}, pixels)},
            {"16-bit offsets, 32-bit counts", file({273, 3, 2, pair(tailAt, tailAt + 2)}, {279, 4, 2, tailAt + 4},
                                                   pixels + u32s(2, 2))},
            {"32-bit offsets, 16-bit counts", file({273, 4, 2, tailAt}, {279, 3, 2, pair(2, 2)},
                                                   u32s(tailAt + 8, tailAt + 10) + pixels)},
        };
        for (const auto& c : cases) {
            img::TTIF r;
            ASSERT_EQ(LoadBytes(r, c.file), 0) << c.name << little;
            // All four pixels differ, so strips read in the wrong order or from a wrong place
            // cannot pass.
            EXPECT_EQ(Px8(r, 0, 0), 7) << c.name << little;
            EXPECT_EQ(Px8(r, 1, 0), 8) << c.name << little;
            EXPECT_EQ(Px8(r, 0, 1), 9) << c.name << little;
            EXPECT_EQ(Px8(r, 1, 1), 10) << c.name << little;
        }
    }
}

TEST(TifReader, RedBlueSwapPathsAgree) {
    // The build's row swap (vector path where present) and the plain loop, on
    // widths around the vector step.
    for (int w = 0; w <= 37; ++w) {
        // Both buffers have 16 bytes to spare behind the row. The comparison stops at 3 * w, so
        // what happens to the spare bytes is not judged.
        std::vector<uint8_t> src(size_t(3 * w) + 16), fast(src.size(), 0xEE), plain(src.size(), 0xEE);
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 7 + 1);
        img::SwapRedBlue(src.data(), fast.data(), w);
        img::SwapRedBluePortable(src.data(), plain.data(), 0, w);
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(plain[3 * x], src[3 * x + 2]) << w;
            ASSERT_EQ(plain[3 * x + 2], src[3 * x]) << w;
        }
        EXPECT_TRUE(std::equal(fast.begin(), fast.begin() + 3 * w, plain.begin())) << w;
    }
    // The result notes which path ran, because on a machine without the fast one the loop compares
    // the plain code with itself.
    RecordProperty("vector_path", img::SwapRedBlueHasFastPath() ? "ssse3" : "none");
}

TEST(TargaReader, Forms) {
    auto tga = [](int type, int depth, int descriptor, int mapType, int mapLen, int entry, const std::string& rest) {
        Bytes b;
        // The 18-byte header of a 2 x 2 picture: no identification text, colour map starting at 0,
        // origin 0, 0.
        b.u8(0).u8(mapType).u8(type).u16(0).u16(mapLen).u8(entry).u16(0).u16(0).u16(2).u16(2).u8(depth).u8(descriptor);
        return b.s + rest;
    };
    // 2 x 2 pixels 16-bit: 0x7FFF top bit ignored.
    const std::string px16 = Bytes().u16(0x7FFF).u16(0xFFFF).u16(0x001F).u16(0x7C00).s;
    img::TTGA r16;
    ASSERT_EQ(LoadBytes(r16, tga(2, 16, 0, 0, 0, 0, px16)), 0);
    EXPECT_EQ(Header(r16).biBitCount, 24);
    EXPECT_EQ(Bits(r16)[0], 248);
    EXPECT_EQ(Bits(r16)[3], 248);
    // Two pixels of 3 bytes are padded to 8, so the second row begins at byte 8. Its first pixel,
    // 0x001F, has the five blue bits set and nothing else.
    EXPECT_EQ(Bits(r16)[8 + 0], 248);  // second row, blue
    EXPECT_EQ(Bits(r16)[8 + 1], 0);

    // Same picture bottom-up and top-down, uncompressed and run-length.
    const std::string bottomUp = std::string("\1\2\3\4", 4);
    img::TTGA a, b, c;
    ASSERT_EQ(LoadBytes(a, tga(3, 8, 0, 0, 0, 0, bottomUp)), 0);
    // Descriptor 0x20 means the top row comes first, so the row pairs change places against the
    // bottom-up file. The blocks must be equal down to header and table.
    ASSERT_EQ(LoadBytes(b, tga(3, 8, 0x20, 0, 0, 0, std::string("\3\4\1\2", 4))), 0);
    // A packet 0x01 holds two literal pixels and 0x81 a run of two. They fill the picture, and the
    // last packet is surplus.
    ASSERT_EQ(LoadBytes(c, tga(11, 8, 0x20, 0, 0, 0, std::string("\x01\3\4\x81\1\x00\2", 7))), 0);
    EXPECT_EQ(std::memcmp(Bits(a), Bits(b), 8), 0);
    EXPECT_EQ(a.Block()->bytes, b.Block()->bytes);
    EXPECT_EQ(Px8(c, 0, 1), 1);
    EXPECT_EQ(Px8(c, 1, 1), 1);  // run of 2 then the literal 2 is dropped after the last pixel
    EXPECT_EQ(Table(a)[200].rgbGreen, 200);

    struct Case { const char* name; std::string file; int rc; };
    // A colour map longer than 256 entries still has to be passed over in full: 300 * 3 = 900
    // bytes lie ahead of the pixels.
    const Case cases[] = {
        {"16-bit colour map", tga(1, 8, 0, 1, 2, 16, std::string(8, '\0')), 14},
        {"type 4", tga(4, 8, 0, 0, 0, 0, bottomUp), 13},
        {"depth 15", tga(2, 15, 0, 0, 0, 0, bottomUp), 12},
        {"short run-length data", tga(10, 24, 0, 0, 0, 0, "\x81\1\2"), 7},
        {"map entries past 256", tga(1, 8, 0, 1, 300, 24, std::string(900, '\7') + bottomUp), 0},
        {"32 bits", tga(2, 32, 0, 0, 0, 0, std::string(16, '\5')), 0},
    };
    for (const auto& cs : cases) {
        img::TTGA r;
        EXPECT_EQ(LoadBytes(r, cs.file), cs.rc) << cs.name;
    }
}

std::string Pcx(int bpp, int planes, int w, int h, int bpl, const std::string& data) {
    Bytes b;
    // The window corners are inclusive, so width and height are stored less one.
    b.u8(10).u8(5).u8(1).u8(bpp).u16(0).u16(0).u16(w - 1).u16(h - 1).u16(72).u16(72);
    for (int i = 0; i < 16; ++i) b.u8(i * 16).u8(i).u8(255 - i);
    // The fields up to here take 68 bytes, and zeros fill the header to its fixed 128.
    b.u8(0).u8(planes).u16(bpl).zeros(128 - 68);
    return b.s + data;
}

TEST(PcxReader, RunsAcrossLines) {
    // 4 x 2, 8 bits: a run of 6 crosses the line end.
    const std::string data = std::string("\xC6\x05\x01\x02", 4);
    // An 8-bit file ends with a marker byte 0x0C and 768 bytes of palette. The last case below has
    // another byte in the marker's place and is refused with 15.
    const std::string palette = std::string(1, '\x0C') + std::string(768, '\x11');
    img::TPCX carry, trunc;
    // By default a run goes on in the next line, giving 5 5 5 5 and 5 5 1 2. With "trunc" the rest
    // of the run is dropped at the line end, and the second line begins with 1 2.
    ASSERT_EQ(LoadBytes(carry, Pcx(8, 1, 4, 2, 4, data + palette)), 0);
    ASSERT_EQ(LoadBytes(trunc, Pcx(8, 1, 4, 2, 4, data + palette), "trunc"), 0);
    EXPECT_EQ(Px8(carry, 1, 1), 5);
    EXPECT_EQ(Px8(carry, 2, 1), 1);
    EXPECT_EQ(Px8(trunc, 0, 1), 1);
    EXPECT_EQ(Px8(trunc, 1, 1), 2);
    img::TPCX noMarker;
    EXPECT_EQ(LoadBytes(noMarker, Pcx(8, 1, 4, 2, 4, data + std::string(769, '\x11'))), 15);
}

TEST(PcxReader, PlanarAndPackedSixteenColoursAgree) {
    // 8 x 1: pixels 0..7; planar form holds bit p of each pixel in plane p.
    std::string planar;
    for (int p = 0; p < 4; ++p) {
        uint8_t byte = 0;
        // Plane 0 collects the odd pixels as 0x55, plane 1 gives 0x33, plane 2 0x0F and plane 3
        // zero.
        for (int x = 0; x < 8; ++x) if (x >> p & 1) byte |= uint8_t(0x80 >> x);
        // A byte with both top bits set would be taken for a run count, so it has to be written as
        // a run of one. None of these four planes needs it.
        planar += (byte & 0xC0) == 0xC0 ? std::string("\xC1", 1) + char(byte) : std::string(1, char(byte));
    }
    const std::string packed = std::string("\x01\x23\x45\x67", 4);
    img::TPCX a, b;
    ASSERT_EQ(LoadBytes(a, Pcx(1, 4, 8, 1, 1, planar)), 0);
    ASSERT_EQ(LoadBytes(b, Pcx(4, 1, 8, 1, 4, packed)), 0);
    EXPECT_EQ(a.Block()->bytes, b.Block()->bytes);
    struct Case { int bpp, planes, rc; };
    for (const Case c : {Case{2, 1, 14}, Case{8, 2, 14}}) {
        img::TPCX r;
        EXPECT_EQ(LoadBytes(r, Pcx(c.bpp, c.planes, 8, 1, 1, "")), c.rc);
    }
    std::string v4 = Pcx(8, 1, 1, 1, 1, "");
    // Byte 1 of the header is the version; 4 in place of 5 is refused with 12.
    v4[1] = 4;
    img::TPCX r;
    EXPECT_EQ(LoadBytes(r, v4), 12);
}

// Run-length data that end before the last row is given refuse the file as
// one that ends early, as a cut uncompressed file is; data whose end code
// alone is missing load.
TEST(CutPictures, RunLengthDataEndingEarlyAreRefused) {
    // The sizes matter for the cases: rle8 has three rows of 4 pixels, rle4 two rows of 8, and
    // pcx1 two rows of 12 pixels in 2 bytes each.
    auto rle8 = [](const std::string& data) { return Bmp(40, 4, 3, 8, 1, 0, std::vector<uint32_t>(256), data); };
    auto rle4 = [](const std::string& data) { return Bmp(40, 8, 2, 4, 2, 0, std::vector<uint32_t>(16), data); };
    auto pcx1 = [](const std::string& data) { return Pcx(1, 1, 12, 2, 2, data); };
    struct Case { const char* name; bool bmp; std::string file; int rc; };
    // The rule is whether a pixel is missing, not whether a byte is. With 12 pixels a row, the
    // byte 0x66 covers 8 of them and the file is refused. With 8 pixels a row the second byte is
    // mere padding and may be absent.
    const Case cases[] = {
        {"rle8 cut after the first run", true, rle8(std::string("\x02\x08", 2)), 7},
        {"rle8 cut in the last row", true, rle8(std::string("\x04\x01\0\0\x04\x02\0\0\x02\x03", 10)), 7},
        {"rle8 cut inside an absolute run", true, rle8(std::string("\0\x04\x01\x02", 4)), 7},
        {"rle8 cut inside a delta", true, rle8(std::string("\0\x02\x01", 3)), 7},
        {"rle8 cut between count and value", true, rle8(std::string("\x04", 1)), 7},
        {"rle8 every row ended, no end code", true, rle8(std::string("\x04\x01\0\0\x04\x02\0\0\x04\x03\0\0", 12)), 0},
        {"rle8 last row given to its width, no end code", true, rle8(std::string("\x04\x01\0\0\x04\x02\0\0\x04\x03", 10)), 0},
        {"rle4 cut in the first row", true, rle4(std::string("\x04\x11", 2)), 7},
        {"rle4 cut inside an absolute run", true, rle4(std::string("\x08\x11\0\0\0\x06\x12", 7)), 7},
        {"rle4 last row given to its width, no end code", true, rle4(std::string("\x08\x11\0\0\x08\x22", 6)), 0},
        {"pcx 1-bit cut after the first line", false, pcx1(std::string("\x55\x55", 2)), 7},
        {"pcx 1-bit cut inside the last line's pixels", false, pcx1(std::string("\x55\x55\x66", 3)), 7},
        {"pcx 1-bit cut between run count and value", false, pcx1(std::string("\x55\x55\xC2", 3)), 7},
        {"pcx 1-bit whole", false, pcx1(std::string("\x55\x55\x66\x77", 4)), 0},
        {"pcx 24-bit cut before the blue plane", false, Pcx(8, 3, 2, 1, 2, std::string("\x01\x02\x03\x04", 4)), 7},
        {"pcx 24-bit whole", false, Pcx(8, 3, 2, 1, 2, std::string("\x01\x02\x03\x04\x05\x06", 6)), 0},
        {"pcx 1-bit last padding byte missing", false, Pcx(1, 1, 8, 2, 2, std::string("\x55\x00\x66", 3)), 0},
    };
    for (const auto& c : cases) {
        int rc;
        // Both readers must give the same code for the same kind of damage, so one table serves
        // them.
        if (c.bmp) {
            img::TDIBFile r;
            rc = LoadBytes(r, c.file);
        } else {
            img::TPCX r;
            rc = LoadBytes(r, c.file);
        }
        EXPECT_EQ(rc, c.rc) << c.name;
    }
}

TEST(JpegLoader, RejectsWhatIsNoJpeg) {
    EXPECT_FALSE(img::LoadJpegFromMemory(Span(std::string("BM not a jpeg at all"))));
    // A file that cannot be opened is named by its native path.
    const auto missing = testenv::Root() / "missing.jpg";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(img::LoadJpegAsDib(plat::ToWindowsPath(missing)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "can't open " + missing.string() + "\n");
}

// Files made by cjpeg, then cut or damaged as the test says. The library only
// warns about what it cannot decode and fills those pixels with grey: a file
// that loses pixels gives no picture and its cause; a warning that loses none
// (extraneous bytes before a marker, a missing end marker) leaves the picture
// as djpeg decodes it.
TEST(JpegLoader, FilesThatLosePixelsGiveNoPicture) {
    for (const char* tool : {"cjpeg", "djpeg"})
        if (!imgtest::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    const auto dir = testenv::MakeDir("jpeg-damage");
    imgtest::Rgb src;
    src.w = 96;
    src.h = 80;
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            for (int c = 0; c < 3; ++c) src.px.push_back(uint8_t((x * 7 + y * 3 + c * 50 + (x * y) % 37) & 0xFF));
    imgtest::WritePpm(dir / "src.ppm", src);
    // Runs cjpeg on the common source picture with the given options and returns the file, which
    // is collected from the program's standard output.
    auto make = [&](const char* name, std::vector<std::string> options) {
        options.insert(options.begin(), "cjpeg");
        options.push_back((dir / "src.ppm").string());
        const auto file = dir / name;
        EXPECT_EQ(imgtest::Run(options, file.string()), 0) << name;
        return imgtest::ReadAll(file);
    };
    const std::string base = make("base.jpg", {"-quality", "90"}), progressive = make("prog.jpg", {"-progressive"}),
                      arithmetic = make("arith.jpg", {"-arithmetic"}), restarts = make("rst.jpg", {"-restart", "1"});
    // Behind the two marker bytes comes the length of the scan header, high byte first, which
    // counts itself. Adding it leads to the first byte of compressed data.
    auto scanStart = [](const std::string& f) {
        const size_t sos = f.find("\xFF\xDA");
        return sos + 2 + (uint8_t(f[sos + 2]) << 8 | uint8_t(f[sos + 3]));
    };
    auto cut = [](const std::string& f) { return f.substr(0, f.size() * 3 / 4); };
    // Overwrites bytes halfway between the scan's start and the end of the file, so the length
    // stays the same and the headers stay whole.
    auto scanMiddle = [&](const std::string& f, const std::string& with) {
        std::string d = f;
        d.replace((scanStart(f) + f.size()) / 2, with.size(), with);
        return d;
    };
    using img::JpegFault;
    struct Case {
        const char* name;
        std::string bytes;
        JpegFault fault;
    };
    // The inner search finds the last scan and the outer one the scan before it. Cutting there
    // loses two complete scans but leaves no scan broken off.
    const size_t lastScans = progressive.rfind("\xFF\xDA", progressive.rfind("\xFF\xDA") - 1);
    // Restart markers count from D0 to D7 in turn. The case below replaces D3 by D5, which keeps
    // the length and breaks the sequence.
    const size_t restart3 = restarts.find("\xFF\xD3", scanStart(restarts));
    const Case cases[] = {
        {"whole", base, JpegFault::None},
        {"cut inside its scan", cut(base), JpegFault::EndsEarly},
        {"only its end marker missing", base.substr(0, base.size() - 2), JpegFault::None},
        {"a marker inside its scan", scanMiddle(base, "\xFF\xD0"), JpegFault::Damaged},
        {"extraneous bytes before a marker", base.substr(0, base.find("\xFF\xDB")) + "\x12\x34\x56" +
                                                 base.substr(base.find("\xFF\xDB")),
         JpegFault::None},
        {"restart marker out of order", restarts.substr(0, restart3) + "\xFF\xD5" + restarts.substr(restart3 + 2),
         JpegFault::Damaged},
        {"progressive, whole", progressive, JpegFault::None},
        {"progressive, cut between scans", progressive.substr(0, lastScans), JpegFault::EndsEarly},
        {"progressive, cut inside a scan", cut(progressive), JpegFault::EndsEarly},
        {"arithmetic, whole", arithmetic, JpegFault::None},
        {"arithmetic, cut", cut(arithmetic), JpegFault::EndsEarly},
        {"bitmap bytes", "BM not a jpeg at all", JpegFault::NotJpeg},
    };
    // Silences the library's messages during the loop. They have to be switched on again before
    // the capture at the end, which expects one.
    img::SetJpegMessages(false);
    for (const Case& c : cases) {
        // The diagnosis and the loader are asked separately and must agree: a picture comes back
        // exactly when the fault is None.
        EXPECT_EQ(int(img::DiagnoseJpeg(Span(c.bytes))), int(c.fault)) << c.name;
        plat::HGlobal block = img::LoadJpegFromMemory(Span(c.bytes));
        ASSERT_EQ(bool(block), c.fault == JpegFault::None) << c.name;
        if (!block) continue;
        const auto file = testenv::WriteFile("jpeg-damage/damaged.jpg", c.bytes), ref = dir / "ref.ppm";
        const int rc = imgtest::Run({"djpeg", "-pnm", file.string()}, ref.string());
        ASSERT_TRUE(rc == 0 || rc == 2) << c.name;  // 2: decoded with warnings
        const imgtest::Diff d = imgtest::Compare(imgtest::FromDib(*block), imgtest::ReadPnm(ref));
        EXPECT_TRUE(d.sizeMatch) << c.name;
        // Not a single value may differ from djpeg, including the files that decode with a
        // warning.
        EXPECT_EQ(d.max, 0) << c.name;
    }
    img::SetJpegMessages(true);
    // The library's message of the lost pixels is put out.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(img::LoadJpegFromMemory(Span(scanMiddle(base, "\xFF\xD0"))));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Corrupt JPEG data: premature end of data segment\n");
}

// A pack holding only the smallest steps, filled with one neutral colour.
std::string PcdPack(int steps) {
    // Each step takes one and a half bytes a pixel, one for brightness and a quarter for each of
    // two colour channels. The smallest ends at 8192 + 36864 = 45056, and the pack is cut right
    // behind the last step it holds.
    static const uint64_t ends[3] = {8192 + 192 * 128 * 3 / 2, 47104 + 384 * 256 * 3 / 2, 196608 + 768 * 512 * 3 / 2};
    std::string s(size_t(ends[steps - 1]), '\0');
    // The mark the loader looks for; the last check of the following test fills 4000 bytes without
    // it and is refused.
    std::memcpy(&s[2048], "PCD_IPI", 7);
    const uint64_t starts[3] = {8192, 47104, 196608};
    const int widths[3] = {192, 384, 768};
    for (int st = 0; st < steps; ++st)
        for (int pair = 0; pair < (st == 0 ? 64 : st == 1 ? 128 : 256); ++pair) {
            char* p = &s[size_t(starts[st] + uint64_t(pair) * 3 * widths[st])];
            std::memset(p, 100, size_t(2 * widths[st]));
            // 156 and 137 are the neutral values of the two channels, so the colour terms drop out
            // and the result is grey.
            std::memset(p + 2 * widths[st], 156, size_t(widths[st] / 2));
            std::memset(p + 2 * widths[st] + widths[st] / 2, 137, size_t(widths[st] / 2));
        }
    return s;
}

TEST(PhotoCd, StepsFallbackAndFormats) {
    const std::string pack = PcdPack(3);
    struct Case { int resolution; int format; bool ok; int w; int bits; int usedResolution; };
    // Formats 2 and 3 give 24 bits, 0 and 1 give 8, and 4 is refused. The pack has steps 0 to 2,
    // so a request for 3 ends at 2, and the resolution field is changed to the step really used.
    const Case cases[] = {
        {3, 2, true, 768, 24, 2}, {0, 2, true, 192, 24, 0}, {1, 3, true, 384, 24, 1},
        {2, 1, true, 768, 8, 2},  {0, 0, true, 192, 8, 0},  {2, 4, false, 0, 0, 2},
    };
    for (const auto& c : cases) {
        img::TKPCD pcd;
        pcd.resolution = c.resolution;
        pcd.format = c.format;
        ASSERT_EQ(pcd.LoadMemory(Span(pack)), c.ok) << c.resolution << "/" << c.format;
        EXPECT_EQ(pcd.resolution, c.usedResolution);
        if (!c.ok) continue;
        // The picture is moved out of the loader, so the dib owns it from here on.
        plat::TDib dib(std::move(pcd.picture));
        ASSERT_TRUE(dib.Valid());
        EXPECT_EQ(dib.Width(), c.w);
        EXPECT_EQ(dib.BitsPixel(), c.bits);
        if (c.bits == 24) {
            // Neutral chroma: grey of 1.3584 x 100.
            EXPECT_EQ(dib.Row(5)[0], 135);
            EXPECT_EQ(dib.Row(5)[2], 135);
        }
    }
    // Only Base/16 present: asking for step 3 falls back to 0; failing without fallback.
    img::TKPCD small;
    ASSERT_TRUE(small.LoadMemory(Span(PcdPack(1))));
    EXPECT_EQ(small.resolution, 0);
    img::TKPCD strict;
    // With fallback 0 a missing step is an error, although a smaller one is there.
    strict.fallback = 0;
    EXPECT_FALSE(strict.LoadMemory(Span(PcdPack(1))));
    img::TKPCD up;
    up.fallback = 1;
    // Step 1 is missing and step 0 is present. A fallback of 1 does not go down to it, so the load
    // fails.
    up.resolution = 1;
    EXPECT_FALSE(up.LoadMemory(Span(PcdPack(1))));
    // Loading twice frees the first picture first.
    img::TKPCD twice;
    ASSERT_TRUE(twice.LoadMemory(Span(pack)));
    ASSERT_TRUE(twice.LoadMemory(Span(pack)));
    EXPECT_TRUE(twice.picture);
    EXPECT_FALSE(img::TKPCD().LoadMemory(Span(std::string(4000, 'x'))));
}

TEST(PhotoCd, ColourConversion) {
    // Y 100 with C1 156 and C2 200: red 1.3584 x 100 + 1.8215 x 63, and so on.
    std::string pack = PcdPack(1);
    // A pair takes 3 * 192 = 576 bytes. 384 of them are brightness and 96 the first channel, so
    // the second channel starts at 480.
    for (int pair = 0; pair < 64; ++pair) std::memset(&pack[size_t(8192 + pair * 576 + 384 + 96)], 200, 96);
    img::TKPCD pcd;
    pcd.resolution = 0;
    ASSERT_TRUE(pcd.LoadMemory(Span(pack)));
    plat::TDib dib(std::move(pcd.picture));
    const uint8_t* px = dib.Row(10) + 3 * 20;
    // 135.84 + 114.75 = 250.59, cut to 250. Blue does not depend on the second channel and stays
    // at the grey value of 135.
    EXPECT_EQ(px[2], 250);
    EXPECT_EQ(px[1], 77);
    EXPECT_EQ(px[0], 135);
}

// Files of a few bytes whose headers claim hundreds of megabytes: refused from
// what the bytes can decode to, before the picture is allocated. Run in a child
// whose address space is capped, so an allocation of the claimed size fails there.
std::vector<std::tuple<const char*, std::string, int>> TinyFilesClaimingHugePictures() {
    std::vector<std::tuple<const char*, std::string, int>> out;
    // PCX 30000 x 30000, 8 bits: one data byte and the palette (898 bytes).
    Bytes pcx;
    pcx.u8(10).u8(5).u8(1).u8(8).u16(0).u16(0).u16(29999).u16(29999).u16(72).u16(72).zeros(48);
    // The one data byte, 0xC1, is a run count whose value never comes. Header, this byte, the
    // marker and the palette make 128 + 1 + 1 + 768 = 898.
    pcx.u8(0).u8(1).u16(30000).zeros(128 - 68).u8(0xC1).u8(12).zeros(768);
    out.emplace_back("PCX 898 bytes", pcx.s, 7);
    // Targa 20000 x 15000 run-length, 24 bits: ten bytes of packets (28 bytes).
    Bytes tga;
    tga.u8(0).u8(0).u8(10).u16(0).u16(0).u8(0).u16(0).u16(0).u16(20000).u16(15000).u8(24).u8(0);
    // Two full runs of 128 pixels and a third that breaks off, against 300 million pixels claimed.
    tga.str(std::string("\xFF\1\2\3\xFF\1\2\3\x81\1", 10));
    out.emplace_back("Targa 28 bytes", tga.s, 7);
    // BMP 4 x 16.7 million, 32 bits, 1 KB.
    out.emplace_back("BMP height 16.7 million", Bmp(40, 4, 16777215, 32, 0, 0, {}, std::string(1024 - 54, '\1')), 7);
    // BMP run-length 1000 x 500000, 8 bits, 1 KB of runs.
    out.emplace_back("BMP RLE8 1 KB", Bmp(40, 1000, 500000, 8, 1, 2, {0, 0xFFFFFF}, std::string(1024 - 62, '\x01')), 7);
    // TIFF 20000 x 20000 grey in one LZW strip of 4 bytes.
    out.emplace_back("TIFF LZW 4 bytes",
                     Tiff(true, {{256, 3, 1, 20000}, {257, 3, 1, 20000}, {258, 3, 1, 8}, {259, 3, 1, 5}, {262, 3, 1, 1},
                                 {273, 4, 1, 8 + 2 + 12 * 8 + 4}, {277, 3, 1, 1}, {279, 4, 1, 4}},
                          std::string("\x80\0\0\0", 4)), 7);
    // GIF image 20000 x 20000 from five bytes of codes, on the largest screen read
    // and on a screen of its own size, which is refused first.
    const std::string hugeImage("\x2C\0\0\0\0\x20\x4E\x20\x4E\0\x02\x05\x44\x01\x00\x00\x00\x00", 18);
    // The screen is at the limit and accepted, so the image data decides and gives 17. On the next
    // screen, 20000 x 20000, the size is refused with 1 before the image is looked at.
    out.emplace_back("GIF 20000 x 20000 image", Gif(8192, 8192, 1, hugeImage), 17);
    out.emplace_back("GIF 20000 x 20000 screen", Gif(20000, 20000, 1, hugeImage), 1);
    out.emplace_back("GIF screen 0 x 0", Gif(0, 0, 1, GifImage(0, 0, 1, 1, {0})), 6);
    return out;
}

// Picks the reader by the first word of the case's name. A new case must begin with one of these
// words, or it goes to the GIF reader.
int LoadAny(const std::string& name, const std::string& bytes) {
    img::TByteFile f(Span(bytes));
    if (name.starts_with("PCX")) { img::TPCX r; return r.LoadFromFile(f, nullptr); }
    if (name.starts_with("Targa")) { img::TTGA r; return r.LoadFromFile(f, nullptr); }
    if (name.starts_with("BMP")) { img::TDIBFile r; return r.LoadFromFile(f, nullptr); }
    if (name.starts_with("TIFF")) { img::TTIF r; return r.LoadFromFile(f, nullptr); }
    img::TGIF r;
    return r.LoadFromFile(f, nullptr);
}

TEST(ReaderRefusals, TinyFilesUnderAMemoryLimit) {
    const auto cases = TinyFilesClaimingHugePictures();
    int n = 0;
    for (const auto& [name, bytes, rc] : cases) {
        const std::string kind = std::string(name).starts_with("PCX") ? "pcx" : std::string(name).starts_with("Targa") ? "tga"
                               : std::string(name).starts_with("BMP") ? "bmp" : std::string(name).starts_with("TIFF") ? "tif" : "gif";
        // Done before the fork, so the seeds are written without the memory limit.
        imgtest::Seed("img_" + kind + "_fuzz/tiny" + std::to_string(++n), bytes);
    }
    // The limit is set in a child, because the test process could not continue normally under it.
    // An allocation that kills the child then shows as a signal in the parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__)
        // What the process maps now plus 96 MB: the claimed pictures cannot be allocated.
        long pages = 0;
        // The first number of statm is the size of the address space in pages. The block is left
        // out under AddressSanitizer, which reserves a huge range of addresses for itself.
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        const rlim_t cap = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(96) << 20);
        const rlimit lim{cap, cap};
        setrlimit(RLIMIT_AS, &lim);
#endif
        // The child must not use the test macros, as their results would stay in its copy of the
        // process. It prints to stderr and returns the number of wrong cases, eight at most, as
        // its exit status.
        int wrong = 0;
        for (const auto& [name, bytes, rc] : cases) {
            const int got = LoadAny(name, bytes);
            if (got != rc) {
                std::fprintf(stderr, "%s: %d, expected %d\n", name, got, rc);
                ++wrong;
            }
        }
        // Leaves without exit handlers and without flushing stdio buffers copied from the parent,
        // whose contents would otherwise come out twice.
        _exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has meaning only after a normal end, so this has to be settled before the
    // next line reads it.
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "cases with the wrong result (see stderr)";
}

TEST(LoadImage, ExtensionRules) {
    struct Case { const char* name; bool isImage; };
    // The part behind the last dot of the file name counts, in any case. A dot in a folder name
    // does not, and a name may consist of the extension alone.
    const Case cases[] = {{"x.Gif", true}, {"x.gif.bak", false}, {"noext", false}, {"a.JPEG", false},
                          {"C:\\DIR.BMP\\file", false}, {"pic.pcd", true}, {".emf", true}};
    for (const auto& c : cases) EXPECT_EQ(img::IsImageFileName(c.name), c.isImage) << c.name;
    EXPECT_FALSE(img::IsImageFileName(nullptr));
    // Names past the 260 characters of a Windows path.
    const std::string longName = std::string(300, 'n');
    EXPECT_TRUE(img::IsImageFileName((longName + ".tif").c_str()));
    // Here the part behind the dot is "tif" with 300 more letters, which is no known extension.
    EXPECT_FALSE(img::IsImageFileName((longName + ".tif" + longName).c_str()));
    // The list is replaced by every row's extensions, each once, in the
    // loader's order; a format added takes its own place among these.
    std::vector<std::string> list{"old"};
    img::AddImageExtensions(list);
    const std::vector<std::string> known{".WMF", ".EMF", ".BMP", ".DIB", ".PCX", ".TGA", ".GIF", ".TIF", ".PCD", ".JPG"};
    std::vector<std::string> seen;
    for (const std::string& ext : list) {
        EXPECT_TRUE(img::IsImageFileName(("x" + ext).c_str())) << ext;
        EXPECT_EQ(std::count(list.begin(), list.end(), ext), 1) << ext;
        // Extensions outside the known ones are skipped, so the comparison tests their relative
        // order and does not fail when a format is added.
        if (std::find(known.begin(), known.end(), ext) != known.end()) seen.push_back(ext);
    }
    EXPECT_EQ(seen, known);
}

TEST(LoadImage, ReaderChosenInFileNameOnly) {
    const std::string bmp = Bmp(40, 1, 1, 24, 0, 0, {}, std::string("\1\2\3\0", 4));
    const std::string gif = Gif(1, 1, 1, GifImage(0, 0, 1, 1, {1}));
    const auto dir = testenv::MakeDir("PICS.GIF");
    struct Case { std::string path; std::string bytes; int error; };
    // Unlike the extension test above, the choice of reader accepts an extension inside the file
    // name: x.gif.bak is read as GIF. X.BMP.GIF goes to the BMP reader, which finds no BMP
    // signature and returns 5, and .TIFF is matched through .TIF.
    const Case cases[] = {
        {"a.bmp", bmp, 0},
        {"x.gif.bak", gif, 0},
        {"X.BMP.GIF", gif, 5},
        {"PICS.GIF/A.BMP", bmp, 0},
        {"PICS.GIF/A.JPG", bmp, -1},  // the folder's ".GIF" does not count: JPEG loader, no code
        {"IMAGE.TIFF", bmp, 19},
        {"PHOTO.JPEG", bmp, -1},
        {"missing.bmp", "", 8},
    };
    for (const auto& c : cases) {
        // An empty text stands for a file that is not written, so the path is missing and the load
        // gives 8.
        const auto path = c.bytes.empty() ? testenv::Root() / c.path : testenv::WriteFile(c.path, c.bytes);
        int error = 0;
        plat::HGlobal block = img::LoadImageAsDibCode(plat::ToWindowsPath(path), error);
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(bool(block), c.error == 0) << c.path;
    }
    EXPECT_FALSE(img::LoadImageAsDib(""));
}

}  // namespace

namespace {

// A device-dependent bitmap copied at its own depth, rows bottom-up as in any packed DIB.
TEST(DdbCopy, KeepsTheBitmapsDepthRowsAndColours) {
    QImage mono(10, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    mono.setPixel(0, 0, 1);  // top row, first pixel white
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(10, 20, 30), qRgb(40, 50, 60), qRgb(70, 80, 90)});
    indexed.fill(0);
    indexed.setPixel(2, 0, 2);
    QImage rgb555(3, 2, QImage::Format_RGB555);
    rgb555.fill(qRgb(0, 0, 0));
    rgb555.setPixel(1, 0, qRgb(255, 0, 0));
    QImage rgb888(3, 2, QImage::Format_RGB888);
    rgb888.fill(qRgb(0, 0, 0));
    rgb888.setPixel(1, 0, qRgb(1, 2, 3));
    QImage rgb32(3, 2, QImage::Format_RGB32);
    rgb32.fill(qRgb(0, 0, 0));
    rgb32.setPixel(1, 0, qRgb(1, 2, 3));
    // The cases hold references to the images above, which must therefore stay alive and in place
    // until the loop is done.
    struct Case {
        const char* name;
        const QImage& bitmap;
        int bitCount;
        std::vector<uint8_t> topRowStart;   // first bytes of the picture's top row (the block's last row)
        std::vector<uint32_t> table;        // 0x00RRGGBB
    } cases[] = {
        {"1 bit", mono, 1, {0x80, 0x00}, {0x000000, 0xFFFFFF}},
        {"8 bits", indexed, 8, {0, 0, 2}, {0x0A141E, 0x28323C, 0x46505A}},
        {"16 bits, 5-5-5", rgb555, 16, {0, 0, 0x00, 0x7C}, {}},
        {"24 bits", rgb888, 24, {0, 0, 0, 3, 2, 1}, {}},
        {"32 bits", rgb32, 32, {0, 0, 0, 0xFF, 3, 2, 1}, {}},
    };
    for (const Case& c : cases) {
        img::TDIBFile copy(c.bitmap);
        ASSERT_NE(copy.Block(), nullptr) << c.name;
        const auto& h = Header(copy);
        EXPECT_EQ(h.biBitCount, c.bitCount) << c.name;
        EXPECT_EQ(h.biWidth, c.bitmap.width()) << c.name;
        EXPECT_EQ(h.biHeight, c.bitmap.height()) << c.name;
        EXPECT_EQ(h.biCompression, 0u) << c.name;
        // The block is bottom-up and the QImage top-down, so the image's row 0 is the last row of
        // the block.
        const uint8_t* top = copy.Bits() + copy.RowBytes() * size_t(c.bitmap.height() - 1);
        EXPECT_EQ(std::vector<uint8_t>(top, top + c.topRowStart.size()), c.topRowStart) << c.name;
        for (size_t i = 0; i < c.table.size(); ++i) {
            const plat::RGBQUAD q = copy.Table()[i];
            EXPECT_EQ(uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue, c.table[i]) << c.name << " " << i;
        }
    }
    // A palette of 1 to 256 colours gives the table.
    img::TPalette palette({{200, 0, 0, 0}, {0, 0, 200, 0}});
    // The palette takes the place of the bitmap's own black and white table: entry 0 becomes red
    // 200 and entry 1 blue 200.
    img::TDIBFile withPalette(mono, &palette);
    ASSERT_NE(withPalette.Block(), nullptr);
    EXPECT_EQ(withPalette.Table()[0].rgbRed, 200);
    EXPECT_EQ(withPalette.Table()[1].rgbBlue, 200);
}

TEST(DdbCopy, ProbeBmpFileAnswersForAnyName) {
    // The answer does not depend on the file: a path that does not exist and an empty name both
    // give true, and null gives false.
    EXPECT_TRUE(img::ProbeBmpFile("C:\\gibt\\es\\nicht.bmp"));
    EXPECT_TRUE(img::ProbeBmpFile(""));
    EXPECT_FALSE(img::ProbeBmpFile(nullptr));
}

}  // namespace
