#pragma once
// Reading a ZIP archive: its end record (the ZIP64 end record where the
// locator names one), the central directory's entries with their sizes and
// local header offset taken from the ZIP64 field wherever the 32-bit field
// holds 0xFFFFFFFF, and an entry's data, stored or inflated by zlib, checked
// against its size and CRC. The interface follows minizip's unzip calls
// (whose 1.1 release reads no ZIP64 field on 64-bit systems).
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bytes/ByteReader.h"

// Codes of the unzip interface.
enum : int32_t {
    kZipOk = 0,
    kZipEndOfList = -100,
    kZipBadArchive = -103,
    kZipCrcError = -105,
};
// The compression methods read.
enum : uint16_t { kZipStored = 0, kZipDeflated = 8 };

// One entry of the central directory.
struct TZipEntryInfo {
    uint16_t version = 0;  // made by: the system in the high byte
    uint16_t flag = 0;
    uint16_t compression_method = 0;
    uint32_t dosDate = 0;
    uint32_t crc = 0;
    uint64_t compressed_size = 0;
    uint64_t uncompressed_size = 0;
    uint64_t localOffset = 0;
    uint32_t external_fa = 0;
    std::string rawName;
    std::vector<unsigned char> extra;
};

// The data of the first extra field of the given id (none past a field that overruns).
std::optional<plat::ByteReader> ZipExtraField(const std::vector<unsigned char>& extra, unsigned wanted);

class TZipArchive {
public:
    // nullptr when the file is no archive this reader opens (no end record,
    // other disks, no entries, a directory outside the file).
    static std::unique_ptr<TZipArchive> Open(const std::filesystem::path& native);
    ~TZipArchive();

    uint64_t EntryCount() const { return count_; }
    int GoToFirstFile();
    // kZipEndOfList after the last entry.
    int GoToNextFile();
    const TZipEntryInfo& Current() const { return current_; }

    // The current entry's data: opened at its local header, read in blocks
    // (bytes given, 0 at the end, negative when damaged), closed with
    // kZipCrcError when the data's CRC differs.
    int OpenCurrentFile();
    int ReadCurrentFile(void* to, unsigned n);
    int CloseCurrentFile();

private:
    class Reader;
    explicit TZipArchive(std::unique_ptr<Reader> reader);
    bool FindDirectory();
    int ReadEntryAt(uint64_t at);

    std::unique_ptr<Reader> file_;
    int64_t bias_ = 0;  // bytes before the archive (a self-extractor's program)
    uint64_t directory_ = 0, directoryEnd_ = 0, count_ = 0;
    uint64_t index_ = 0, at_ = 0, next_ = 0;
    bool currentOk_ = false;
    TZipEntryInfo current_;
    // The open entry's data.
    bool open_ = false, inflating_ = false, ended_ = false;
    z_stream stream_{};
    int64_t dataAt_ = 0;
    uint64_t dataLeft_ = 0, produced_ = 0;
    uLong crc_ = 0;
    std::vector<unsigned char> input_;
};
