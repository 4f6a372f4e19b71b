/*
 * Reads and writes strings, numbers, rectangles, fonts and bitmaps through a TFile, and strings
 * also through a C stdio stream. Small adapters give both the same calls, so the templates of
 * Encoding.h do the encoding for either. The file's position is shared state: each call continues
 * where the last one stopped, so records must be read in the order they were written. PeekDib
 * alone puts the position back.
 */
#include "foundation/Persist.h"

#include <algorithm>

#include "foundation/detail/Encoding.h"

using namespace qmv::detail;

namespace {
struct FileIO {
    TFile& f;
    int64_t ReadBytes(void* p, size_t n) { return f.Read(p, n); }
    int64_t WriteBytes(const void* p, size_t n) { return f.Write(p, n); }
    void MarkFailed() { f.SetFailed(); }
    // Gives -1 when the position or length can't be had, and 0 rather than a negative number for a
    // position past the end.
    int64_t Left() const {
        const int64_t pos = f.Position(), len = f.Length();
        return (pos < 0 || len < 0) ? -1 : std::max<int64_t>(0, len - pos);
    }
};

// Has no Left, so the string templates must also compile for an adapter without it. MarkFailed
// does nothing; callers learn of a failure from the return value.
struct StdioIO {
    std::FILE* f;
    // An item size of 1 makes fread return a count of bytes, so a short read shows its exact
    // length.
    int64_t ReadBytes(void* p, size_t n) { return int64_t(std::fread(p, 1, n, f)); }
    int64_t WriteBytes(const void* p, size_t n) { return int64_t(std::fwrite(p, 1, n, f)); }
    void MarkFailed() {}
};

}  // namespace

bool WriteString(const std::string& s, TFile& file) {
    FileIO io{file};
    return WriteStringT(s, io);
}

bool ReadLongUnbuffered(uint32_t& value, TFile& file) { return ReadU32T(value, FileIO{file}); }

bool WriteLongBits(uint32_t value, TFile& file) { return WriteU32T(value, FileIO{file}); }

bool ReadStringUnbuffered(std::string& s, TFile& file) {
    FileIO io{file};
    return ReadStringT(s, io);
}

bool WriteStringStdio(const std::string& s, std::FILE* stream) {
    if (!stream) return false;
    StdioIO io{stream};
    return WriteStringT(s, io);
}

bool ReadStringStdio(std::string& s, std::FILE* stream) {
    if (!stream) {
        // Clears s so that no old text remains when there is no stream to read from.
        s.clear();
        return false;
    }
    StdioIO io{stream};
    return ReadStringT(s, io);
}

bool WriteRect(const plat::TRect& r, TFile& file) { return WriteRectT(r, FileIO{file}); }
bool ReadRect(plat::TRect& r, TFile& file) { return ReadRectT(r, FileIO{file}); }
bool WritePoint(const plat::TPoint& p, TFile& file) { return WritePointT(p, FileIO{file}); }
bool ReadPoint(plat::TPoint& p, TFile& file) { return ReadPointT(p, FileIO{file}); }
bool WriteSize(const plat::TSize& s, TFile& file) { return WriteSizeT(s, FileIO{file}); }
bool ReadSize(plat::TSize& s, TFile& file) { return ReadSizeT(s, FileIO{file}); }

bool WriteFontData(const TChooseFontDialog::TData& data, TFile& file, int form) {
    FileIO io{file};
    return WriteFontDataT(data, io, form);
}

bool ReadFontData(TChooseFontDialog::TData& data, TFile& file, int form) {
    const size_t size = FontRecordSize(form);
    // When the whole record is already buffered, it is decoded in place, without a copy. Error, DC
    // and Style are reset by hand on this path.
    if (file.Buffered() >= size) {
        data.Error = 0;
        data.DC = 0;
        data.Style = nullptr;
        DecodeFontRecord(file.Peek(), data, form);
        // The position moves on only after decoding, since Peek points at the unread bytes.
        file.Skip(size);
        return true;
    }
    FileIO io{file};
    return ReadFontDataT(data, io, form);
}

// The header is made from the block's size and contents before anything is written, so a block
// that can't be encoded adds no bytes to the file. A missing bitmap returns false without marking
// the file as failed.
bool WriteDib(TFile& file, const plat::TDib* dib) {
    if (!dib || !dib->HasBlock()) return false;
    const plat::GlobalBlock& block = *dib->Block();
    uint8_t header[kDibFileHeaderSize];
    if (!EncodeDibHeader(block.Size(), block.Lock(), header)) {
        file.SetFailed();
        return false;
    }
    FileIO io{file};
    if (!WriteExact(io, header, sizeof header)) return false;
    return WriteExact(io, block.Lock(), block.Size());
}

plat::HGlobal ReadDib(TFile& file) {
    uint8_t h[kDibFileHeaderSize];
    FileIO io{file};
    if (!ReadExact(io, h, sizeof h)) return nullptr;
    if (h[0] != 'B' || h[1] != 'M') return nullptr;
    const uint32_t sizeField = GetU32(h + 2);
    const int64_t pos = file.Position();
    const int64_t len = file.Length();
    // Tests the size field before allocating, so a damaged one can't ask for more than the file
    // holds: at position 100 of 600 at most 500 bytes are accepted. The bias is compared first
    // because the unsigned subtraction would wrap.
    if (sizeField < kStoredDibSizeBias || pos < 0 || len < pos ||
        int64_t(sizeField - kStoredDibSizeBias) > len - pos) {
        file.SetFailed();
        return nullptr;
    }
    const size_t k = sizeField - kStoredDibSizeBias;
    plat::HGlobal block = plat::GlobalAlloc(k);
    if (!block) {
        file.SetFailed();
        return nullptr;
    }
    if (!ReadExact(io, block->Lock(), k)) return nullptr;
    return block;
}

// Looks only at the two letters and not at the size, so ReadDib can still fail after a true
// result.
bool PeekDib(TFile& file) {
    const int64_t pos = file.Position();
    uint8_t h[kDibFileHeaderSize];
    const int64_t got = file.Read(h, sizeof h);
    // Restores the position after a short read too, before the result is judged.
    file.Seek(pos, TFile::beg);
    return got == int64_t(sizeof h) && h[0] == 'B' && h[1] == 'M';
}
