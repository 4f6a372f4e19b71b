/*
 * Reads and writes Windows and OS/2 bitmaps along two separate paths. TDIBFile works in steps:
 * ReadHeader must come first, since it sets the sizes, depth, compression and offsets that
 * CheckFileHolds, ReadPalette and ReadBits depend on. The free functions use a packed DIB in one
 * block, header, colour table, then rows: ReadBmpInfo makes the first two parts and ReadBmpFile
 * appends the pixels. WriteBmpFile goes through WriteBmpFileNative to WriteBmp, which puts a
 * 14-byte file header before such a block. Pictures are held bottom-up, so top-down files are
 * either flipped or refused.
 */
#include "images/DibReader.h"

#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"
#include "fs/StagedFile.h"
#include "fs/FileOps.h"
#include "fs/Path.h"

#include <QImage>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace img {

TDIBFile::TDIBFile() { SetFormat("OS/2 1.x, 2.0, Windows 3.0 Bitmap", "BMP DIB RLE RL4 RL8", 255); }

// A negative side, an oversized block or a failed allocation leaves block_ null and the two
// pointers unset, with no other sign of failure, so the block must be tested before Bits or Table
// is used.
TDIBFile::TDIBFile(int width, int height, int bitCount) : TDIBFile() {
    width_ = width;
    height_ = height;
    bitCount_ = bitCount;
    colors_ = ColorsForBitCount(bitCount);
    ComputeSizes();
    if (width < 0 || height < 0 || blockBytes_ > gMaxBlockBytes) return;
    block_ = plat::GlobalAlloc(size_t(blockBytes_));
    if (!block_) return;
    BITMAPINFOHEADER h{};
    FillInfoHeader(h);
    plat::WriteDibHeader(h, block_->Lock());
    // Both pointers lead into block_ and hold only while it stays in place. With 16 colours of 4
    // bytes the table starts at 40 and the rows at 104.
    colorTable_ = reinterpret_cast<RGBQUAD*>(block_->Lock() + 40);
    bits_ = block_->Lock() + 40 + tableBytes_;
}

namespace {

// The bit count a bitmap keeps and the Qt format whose rows are laid out as the DIB's.
std::pair<int, QImage::Format> DibLayoutOf(const QImage& bitmap) {
    // Rows are later copied raw, so bit and byte order must already match: LSB-first mono becomes
    // MSB-first, 24 bits become blue first, and 5-6-5 or 4-4-4 become 5-5-5. Formats not listed,
    // greyscale among them, go to 32 bits.
    switch (bitmap.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB: return {1, QImage::Format_Mono};
        case QImage::Format_Indexed8: return {8, QImage::Format_Indexed8};
        case QImage::Format_RGB555:
        case QImage::Format_RGB16:
        case QImage::Format_RGB444:
        case QImage::Format_ARGB4444_Premultiplied: return {16, QImage::Format_RGB555};
        case QImage::Format_RGB888:
        case QImage::Format_BGR888: return {24, QImage::Format_BGR888};
        default: return {32, QImage::Format_RGB32};
    }
}

}  // namespace

TDIBFile::TDIBFile(const QImage& bitmap, const TPalette* palette)
    : TDIBFile(bitmap.width(), bitmap.height(), DibLayoutOf(bitmap).first) {
    if (!block_ || bitmap.isNull()) return;
    const QImage rows = bitmap.convertToFormat(DibLayoutOf(bitmap).second);
    const size_t rowBytes = RowBytes();
    // The two row lengths may differ; the shorter one keeps the copy inside both the QImage line
    // and the DIB row.
    const size_t copy = std::min(rowBytes, size_t(rows.bytesPerLine()));
    for (int y = 0; y < height_; ++y)
        std::memcpy(bits_ + size_t(height_ - 1 - y) * rowBytes, rows.constScanLine(y), copy);
    if (colors_ == 0) return;
    // A palette shorter than the table fills only its first entries, and the rest stay as
    // allocated. An empty or larger palette is passed over for the image's own colours.
    if (palette && palette->NumEntries() >= 1 && palette->NumEntries() <= 256) {
        const auto& e = palette->Entries();
        for (size_t i = 0; i < std::min<size_t>(size_t(colors_), e.size()); ++i)
            colorTable_[i] = {e[i].peBlue, e[i].peGreen, e[i].peRed, e[i].peFlags};
        return;
    }
    const QList<QRgb> table = rows.colorTable();
    for (int i = 0; i < std::min<int>(colors_, int(table.size())); ++i)
        colorTable_[i] = {uint8_t(qBlue(table[i])), uint8_t(qGreen(table[i])), uint8_t(qRed(table[i])), 0};
}

bool ProbeBmpFile(const char* fileName) { return fileName != nullptr; }

// Fields are filled while parsing goes on, so after an error code they may mix old and new values
// and must not be used for reading the picture.
int TDIBFile::ReadHeader(plat::ByteReader& file, const char* options) {
    invertColors_ = FindOption(options, "inv") >= 0;
    invertBits_ = FindOption(options, "invb") >= 0;
    topDown_ = false;
    SeekClamped(file, 0);
    char sig[2];
    if (ReadSome(file, sig, 2) != 2) return kErrRead;
    // A bitmap array chains its elements by file offset. "index=2" follows two links and so takes
    // the third element; without the option the first is taken.
    if (sig[0] == 'B' && sig[1] == 'A') {
        long n = 0;
        const long at = FindOptionPrefix(options, "index=");
        if (at >= 0) n = std::strtol(options + at + 6, nullptr, 10);
        for (long i = 0; i < n; ++i) {
            uint32_t size, next;
            if (!ReadU32(file, size) || !ReadU32(file, next)) return kErrRead;
            // The last element has no successor: asking past it finds no "BA".
            if (next == 0) next = 16;
            SeekClamped(file, next);
            if (ReadSome(file, sig, 2) != 2) return kErrIndex;
            if (sig[0] != 'B' || sig[1] != 'A') return kErrIndex;
        }
        // The array header has 14 bytes, two of them already read as "BA"; the next two are the
        // element's own signature.
        SkipClamped(file, 12);
        if (ReadSome(file, sig, 2) != 2) return kErrRead;
    }
    if (sig[0] != 'B' || sig[1] != 'M') return kErrSignature;
    // Inside an array this header is not at 0, so later header and palette seeks count from here,
    // while bitsOffset_ is used as a position in the whole file.
    fileHeaderPos_ = file.Pos() - 2;
    uint32_t fileSize, reserved, size;
    if (!ReadU32(file, fileSize) || !ReadU32(file, reserved) || !ReadU32(file, bitsOffset_) || !ReadU32(file, size))
        return kErrRead;
    headerSize_ = 40;
    // The 12-byte header has only 16-bit sizes, planes and depth. Compression, masks and
    // resolution are reset so that nothing from an earlier header remains in them.
    if (size == 12) {
        uint16_t w, h, planes, bpp;
        if (!ReadU16(file, w) || !ReadU16(file, h) || !ReadU16(file, planes) || !ReadU16(file, bpp)) return kErrRead;
        if (w == 0 || h == 0) return kErrZeroSize;
        if (planes != 1) return kErrPlanes;
        if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) return kErrBitCount;
        width_ = w;
        height_ = h;
        bitCount_ = bpp;
        compression_ = 0;
        headerKind_ = 1;
        colors_ = ColorsForBitCount(bpp);
        usedColors_ = uint32_t(colors_);
        masksPresent_ = false;
        xPelsPerMeter_ = yPelsPerMeter_ = 0;
    } else if ((size >= 16 && size <= 64 && size % 4 == 0) || size == 42 || size == 46) {
        // The size field is not in hdr, so offsets are 4 less than in the header: the depth at 14
        // is read at 10. The longest header, 64 bytes, fills 60.
        uint8_t hdr[64] = {};
        if (ReadSome(file, hdr, size - 4) != size - 4) return kErrRead;
        const plat::ByteReader r(hdr, sizeof hdr);
        auto u16 = [&](int o) { return uint32_t(r.U16At(size_t(o))); };
        auto u32 = [&](int o) { return r.U32At(size_t(o)); };
        const int32_t w = int32_t(u32(0));
        int32_t h = int32_t(u32(4));
        const uint32_t planes = u16(8), bpp = u16(10);
        // A field counts only when the header reaches it: a 20-byte header has a compression but
        // no resolution or colour count, which become 0.
        compression_ = size > 16 ? u32(12) : 0;
        const int32_t xppm = size > 24 ? int32_t(u32(20)) : 0;
        const int32_t yppm = size > 28 ? int32_t(u32(24)) : 0;
        uint32_t used = size > 32 ? u32(28) : 0;
        if (w == 0 || h == 0) return kErrZeroSize;
        if (planes != 1) return kErrPlanes;
        if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return kErrBitCount;
        // Negative widths and the most negative height have no picture; a
        // negative height is a top-down file, turned bottom-up after reading.
        if (w < 0 || h == INT32_MIN) return kErrZeroSize;
        // Flipping rows works on uncompressed pixels only, so a top-down file with run-length
        // codes is refused.
        if (h < 0) {
            if (compression_ != 0 && compression_ != 3) return kErrCompression;
            topDown_ = true;
            h = -h;
        }
        // Zero stands for a full table: 16 colours at 4 bits. From 16 bits up it stays zero, as
        // those pixels need no table.
        if (used == 0) used = bpp < 16 ? (1u << bpp) : 0;
        // More used colours than the depth can index cannot be addressed.
        if (bpp < 16 && used > (1u << bpp)) used = 1u << bpp;
        if (bpp >= 16 && used > 256) used = 256;
        width_ = w;
        height_ = h;
        bitCount_ = int(bpp);
        usedColors_ = used;
        colors_ = int(used);
        xPelsPerMeter_ = xppm;
        yPelsPerMeter_ = yppm;
        header40_ = size == 40;
        headerKind_ = 2;
        masksPresent_ = compression_ == 3;
        // Masks follow the 40 bytes of the information proper; longer headers hold them inside.
        if (masksPresent_) SeekClamped(file, fileHeaderPos_ + 14 + (size >= 52 ? 40 : size));
    } else {
        return kErrBitCount;
    }
    ComputeSizes();
    return kErrNone;
}

// Lets a picture far larger than its file be refused from the header alone; needs the fields set
// by ReadHeader.
int TDIBFile::CheckFileHolds(const plat::ByteReader& file) const {
    const uint64_t have = file.Size() > bitsOffset_ ? file.Size() - bitsOffset_ : 0;
    if (compression_ == 1 || compression_ == 2) {
        // Two bytes move on at most one row; a four-byte delta 255 rows and 255 pixels.
        const uint64_t rowBytes = RowBytes();
        // With rows of 100 bytes, four file bytes reach at most 255 * 100 + 255 + 100 = 25855
        // image bytes, so 40 bytes of data allow 11 * 25855 = 284405. The added 1 covers the
        // remainder of the division.
        const uint64_t reach = (have / 4 + 1) * (255 * rowBytes + 255 + rowBytes);
        return imageBytes_ <= reach ? kErrNone : kErrRead;
    }
    return imageBytes_ <= have ? kErrNone : kErrRead;
}

int TDIBFile::ReadPalette(plat::ByteReader& file, RGBQUAD* table) {
    if (bitCount_ > 8) return kErrNone;
    if (headerKind_ == 2) {
        uint32_t size;
        SeekClamped(file, fileHeaderPos_ + 14);
        if (!ReadU32(file, size)) return kErrRead;
        // The table follows the info header whatever its length, hence the second look at the
        // size. A short read is no error: missing entries keep what the caller had in the table.
        SeekClamped(file, fileHeaderPos_ + 14 + size);
        ReadSome(file, table, size_t(colors_) * 4);
    } else {
        // 26 is the 14-byte file header plus the 12-byte core header, whose colours take three
        // bytes and must be widened one by one.
        SeekClamped(file, fileHeaderPos_ + 26);
        for (int i = 0; i < colors_; ++i) {
            uint8_t bgr[3] = {};
            ReadSome(file, bgr, 3);
            table[i] = RGBQUAD{bgr[0], bgr[1], bgr[2], 0};
        }
    }
    if (bitCount_ == 1 && invertColors_) std::swap(table[0], table[1]);
    return kErrNone;
}

// A stream that ends without its end code has lost rows, unless the last
// row was given to its width: such a file ends early.
int TDIBFile::ReadRle8(plat::ByteReader& file, uint8_t* bits) {
    // pos is a byte offset into the whole image; y counts line ends and deltas only, so a run that
    // spills past its row moves pos but not y.
    const uint64_t rowLen = uint64_t(width_ + 3) & ~uint64_t(3);
    const uint64_t end = imageBytes_;
    uint64_t pos = 0;
    int64_t y = 0;
    auto cut = [&] {
        // With width 10, rowLen 12 and height 3 the last row starts at 24 and counts as given once
        // pos reaches 34; its two padding bytes are not needed.
        const bool given = y >= height_ || (y == height_ - 1 && pos >= uint64_t(y) * rowLen + uint64_t(width_));
        return given ? kErrNone : kErrRead;
    };
    for (;;) {
        const int c = GetByte(file), v = GetByte(file);
        if (c < 0 || v < 0) return cut();
        if (c > 0) {
            // The write is clipped at the image end but pos still moves by the full count, so
            // later runs write nothing until a line end sets pos again.
            const uint64_t n = pos < end ? std::min<uint64_t>(uint64_t(c), end - pos) : 0;
            std::memset(bits + pos, v, n);
            pos += uint64_t(c);
        } else if (v == 0) {
            ++y;
            pos = uint64_t(y) * rowLen;
        } else if (v == 1) {
            break;
        } else if (v == 2) {
            const int dx = GetByte(file), dy = GetByte(file);
            if (dx < 0 || dy < 0) return cut();
            pos += uint64_t(dx) + uint64_t(dy) * rowLen;
            y += dy;
        } else {
            for (int i = 0; i < v; ++i) {
                const int b = GetByte(file);
                if (b < 0) return cut();
                if (pos < end) bits[pos] = uint8_t(b);
                ++pos;
            }
            // Literal runs are padded to an even length: three bytes are followed by a filler, and
            // leaving it unread would shift every later code pair.
            if (v & 1) GetByte(file);
        }
        if (pos >= end && y >= height_) break;
    }
    return kErrNone;
}

int TDIBFile::ReadRle4(plat::ByteReader& file, uint8_t* bits) {
    const uint64_t rowNibbles = RowBytes() * 2;
    const uint64_t endNibble = imageBytes_ * 2;
    uint64_t pos = 0;  // nibble position in the image
    int64_t y = 0;
    auto put = [&](uint8_t nib) {
        // Even positions are the high half of a byte. Nibbles are OR-ed in, so the buffer must
        // arrive zeroed.
        if (pos < endNibble) bits[pos / 2] |= (pos & 1) ? nib : uint8_t(nib << 4);
        ++pos;
    };
    auto cut = [&] {
        const bool given = y >= height_ || (y == height_ - 1 && pos >= uint64_t(y) * rowNibbles + uint64_t(width_));
        return given ? kErrNone : kErrRead;
    };
    for (;;) {
        const int c = GetByte(file), v = GetByte(file);
        if (c < 0 || v < 0) return cut();
        if (c > 0) {
            // A count of 5 with value 0x12 gives the nibbles 1, 2, 1, 2, 1.
            for (int i = 0; i < c && pos < endNibble; ++i) put((i & 1) ? (v & 15) : uint8_t(v >> 4));
        } else if (v == 0) {
            ++y;
            pos = uint64_t(y) * rowNibbles;
        } else if (v == 1) {
            break;
        } else if (v == 2) {
            const int dx = GetByte(file), dy = GetByte(file);
            if (dx < 0 || dy < 0) return cut();
            y += dy;
            pos += uint64_t(dy) * rowNibbles + uint64_t(dx);
        } else {
            // Five pixels take three bytes, the last low nibble is dropped, and as three is odd a
            // filler byte follows; seven pixels take four bytes and no filler.
            const int nbytes = (v + 1) / 2;
            for (int i = 0; i < nbytes; ++i) {
                const int b = GetByte(file);
                if (b < 0) return cut();
                put(uint8_t(b >> 4));
                if (2 * i + 1 < v) put(uint8_t(b & 15));
            }
            if (nbytes & 1) GetByte(file);
        }
        if (pos >= endNibble && y >= height_) break;
    }
    return kErrNone;
}

int TDIBFile::ReadBits(plat::ByteReader& file, uint8_t* bits) {
    SeekClamped(file, bitsOffset_);
    if (headerKind_ == 1) {
        // A short read passes here; CheckFileHolds is the step that refuses it.
        ReadSome(file, bits, size_t(imageBytes_));
    } else {
        switch (compression_) {
            case 0:
            case 3:
                if (ReadSome(file, bits, size_t(imageBytes_)) != imageBytes_) return kErrRead;
                if (topDown_) FlipVertical();
                break;
            case 1:
                if (bitCount_ != 8) return kErrCompression;
                if (int rc = ReadRle8(file, bits)) return rc;
                break;
            case 2:
                if (bitCount_ != 4) return kErrCompression;
                if (int rc = ReadRle4(file, bits)) return rc;
                break;
            default:
                return kErrCompression;
        }
    }
    // Done last, so it acts on decoded pixels, row padding included, and not on run-length codes.
    if (invertBits_) InvertBytes(bits, size_t(imageBytes_));
    return kErrNone;
}

int TDIBFile::Write(std::FILE* file, const plat::GlobalBlock* block) {
    if (!block || block->Size() < plat::kDibHeaderSize) return kErrNoBlock;
    const size_t s = block->Size();
    const BITMAPINFOHEADER h = plat::ReadDibHeader(*block);
    uint8_t fh[14] = {'B', 'M'};
    plat::StoreLe32(fh + 2, uint32_t(s + 40));
    plat::StoreLe32(fh + 10, 54 + 4 * uint32_t(ColorsForBitCount(h.biBitCount)));
    if (std::fwrite(fh, 1, 14, file) != 14) return kErrShortWrite;
    if (std::fwrite(block->Lock(), 1, s, file) != s) return kErrShortWrite;
    return kErrNone;
}

namespace {
bool Failed(std::string* cause, std::string words) {
    if (cause) *cause = std::move(words);
    return false;
}
constexpr const char kNoPicture[] = "no picture to write";
}  // namespace

bool WriteBmp(plat::FileHandle& file, const plat::GlobalBlock& block, std::string* cause) {
    if (!plat::DibBlockValid(block)) return Failed(cause, kNoPicture);
    const BITMAPINFOHEADER h = plat::ReadDibHeader(block);
    const size_t bitsOffset = plat::DibBitsOffset(h);
    // Only the bytes the header accounts for are written, so spare space at the end of the block
    // stays out of the file.
    const size_t used = bitsOffset + size_t(plat::DibImageBytes(h));
    uint8_t fh[14] = {'B', 'M'};
    plat::StoreLe32(fh + 2, uint32_t(14 + used));
    plat::StoreLe32(fh + 10, uint32_t(14 + bitsOffset));
    // Cleared first so that an old error is not reported as this one's cause; a failure that sets
    // no errno is reported as EIO.
    errno = 0;
    if (file.Write(fh, 14) && file.Write(block.Lock(), used)) return true;
    return Failed(cause, plat::ErrorText(errno ? errno : EIO));
}

bool WriteBmpFile(const std::string& winPath, const plat::GlobalBlock& block, std::string* cause) {
    return WriteBmpFileNative(plat::ToNativePath(winPath), block, cause);
}

bool WriteBmpFileNative(const std::filesystem::path& native, const plat::GlobalBlock& block, std::string* cause) {
    // WriteBmp tests this too, but here an unusable block is refused before the target is opened.
    if (!plat::DibBlockValid(block)) return Failed(cause, kNoPicture);
    plat::StagedFile f;
    return f.Open(native, cause, plat::SpecialTarget::WriteInPlace) && WriteBmp(f.File(), block, cause) &&
           f.Commit(cause);
}

bool IsBmpFile(const std::string& path) {
    TByteFile f;
    if (!f.Open(path)) return false;
    const plat::ByteReader head = f.Reader();
    if (!head.Has(18) || head.U8At(0) != 'B' || head.U8At(1) != 'M') return false;
    const uint32_t size = head.U32At(14);
    return size == 40 || size == 12;
}

HGlobal ReadBmpInfo(plat::ByteReader& file) {
    uint8_t sig[2];
    uint32_t fileSize, offBits, hsize;
    uint16_t r1, r2;
    if (ReadSome(file, sig, 2) != 2 || sig[0] != 'B' || sig[1] != 'M') return nullptr;
    if (!ReadU32(file, fileSize) || !ReadU16(file, r1) || !ReadU16(file, r2) || !ReadU32(file, offBits) ||
        !ReadU32(file, hsize))
        return nullptr;
    BITMAPINFOHEADER h{};
    const bool core = hsize == 12;
    if (core) {
        uint16_t w, ht, planes, bits;
        if (!ReadU16(file, w) || !ReadU16(file, ht) || !ReadU16(file, planes) || !ReadU16(file, bits)) return nullptr;
        h.biSize = 40;
        h.biWidth = w;
        h.biHeight = ht;
        h.biPlanes = planes;
        h.biBitCount = bits;
        h.biXPelsPerMeter = h.biYPelsPerMeter = kDibPelsPerMeter;
    } else {
        if (hsize != 40) return nullptr;
        // The 36 bytes are the 40-byte header less its size field; this one test covers the ten
        // reads below.
        if (!file.Has(36)) return nullptr;
        h.biSize = 40;
        h.biWidth = file.I32();
        h.biHeight = file.I32();
        h.biPlanes = file.U16();
        h.biBitCount = file.U16();
        h.biCompression = file.U32();
        h.biSizeImage = file.U32();
        h.biXPelsPerMeter = file.I32();
        h.biYPelsPerMeter = file.I32();
        h.biClrUsed = file.U32();
        h.biClrImportant = file.U32();
    }
    // Top-down files, depths and compressions this library does not hold are refused.
    if (h.biWidth <= 0 || h.biHeight <= 0) return nullptr;
    switch (h.biBitCount) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return nullptr;
    }
    const uint32_t comp = h.biCompression;
    if (comp != plat::BI_RGB && !(comp == plat::BI_RLE8 && h.biBitCount == 8) &&
        !(comp == plat::BI_RLE4 && h.biBitCount == 4))
        return nullptr;
    const uint64_t image = plat::DibImageBytes(h);
    if (image > plat::kMaxGlobalBlock) return nullptr;
    // An uncompressed picture gets the computed size whatever its field says: 3 by 2 pixels at 24
    // bits have rows of 12 bytes, so 18 becomes 24. A compressed one keeps any size but zero.
    if (h.biSizeImage == 0 || (comp == plat::BI_RGB && h.biSizeImage != image)) h.biSizeImage = uint32_t(image);
    if (h.biClrUsed == 0) h.biClrUsed = DibHeaderColorCount(h);
    if (h.biClrUsed > 256) return nullptr;
    HGlobal b = plat::GlobalAlloc(40 + 4 * size_t(h.biClrUsed));
    if (!b) return nullptr;
    plat::WriteDibHeader(h, b->Lock());
    auto* t = reinterpret_cast<RGBQUAD*>(b->Lock() + 40);
    for (uint32_t i = 0; i < h.biClrUsed; ++i) {
        // Core tables hold three bytes a colour, others four; the fourth is dropped, and a table
        // cut short refuses the file.
        uint8_t e[4] = {};
        if (ReadSome(file, e, core ? 3 : 4) != (core ? 3u : 4u)) return nullptr;
        t[i] = {e[0], e[1], e[2], 0};
    }
    // An offset of zero leaves the reader just behind the colour table.
    if (offBits != 0) SeekClamped(file, offBits);
    return b;
}

HGlobal ReadBmpFile(const std::string& path) {
    TDibBusy busy;
    TByteFile file;
    if (!file.Open(path)) return nullptr;
    return ReadBmpFile(file);
}

HGlobal ReadBmpFile(TByteFile& bytes) {
    plat::ByteReader file = bytes.Reader();
    HGlobal b = ReadBmpInfo(file);
    if (!b) return nullptr;
    BITMAPINFOHEADER h = plat::ReadDibHeader(*b);
    uint64_t image = h.biSizeImage;
    // ReadBmpInfo left the reader at the pixel data, so this is what the file can still give.
    const uint64_t left = file.Remaining();
    if (h.biCompression != plat::BI_RGB) {
        // Compressed data end with the file, whatever the size field claims.
        image = std::min(image, left);
        h.biSizeImage = uint32_t(image);
        plat::WriteDibHeader(h, b->Lock());
    } else if (image > left) {
        return nullptr;
    }
    const size_t head = b->Size();
    // The block grows by exactly the image size behind header and table. It may move in doing so,
    // which is why Lock is called again below.
    if (uint64_t(head) + image > gMaxBlockBytes || !plat::GlobalReAlloc(*b, head + size_t(image))) return nullptr;
    if (ReadSome(file, b->Lock() + head, size_t(image)) != image) return nullptr;
    return b;
}

}  // namespace img
