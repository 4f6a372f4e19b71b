#pragma once
// The persistence helpers the core's records are read and written with, plus
// the bounds checks and length envelopes every record reader shares.
#include <cstdint>
#include <string>

#include <cstring>

#include "foundation/File.h"
#include "foundation/FontData.h"
#include "foundation/Persist.h"
#include "foundation/USStrings.h"

using TFontData = TChooseFontDialog::TData;

// Bytes between the file's position and its end (0 when closed or past the end).
inline int64_t BytesLeft(TFile& file) {
    int64_t pos = file.Position();
    int64_t len = file.Length();
    return (pos < 0 || len <= pos) ? 0 : len - pos;
}

// True when count items of itemSize bytes each can still be read.
inline bool FitsInFile(TFile& file, int64_t count, int64_t itemSize) {
    return count >= 0 && count * itemSize <= BytesLeft(file);
}

[[gnu::noinline]] inline bool ReadBytesUnbuffered(void* target, int64_t n, TFile& file) {
    unsigned char small[256];
    const bool staged = n <= int64_t(sizeof(small));
    if (!staged && !FitsInFile(file, n, 1)) {
        file.SetFailed();
        return false;
    }
    if (file.Read(staged ? small : target, size_t(n)) != n) {
        file.SetFailed();
        return false;
    }
    if (staged) std::memcpy(target, small, size_t(n));
    return true;
}

// Reads n raw bytes; false (target untouched, file marked failed) when the
// file holds fewer. Callers check large counts with FitsInFile first.
inline bool ReadBytes(void* target, int64_t n, TFile& file) {
    if (n <= 0) return n == 0;
    if (uint64_t(n) <= file.Buffered()) {
        std::memcpy(target, file.Peek(), size_t(n));
        file.Skip(size_t(n));
        return true;
    }
    return ReadBytesUnbuffered(target, n, file);
}
// A write that is refused or comes up short marks the file failed (Good()).
inline void WriteBytes(const void* source, int64_t n, TFile& file) {
    if (n > 0 && file.Write(source, size_t(n)) != n) file.SetFailed();
}

// Seeks to an offset inside the file; an offset before its start or past its
// end cannot be reached and fails.
inline bool SeekTo(TFile& file, int64_t offset) {
    if (offset < 0 || offset > file.Length()) return false;
    return file.Seek(offset) == offset;
}

// A fixed-size block of n bytes: where the read-ahead holds it, or copied into
// scratch; null (file marked failed) when the file holds fewer.
inline const unsigned char* ReadBlock(unsigned char* scratch, size_t n, TFile& file) {
    if (n <= file.Buffered()) {
        const unsigned char* at = file.Peek();
        file.Skip(n);
        return at;
    }
    return ReadBytesUnbuffered(scratch, int64_t(n), file) ? scratch : nullptr;
}

// Fields decoded from a block read in one go (the host is little-endian, as
// the file is).
struct TFieldCursor {
    const unsigned char* At;
    template <class T>
    void Get(T& v) {
        std::memcpy(&v, At, sizeof(T));
        At += sizeof(T);
    }
    void Get(void* target, size_t n) {
        std::memcpy(target, At, n);
        At += n;
    }
};

// Little-endian 16-bit and 8-bit fields.
template <class T>
inline void ReadField(T& v, TFile& file) {
    if (sizeof(T) <= file.Buffered()) {
        std::memcpy(&v, file.Peek(), sizeof(T));
        file.Skip(sizeof(T));
    } else {
        ReadBytesUnbuffered(&v, sizeof(T), file);
    }
}
inline void ReadShort(int16_t& v, TFile& file) { ReadField(v, file); }
inline void WriteShort(int16_t v, TFile& file) { WriteBytes(&v, 2, file); }
inline void ReadByte(uint8_t& v, TFile& file) { ReadField(v, file); }
inline void WriteByte(uint8_t v, TFile& file) { WriteBytes(&v, 1, file); }

// Fixed text field: n bytes as they stand, the last forced to a terminator.
template <size_t N>
inline void ReadFixedText(char (&field)[N], TFile& file) {
    ReadBytes(field, N, file);
    field[N - 1] = '\0';
}

// Length envelope: a 32-bit placeholder written first, patched afterwards.
inline int64_t BeginRecord(TFile& file) {
    int64_t start = file.Position();
    int32_t placeholder = 0;
    WriteLong(placeholder, file);
    return start;
}
// Writes end - start (0 when negative) at start, returns to the end; gives the length.
inline int32_t EndRecord(TFile& file, int64_t start) {
    int64_t end = file.Position();
    int32_t length = end > start ? int32_t(end - start) : 0;
    file.Seek(start);
    WriteLong(length, file);
    file.Seek(end);
    return length;
}

// Default font record: the given size and face ("Arial" when none), screen and
// printer fonts, TrueType only on request.
inline void InitFontRecord(TFontData& d, int size, bool trueTypeOnly, const char* face) {
    d.Flags = trueTypeOnly ? 0x50103 : 0x10103;
    d.DC = 0;
    d.Color = 0;
    d.Style = nullptr;
    d.FontType = 0x6000;
    d.SizeMin = d.SizeMax = 0;
    d.LogFont = plat::LOGFONT{};
    if (trueTypeOnly) d.LogFont.lfOutPrecision = 7;
    std::strncpy(d.LogFont.lfFaceName, face ? face : "Arial", sizeof(d.LogFont.lfFaceName) - 1);
    d.PointSize = size * 10;
    d.LogFont.lfHeight = size;
}
