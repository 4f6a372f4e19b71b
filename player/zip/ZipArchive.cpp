#include "zip/ZipArchive.h"

#include <algorithm>
#include <cstring>

#include "bytes/ByteReader.h"
#include "fs/FileOps.h"

namespace {

constexpr uint32_t kCentralSignature = 0x02014B50, kLocalSignature = 0x04034B50;
constexpr uint32_t kEndRecordSignature = 0x06054B50, kEnd64Signature = 0x06064B50, kLocatorSignature = 0x07064B50;
constexpr size_t kCentralRecordSize = 46, kLocalRecordSize = 30, kEndRecordSize = 22, kEnd64RecordSize = 56, kLocatorRecordSize = 20;
constexpr size_t kMaxComment = 0xFFFF;
constexpr uint32_t kPlaceholder32 = 0xFFFFFFFF;
constexpr unsigned kZip64Field = 0x0001;
constexpr size_t kInputBuffer = 16384;

uint64_t U64At(const plat::ByteReader& r, size_t at) { return uint64_t(r.U32At(at)) | uint64_t(r.U32At(at + 4)) << 32; }

}  // namespace

std::optional<plat::ByteReader> ZipExtraField(const std::vector<unsigned char>& extra, unsigned wanted) {
    const plat::ByteReader r(extra.data(), extra.size());
    size_t i = 0;
    while (i + 4 <= extra.size()) {
        const unsigned id = r.U16At(i);
        const size_t len = r.U16At(i + 2);
        if (i + 4 + len > extra.size()) return std::nullopt;
        if (id == wanted) return plat::ByteReader(extra.data() + i + 4, len);
        i += 4 + len;
    }
    return std::nullopt;
}

// The archive file read through two windows of positioned reads: the central
// directory and the entry data are each read in order, so walking the one and
// reading the other costs few system calls.
class TZipArchive::Reader {
public:
    static constexpr size_t kWindow = 128 * 1024;

    explicit Reader(plat::FileHandle file) : file_(std::move(file)), size_(file_ ? file_.Size() : -1) {}
    int64_t Size() const { return size_; }

    // All n bytes at pos, or false (outside the file, a read error).
    bool ReadAt(int64_t pos, void* to, size_t n) {
        if (pos < 0 || size_ < 0 || n > uint64_t(size_) || pos > size_ - int64_t(n)) return false;
        char* out = static_cast<char*>(to);
        size_t done = 0;
        while (done < n) {
            const int64_t at = pos + int64_t(done);
            const Window& w = WindowAt(at);
            if (at >= w.start + int64_t(w.length)) return false;
            const size_t from = size_t(at - w.start);
            const size_t take = std::min(w.length - from, n - done);
            std::memcpy(out + done, w.bytes.data() + from, take);
            done += take;
        }
        return true;
    }

private:
    struct Window {
        int64_t start = -1;
        size_t length = 0;
        uint64_t used = 0;
        std::vector<char> bytes;
    };
    // The window holding pos, refilling the one used longest ago when none does.
    const Window& WindowAt(int64_t pos) {
        ++clock_;
        for (Window& w : windows_)
            if (w.start >= 0 && pos >= w.start && pos < w.start + int64_t(w.length)) {
                w.used = clock_;
                return w;
            }
        Window& w = windows_[0].used <= windows_[1].used ? windows_[0] : windows_[1];
        w.bytes.resize(kWindow);
        const int64_t got = file_.ReadAt(pos, w.bytes.data(), kWindow);
        w.start = pos;
        w.length = got > 0 ? size_t(got) : 0;
        w.used = clock_;
        return w;
    }

    plat::FileHandle file_;
    int64_t size_ = -1;
    uint64_t clock_ = 0;
    Window windows_[2];
};

TZipArchive::TZipArchive(std::unique_ptr<Reader> reader) : file_(std::move(reader)) {}

TZipArchive::~TZipArchive() {
    if (inflating_) inflateEnd(&stream_);
}

std::unique_ptr<TZipArchive> TZipArchive::Open(const std::filesystem::path& native) {
    auto reader = std::make_unique<Reader>(plat::OpenNativeFile(native, plat::NativeAccess{}));
    if (reader->Size() < 0) return nullptr;
    std::unique_ptr<TZipArchive> zip(new TZipArchive(std::move(reader)));
    if (!zip->FindDirectory() || zip->GoToFirstFile() != kZipOk) return nullptr;
    return zip;
}

// The end record is the last one whose signature lies within a comment's
// length of the end; a ZIP64 locator right before it names the ZIP64 end record,
// whose fields count then. Offsets count from the archive's start, which
// lies as far into the file as the directory ends before its end record.
bool TZipArchive::FindDirectory() {
    const int64_t size = file_->Size();
    if (size < int64_t(kEndRecordSize)) return false;
    const int64_t from = std::max<int64_t>(0, size - int64_t(kEndRecordSize + kMaxComment));
    std::vector<unsigned char> tail(size_t(size - from));
    if (!file_->ReadAt(from, tail.data(), tail.size())) return false;
    const plat::ByteReader t(tail.data(), tail.size());
    int64_t end = -1;
    for (size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;)
        if (t.U32At(i) == kEndRecordSignature) {
            end = from + int64_t(i);
            break;
        }
    if (end < 0) return false;
    const plat::ByteReader e = t.From(size_t(end - from));
    uint32_t disk = e.U16At(4), directoryDisk = e.U16At(6);
    uint64_t onDisk = e.U16At(8), total = e.U16At(10), directorySize = e.U32At(12), directory = e.U32At(16);
    int64_t record = end;
    unsigned char locator[kLocatorRecordSize], end64[kEnd64RecordSize];
    if (end >= int64_t(kLocatorRecordSize) && file_->ReadAt(end - int64_t(kLocatorRecordSize), locator, kLocatorRecordSize) &&
        plat::ByteReader::Le32(locator) == kLocatorSignature) {
        const plat::ByteReader l(locator, kLocatorRecordSize);
        const auto recordAt = [&](int64_t at) {
            return at >= 0 && at <= size && file_->ReadAt(at, end64, kEnd64RecordSize) &&
                   plat::ByteReader::Le32(end64) == kEnd64Signature;
        };
        // The locator's offset counts from the archive's start; with a program
        // before the archive the record stands right before the locator.
        int64_t at = U64At(l, 8) > uint64_t(size) ? -1 : int64_t(U64At(l, 8));
        if (!recordAt(at)) at = end - int64_t(kLocatorRecordSize + kEnd64RecordSize);
        if (l.U32At(4) != 0 || l.U32At(16) > 1 || !recordAt(at)) return false;
        const plat::ByteReader r(end64, kEnd64RecordSize);
        disk = r.U32At(16);
        directoryDisk = r.U32At(20);
        onDisk = U64At(r, 24);
        total = U64At(r, 32);
        directorySize = U64At(r, 40);
        directory = U64At(r, 48);
        record = at;
    }
    // One disk only; every entry takes at least its fixed record.
    if (disk != 0 || directoryDisk != 0 || onDisk != total || total == 0 || directory > uint64_t(record) ||
        directorySize > uint64_t(record) - directory || total > directorySize / kCentralRecordSize)
        return false;
    bias_ = record - int64_t(directory + directorySize);
    directory_ = directory;
    directoryEnd_ = directory + directorySize;
    count_ = total;
    return true;
}

int TZipArchive::GoToFirstFile() {
    index_ = 0;
    return ReadEntryAt(directory_);
}

int TZipArchive::GoToNextFile() {
    if (!currentOk_) return kZipEndOfList;
    if (index_ + 1 >= count_) {
        // A directory holding another entry than its end record counts is damaged.
        unsigned char more[4];
        const bool another = next_ + 4 <= directoryEnd_ && file_->ReadAt(bias_ + int64_t(next_), more, 4) &&
                             plat::ByteReader(more, 4).U32At(0) == kCentralSignature;
        return another ? kZipBadArchive : kZipEndOfList;
    }
    ++index_;
    return ReadEntryAt(next_);
}

// Reads the central record at `at`; each 32-bit size or offset of 0xFFFFFFFF
// is in the ZIP64 field, in that order, as far as the field holds it.
int TZipArchive::ReadEntryAt(uint64_t at) {
    currentOk_ = false;
    unsigned char fixed[kCentralRecordSize];
    if (at > directoryEnd_ || !file_->ReadAt(bias_ + int64_t(at), fixed, kCentralRecordSize)) return kZipBadArchive;
    const plat::ByteReader r(fixed, kCentralRecordSize);
    if (r.U32At(0) != kCentralSignature) return kZipBadArchive;
    TZipEntryInfo info;
    info.version = r.U16At(4);
    info.flag = r.U16At(8);
    info.compression_method = r.U16At(10);
    info.dosDate = r.U32At(12);
    info.crc = r.U32At(16);
    info.compressed_size = r.U32At(20);
    info.uncompressed_size = r.U32At(24);
    const size_t nameLength = r.U16At(28), extraLength = r.U16At(30), commentLength = r.U16At(32);
    info.external_fa = r.U32At(38);
    info.localOffset = r.U32At(42);
    info.rawName.resize(nameLength);
    info.extra.resize(extraLength);
    const int64_t name = bias_ + int64_t(at + kCentralRecordSize);
    if (!file_->ReadAt(name, info.rawName.data(), nameLength) ||
        !file_->ReadAt(name + int64_t(nameLength), info.extra.data(), extraLength))
        return kZipBadArchive;
    if (const auto field = ZipExtraField(info.extra, kZip64Field)) {
        size_t pos = 0;
        for (uint64_t* value : {&info.uncompressed_size, &info.compressed_size, &info.localOffset}) {
            if (*value != kPlaceholder32) continue;
            if (!field->HasAt(pos, 8)) break;
            *value = U64At(*field, pos);
            pos += 8;
        }
    }
    next_ = at + kCentralRecordSize + nameLength + extraLength + commentLength;
    current_ = std::move(info);
    currentOk_ = true;
    return kZipOk;
}

// The data follow the local header's name and extra field; their length is the
// central record's compressed size (a data descriptor after them repeats what
// that record holds).
int TZipArchive::OpenCurrentFile() {
    CloseCurrentFile();
    if (!currentOk_) return kZipBadArchive;
    const TZipEntryInfo& info = current_;
    unsigned char fixed[kLocalRecordSize];
    if (info.localOffset > uint64_t(file_->Size()) ||
        !file_->ReadAt(bias_ + int64_t(info.localOffset), fixed, kLocalRecordSize))
        return kZipBadArchive;
    const plat::ByteReader r(fixed, kLocalRecordSize);
    if (r.U32At(0) != kLocalSignature || r.U16At(8) != info.compression_method) return kZipBadArchive;
    dataAt_ = bias_ + int64_t(info.localOffset + kLocalRecordSize) + r.U16At(26) + r.U16At(28);
    if (info.compressed_size > uint64_t(file_->Size()) || dataAt_ > file_->Size() - int64_t(info.compressed_size))
        return kZipBadArchive;
    if (info.compression_method == kZipStored && info.compressed_size != info.uncompressed_size) return kZipBadArchive;
    if (info.compression_method == kZipDeflated) {
        stream_ = z_stream{};
        if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) return kZipBadArchive;
        inflating_ = true;
        input_.resize(kInputBuffer);
    }
    dataLeft_ = info.compressed_size;
    produced_ = 0;
    crc_ = crc32(0L, nullptr, 0);
    ended_ = false;
    open_ = true;
    return kZipOk;
}

int TZipArchive::ReadCurrentFile(void* to, unsigned n) {
    if (!open_) return kZipBadArchive;
    unsigned got = 0;
    if (!inflating_) {
        got = unsigned(std::min<uint64_t>(n, dataLeft_));
        if (!file_->ReadAt(dataAt_, to, got)) return kZipBadArchive;
        dataAt_ += got;
        dataLeft_ -= got;
        ended_ = dataLeft_ == 0;
    } else {
        stream_.next_out = static_cast<Bytef*>(to);
        stream_.avail_out = n;
        while (stream_.avail_out > 0 && !ended_) {
            if (stream_.avail_in == 0 && dataLeft_ > 0) {
                const size_t take = size_t(std::min<uint64_t>(input_.size(), dataLeft_));
                if (!file_->ReadAt(dataAt_, input_.data(), take)) return kZipBadArchive;
                dataAt_ += int64_t(take);
                dataLeft_ -= take;
                stream_.next_in = input_.data();
                stream_.avail_in = uInt(take);
            }
            const int r = inflate(&stream_, Z_NO_FLUSH);
            if (r == Z_STREAM_END) ended_ = true;
            // The data end before the stream does, or the stream is damaged.
            else if ((r == Z_BUF_ERROR && stream_.avail_in == 0 && dataLeft_ == 0) || (r != Z_OK && r != Z_BUF_ERROR))
                return kZipBadArchive;
        }
        got = n - stream_.avail_out;
    }
    // Never more than the entry's size.
    if (got > current_.uncompressed_size - produced_) return kZipBadArchive;
    produced_ += got;
    crc_ = crc32(crc_, static_cast<const Bytef*>(to), got);
    return int(got);
}

int TZipArchive::CloseCurrentFile() {
    if (!open_) return kZipOk;
    open_ = false;
    if (inflating_) inflateEnd(&stream_);
    inflating_ = false;
    // The CRC of data read to their end.
    if (ended_ && produced_ == current_.uncompressed_size && crc_ != current_.crc) return kZipCrcError;
    return kZipOk;
}
