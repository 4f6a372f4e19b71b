#pragma once
// The persistence helpers the core's records are read and written with, plus
// the bounds checks and length envelopes every record reader shares.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <cstring>

#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"
#include "foundation/File.h"
#include "foundation/FontData.h"
#include "foundation/Persist.h"
#include "foundation/USStrings.h"
#include "core/Version.h"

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

// A fixed-size block of n bytes as a reader: over the read-ahead when it holds
// them, else over a copy in scratch; a failed, empty reader (file marked
// failed) when the file holds fewer.
inline plat::ByteReader ReadBlock(unsigned char* scratch, size_t n, TFile& file) {
    if (n <= file.Buffered()) {
        plat::ByteReader block = Ahead(file, n);
        file.Skip(n);
        return block;
    }
    if (ReadBytesUnbuffered(scratch, int64_t(n), file)) return plat::ByteReader(std::span<const uint8_t>(scratch, n));
    plat::ByteReader none;
    none.Skip(1);
    return none;
}

// Little-endian 16-bit and 8-bit fields; a short read leaves the value
// unchanged and gives false.
inline bool ReadShort(int16_t& v, TFile& file) {
    unsigned char b[2];
    plat::ByteReader r = ReadBlock(b, sizeof b, file);
    if (r.Ok()) v = r.I16();
    return r.Ok();
}
inline void WriteShort(int16_t v, TFile& file) {
    unsigned char b[2];
    plat::StoreLe16(b, uint16_t(v));
    WriteBytes(b, sizeof b, file);
}
inline bool ReadByte(uint8_t& v, TFile& file) {
    unsigned char b[1];
    plat::ByteReader r = ReadBlock(b, sizeof b, file);
    if (r.Ok()) v = r.U8();
    return r.Ok();
}
inline void WriteByte(uint8_t v, TFile& file) { WriteBytes(&v, 1, file); }

// A 64-bit floating-point field; a short read leaves the value unchanged.
inline void ReadDouble(double& v, TFile& file) {
    unsigned char b[8];
    if (plat::ByteReader r = ReadBlock(b, sizeof b, file); r.Ok()) {
        const uint64_t low = r.U32();
        v = std::bit_cast<double>(low | uint64_t(r.U32()) << 32);
    }
}
inline void WriteDouble(double v, TFile& file) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    unsigned char b[8];
    plat::StoreLe32(b, uint32_t(bits));
    plat::StoreLe32(b + 4, uint32_t(bits >> 32));
    WriteBytes(b, sizeof b, file);
}

// count 32-bit values; false (none changed, file marked failed) when the file
// holds fewer. Callers check large counts with FitsInFile first.
inline bool ReadLongs(int32_t* values, size_t count, TFile& file) {
    if (!ReadBytes(values, int64_t(count) * 4, file)) return false;
    // Each value decoded from its own four bytes, in place.
    plat::ByteReader r(values, count * 4);
    for (size_t i = 0; i < count; ++i) values[i] = r.I32();
    return true;
}
inline void WriteLongs(const int32_t* values, size_t count, TFile& file) {
    std::vector<uint8_t> b;
    b.reserve(count * 4);
    plat::ByteWriter w(b);
    for (size_t i = 0; i < count; ++i) w.I32(values[i]);
    WriteBytes(b.data(), int64_t(b.size()), file);
}

// A record of 32-bit fields in order, read whole; false (fields unchanged,
// file marked failed) when the file holds fewer.
template <size_t N>
inline bool ReadLongFields(int32_t* const (&fields)[N], TFile& file) {
    int32_t v[N];
    if (!ReadLongs(v, N, file)) return false;
    for (size_t i = 0; i < N; ++i) *fields[i] = v[i];
    return true;
}
template <size_t N>
inline void WriteLongFields(const int32_t (&values)[N], TFile& file) {
    WriteLongs(values, N, file);
}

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

// The version whose forms the file's records are read in: the one the file
// was told (a book's, TFile::SetRecordForms), else the writer's own.
inline int ReadingVersionCode(const TFile& file) {
    return file.RecordForms() >= 0 ? file.RecordForms() : VersionCode(kWriterMajor, kWriterMinor);
}
// Whether the file's records are in the forms of that version or a later one.
inline bool ReadingSince(const TFile& file, uint8_t major, uint8_t minor) {
    return ReadingVersionCode(file) >= VersionCode(major, minor);
}

// A font record of a book in the form of its version: the file's (read) or
// the one being written (WritingVersion).
inline bool ReadBookFont(TFontData& d, TFile& file) { return ReadFontData(d, file, ReadingVersionCode(file)); }
inline bool WriteBookFont(const TFontData& d, TFile& file) {
    return WriteFontData(d, file, VersionCodeOf(WritingVersion()));
}

// Default font record: the given size and face ("Arial" when none), screen and
// printer fonts, TrueType only on request (the defaults of FontRecordFields).
inline void InitFontRecord(TFontData& d, int size, bool trueTypeOnly, const char* face) {
    d.DC = 0;
    d.Style = nullptr;
    d.LogFont = plat::LOGFONT{};
    fontrec::TDefaults<TFontData> v{d};
    FontRecordFields(v, {size, trueTypeOnly, face ? face : "Arial"});
}
