/*
 * Converts device-independent bitmaps held in global memory blocks between 1, 4, 8 and 24 bits,
 * turns them grey and reduces their colours. Each converter first checks its input through a
 * DibView, then fills a newly made block, and gives null if the depth does not fit or no block can
 * be made. Longer conversions are chained from single steps through temporary blocks. Colour
 * reduction sorts pixels into 32768 cells of 5 bits per channel, maps each cell to a palette
 * index, and can spread the error with Diffuse. MakeDibGrey and the two DitherDib functions change
 * the caller's block itself.
 */
#include "dibproc/DibConvert.h"

#include "bytes/ByteWriter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace img {

// Optional hook, called when MakeDibGrey gets an unknown method; while it is null, that case stays
// silent.
void (*gDibBeep)() = nullptr;

namespace {

// An uncompressed block of the given depth, checked; false otherwise.
bool ViewDepth(const GlobalBlock* block, DibView& v, int bits) {
    // The depth is read only after ViewDib has succeeded, since v means nothing before that.
    return ViewDib(block, v) && v.h.biBitCount == bits;
}

// Takes size and resolution over from the source; only depth and colour count differ. Callers must
// test the result for null.
HGlobal NewLike(const DibView& v, int bits, uint32_t colors) {
    return NewDibBlock(v.h.biWidth, v.h.biHeight, bits, colors, colors, v.h.biXPelsPerMeter, v.h.biYPelsPerMeter);
}

// The colour table starts right behind the 40-byte header.
RGBQUAD* TableOf(GlobalBlock& b) { return reinterpret_cast<RGBQUAD*>(b.Lock() + 40); }
uint8_t* BitsOf(GlobalBlock& b) { return GetDibBlockPixels(&b); }

uint8_t Clamp255(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }
// The weights add up to 256, so the shift by 8 keeps the result in 0 to 255: white gives 255, pure
// green 38505 >> 8 = 150.
uint8_t Luma(int r, int g, int b) { return uint8_t((77 * r + 151 * g + 28 * b) >> 8); }
// Packs the upper five bits of each channel into an index from 0 to 32767, red highest. For (255,
// 128, 8) that is 31 << 10 | 16 << 5 | 1 = 32257. MedianCut and the palette searches rely on this
// layout.
int Cell(int r, int g, int b) { return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }

// Error diffusion over a 24-bit picture (changed in place), top image row first:
// 3/8 to the right, 3/8 below, 1/4 below right. choose(r, g, b, out rgb) -> index;
// put(x, storage row, index) stores it.
template <class Choose, class Put>
void Diffuse(GlobalBlock& src, Choose choose, Put put) {
    // The view is not checked again here: callers must pass a block already known to be 24-bit.
    DibView v;
    ViewDib(&src, v);
    uint8_t* bits = BitsOf(src);
    const int w = v.h.biWidth, h = v.h.biHeight;
    auto spread = [](uint8_t* p, const int e[3], int num, int den) {
        // The division truncates towards zero and the sum is clamped, so a little error may get
        // lost. An error of 100 is passed on as 37, 37 and 25.
        for (int c = 0; c < 3; ++c) p[c] = Clamp255(p[c] + e[c] * num / den);
    };
    // Rows are stored bottom-up, so the top image row is the last one in storage and the row below
    // it lies one stride earlier. This order lets each pixel collect its error from the left and
    // from above before it is chosen.
    for (int y = h - 1; y >= 0; --y) {
        uint8_t* row = bits + size_t(y) * v.stride;
        uint8_t* below = y > 0 ? row - v.stride : nullptr;
        for (int x = 0; x < w; ++x) {
            uint8_t* p = row + 3 * size_t(x);
            int got[3];  // blue, green, red of the chosen colour
            const int index = choose(p[2], p[1], p[0], got);
            put(x, y, index);
            // Measured against the pixel as already changed by its neighbours, so errors carry on
            // across the picture. Both arrays are in blue, green, red order.
            const int e[3] = {p[0] - got[0], p[1] - got[1], p[2] - got[2]};
            // Shares that would fall outside the right or bottom edge are dropped.
            if (x + 1 < w) spread(p + 3, e, 3, 8);
            if (below) {
                spread(below + 3 * size_t(x), e, 3, 8);
                if (x + 1 < w) spread(below + 3 * size_t(x + 1), e, 1, 4);
            }
        }
    }
}

}  // namespace

// Widens each bit to a nibble with the same index, so the source's two colours keep their places
// at the start of the 16-entry table.
HGlobal Dib1To4(const GlobalBlock* block) {
    DibView v;
    if (!ViewDepth(block, v, 1)) return nullptr;
    HGlobal out = NewLike(v, 4, 16);
    if (!out) return nullptr;
    // A source table may hold fewer entries than its depth allows, so no more than it has are
    // copied.
    std::memcpy(TableOf(*out), v.Table(), 4 * std::min<size_t>(v.colors, 2));
    const size_t ds = plat::DibRowBytes(v.h.biWidth, 4);
    uint8_t* d = BitsOf(*out);
    for (int y = 0; y < v.h.biHeight; ++y) {
        const uint8_t* s = v.StoredRow(y);
        uint8_t* o = d + size_t(y) * ds;
        for (int x = 0; x < v.h.biWidth; ++x) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            const unsigned bit = (s[x / 8] >> (7 - x % 8)) & 1;
            // The even pixel goes into the high nibble, the odd one into the low. The |= needs
            // pixel bytes that start at zero.
            o[x / 2] |= uint8_t((x & 1) ? bit : bit << 4);
        }
    }
    return out;
}

// Gives each nibble a byte of its own and keeps the index, so the table is copied unchanged. A
// source byte 0x3A becomes the pixels 3 and 10.
HGlobal Dib4To8(const GlobalBlock* block) {
    DibView v;
    if (!ViewDepth(block, v, 4)) return nullptr;
    HGlobal out = NewLike(v, 8, 256);
    if (!out) return nullptr;
    std::memcpy(TableOf(*out), v.Table(), 4 * std::min<size_t>(v.colors, 16));
    const size_t ds = plat::DibRowBytes(v.h.biWidth, 8);
    uint8_t* d = BitsOf(*out);
    for (int y = 0; y < v.h.biHeight; ++y) {
        const uint8_t* s = v.StoredRow(y);
        uint8_t* o = d + size_t(y) * ds;
        for (int x = 0; x < v.h.biWidth; ++x) o[x] = uint8_t((x & 1) ? s[x / 2] & 15 : s[x / 2] >> 4);
    }
    return out;
}

// Replaces each index by its table colour; the result has no table.
HGlobal Dib8To24(const GlobalBlock* block) {
    DibView v;
    if (!ViewDepth(block, v, 8)) return nullptr;
    HGlobal out = NewLike(v, 24, 0);
    if (!out) return nullptr;
    const size_t ds = plat::DibRowBytes(v.h.biWidth, 24);
    uint8_t* d = BitsOf(*out);
    const RGBQUAD* t = v.Table();
    for (int y = 0; y < v.h.biHeight; ++y) {
        const uint8_t* s = v.StoredRow(y);
        uint8_t* o = d + size_t(y) * ds;
        for (int x = 0; x < v.h.biWidth; ++x, o += 3) {
            // The test also keeps the read of t inside the table. The loop header still moves o
            // on, so later pixels stay in place.
            if (s[x] >= v.colors) continue;  // an index past the table stays black
            const RGBQUAD& c = t[s[x]];
            o[0] = c.rgbBlue;
            o[1] = c.rgbGreen;
            o[2] = c.rgbRed;
        }
    }
    return out;
}

// Goes through a temporary 4-bit block, held until the second step is done; a failure in either
// step gives null. The two functions below chain their steps in the same way.
HGlobal Dib1To8(const GlobalBlock* block) {
    HGlobal four = Dib1To4(block);
    return four ? Dib4To8(four.get()) : nullptr;
}
HGlobal Dib1To24(const GlobalBlock* block) {
    HGlobal eight = Dib1To8(block);
    return eight ? Dib8To24(eight.get()) : nullptr;
}
HGlobal Dib4To24(const GlobalBlock* block) {
    HGlobal eight = Dib4To8(block);
    return eight ? Dib8To24(eight.get()) : nullptr;
}

// A 24-bit picture becomes a new 8-bit one. With up to 8 bits, a copy of the same depth is
// returned in which only the table turns grey and the pixel indices stay. Other depths give null.
HGlobal DibToGrey(const GlobalBlock* block) {
    DibView v;
    if (!ViewDib(block, v)) return nullptr;
    if (v.h.biBitCount == 24) {
        HGlobal out = NewLike(v, 8, 256);
        if (!out) return nullptr;
        RGBQUAD* t = TableOf(*out);
        // Entry i is grey level i, so the loop below can store the brightness directly as the
        // index.
        for (int i = 0; i < 256; ++i) t[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
        const size_t ds = plat::DibRowBytes(v.h.biWidth, 8);
        uint8_t* d = BitsOf(*out);
        for (int y = 0; y < v.h.biHeight; ++y) {
            const uint8_t* s = v.StoredRow(y);
            uint8_t* o = d + size_t(y) * ds;
            for (int x = 0; x < v.h.biWidth; ++x, s += 3) o[x] = Luma(s[2], s[1], s[0]);
        }
        return out;
    }
    if (v.h.biBitCount > 8) return nullptr;
    HGlobal out = CopyDibBlock(block);
    if (!out) return nullptr;
    RGBQUAD* t = TableOf(*out);
    for (uint32_t i = 0; i < v.colors; ++i) {
        const uint8_t g = Luma(t[i].rgbRed, t[i].rgbGreen, t[i].rgbBlue);
        t[i] = {g, g, g, t[i].rgbReserved};
    }
    return out;
}

// Works in place and returns the same block, not a new one. An unknown method leaves the picture
// as it was, and so does a depth above 8 other than 24. The factors a, b and c count only for
// kGreyWeighted.
GlobalBlock* MakeDibGrey(GlobalBlock* block, int method, bool invert, double a, double b, double c) {
    DibView v;
    if (!ViewDib(block, v)) return nullptr;
    if (method < kGreyMax || method > kGreyWeighted) {
        if (gDibBeep) gDibBeep();
        return block;
    }
    // Computes the level before writing any channel. The mean divides each channel first, so (100,
    // 100, 100) gives 33 * 3 = 99. The weighted sum is clamped before the conversion to int, so
    // factors of any size or sign end within 0 to 255.
    auto grey = [&](uint8_t* blue, uint8_t* green, uint8_t* red) {
        int g;
        if (method == kGreyMax)
            g = std::max({*red, *green, *blue});
        else if (method == kGreyMean)
            g = *red / 3 + *green / 3 + *blue / 3;
        else
            g = int(std::clamp(a * *red + b * *green + c * *blue, 0.0, 255.0));
        // The level is within 0 to 255 by now, so its inverse is too.
        if (invert) g = 255 - g;
        *blue = *green = *red = uint8_t(g);
    };
    // Up to 8 bits, changing the table recolours the whole picture without touching a pixel.
    if (v.h.biBitCount <= 8) {
        RGBQUAD* t = TableOf(*block);
        for (uint32_t i = 0; i < v.colors; ++i) grey(&t[i].rgbBlue, &t[i].rgbGreen, &t[i].rgbRed);
    } else if (v.h.biBitCount == 24) {
        uint8_t* bits = BitsOf(*block);
        for (int y = 0; y < v.h.biHeight; ++y) {
            uint8_t* p = bits + size_t(y) * v.stride;
            for (int x = 0; x < v.h.biWidth; ++x, p += 3) grey(p, p + 1, p + 2);
        }
    }
    return block;
}

// The grey path checks the depth itself, because DibToGrey also accepts pictures with a table and
// would return those in their own depth.
HGlobal Dib24To8(const GlobalBlock* block, bool grey) {
    return grey ? (GetDibBlockBitCount(block) == 24 ? DibToGrey(block) : nullptr)
                : QuantizeDib24(block, 8, kQuantDither | kQuantMedianCut);
}

// ---- Colour reduction ----

namespace {

// A palette colour; both ways of choosing one yield multiples of 8 from 0 to 248.
struct Rgb3 {
    int r, g, b;
};

// Builds a palette by splitting the colour cube into boxes of roughly equal pixel count and
// averaging each box. It holds references only, so the histogram and the output list must outlive
// it.
class MedianCut {
public:
    MedianCut(const std::vector<uint32_t>& hist, std::vector<Rgb3>& out) : hist_(hist), out_(out) {}

    // The bounds are cell coordinates from 0 to 31, both inclusive, and count must be the number
    // of pixels inside them. At most share colours are appended; an empty box adds none, so the
    // palette can come out shorter than asked for.
    void Box(const int lo[3], const int hi[3], int share, uint64_t count) {
        if (count == 0) return;
        if (share <= 1 || count == 1 || (lo[0] == hi[0] && lo[1] == hi[1] && lo[2] == hi[2])) {
            Emit(lo, hi, count);
            return;
        }
        // Axes: 0 red, 1 green, 2 blue.
        const int len[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
        // Picks the longest side; on a tie red goes before green and green before blue. The box
        // spans more than one cell here, so this side has at least two planes to divide.
        const int axis = (len[2] > len[0] && len[2] > len[1]) ? 2 : (len[1] > len[0] ? 1 : 0);
        const uint64_t half = count / 2;
        uint64_t sum = 0;
        int cut = lo[axis];
        // Adds up planes until half the pixels are reached. Planes of 2, 4 and 4 pixels stop at
        // the second, which splits 10 into 6 and 4.
        for (; cut <= hi[axis]; ++cut) {
            int plo[3] = {lo[0], lo[1], lo[2]}, phi[3] = {hi[0], hi[1], hi[2]};
            plo[axis] = phi[axis] = cut;
            sum += Count(plo, phi);
            if (sum >= half) break;
        }
        uint64_t firstCount = sum;
        int firstHi = cut;
        // Without this the second box would start beyond hi and be empty. Planes of 1, 1 and 8
        // reach the half only at the last one, so they are split into 2 and 8.
        if (cut >= hi[axis]) {
            // The last plane starts the second half instead.
            int plo[3] = {lo[0], lo[1], lo[2]}, phi[3] = {hi[0], hi[1], hi[2]};
            plo[axis] = phi[axis] = hi[axis];
            firstCount = count - Count(plo, phi);
            firstHi = hi[axis] - 1;
        }
        int aHi[3] = {hi[0], hi[1], hi[2]}, bLo[3] = {lo[0], lo[1], lo[2]};
        aHi[axis] = firstHi;
        bLo[axis] = firstHi + 1;
        // Each half gets the same share, however the pixels are divided between them.
        Box(lo, aHi, share / 2, firstCount);
        Box(bLo, hi, share / 2, count - firstCount);
    }

    uint64_t Count(const int lo[3], const int hi[3]) const {
        uint64_t n = 0;
        for (int r = lo[0]; r <= hi[0]; ++r)
            for (int g = lo[1]; g <= hi[1]; ++g)
                for (int b = lo[2]; b <= hi[2]; ++b) n += hist_[size_t(r << 10 | g << 5 | b)];
        return n;
    }

private:
    void Emit(const int lo[3], const int hi[3], uint64_t count) {
        uint64_t s[3] = {};
        for (int r = lo[0]; r <= hi[0]; ++r)
            for (int g = lo[1]; g <= hi[1]; ++g)
                for (int b = lo[2]; b <= hi[2]; ++b) {
                    const uint64_t n = hist_[size_t(r << 10 | g << 5 | b)];
                    s[0] += n * uint64_t(r);
                    s[1] += n * uint64_t(g);
                    s[2] += n * uint64_t(b);
                }
        // The mean cell coordinate is cut to an integer and scaled back by 8. One pixel in red
        // cell 3 and two in cell 4 give 11 / 3 = 3, so red 24. Box has ruled out a count of zero.
        out_.push_back({int(s[0] / count) * 8, int(s[1] / count) * 8, int(s[2] / count) * 8});
    }

    const std::vector<uint32_t>& hist_;
    std::vector<Rgb3>& out_;
};

}  // namespace

// Reduces a 24-bit picture to at most 2^bits colours, with bits from 1 to 8. The result is an
// 8-bit block with 256 table entries whatever bits says; only the first 2^bits are filled from the
// palette.
HGlobal QuantizeDib24(const GlobalBlock* block, int bits, unsigned options) {
    DibView v;
    if (!ViewDepth(block, v, 24) || bits < 1 || bits > 8) return nullptr;
    TDibBusy busy;
    const bool dither = options & kQuantDither;
    HGlobal work;
    if (dither) {
        // Diffuse overwrites the picture it reads, so it gets a copy and the caller's block stays
        // as it is.
        work = CopyDibBlock(block);
        if (!work) return nullptr;
    }
    std::vector<uint32_t> hist(32768, 0);
    for (int y = 0; y < v.h.biHeight; ++y) {
        const uint8_t* p = v.StoredRow(y);
        for (int x = 0; x < v.h.biWidth; ++x, p += 3) ++hist[size_t(Cell(p[2], p[1], p[0]))];
    }
    const int n = 1 << bits;
    std::vector<Rgb3> pal;
    if (options & kQuantMedianCut) {
        const int lo[3] = {0, 0, 0}, hi[3] = {31, 31, 31};
        // The starting box is the whole cube, and width times height equals the sum of the
        // histogram, as Box requires.
        MedianCut(hist, pal).Box(lo, hi, n, uint64_t(v.h.biWidth) * uint64_t(v.h.biHeight));
    } else {
        // A copy, because the picks change the counts while the mapping below still needs the true
        // histogram.
        std::vector<uint32_t> counts = hist;
        for (int i = 0; i < n; ++i) {
            const size_t best = size_t(std::max_element(counts.begin(), counts.end()) - counts.begin());
            pal.push_back({int(best >> 10) * 8, int((best >> 5) & 31) * 8, int(best & 31) * 8});
            // Puts the picked cell behind those that still hold two or more pixels, so counts of
            // 9, 5 and 2 are taken in that order.
            counts[best] = 1;
        }
    }
    // Median cut may yield fewer colours; black fills the rest, so that each index below n can be
    // read.
    pal.resize(size_t(n), Rgb3{0, 0, 0});
    std::vector<uint8_t> map(32768, 0);
    for (int cell = 0; cell < 32768; ++cell) {
        // Without dithering, cells that do not occur are never looked up and can be skipped. With
        // it, spread errors can move a pixel into a cell the picture did not have, so the map must
        // be complete.
        if (!dither && hist[size_t(cell)] == 0) continue;
        const int r = (cell >> 10) * 8, g = ((cell >> 5) & 31) * 8, b = (cell & 31) * 8;
        int best = 0, bestD = ColorDistance(r, g, b, pal[0].r, pal[0].g, pal[0].b);
        for (int i = 1; i < n; ++i) {
            const int d = ColorDistance(r, g, b, pal[size_t(i)].r, pal[size_t(i)].g, pal[size_t(i)].b);
            // The strict comparison keeps the lowest index among equally near colours.
            if (d < bestD) best = i, bestD = d;
        }
        map[size_t(cell)] = uint8_t(best);
    }
    HGlobal out = NewDibBlock(v.h.biWidth, v.h.biHeight, 8, 256, 256);
    if (!out) return nullptr;
    RGBQUAD* t = TableOf(*out);
    for (int i = 0; i < n; ++i)
        t[i] = {uint8_t(pal[size_t(i)].b), uint8_t(pal[size_t(i)].g), uint8_t(pal[size_t(i)].r), 0};
    uint8_t* d = BitsOf(*out);
    const size_t ds = plat::DibRowBytes(v.h.biWidth, 8);
    if (dither) {
        Diffuse(
            *work,
            [&](int r, int g, int b, int got[3]) {
                // The pixel may carry spread error by now, so its cell is worked out afresh. The
                // error is then measured against the palette colour itself.
                const int i = map[size_t(Cell(r, g, b))];
                got[0] = pal[size_t(i)].b, got[1] = pal[size_t(i)].g, got[2] = pal[size_t(i)].r;
                return i;
            },
            [&](int x, int y, int i) { d[size_t(y) * ds + size_t(x)] = uint8_t(i); });
    } else {
        for (int y = 0; y < v.h.biHeight; ++y) {
            const uint8_t* p = v.StoredRow(y);
            for (int x = 0; x < v.h.biWidth; ++x, p += 3)
                d[size_t(y) * ds + size_t(x)] = map[size_t(Cell(p[2], p[1], p[0]))];
        }
    }
    return out;
}

// Overwrites the pixels of the given block with the spread errors; a caller that still needs the
// picture must pass a copy, as Dib24ToMono does.
HGlobal DitherDibToMono(GlobalBlock* block) {
    DibView v;
    if (!ViewDepth(block, v, 24)) return nullptr;
    TDibBusy busy;
    HGlobal out = NewLike(v, 1, 2);
    if (!out) return nullptr;
    plat::StoreLe32(out->Lock() + 36, 2);  // biClrImportant
    RGBQUAD* t = TableOf(*out);
    t[0] = {0, 0, 0, 0};
    t[1] = {255, 255, 255, 0};
    uint8_t* d = BitsOf(*out);
    const size_t ds = plat::DibRowBytes(v.h.biWidth, 1);
    Diffuse(
        *block,
        [](int r, int g, int b, int got[3]) {
            // The weights add up to 256, so the limit is grey level 128: 128 * 256 = 32768 is
            // white, while 127 gives 32512 and is black.
            const int white = 77 * r + 151 * g + 28 * b >= 32768;
            got[0] = got[1] = got[2] = white ? 255 : 0;
            return white;
        },
        [&](int x, int y, int i) {
            // Only white pixels are written, so black relies on the block starting at zero. For x
            // = 10 this sets 0x20 in byte 1.
            if (i) d[size_t(y) * ds + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        });
    return out;
}

// Also uses the given block as its working picture and leaves it changed. The palette is fixed, so
// no histogram is needed.
HGlobal DitherDibTo16Colors(GlobalBlock* block) {
    DibView v;
    if (!ViewDepth(block, v, 24)) return nullptr;
    TDibBusy busy;
    HGlobal out = NewLike(v, 4, 16);
    if (!out) return nullptr;
    plat::StoreLe32(out->Lock() + 36, 16);  // biClrImportant
    RGBQUAD* t = TableOf(*out);
    // The fixed colours are stored as red, green, blue, the table as blue, green, red, hence the
    // reversed subscripts.
    for (int i = 0; i < 16; ++i) t[i] = {kFixed16Colors[size_t(i)][2], kFixed16Colors[size_t(i)][1], kFixed16Colors[size_t(i)][0], 0};
    std::vector<uint8_t> map(32768);
    // Finds the nearest fixed colour for all cells in advance, so that each pixel costs only one
    // lookup. The map must be complete, since spread errors can lead to cells the picture did not
    // contain.
    for (int cell = 0; cell < 32768; ++cell) {
        const int r = (cell >> 10) * 8, g = ((cell >> 5) & 31) * 8, b = (cell & 31) * 8;
        int best = 0, bestD = 1 << 30;
        for (int i = 0; i < 16; ++i) {
            const auto& f = kFixed16Colors[size_t(i)];
            const int dd = ColorDistance(r, g, b, f[0], f[1], f[2]);
            if (dd < bestD) best = i, bestD = dd;
        }
        map[size_t(cell)] = uint8_t(best);
    }
    uint8_t* d = BitsOf(*out);
    const size_t ds = plat::DibRowBytes(v.h.biWidth, 4);
    // Two pixels share a byte, the even one in the high nibble; they are merged with |=, which
    // needs zeroed pixels.
    Diffuse(
        *block,
        [&](int r, int g, int b, int got[3]) {
            const int i = map[size_t(Cell(r, g, b))];
            got[0] = kFixed16Colors[size_t(i)][2], got[1] = kFixed16Colors[size_t(i)][1], got[2] = kFixed16Colors[size_t(i)][0];
            return i;
        },
        [&](int x, int y, int i) { d[size_t(y) * ds + size_t(x / 2)] |= uint8_t((x & 1) ? i : i << 4); });
    return out;
}

HGlobal Dib24ToMono(const GlobalBlock* block) {
    if (GetDibBlockBitCount(block) != 24) return nullptr;
    // The copy takes the spread errors, so the caller's block stays unchanged.
    HGlobal copy = CopyDibBlock(block);
    return copy ? DitherDibToMono(copy.get()) : nullptr;
}
HGlobal Dib8ToMono(const GlobalBlock* block) {
    // The 24-bit block made here is temporary, so it can be dithered in place without a further
    // copy. The same holds for Dib4ToMono and Dib8To16Colors.
    HGlobal t = Dib8To24(block);
    return t ? DitherDibToMono(t.get()) : nullptr;
}
HGlobal Dib4ToMono(const GlobalBlock* block) {
    HGlobal t = Dib4To24(block);
    return t ? DitherDibToMono(t.get()) : nullptr;
}
HGlobal Dib24To16Colors(const GlobalBlock* block) {
    if (GetDibBlockBitCount(block) != 24) return nullptr;
    HGlobal copy = CopyDibBlock(block);
    return copy ? DitherDibTo16Colors(copy.get()) : nullptr;
}
HGlobal Dib8To16Colors(const GlobalBlock* block) {
    HGlobal t = Dib8To24(block);
    return t ? DitherDibTo16Colors(t.get()) : nullptr;
}

}  // namespace img
