/*
 * Gives the picture readers their in-memory file, clamped reads, option lookup and row converters,
 * and runs the load that builds one packed DIB block. Load calls the reader's ReadHeader, checks
 * the sizes, allocates, writes the DIB header and masks, then lets ReadPalette and ReadBits fill
 * the block in place. ReadHeader must leave the geometry and the computed sizes set, because Load
 * uses them as they stand. masks_, colorTable_ and bits_ point into block_, so they are cleared
 * whenever it is freed or handed over.
 */
#include "images/BitmapBase.h"

#include "bytes/ByteReader.h"
#include "fs/FileOps.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>

namespace img {

TByteFile::~TByteFile() = default;

bool TByteFile::Open(const std::string& winPath) {
    // Read whole: a mapping would fault if another process cut the file while it loads.
    plat::FileHandle f = plat::OpenFile(winPath, plat::OpenMode::Read);
    if (!f) return false;
    const int64_t len = f.Size();
    if (len < 0 || uint64_t(len) > gMaxBlockBytes) return false;
    // Not zero-filled: every byte is read from the file.
    try {
        // At least one byte is requested, so an empty file still gets a block and a data pointer.
        own_ = plat::GlobalAlloc(std::max<size_t>(size_t(len), 1), plat::GlobalFill::Undefined);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!own_ || f.Read(own_->Lock(), size_t(len)) != len) return false;
    data_ = own_->Lock();
    size_ = size_t(len);
    open_ = true;
    return true;
}

// The count is cut to what is left, so a short read shows only in the result; a caller that needs
// all n bytes must compare.
size_t ReadSome(plat::ByteReader& file, void* dst, size_t n) {
    const size_t k = std::min(n, file.Remaining());
    file.Read(dst, k);
    return k;
}

bool ReadU8(plat::ByteReader& file, uint8_t& v) {
    if (!file.Has(1)) return false;
    v = file.U8();
    return true;
}
bool ReadU16(plat::ByteReader& file, uint16_t& v) {
    if (!file.Has(2)) {
        // A short tail is given up: with one byte left this fails and moves to the end, so a
        // following ReadU8 fails too. v keeps its old value.
        file.Seek(file.Size());
        return false;
    }
    v = file.U16();
    return true;
}
bool ReadU32(plat::ByteReader& file, uint32_t& v) {
    if (!file.Has(4)) {
        file.Seek(file.Size());
        return false;
    }
    v = file.U32();
    return true;
}

namespace {
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// Compares whole tokens, or in prefix mode their first wlen characters. In "Q=80, gray" the word
// gray is found at offset 6 and the prefix q= at 0; a word in the middle of a longer token does
// not match.
long FindToken(const char* options, const char* word, bool prefix) {
    if (!options || !word) return -1;
    const size_t wlen = std::strlen(word);
    const char* p = options;
    while (*p) {
        while (*p && IsSeparator(*p)) ++p;
        const char* start = p;
        while (*p && !IsSeparator(*p)) ++p;
        const size_t len = size_t(p - start);
        if (len == 0) continue;
        if (prefix ? len < wlen : len != wlen) continue;
        bool same = true;
        // tolower is undefined for negative values other than EOF, hence the casts to unsigned
        // char.
        for (size_t i = 0; i < wlen && same; ++i)
            same = std::tolower(static_cast<unsigned char>(start[i])) == std::tolower(static_cast<unsigned char>(word[i]));
        if (same) return long(start - options);
    }
    return -1;
}
}  // namespace

long FindOption(const char* options, const char* word) { return FindToken(options, word, false); }
long FindOptionPrefix(const char* options, const char* prefix) { return FindToken(options, prefix, true); }

// Code k yields at most k bytes, so n codes yield at most n * (n + 1) / 2; past kLongest each
// further code adds kLongest. With 9 bytes and minCodeSize 8 there are 72 / 9 = 8 codes and at
// most 36 bytes.
uint64_t LzwMaxOutput(uint64_t dataBytes, int minCodeSize) {
    constexpr uint64_t kLongest = 4096;
    // The max keeps the divisor at 2 or more, even for a zero or negative code size.
    const uint64_t codes = dataBytes * 8 / uint64_t(std::max(minCodeSize, 1) + 1);
    if (codes <= kLongest) return codes * (codes + 1) / 2;
    return kLongest * (kLongest + 1) / 2 + (codes - kLongest) * kLongest;
}

void InvertBytes(uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(~bytes[i]);
}

size_t WriteInverted(std::FILE* file, const uint8_t* bytes, size_t n) {
    uint8_t piece[1024];
    size_t done = 0;
    while (done < n) {
        const size_t k = std::min(n - done, sizeof piece);
        for (size_t i = 0; i < k; ++i) piece[i] = uint8_t(~bytes[done + i]);
        const size_t w = std::fwrite(piece, 1, k, file);
        done += w;
        if (w != k) break;
    }
    return done;
}

// Each five-bit channel is shifted up by 3, so the full value 31 becomes 248, not 255; bit 15 is
// ignored.
void Row16To24(const uint8_t* src, uint8_t* dst, int n) {
    for (int i = 0; i < n; ++i) {
        const unsigned v = plat::ByteReader::Le16(src + 2 * i);
        dst[3 * i] = uint8_t((v & 0x1F) << 3);
        dst[3 * i + 1] = uint8_t(((v >> 5) & 0x1F) << 3);
        dst[3 * i + 2] = uint8_t(((v >> 10) & 0x1F) << 3);
    }
}

void Row32To24(const uint8_t* src, uint8_t* dst, int n) {
    for (int i = 0; i < n; ++i) {
        dst[3 * i] = src[4 * i];
        dst[3 * i + 1] = src[4 * i + 1];
        dst[3 * i + 2] = src[4 * i + 2];
    }
}

// The fourth byte of each target pixel is not written, so it keeps whatever the caller had there.
void Row24To32(const uint8_t* src, uint8_t* dst, int n) {
    for (int i = 0; i < n; ++i) std::memcpy(dst + 4 * i, src + 3 * i, 3);
}

// The low three bits of each channel are dropped: blue 0, green 128, red 255 become 0, 16, 31,
// packed as 0x7E00.
void Row24To16(const uint8_t* src, uint8_t* dst, int n) {
    for (int i = 0; i < n; ++i) {
        const unsigned v = (src[3 * i] >> 3) | (src[3 * i + 1] >> 3) << 5 | (src[3 * i + 2] >> 3) << 10;
        dst[2 * i] = uint8_t(v);
        dst[2 * i + 1] = uint8_t(v >> 8);
    }
}

// Indexes above 15 become 15. An even pixel assigns the whole byte and the odd one ORs its nibble
// in, so the order must be left to right; with odd n the last low nibble is 0.
void Row8To4(const uint8_t* src, uint8_t* dst, int n) {
    for (int i = 0; i < n; ++i) {
        const uint8_t v = std::min<uint8_t>(src[i], 15);
        if (i % 2 == 0) dst[i / 2] = uint8_t(v << 4);
        else dst[i / 2] |= v;
    }
}

void Row24To1(const uint8_t* src, uint8_t* dst, int n) {
    std::memset(dst, 0, size_t(n + 7) / 8);
    for (int i = 0; i < n; ++i) {
        // The weights add up to 256, so 32768 stands for a grey of 128: grey 128 sets the bit,
        // while 127 gives 32512 and leaves it 0.
        const unsigned y = 77u * src[3 * i + 2] + 151u * src[3 * i + 1] + 28u * src[3 * i];
        if (y >= 32768) dst[i / 8] |= uint8_t(0x80 >> (i % 8));
    }
}

void Row1To24(const uint8_t* src, uint8_t* dst, int n) {
    for (int i = 0; i < n; ++i) {
        const uint8_t v = (src[i / 8] & (0x80 >> (i % 8))) ? 255 : 0;
        dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = v;
    }
}

int NearestPaletteIndex(std::span<const RGBQUAD> palette, const uint8_t* bgr) {
    // The largest distance is 3 * 255 * 255 = 195075, so the first entry always beats the start
    // value; an empty palette gives 0.
    int best = 0, bestD = 1 << 30;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int db = palette[i].rgbBlue - bgr[0], dg = palette[i].rgbGreen - bgr[1], dr = palette[i].rgbRed - bgr[2];
        const int d = db * db + dg * dg + dr * dr;
        if (d < bestD) {
            bestD = d;
            best = int(i);
        }
    }
    return best;
}

void Row24To8ByPalette(const uint8_t* src, uint8_t* dst, int n, std::span<const RGBQUAD> palette) {
    palette = palette.first(std::min<size_t>(palette.size(), 256));
    for (int i = 0; i < n; ++i) dst[i] = uint8_t(NearestPaletteIndex(palette, src + 3 * i));
}

namespace {
void PaletteEntryTo24(std::span<const RGBQUAD> palette, unsigned index, uint8_t* dst) {
    const RGBQUAD c = index < palette.size() ? palette[index] : RGBQUAD{0, 0, 0, 0};
    dst[0] = c.rgbBlue;
    dst[1] = c.rgbGreen;
    dst[2] = c.rgbRed;
}
}  // namespace

void Row8To24ByPalette(const uint8_t* src, uint8_t* dst, int n, std::span<const RGBQUAD> palette) {
    for (int i = 0; i < n; ++i) PaletteEntryTo24(palette, src[i], dst + 3 * i);
}

void Row24To4ByPalette(const uint8_t* src, uint8_t* dst, int n, std::span<const RGBQUAD> palette) {
    palette = palette.first(std::min<size_t>(palette.size(), 16));
    for (int i = 0; i < n; ++i) {
        const uint8_t v = uint8_t(NearestPaletteIndex(palette, src + 3 * i));
        if (i % 2 == 0) dst[i / 2] = uint8_t(v << 4);
        else dst[i / 2] |= v;
    }
}

void Row4To24ByPalette(const uint8_t* src, uint8_t* dst, int n, std::span<const RGBQUAD> palette) {
    for (int i = 0; i < n; ++i) PaletteEntryTo24(palette, i % 2 == 0 ? src[i / 2] >> 4 : src[i / 2] & 15, dst + 3 * i);
}

// The mirror helpers need separate buffers: in place, the second half of the row would be
// overwritten before it is read.
void MirrorRow24(const uint8_t* src, uint8_t* dst, int n) {
    for (int i = 0; i < n; ++i) std::memcpy(dst + 3 * (n - 1 - i), src + 3 * i, 3);
}

void MirrorRow8(const uint8_t* src, uint8_t* dst, int n) {
    for (int i = 0; i < n; ++i) dst[n - 1 - i] = src[i];
}

// A pixel changes nibble only when n is even: the first one goes to the low nibble of byte 1 for n
// = 4, but to the high nibble for n = 3. Clearing comes first because nibbles are ORed in.
void MirrorRow4(const uint8_t* src, uint8_t* dst, int n) {
    std::memset(dst, 0, size_t(n + 1) / 2);
    for (int i = 0; i < n; ++i) {
        const uint8_t v = (i % 2 == 0) ? src[i / 2] >> 4 : src[i / 2] & 15;
        const int j = n - 1 - i;
        dst[j / 2] |= (j % 2 == 0) ? uint8_t(v << 4) : v;
    }
}

void MirrorRow1(const uint8_t* src, uint8_t* dst, int n) {
    std::memset(dst, 0, size_t(n + 7) / 8);
    for (int i = 0; i < n; ++i)
        if (src[i / 8] & (0x80 >> (i % 8))) {
            const int j = n - 1 - i;
            dst[j / 8] |= uint8_t(0x80 >> (j % 8));
        }
}

void TBitmap_Base::Reset() {
    block_.reset();
    owner_ = true;
    colors_ = width_ = height_ = bitCount_ = 0;
    headerSize_ = 40;
    imageBytes_ = tableBytes_ = blockBytes_ = 0;
    xPelsPerMeter_ = yPelsPerMeter_ = importantColors_ = 0;
    formatName_.clear();
    extensionWords_.clear();
    formatCode_ = 0;
    masksPresent_ = false;
    masks_ = bits_ = nullptr;
    colorTable_ = nullptr;
}

void TBitmap_Base::FreeImage() {
    if (owner_) block_.reset();
    masks_ = bits_ = nullptr;
    colorTable_ = nullptr;
}

// The geometry stays readable after the hand-over, but with bits_ null FlipVertical and
// MirrorHorizontal do nothing. A later Load that allocates a block sets owner_ again.
plat::HGlobal TBitmap_Base::TakeBlock() {
    owner_ = false;
    masks_ = bits_ = nullptr;
    colorTable_ = nullptr;
    return std::move(block_);
}

void TBitmap_Base::FillInfoHeader(BITMAPINFOHEADER& h) const {
    h.biSize = 40;
    h.biWidth = width_;
    h.biHeight = height_;
    h.biPlanes = 1;
    h.biBitCount = uint16_t(bitCount_);
    h.biCompression = masksPresent_ ? plat::BI_BITFIELDS : plat::BI_RGB;
    h.biSizeImage = uint32_t(imageBytes_);
    h.biXPelsPerMeter = xPelsPerMeter_ ? xPelsPerMeter_ : 2953;
    h.biYPelsPerMeter = yPelsPerMeter_ ? yPelsPerMeter_ : 2953;
    h.biClrUsed = uint32_t(colors_);
    h.biClrImportant = uint32_t(importantColors_);
}

// 64-bit arithmetic: a header cannot make the sizes wrap; Load caps the total.
void TBitmap_Base::ComputeSizes() {
    const uint64_t w = uint64_t(std::max(width_, 0));
    const uint64_t bpp = uint64_t(uint16_t(bitCount_));
    // Rows round up to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) >> 5 = 3 words, 12
    // bytes. Negative dimensions count as 0 here and are refused by Load.
    imageBytes_ = ((w * bpp + 31) >> 5 << 2) * uint64_t(std::max(height_, 0));
    tableBytes_ = 4 * uint64_t(uint32_t(colors_));
    blockBytes_ = 40 + tableBytes_ + imageBytes_ + (masksPresent_ ? 12 : 0);
}

int TBitmap_Base::ColorsForBitCount(int bitCount) {
    switch (bitCount) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}

short TBitmap_Base::BitCountForColors(long n) {
    if (n <= 2) return 1;
    if (n <= 16) return 4;
    if (n <= 256) return 8;
    if (n <= 65536) return 16;
    return 24;
}

int TBitmap_Base::FlipVertical() {
    if (!bits_) return kErrNone;
    const size_t r = RowBytes();
    std::vector<uint8_t> tmp(r);
    // Stops at half the height: with 5 rows, 0 and 4 then 1 and 3 are swapped, and row 2 stays.
    for (int i = 0; i < height_ / 2; ++i) {
        uint8_t* a = bits_ + size_t(i) * r;
        uint8_t* b = bits_ + size_t(height_ - 1 - i) * r;
        std::memcpy(tmp.data(), a, r);
        std::memcpy(a, b, r);
        std::memcpy(b, tmp.data(), r);
    }
    return kErrNone;
}

int TBitmap_Base::MirrorHorizontal() {
    if (!bits_) return kErrNone;
    const size_t r = RowBytes();
    std::vector<uint8_t> tmp(r);
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = bits_ + size_t(y) * r;
        switch (bitCount_) {
            case 24: MirrorRow24(row, tmp.data(), width_); break;
            case 8: MirrorRow8(row, tmp.data(), width_); break;
            case 4: MirrorRow4(row, tmp.data(), width_); break;
            case 1: MirrorRow1(row, tmp.data(), width_); break;
            default: return kErrNone;
        }
        // tmp started as zeros, so row padding that the helper did not write is stored as 0.
        std::memcpy(row, tmp.data(), r);
    }
    return kErrNone;
}

int TBitmap_Base::Load(plat::ByteReader& file, const char* options) {
    if (int rc = ReadHeader(file, options)) return rc;
    if (width_ < 0 || height_ < 0) return kErrMemory;
    // Asked before the allocation, so a short file that claims a huge picture can be refused
    // without reserving memory for it.
    if (int rc = CheckFileHolds(file)) return rc;
    if (blockBytes_ > gMaxBlockBytes) return kErrMemory;
    // Zero-filled as far as anyone could see: the header, masks and colour
    // table here, the rows unless the reader writes them whole.
    block_ = plat::GlobalAlloc(size_t(blockBytes_), plat::GlobalFill::Undefined);
    if (!block_) return kErrMemory;
    owner_ = true;
    uint8_t* base = block_->Lock();
    const size_t rowsAt = size_t(blockBytes_ - imageBytes_);
    std::memset(base, 0, rowsAt);
    const bool whole = WritesEveryRowByte();
    if (!whole) std::memset(base + rowsAt, 0, size_t(imageBytes_));
    BITMAPINFOHEADER h{};
    FillInfoHeader(h);
    plat::WriteDibHeader(h, base);
    size_t off = 40;
    if (masksPresent_) {
        masks_ = base + 40;
        // ReadHeader must leave the file standing at the masks. After a short read the rest stays
        // 0 from the clearing above.
        ReadSome(file, masks_, 12);
        off += 12;
    }
    colorTable_ = reinterpret_cast<RGBQUAD*>(base + off);
    bits_ = base + off + tableBytes_;
    int rc = ColorsForBitCount(bitCount_) != 0 ? ReadPalette(file, colorTable_) : kErrNone;
    if (rc == kErrNone) rc = ReadBits(file, bits_);
    // The block stays in place after a failure, and a reader that stopped early may have left rows
    // unwritten, so they are cleared now.
    if (rc != kErrNone && whole) std::memset(base + rowsAt, 0, size_t(imageBytes_));
    return rc;
}

int TBitmap_Base::LoadByName(const std::string& winPath) {
    FreeImage();
    Reset();
    TByteFile file;
    if (!file.Open(winPath)) return kErrOpen;
    plat::ByteReader r = file.Reader();
    return Load(r, nullptr);
}

// The old picture is freed even when the file turns out not to be open. Unlike LoadByName this
// does not call Reset, so the other fields keep their values until ReadHeader sets them.
int TBitmap_Base::LoadFromFile(TByteFile& file, const char* options) {
    FreeImage();
    if (!file.IsOpen()) return kErrOpen;
    plat::ByteReader r = file.Reader();
    return Load(r, options);
}

}  // namespace img
