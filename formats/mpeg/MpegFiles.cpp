/*
 * Implements the decoder's byte source and sink over platform file handles, with the functions
 * that open them. Both classes keep their own offsets, which move only after a successful
 * operation. Opening a source or sink gives null on failure, while the bit stream is created in
 * either case.
 */
#include "MpegFiles.h"

#include "fs/FileOps.h"

namespace mpeg {
namespace {

class FileSource : public ByteSource {
public:
    explicit FileSource(plat::FileHandle f) : file_(std::move(f)) {
        // The size is measured once, here. If that seek fails it stays 0, and Seek then accepts
        // only position 0.
        int64_t here = file_.Seek(0, SEEK_END);
        size_ = here < 0 ? 0 : here;
        file_.Seek(0, SEEK_SET);
    }
    int64_t Read(void* buf, size_t n) override {
        int64_t got = file_.Read(buf, n);
        if (got > 0) pos_ += got;
        return got;
    }
    bool Seek(int64_t pos) override {
        if (pos < 0 || pos > size_) return false;
        if (file_.Seek(pos, SEEK_SET) != pos) return false;
        pos_ = pos;
        return true;
    }
    int64_t Tell() const override { return pos_; }
    int64_t Size() const override { return size_; }

private:
    plat::FileHandle file_;
    int64_t size_ = 0;
    int64_t pos_ = 0;
};

class FileSink : public ByteSink {
public:
    explicit FileSink(plat::FileHandle f) : file_(std::move(f)) {}
    bool Write(const void* buf, size_t n) override {
        // Seeks first because WriteAt moves the file position. A failed write leaves end_ alone,
        // so the next one starts at the same offset.
        if (file_.Seek(end_, SEEK_SET) != end_ || !file_.Write(buf, n)) return false;
        end_ += int64_t(n);
        return true;
    }
    bool WriteAt(int64_t pos, const void* buf, size_t n) override {
        // With 46 bytes written, 4 bytes at 42 just fit; at 43 they are refused.
        if (pos < 0 || pos + int64_t(n) > end_) return false;
        return file_.Seek(pos, SEEK_SET) == pos && file_.Write(buf, n);
    }
    bool Close() override { return file_.IsOpen() && file_.Close(); }

private:
    plat::FileHandle file_;
    int64_t end_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(std::string_view path) {
    if (!plat::IsFile(path)) return nullptr;
    plat::FileHandle f = plat::OpenFile(path, plat::OpenMode::Read);
    if (!f) return nullptr;
    return std::make_unique<FileSource>(std::move(f));
}

std::unique_ptr<ByteSink> CreateFileSink(std::string_view path) {
    plat::FileHandle f = plat::OpenFile(path, plat::OpenMode::CreateReadWrite);
    if (!f || !f.Truncate(0)) return nullptr;
    return std::make_unique<FileSink>(std::move(f));
}

std::unique_ptr<Ibitstream> OpenBitstream(std::string_view path, const Report& report) {
    std::unique_ptr<ByteSource> src = OpenFileSource(path);
    if (!src && report) report("Error opening file: " + std::string(path), "Invalid handle", kMsgOk);
    // A null source is passed on, so callers have to test Usable() and not just the pointer.
    return std::make_unique<Ibitstream>(std::move(src));
}

}  // namespace mpeg
