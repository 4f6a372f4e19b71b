/*
 * Keeps a byte stream in one memory block and moves it into a file when the block may not grow
 * further. Write drives this: CopyIn fills the block, SpillToFile empties it into the file, and
 * SwitchToFile leaves memory for good. Until that switch data_, position_ and length_ describe the
 * block; afterwards the file's own position counts. The free functions at the end wrap the stream
 * in StreamIO, so that the templates of Encoding.h can read and write records through it.
 */
#include "foundation/MemStream.h"

#include <algorithm>
#include <cstring>

#include "foundation/detail/Encoding.h"
#include "sys/MessageBox.h"

using namespace qmv::detail;

// fileAllowed_ stays false here, so Write can overwrite the copied bytes but never add to them.
TMemStream::TMemStream(TFile& source, int64_t baseOffset) : memoryMode_(true), baseOffset_(baseOffset) {
    const int64_t size = source.Length();
    const int64_t want = size - baseOffset;
    // The numbers are checked before Seek and the allocation use them: a size of 1000 with
    // baseOffset 1200 gives want -200, and no Seek is made.
    bool ok = size >= 0 && baseOffset >= 0 && want >= 0 && uint64_t(want) <= plat::kMaxGlobalBlock &&
              source.Seek(baseOffset, TFile::beg) == baseOffset;
    if (ok) {
        block_ = plat::GlobalAlloc(size_t(want));
        ok = block_ != nullptr && source.Read(block_->Lock(), size_t(want)) == want;
    }
    if (!ok) {
        block_.reset();
        memoryMode_ = false;
        return;
    }
    allocated_ = int64_t(block_->Size());
    length_ = maximum_ = want;
    data_ = block_->Lock();
    isOpen_ = true;
    position_ = 0;
}

// allocated_ starts at 0, so the first write that carries bytes has to pass the growth steps in
// Write. A negative growStep or maximum counts as 0.
TMemStream::TMemStream(TFile* file, bool ownsFile, int64_t growStep, int64_t maximum)
    : block_(plat::GlobalAlloc(0)),
      memoryMode_(true),
      isOpen_(true),
      fileAllowed_(file != nullptr),
      growStep_(growStep > 0 ? growStep : 0),
      maximum_(maximum > 0 ? maximum : 0),
      file_(file),
      ownsFile_(file != nullptr && ownsFile) {
    data_ = block_->Lock();
}

TMemStream::~TMemStream() {
    // Bytes still in memory must go out before the block is released and an owned file is deleted.
    if (CanUseFile() && length_ > 0 && memoryMode_) SpillToFile();
    isOpen_ = false;
    data_ = nullptr;
    block_.reset();
    if (ownsFile_) delete file_;
}

// Writes out the whole block and empties it without shrinking it. After a success Length and Tell
// count from 0 again, not from the start of the file. After a failure the bytes stay in memory, so
// a later call can try again.
bool TMemStream::SpillToFile() {
    // A file of our own starts over at the first spill; later spills append.
    if (ownsFile_ && !spilled_)
        file_->Seek(0, TFile::beg);
    else
        file_->Seek(0, TFile::end);
    if (file_->Write(data_, size_t(length_)) != length_) {
        failed_ = true;
        return false;
    }
    spilled_ = true;
    position_ = length_ = 0;
    return true;
}

int64_t TMemStream::Read(void* buffer, int64_t n) {
    if (!isOpen_) return 0;
    if (memoryMode_) {
        // All or nothing; comparing with the difference avoids an overflow of position_ + n for a
        // huge n.
        if (n < 0 || n > length_ - position_) return -1;
        if (n > 0) std::memcpy(buffer, data_ + position_, size_t(n));
        position_ += n;
        return n;
    }
    if (!CanUseFile() || n < 0) return -1;
    return file_->Read(buffer, size_t(n));
}

void TMemStream::Seek(int64_t position) {
    if (!isOpen_) return;
    if (memoryMode_) {
        if (position >= 0 && position <= length_) position_ = position;
        return;
    }
    if (CanUseFile()) file_->Seek(position, TFile::beg);
}

int64_t TMemStream::Tell() const {
    if (!isOpen_) return -1;
    if (memoryMode_) return position_;
    return CanUseFile() ? file_->Position() : -1;
}

int64_t TMemStream::CopyIn(const void* buffer, int64_t n) {
    std::memcpy(data_ + position_, buffer, size_t(n));
    position_ += n;
    if (position_ > length_) length_ = position_;
    return n;
}

int64_t TMemStream::FileWrite(const void* buffer, int64_t n) {
    if (!CanUseFile()) return -1;
    return file_->Write(buffer, size_t(n));
}

int64_t TMemStream::Write(const void* buffer, int64_t n) {
    if (n < 0 || !isOpen_) return -1;
    if (n == 0) return 0;
    if (!memoryMode_) return FileWrite(buffer, n);
    // Overwriting existing bytes needs no growth, so it is tried before the test for a file.
    if (n <= length_ - position_) return CopyIn(buffer, n);
    // A stream without a file never grows.
    if (!fileAllowed_) return -1;
    if (n <= allocated_ - position_) return CopyIn(buffer, n);

    // Only a write that outgrows the block gets here. With growStep 1000, maximum 2500 and blocks
    // of exactly the size asked for, three writes of 800 bytes grow the block to 1000, 2000 and
    // 3000. The fourth would end at 3200, so 2400 bytes are spilled and the 800 go to the start of
    // the block.
    if (maximum_ != 0 && position_ + n > maximum_) {
        if (!file_ || length_ == 0) return SwitchToFile(buffer, n);
        if (!SpillToFile()) return -1;
        if (n <= allocated_) return CopyIn(buffer, n);
        // The emptied block grows only for a write that fits under the maximum.
        if (n > maximum_) return SwitchToFile(buffer, n);
    }
    const int64_t want = std::max(allocated_ + growStep_, position_ + n);
    if (uint64_t(want) <= plat::kMaxGlobalBlock && plat::GlobalReAlloc(*block_, size_t(want))) {
        allocated_ = int64_t(block_->Size());
        // Resizing can move the block, so the old pointer must not be used again.
        data_ = block_->Lock();
        return CopyIn(buffer, n);
    }
    return SwitchToFile(buffer, n);
}

// Goes one way: nothing sets memoryMode_ back to true. The block is spilled first so that its
// bytes stand in the file before the new ones; if that fails, the stream remains in memory mode.
int64_t TMemStream::SwitchToFile(const void* buffer, int64_t n) {
    if (CanUseFile() && length_ > 0 && !SpillToFile()) return -1;
    memoryMode_ = false;
    plat::MessageBeep();
    if (file_) file_->Seek(0, TFile::end);
    return FileWrite(buffer, n);
}

namespace {
// Gives the record templates a common set of calls. Left is -1 unless the stream is an open memory
// block.
struct StreamIO {
    TMemStream& s;
    int64_t ReadBytes(void* p, size_t n) { return s.Read(p, int64_t(n)); }
    int64_t WriteBytes(const void* p, size_t n) { return s.Write(p, int64_t(n)); }
    void MarkFailed() { s.SetFailed(); }
    int64_t Left() const { return s.InMemory() && s.IsOpen() ? s.Length() - s.Tell() : -1; }
};

}  // namespace

bool WriteString(const std::string& s, TMemStream& stream) {
    StreamIO io{stream};
    return WriteStringT(s, io);
}
bool ReadString(std::string& s, TMemStream& stream) {
    StreamIO io{stream};
    return ReadStringT(s, io);
}
bool WriteLong(int32_t value, TMemStream& stream) { return WriteLong(uint32_t(value), stream); }
bool WriteLong(uint32_t value, TMemStream& stream) { return WriteU32T(value, StreamIO{stream}); }
bool ReadLong(int32_t& value, TMemStream& stream) {
    // Reading into a local leaves value untouched when the read fails.
    uint32_t v = 0;
    if (!ReadLong(v, stream)) return false;
    value = int32_t(v);
    return true;
}
bool ReadLong(uint32_t& value, TMemStream& stream) { return ReadU32T(value, StreamIO{stream}); }
bool WriteRect(const plat::TRect& r, TMemStream& stream) { return WriteRectT(r, StreamIO{stream}); }
bool ReadRect(plat::TRect& r, TMemStream& stream) { return ReadRectT(r, StreamIO{stream}); }
bool WritePoint(const plat::TPoint& p, TMemStream& stream) { return WritePointT(p, StreamIO{stream}); }
bool ReadPoint(plat::TPoint& p, TMemStream& stream) { return ReadPointT(p, StreamIO{stream}); }
bool WriteSize(const plat::TSize& s, TMemStream& stream) { return WriteSizeT(s, StreamIO{stream}); }
bool ReadSize(plat::TSize& s, TMemStream& stream) { return ReadSizeT(s, StreamIO{stream}); }

bool WriteFontData(const TChooseFontDialog::TData& data, TMemStream& stream, int form) {
    StreamIO io{stream};
    return WriteFontDataT(data, io, form);
}
bool ReadFontData(TChooseFontDialog::TData& data, TMemStream& stream, int form) {
    StreamIO io{stream};
    return ReadFontDataT(data, io, form);
}

plat::HGlobal ReadDib(TMemStream& stream) {
    uint8_t h[kDibFileHeaderSize];
    StreamIO io{stream};
    if (!ReadExact(io, h, sizeof h)) return nullptr;
    if (h[0] != 'B' || h[1] != 'M') return nullptr;
    const uint32_t sizeField = GetU32(h + 2);
    const int64_t left = stream.InMemory() ? stream.Length() - stream.Tell() : 0;
    // The bias test comes first because the unsigned subtraction would wrap below it. The header
    // is already consumed, so left counts only the bytes that can belong to the block.
    if (sizeField < kStoredDibSizeBias || !stream.InMemory() || int64_t(sizeField - kStoredDibSizeBias) > left) {
        stream.SetFailed();
        return nullptr;
    }
    const size_t k = sizeField - kStoredDibSizeBias;
    plat::HGlobal block = plat::GlobalAlloc(k);
    if (!block) {
        stream.SetFailed();
        return nullptr;
    }
    if (!ReadExact(io, block->Lock(), k)) return nullptr;
    return block;
}
