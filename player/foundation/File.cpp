/*
 * Implements a file with read-ahead and optional gathering of writes over one system handle.
 * Because of the read-ahead the handle usually stands further on than the caller's logical
 * position, which is bufStart_ + bufPos_ while known_ is set. Operations that touch the handle
 * therefore first flush gathered writes, and those that write or give the handle away also call
 * DropBuffer to move it back. Read-ahead and gathered bytes are not held together: Write drops the
 * first before it starts gathering, and ReadMore flushes before it fills the buffer.
 */
#include "foundation/File.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fs/Path.h"

// known_ stays false here, since a wrapped handle may stand anywhere; the first read or position
// query asks the system.
TFile::TFile(int handle, bool shouldClose) : file_(handle), shouldClose_(handle >= 0 && shouldClose) {}

TFile::TFile(const std::string& name, uint32_t mode, uint32_t perm) { Open(name, mode, perm); }

TFile::~TFile() { Close(); }

bool TFile::Open(const std::string& name, uint32_t mode, uint32_t perm) {
    Close();
    failed_ = false;
    const std::filesystem::path native = plat::ToNativePath(name);
    if (native.empty()) return false;
    return OpenNative(native.string(), mode, perm);
}

bool TFile::OpenNative(const std::string& path, uint32_t mode, uint32_t perm) {
    Close();
    failed_ = false;
    plat::NativeAccess access;
    // Reading is on unless the two low bits are exactly WriteOnly: 0x12 (WriteOnly, Create) gives
    // write without read, 0x3 gives both, and 0 gives read.
    access.read = (mode & ReadWrite) != WriteOnly;
    access.write = (mode & WriteOnly) != 0;
    access.create = mode & Create;
    access.truncate = mode & Truncate;
    access.exclusive = mode & Exclusive;
    access.perm = perm;
    plat::FileHandle f = plat::OpenNativeFile(path, access);
    if (!f) return false;
    file_ = std::move(f);
    shouldClose_ = true;
    bufStart_ = 0;
    bufLen_ = bufPos_ = 0;
    known_ = true;
    length_ = -1;
    return true;
}

void TFile::DropBuffer() const {
    length_ = -1;
    // With 65536 bytes held from offset 0 and 100 consumed, the handle stands at 65536 and goes
    // back to 100. When all is consumed it is in place already.
    if (known_ && bufPos_ < bufLen_) file_.Seek(bufStart_ + int64_t(bufPos_), SEEK_SET);
    bufLen_ = bufPos_ = 0;
    known_ = false;
}

bool TFile::Flush() const {
    if (gathered_.empty()) return true;
    const bool ok = file_.Write(gathered_.data(), gathered_.size());
    if (ok) {
        bufStart_ = gatheredAt_ + int64_t(gathered_.size());
        bufLen_ = bufPos_ = 0;
        known_ = true;
    } else {
        failed_ = true;
    }
    // Gathered bytes are dropped after a failure as well, so a later Flush returns true; the
    // sticky failed_ is what keeps the error.
    gathered_.clear();
    return ok;
}

int TFile::GetHandle() const {
    if (!file_.IsOpen()) return -1;
    Flush();
    // The caller may move the handle from here on, so the known position is given up and asked for
    // again at the next use.
    DropBuffer();
    return file_.fd();
}

bool TFile::Close() {
    if (!file_.IsOpen()) return false;
    bool ok = Flush();
    if (shouldClose_) {
        // Close comes first in the expression so that the handle is closed even when the flush
        // failed.
        ok = file_.Close() && ok;
    } else {
        // A shared handle is left where this object stopped reading.
        DropBuffer();
        file_.Release();
    }
    bufLen_ = bufPos_ = 0;
    known_ = false;
    length_ = -1;
    shouldClose_ = false;
    return ok;
}

int64_t TFile::ReadAt(int64_t offset, void* buffer, size_t n) const {
    Flush();
    return file_.ReadAt(offset, buffer, n);
}

// Serves what is left in the buffer, then makes at most one read for the rest: straight into the
// caller's memory from 64 KiB up, otherwise through a refill. With 100 bytes held, a request for
// 70000 copies 100 and reads 69900 directly.
int64_t TFile::ReadMore(void* buffer, size_t n) {
    if (!file_.IsOpen()) return -1;
    Flush();
    auto* p = static_cast<uint8_t*>(buffer);
    size_t done = std::min(n, bufLen_ - bufPos_);
    if (done) {
        std::memcpy(p, buffer_.get() + bufPos_, done);
        bufPos_ += done;
    }
    if (done == n) return int64_t(n);
    // The buffer is used up; the handle stands at the logical position.
    if (!known_) {
        const int64_t at = file_.Tell();
        known_ = at >= 0;
        bufStart_ = at;
    } else {
        bufStart_ += int64_t(bufLen_);
    }
    bufLen_ = bufPos_ = 0;
    length_ = -1;
    if (n - done >= kBufferSize) {
        const int64_t r = file_.Read(p + done, n - done);
        if (r < 0) {
            known_ = false;
            // Bytes already copied are reported as a short read; with none copied the error itself
            // is returned.
            return done ? int64_t(done) : -1;
        }
        bufStart_ += r;
        return int64_t(done) + r;
    }
    if (!buffer_) {
        buffer_.reset(new uint8_t[kBufferSize]);
        capacity_ = kBufferSize;
    }
    const int64_t r = file_.Read(buffer_.get(), kBufferSize);
    if (r < 0) {
        known_ = false;
        return done ? int64_t(done) : -1;
    }
    bufLen_ = size_t(r);
    const size_t k = std::min(n - done, bufLen_);
    std::memcpy(p + done, buffer_.get(), k);
    bufPos_ = k;
    return int64_t(done + k);
}

bool TFile::Preload(int64_t offset, size_t n) {
    if (!file_.IsOpen() || offset < 0) return false;
    Flush();
    n = std::min(n, kMaxPreload);
    // Held already: only the position moves.
    if (known_ && offset >= bufStart_ && offset + int64_t(n) <= bufStart_ + int64_t(bufLen_)) {
        bufPos_ = size_t(offset - bufStart_);
        return true;
    }
    const size_t want = std::max(n, kBufferSize);
    // The block starts inside what is held: that part moves to the front and
    // only the rest is read, on from where the handle stands (no seek).
    if (known_ && capacity_ >= want && offset >= bufStart_ && offset < bufStart_ + int64_t(bufLen_)) {
        const int64_t before = Position();
        // Holding 0 to 65536 with offset 60000, the last 5536 bytes are kept and 60000 more are
        // read to fill 64 KiB.
        const size_t keep = bufLen_ - size_t(offset - bufStart_);
        std::memmove(buffer_.get(), buffer_.get() + (offset - bufStart_), keep);
        bufStart_ = offset;
        bufLen_ = keep;
        bufPos_ = 0;
        length_ = -1;
        const int64_t r = file_.Read(buffer_.get() + keep, want - keep);
        if (r < 0) {
            Seek(before);
            return false;
        }
        bufLen_ += size_t(r);
        return true;
    }
    // Replacing the buffer loses its contents, so this comes only after both ways of reusing them
    // have been ruled out.
    if (capacity_ < want) {
        buffer_.reset(new uint8_t[want]);
        capacity_ = want;
    }
    // Has to be taken before known_ is cleared, as the handle itself stands behind the read-ahead.
    const int64_t before = Position();
    bufLen_ = bufPos_ = 0;
    known_ = false;
    length_ = -1;
    // On failure the handle goes back to where the object stood.
    auto restore = [&] {
        if (before >= 0) file_.Seek(before, SEEK_SET);
        return false;
    };
    if (file_.Seek(offset, SEEK_SET) != offset) return restore();
    const int64_t r = file_.Read(buffer_.get(), want);
    if (r < 0) return restore();
    bufStart_ = offset;
    known_ = true;
    bufLen_ = size_t(r);
    return true;
}

int64_t TFile::Write(const void* buffer, size_t n) {
    if (!file_.IsOpen()) return -1;
    if (gather_) {
        if (n == 0) return 0;
        if (gathered_.empty()) {
            const int64_t at = Position();
            DropBuffer();
            if (at < 0) return -1;
            gatheredAt_ = at;
            gatheredAtEnd_ = at == file_.Size();
        }
        gathered_.append(static_cast<const char*>(buffer), n);
        // Success here means only that the bytes were accepted; a write error shows up in the call
        // that flushes, and in Good().
        if (gathered_.size() < kBufferSize) return int64_t(n);
        return Flush() ? int64_t(n) : -1;
    }
    // Without this the bytes would land behind the read-ahead instead of at the logical position.
    DropBuffer();
    if (n == 0) return 0;
    return file_.Write(buffer, n) ? int64_t(n) : -1;
}

int64_t TFile::SeekFar(int64_t offset, seek_dir from) {
    if (!file_.IsOpen()) return -1;
    // Appending records asks for the end before each: it is where they stand.
    if (from == end && offset == 0 && !gathered_.empty() && gatheredAtEnd_) return Position();
    Flush();
    // A relative seek counts from the logical position: at 100 with 65536 bytes held, +10 means
    // 110, while the system would count from 65536. With known_ unset nothing is buffered and the
    // system's own SEEK_CUR is right.
    if (from == cur && known_) {
        offset += bufStart_ + int64_t(bufPos_);
        from = beg;
    }
    // Inside what the buffer holds: no system call.
    if (from == beg && known_ && offset >= bufStart_ && offset <= bufStart_ + int64_t(bufLen_)) {
        bufPos_ = size_t(offset - bufStart_);
        return offset;
    }
    const int whence = from == cur ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    const int64_t r = file_.Seek(offset, whence);
    if (r < 0) return -1;
    length_ = -1;
    bufStart_ = r;
    bufLen_ = bufPos_ = 0;
    known_ = true;
    return r;
}

int64_t TFile::AskPosition() const { return file_.IsOpen() ? file_.Tell() : -1; }

int64_t TFile::AskLength() const {
    if (!file_.IsOpen()) return -1;
    // Gathered bytes must reach the file first, or its size would leave them out.
    Flush();
    length_ = file_.Size();
    return length_;
}
