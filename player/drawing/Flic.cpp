/*
 * Decodes an FLI or FLC stream into one 8-bit DIB, and encodes 256-colour pictures as an FLC
 * stream. For reading, a constructor takes in the header and Rewind builds the DIB from the first
 * frame; Step then applies one frame at a time on top of the picture already there, so a frame is
 * reached only through those before it. Writing runs from Create or StartWriting through
 * AppendFrame for each further picture to FinishWriting, with previous_ holding the picture the
 * next delta is measured against. Offsets on both sides count from base_, the start of the stream
 * in its file.
 */
#include "drawing/Flic.h"

#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"

#include <algorithm>
#include <cstring>
#include <new>

TFLX::TFLX() { Init(); }

void TFLX::Init() {
    speed_ = 0;
    frameCount_ = currentFrame_ = 0;
    width_ = height_ = 0;
    firstOffset_ = secondOffset_ = 0;
    base_ = 0;
    valid_ = false;
    preload_ = false;
    close_ = false;
    stride_ = 0;
    bits_ = nullptr;
}

// valid_ becomes true only if the header is accepted and the first frame decodes; each early
// return leaves it false.
TFLX::TFLX(const std::string& fileName, bool preload) {
    Init();
    close_ = true;
    preload_ = preload;
    auto f = std::make_unique<TFile>();
    if (!f->Open(fileName, TFile::ReadOnly)) return;
    file_ = std::move(f);
    if (!ReadHeader()) return;
    if (preload_) Preload(0);
    valid_ = Rewind();
}

TFLX::TFLX(TFile& file, bool attach, bool close, bool preload) {
    Init();
    close_ = close;
    preload_ = preload;
    // Taken before anything is read, because all later offsets are relative to it. This lets a
    // stream start in the middle of a larger file.
    base_ = file.Position();
    // Without attach file_ and dib_ stay null, so Step and drawing do nothing.
    if (!attach) {
        preload_ = false;
        return;
    }
    const int handle = file.GetHandle();
    if (handle < 0) return;
    file_ = std::make_unique<TFile>(handle, close);
    if (file_->Seek(base_) != base_) return;
    if (!ReadHeader()) return;
    if (preload_) Preload(base_);
    valid_ = Rewind();
}

// Once stream_ exists, Tell, SeekTo and ReadBytes use it instead of file_. The copy starts at
// base, so offsets into it are used without adding base_.
void TFLX::Preload(int64_t base) {
    try {
        stream_ = std::make_unique<TMemStream>(*file_, base);
    } catch (const std::bad_alloc&) {
        stream_.reset();
    }
    // Without the memory for the copy the stream is read from the file.
    if (!stream_ || !stream_->IsOpen()) {
        stream_.reset();
        preload_ = false;
        file_->Seek(base);
    }
}

TFLX::~TFLX() {
    // stream_ was built over *file_, so it is released before the file.
    stream_.reset();
    file_.reset();
    dib_.reset();
}

int64_t TFLX::Tell() const {
    if (stream_) return stream_->Tell();
    return file_ ? file_->Position() - base_ : -1;
}

// DecodeFrame checks a frame's stated size against this before it sizes a buffer. The file branch
// is clamped to zero because a position can lie past the end.
int64_t TFLX::BytesLeft() const {
    if (stream_) return stream_->IsOpen() ? stream_->Length() - stream_->Tell() : 0;
    if (!file_) return 0;
    return std::max<int64_t>(0, file_->Length() - file_->Position());
}

bool TFLX::SeekTo(uint32_t offset) {
    if (stream_) {
        // An offset equal to the length is accepted; the read that follows then fails.
        if (!stream_->IsOpen() || int64_t(offset) > stream_->Length()) return false;
        stream_->Seek(offset);
        return true;
    }
    if (!file_) return false;
    return file_->Seek(base_ + offset) == base_ + int64_t(offset);
}

// A short read counts as failure, though the position may have moved; Step seeks back for that
// reason.
bool TFLX::ReadBytes(void* buffer, size_t n) {
    if (stream_) return stream_->Read(buffer, int64_t(n)) == int64_t(n);
    if (!file_) return false;
    return file_->Read(buffer, n) == int64_t(n);
}

// Frame count and size are stored before the magic is checked, so after a refusal they may be set
// while valid_ stays false.
bool TFLX::ReadHeader() {
    uint8_t h[128];
    if (!SeekTo(0) || !ReadBytes(h, sizeof h)) return false;
    const plat::ByteReader r(h, sizeof h);
    frameCount_ = r.U16At(6);
    width_ = r.U16At(8);
    height_ = r.U16At(10);
    const uint16_t magic = r.U16At(4);
    if (magic == kFliMagic) {
        // FLI counts time in 1/70 second, FLC in milliseconds; speed_ holds milliseconds. An FLI
        // speed of 5 gives 5 * 1000 / 70 = 71, the same value that replaces a zero speed below.
        speed_ = uint32_t(r.U16At(16)) * 1000 / 70;
        firstOffset_ = 128;
    } else if (magic == kFlcMagic) {
        speed_ = r.U32At(16);
        firstOffset_ = r.U32At(80);
    } else {
        return false;
    }
    if (speed_ == 0) speed_ = 71;
    return true;
}

bool TFLX::ReadFrameHeader(uint32_t& size, uint16_t& chunks) {
    uint8_t fh[16];
    if (!ReadBytes(fh, sizeof fh)) return false;
    const plat::ByteReader r(fh, sizeof fh);
    if (r.U16At(4) != kFlicFrameMagic) return false;
    size = r.U32At(0);
    chunks = r.U16At(6);
    return true;
}

// Replaces the DIB, so pointers obtained earlier from FrameDib() are dead after this call, even
// when it fails.
bool TFLX::Rewind() {
    dib_.reset();
    bits_ = nullptr;
    if (width_ == 0 || height_ == 0) return false;
    const size_t stride = plat::DibRowBytes(width_, 8);
    // Multiplied in 64 bits: the largest 16-bit width and height give nearly 2^32 bytes, which
    // could wrap a 32-bit size_t or slip under the limit.
    if (uint64_t(stride) * height_ > kFlicMaxPixels) return false;
    uint32_t size = 0;
    uint16_t chunks = 0;
    if (!SeekTo(firstOffset_) || !ReadFrameHeader(size, chunks)) return false;
    dib_ = std::make_unique<plat::TDib>(width_, height_, 8, 256);
    if (!dib_->Valid()) {
        dib_.reset();
        return false;
    }
    // RowPtr depends on these two. It turns a picture row counted from the top into the DIB's
    // bottom-up layout: with height 10, row 0 lies 9 strides after bits_.
    stride_ = stride;
    bits_ = dib_->Bits();
    if (!DecodeFrame(size, chunks)) return false;
    currentFrame_ = 0;
    // DecodeFrame consumes the whole frame whatever its chunks hold, so the position is now the
    // start of the second frame. The header's own field for this offset is not read.
    secondOffset_ = uint32_t(Tell());
    return true;
}

bool TFLX::Step() {
    if (!dib_ || frameCount_ == 0) return false;
    // A step that fails leaves the reader where it stood: number, picture and position.
    const int64_t at = Tell();
    uint16_t next = uint16_t(currentFrame_ + 1);
    // Number frameCount_ is the ring frame, which leads back to the first picture. With
    // frameCount_ 3 the numbers run 0, 1, 2, 3, 1, 2, 3: after the ring frame the second frame's
    // delta applies, and the first is not decoded again. The sum above cannot wrap unnoticed,
    // since 65535 always takes this branch.
    if (currentFrame_ >= frameCount_) {
        if (!SeekTo(secondOffset_)) return false;
        next = 1;
    }
    uint32_t size = 0;
    uint16_t chunks = 0;
    if (!ReadFrameHeader(size, chunks) || !DecodeFrame(size, chunks)) {
        if (at >= 0) SeekTo(uint32_t(at));
        return false;
    }
    currentFrame_ = next;
    return true;
}

void TFLX::StepToLast() {
    if (!dib_) return;
    if (frameCount_ == 0) return;
    // The ring frame is showing, which is past the last frame. Frames cannot be undone, so the way
    // back starts from the first one.
    if (currentFrame_ > frameCount_ - 1) Rewind();
    while (currentFrame_ < frameCount_ - 1)
        if (!Step()) break;
}

// Each false return comes before a chunk is applied, so a refused frame leaves the picture
// untouched. Step relies on this.
bool TFLX::DecodeFrame(uint32_t size, uint16_t chunks) {
    // A frame shorter than its header or longer than what is left is refused unread.
    if (size < 16) return false;
    const uint32_t dataSize = size - 16;
    if (dataSize == 0) return true;
    if (int64_t(dataSize) > BytesLeft()) return false;
    const uint8_t* data = nullptr;
    if (stream_ && stream_->InMemory() && stream_->Data()) {
        // Preloaded: the chunks are decoded where they lie.
        const int64_t at = stream_->Tell();
        data = stream_->Data() + at;
        // Moved past the frame before decoding, so the next frame is found even if the chunk loop
        // stops early.
        stream_->Seek(at + dataSize);
    } else {
        frameData_.resize(dataSize);
        if (!ReadBytes(frameData_.data(), dataSize)) return false;
        data = frameData_.data();
    }
    const plat::ByteReader frame(data, dataSize);
    size_t pos = 0;
    for (uint16_t i = 0; i < chunks; ++i) {
        // pos never exceeds dataSize, because csize is checked against the remainder before it is
        // added; the unsigned subtraction therefore cannot wrap.
        if (dataSize - pos < 6) break;
        const uint32_t csize = frame.U32At(pos);
        const uint16_t type = frame.U16At(pos + 4);
        // A chunk that does not lie inside the frame ends its chunks; the frame still counts.
        if (csize < 6 || csize > dataSize - pos) break;
        const uint8_t* body = data + pos + 6;
        const size_t n = csize - 6;
        switch (type) {
        case kFlicColor256: ApplyColors(body, n, 0); break;
        case kFlicWordDelta: ApplyWordDelta(body, n); break;
        case kFlicColor64: ApplyColors(body, n, 2); break;
        case kFlicByteDelta: ApplyByteDelta(body, n); break;
        case kFlicBlack: ApplyBlack(); break;
        case kFlicByteRun: ApplyByteRun(body, n); break;
        case kFlicLiteral: ApplyLiteral(body, n); break;
        default: break;  // postage stamps and unknown chunks
        }
        pos += csize;
    }
    return true;
}

// Each packet skips some palette entries and then sets a run of them. The shift is 0 for 8-bit
// components and 2 for 6-bit ones.
void TFLX::ApplyColors(const uint8_t* p, size_t n, int shift) {
    plat::ByteReader c(p, n);
    plat::RGBQUAD* table = dib_->Colors();
    const uint16_t packets = c.U16();
    if (!c.Ok()) return;
    int index = 0;
    for (uint16_t k = 0; k < packets; ++k) {
        const uint8_t skip = c.U8(), count = c.U8();
        if (!c.Ok()) return;
        index += skip;
        // The count is one byte, so 0 stands for the full 256 entries.
        const int entries = count == 0 ? 256 : count;
        for (int e = 0; e < entries; ++e) {
            const uint8_t* rgb = c.Bytes(3).data();
            if (!rgb) return;
            const int at = index + e;
            // Entries beyond the palette are dropped, but their three bytes have been consumed,
            // which keeps the next packet aligned.
            if (at > 255) continue;
            // 64-level components keep their low six bits: 63 becomes 252.
            const uint8_t mask = shift ? 0x3F : 0xFF;
            table[at].rgbRed = uint8_t((rgb[0] & mask) << shift);
            table[at].rgbGreen = uint8_t((rgb[1] & mask) << shift);
            table[at].rgbBlue = uint8_t((rgb[2] & mask) << shift);
            table[at].rgbReserved = 0;
        }
        index += entries;
    }
}

// Every encoded line may be preceded by skip words, then by one word for the last pixel, and ends
// with its packet count and packets. Skip words do not use up a line of the count. A skip word
// 0xFFFB moves y down by 0x10000 - 0xFFFB = 5 rows.
void TFLX::ApplyWordDelta(const uint8_t* p, size_t n) {
    plat::ByteReader c(p, n);
    const uint16_t lines = c.U16();
    if (!c.Ok()) return;
    int y = 0;
    for (uint16_t l = 0; l < lines; ++l) {
        uint16_t w = c.U16();
        if (!c.Ok()) return;
        while ((w & 0xC000) == 0xC000) {
            y += 0x10000 - w;  // magnitude of the negative skip
            w = c.U16();
            if (!c.Ok()) return;
        }
        // Packets hold byte pairs, so the last column of an odd width needs its own word: 0x80AB
        // sets that pixel to 0xAB. The word after it is the packet count.
        if ((w & 0xC000) == 0x8000) {
            if (y >= 0 && y < height_) RowPtr(y)[width_ - 1] = uint8_t(w);
            w = c.U16();
            if (!c.Ok()) return;
        }
        if ((w & 0xC000) == 0x4000) return;  // undefined opcode: the rest of the chunk is dropped
        const uint16_t packets = w;
        int x = 0;
        for (uint16_t k = 0; k < packets; ++k) {
            const uint8_t skip = c.U8(), cb = c.U8();
            if (!c.Ok()) return;
            x += skip;
            const int count = int8_t(cb);
            if (count > 0) {
                const uint8_t* src = c.Bytes(size_t(2 * count)).data();
                if (!src) return;
                // A run that does not fit is left out whole, yet x and the reader still advance.
                // At width 10, two words at x = 8 would end at 12 and are not drawn.
                if (RunFits(x, y, 2 * count)) std::memcpy(RowPtr(y) + x, src, size_t(2 * count));
                x += 2 * count;
            } else if (count < 0) {
                const uint8_t* word = c.Bytes(2).data();
                if (!word) return;
                const int words = -count;
                if (RunFits(x, y, 2 * words)) {
                    uint8_t* d = RowPtr(y) + x;
                    for (int i = 0; i < words; ++i) {
                        d[2 * i] = word[0];
                        d[2 * i + 1] = word[1];
                    }
                }
                x += 2 * words;
            }
        }
        ++y;
    }
}

// Starts at a given line and then covers consecutive lines; an unchanged one has zero packets. A
// positive size copies bytes and a negative one repeats a byte, the reverse of ApplyByteRun.
void TFLX::ApplyByteDelta(const uint8_t* p, size_t n) {
    plat::ByteReader c(p, n);
    const uint16_t first = c.U16(), lines = c.U16();
    if (!c.Ok()) return;
    int y = first;
    for (uint16_t l = 0; l < lines; ++l, ++y) {
        const uint8_t packets = c.U8();
        if (!c.Ok()) return;
        int x = 0;
        for (int k = 0; k < packets; ++k) {
            const uint8_t skip = c.U8(), sb = c.U8();
            if (!c.Ok()) return;
            x += skip;
            const int size = int8_t(sb);
            if (size > 0) {
                const uint8_t* src = c.Bytes(size_t(size)).data();
                if (!src) return;
                if (RunFits(x, y, size)) std::memcpy(RowPtr(y) + x, src, size_t(size));
                x += size;
            } else if (size < 0) {
                const uint8_t v = c.U8();
                if (!c.Ok()) return;
                if (RunFits(x, y, -size)) std::memset(RowPtr(y) + x, v, size_t(-size));
                // size is negative here, so subtracting it moves x right: -3 advances by 3.
                x -= size;
            }
        }
    }
}

// Covers every row from the top. A positive size repeats one byte and a negative one copies bytes,
// the reverse of the delta chunks.
void TFLX::ApplyByteRun(const uint8_t* p, size_t n) {
    plat::ByteReader c(p, n);
    for (int y = 0; y < height_; ++y) {
        // The line's packet count byte is skipped: it overflows on wide lines; a line ends at its width.
        if (!c.Skip(1)) return;
        int x = 0;
        while (x < width_) {
            const uint8_t sb = c.U8();
            if (!c.Ok()) return;
            const int size = int8_t(sb);
            if (size > 0) {
                const uint8_t v = c.U8();
                if (!c.Ok()) return;
                if (RunFits(x, y, size)) std::memset(RowPtr(y) + x, v, size_t(size));
                x += size;
            } else if (size < 0) {
                const uint8_t* src = c.Bytes(size_t(-size)).data();
                if (!src) return;
                if (RunFits(x, y, -size)) std::memcpy(RowPtr(y) + x, src, size_t(-size));
                x -= size;
            } else {
                break;  // an empty packet would never advance
            }
        }
    }
}

// Rows are packed at width_ bytes in the chunk but padded to stride_ in the DIB, so they are
// copied one by one.
void TFLX::ApplyLiteral(const uint8_t* p, size_t n) {
    plat::ByteReader c(p, n);
    for (int y = 0; y < height_; ++y) {
        const uint8_t* src = c.Bytes(width_).data();
        if (!src) return;
        std::memcpy(RowPtr(y), src, width_);
    }
}

// Sets all pixels, and the row padding, to palette index 0, whatever colour that entry holds.
void TFLX::ApplyBlack() { std::memset(bits_, 0, stride_ * height_); }

// ---- writing ----

bool TFLX::Put(const void* data, size_t n) {
    if (!file_ || writeFailed_) return false;
    if (file_->Write(data, n) != int64_t(n)) {
        writeFailed_ = true;
        return false;
    }
    return true;
}

// Low byte first on any host: 0xAF12 is written as 12 AF.
bool TFLX::Put16(uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return Put(b, 2);
}

bool TFLX::Put32(uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return Put(b, 4);
}

// Fills in a header once its contents are known, then returns to the old position so that
// appending goes on where it was.
bool TFLX::PutAt(int64_t pos, const void* data, size_t n) {
    if (!file_ || writeFailed_) return false;
    const int64_t here = file_->Position();
    if (file_->Seek(base_ + pos) != base_ + pos || !Put(data, n) || file_->Seek(here) != here) {
        writeFailed_ = true;
        return false;
    }
    return true;
}

// The encoders read 256 palette entries and compare raw rows byte by byte, so the picture must be
// uncompressed with a full palette.
static bool Is256(const plat::TDib* pic) {
    return pic && pic->Valid() && pic->BitsPixel() == 8 && pic->NumColors() == 256 &&
           pic->Header().biCompression == plat::BI_RGB;
}

bool TFLX::Create(const std::string& fileName, uint32_t speed, const plat::TDib* first, bool native) {
    if (fileName.empty() || !Is256(first)) return false;
    // The reading helpers prefer stream_ to file_, so a copy of an earlier stream must not
    // survive.
    stream_.reset();
    auto f = std::make_unique<TFile>();
    const uint32_t mode = TFile::ReadWrite | TFile::Create | TFile::Truncate;
    const bool ok = native ? f->OpenNative(fileName, mode) : f->Open(fileName, mode);
    if (!ok) return false;
    file_ = std::move(f);
    ownFile_ = true;
    close_ = true;
    return StartWriting(*file_, speed, first);
}

bool TFLX::StartWriting(TFile& file, uint32_t speed, const plat::TDib* first) {
    if (!Is256(first)) return false;
    // An open file_ is kept and used, as when Create calls this; otherwise a TFile is made over
    // the caller's handle, with false for closing it.
    if (!file_ || !file_->IsOpen()) {
        const int handle = file.GetHandle();
        if (handle < 0) return false;
        file_ = std::make_unique<TFile>(handle, false);
        ownFile_ = false;
    }
    writeFailed_ = false;
    // Offsets count from where the stream starts (0 for a file of its own).
    base_ = file_->Position();
    if (base_ < 0) return false;
    framesWritten_ = 0;
    frameCount_ = 0;
    const uint8_t zeros[128] = {};
    // Reserves the 128-byte header; FinishWriting fills it in when the frame count and total size
    // are known.
    if (!Put(zeros, sizeof zeros)) return false;
    if (!KeepPrevious(*first)) return false;
    // Set before the first frame is written, because the chunk encoders take the dimensions from
    // these fields, not from the picture.
    width_ = uint16_t(first->Width());
    height_ = uint16_t(first->Height());
    stride_ = plat::DibRowBytes(width_, 8);
    speed_ = speed ? speed : 71;
    return WriteFirstFrame(*first);
}

// Keeps a full copy of header, palette and pixels, so the caller may change or free the picture
// before the next frame.
bool TFLX::KeepPrevious(const plat::TDib& pic) {
    auto copy = plat::GlobalAlloc(pic.Block()->Size());
    if (!copy) return false;
    std::memcpy(copy->Lock(), pic.Block()->Lock(), pic.Block()->Size());
    previous_ = std::make_unique<plat::TDib>(std::move(copy));
    return true;
}

// Writes a frame that needs no predecessor: the whole palette and all rows. Its header is written
// as zeros and patched afterwards, when the size is known.
bool TFLX::WriteFirstFrame(const plat::TDib& pic) {
    firstOffset_ = uint32_t(file_->Position() - base_);
    const uint8_t zeros[16] = {};
    if (!Put(zeros, 16)) return false;
    bool written = false;
    if (!WriteColorsChunk(pic, nullptr, written) || !WriteByteRunChunk(pic)) return false;
    secondOffset_ = uint32_t(file_->Position() - base_);
    uint8_t fh[16] = {};
    plat::StoreLe32(fh, secondOffset_ - firstOffset_);
    plat::StoreLe16(fh + 4, kFlicFrameMagic);
    fh[6] = 2;  // two chunks
    if (!PutAt(firstOffset_, fh, 16)) return false;
    ++framesWritten_;
    return true;
}

// Either chunk is left out when nothing changed. A picture equal to the previous one becomes a
// bare 16-byte header with 0 chunks, which DecodeFrame accepts as a frame that changes nothing.
bool TFLX::WriteDeltaFrame(const plat::TDib& pic) {
    const int64_t start = file_->Position() - base_;
    const uint8_t zeros[16] = {};
    if (!Put(zeros, 16)) return false;
    uint16_t chunks = 0;
    bool written = false;
    if (!WriteColorsChunk(pic, previous_.get(), written)) return false;
    chunks += written;
    if (!WriteWordDeltaChunk(pic, written)) return false;
    chunks += written;
    uint8_t fh[16] = {};
    plat::StoreLe32(fh, uint32_t(file_->Position() - base_ - start));
    plat::StoreLe16(fh + 4, kFlicFrameMagic);
    fh[6] = uint8_t(chunks);
    if (!PutAt(start, fh, 16)) return false;
    ++framesWritten_;
    return true;
}

// Without a previous picture the full palette is written. Otherwise only changed stretches are: if
// just entries 3 and 4 differ, the packet is skip 3, count 2 and six colour bytes.
bool TFLX::WriteColorsChunk(const plat::TDib& pic, const plat::TDib* previous, bool& written) {
    written = false;
    const plat::RGBQUAD* now = pic.Colors();
    std::vector<uint8_t> body;
    uint16_t packets = 0;
    if (!previous) {
        packets = 1;
        // Skip 0, then count 0, which the reader takes as 256 entries.
        body.push_back(0);
        body.push_back(0);
        for (int i = 0; i < 256; ++i) {
            body.push_back(now[i].rgbRed);
            body.push_back(now[i].rgbGreen);
            body.push_back(now[i].rgbBlue);
        }
    } else {
        const plat::RGBQUAD* before = previous->Colors();
        auto same = [&](int i) { return std::memcmp(&now[i], &before[i], sizeof(plat::RGBQUAD)) == 0; };
        int i = 0;
        while (i < 256) {
            const int from0 = i;
            while (i < 256 && same(i)) ++i;
            if (i >= 256) break;
            const int skip = i - from0;
            // A stretch stops at 255 entries because the count is a byte and 0 would mean 256; the
            // rest follows in a packet with skip 0.
            const int from = i;
            while (i < 256 && !same(i) && i - from < 255) ++i;
            body.push_back(uint8_t(skip));
            body.push_back(uint8_t(i - from));
            for (int k = from; k < i; ++k) {
                body.push_back(now[k].rgbRed);
                body.push_back(now[k].rgbGreen);
                body.push_back(now[k].rgbBlue);
            }
            ++packets;
        }
        if (packets == 0) return true;
    }
    written = true;
    // The size covers the chunk's own header: 4 bytes of size, 2 of type and 2 of packet count.
    return Put32(uint32_t(body.size() + 8)) && Put16(kFlicColor256) && Put16(packets) && Put(body.data(), body.size());
}

// Packs each row as a count byte and packets. The row 5 5 5 7 8 becomes 2, then 3 5 for the run,
// then 0xFE 7 8 for a literal of two.
bool TFLX::WriteByteRunChunk(const plat::TDib& pic) {
    std::vector<uint8_t> body;
    body.reserve(size_t(width_) * height_ / 2 + height_);
    const int w = width_;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = pic.Row(y);
        const size_t countAt = body.size();
        body.push_back(0);
        int packets = 0;
        int p = 0;
        while (p < w) {
            if (p == w - 1) {
                body.push_back(1);
                body.push_back(row[p]);
                ++p;
            } else if (row[p] == row[p + 1]) {
                int len = 1;
                while (p + len < w && row[p + len] == row[p] && len < 127) ++len;
                body.push_back(uint8_t(len));
                body.push_back(row[p]);
                p += len;
            } else {
                // A literal stops before two equal neighbours so that they can start a run.
                // Lengths stay below 128 because the reader takes the byte as signed.
                int len = 1;
                while (p + len < w - 1 && row[p + len] != row[p + len + 1] && len < 126) ++len;
                if (p + len == w - 1 && len < 126) ++len;  // the last pixel joins a literal
                body.push_back(uint8_t(-len));
                body.insert(body.end(), row + p, row + p + len);
                p += len;
            }
            ++packets;
        }
        // A wide row can need more than 255 packets; the count is capped, which is harmless to
        // ApplyByteRun as it goes by the width.
        body[countAt] = uint8_t(std::min(packets, 255));
    }
    return Put32(uint32_t(body.size() + 6)) && Put16(kFlicByteRun) && Put(body.data(), body.size());
}

// Encodes one changed stretch. Only its first packet carries the skip, since the others follow
// directly. Words A A A B give skip, -3, A and then 0, 1, B: a negative count repeats a word, a
// positive one copies words.
void TFLX::EncodeWordRuns(const uint8_t* now, int firstWord, int words, uint8_t firstSkip, std::vector<uint8_t>& out,
                          int& packets) {
    auto wordAt = [&](int i) { return plat::ByteReader::Le16(now + 2 * i); };
    int i = firstWord;
    const int end = firstWord + words;
    uint8_t skip = firstSkip;
    while (i < end) {
        out.push_back(skip);
        skip = 0;
        ++packets;
        if (i == end - 1) {
            out.push_back(1);
            out.push_back(now[2 * i]), out.push_back(now[2 * i + 1]);
            ++i;
        } else if (wordAt(i) == wordAt(i + 1)) {
            int len = 1;
            while (i + len < end && wordAt(i + len) == wordAt(i) && len < 127) ++len;
            out.push_back(uint8_t(-len));
            out.push_back(now[2 * i]), out.push_back(now[2 * i + 1]);
            i += len;
        } else {
            int len = 1;
            while (i + len < end && (i + len == end - 1 || wordAt(i + len) != wordAt(i + len + 1)) && len < 126) ++len;
            out.push_back(uint8_t(len));
            out.insert(out.end(), now + 2 * i, now + 2 * (i + len));
            i += len;
        }
    }
}

// Appends the optional last-pixel word, the packet count and the packets, in the order
// ApplyWordDelta reads them. If only the last pixel of an odd width changed, the packet count
// stays 0.
void TFLX::EncodeDeltaLine(const uint8_t* now, const uint8_t* before, std::vector<uint8_t>& out) {
    const int w = width_;
    if ((w & 1) && now[w - 1] != before[w - 1]) {
        const uint16_t lb = uint16_t(0x8000 | now[w - 1]);
        out.push_back(uint8_t(lb)), out.push_back(uint8_t(lb >> 8));
    }
    const size_t countAt = out.size();
    out.push_back(0), out.push_back(0);
    int packets = 0;
    const int words = w / 2;
    auto differs = [&](int i) { return now[2 * i] != before[2 * i] || now[2 * i + 1] != before[2 * i + 1]; };
    int i = 0;
    int lastEnd = 0;  // word after the last written stretch
    while (i < words) {
        if (!differs(i)) {
            ++i;
            continue;
        }
        int j = i;
        while (j < words && differs(j)) ++j;
        // Counted in words, but stored as bytes in one byte, so 127 words (254 bytes) is the most
        // a packet can skip. A gap of 200 gives one empty packet and leaves 73, stored as 146.
        int gap = i - lastEnd;
        while (gap > 127) {  // bridge long skips with empty packets
            out.push_back(254), out.push_back(0);
            ++packets;
            gap -= 127;
        }
        EncodeWordRuns(now, i, j - i, uint8_t(2 * gap), out, packets);
        lastEnd = j;
        i = j;
    }
    out[countAt] = uint8_t(packets), out[countAt + 1] = uint8_t(packets >> 8);
}

// Needs previous_ to be set and of the same size. Unchanged rows at the bottom are never written,
// as skips are only emitted ahead of a changed row.
bool TFLX::WriteWordDeltaChunk(const plat::TDib& pic, bool& written) {
    written = false;
    std::vector<uint8_t> body;
    body.push_back(0), body.push_back(0);
    int lines = 0;
    int skipped = 0;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* now = pic.Row(y);
        const uint8_t* before = previous_->Row(y);
        if (std::memcmp(now, before, width_) == 0) {
            ++skipped;
            continue;
        }
        while (skipped > 0) {
            // The limit keeps the top two bits of the negated value set, which marks a skip word.
            // 20000 rows become skips of 16383 and 3617.
            const int s = std::min(skipped, 0x3FFF);
            const uint16_t sw = uint16_t(-s);
            body.push_back(uint8_t(sw)), body.push_back(uint8_t(sw >> 8));
            skipped -= s;
        }
        EncodeDeltaLine(now, before, body);
        ++lines;
    }
    if (lines == 0) return true;
    body[0] = uint8_t(lines), body[1] = uint8_t(lines >> 8);
    written = true;
    return Put32(uint32_t(body.size() + 6)) && Put16(kFlicWordDelta) && Put(body.data(), body.size());
}

// The delta is written before the copy is replaced, because it is computed against the old
// picture.
bool TFLX::AppendFrame(const plat::TDib* picture) {
    if (!picture || !previous_ || !file_) return false;
    if (!Is256(picture) || picture->Width() != width_ || picture->Height() != height_) return false;
    return WriteDeltaFrame(*picture) && KeepPrevious(*picture);
}

// The ring picture has to match the first one, since the reader goes from it straight to the
// second frame's delta.
bool TFLX::FinishWriting(const plat::TDib* ringPicture) {
    if (!AppendFrame(ringPicture)) return false;
    const int64_t end = file_->Position() - base_;
    uint8_t h[128] = {};
    auto put16 = [&](int at, uint16_t v) { h[at] = uint8_t(v), h[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](int at, uint32_t v) {
        for (int k = 0; k < 4; ++k) h[at + k] = uint8_t(v >> (8 * k));
    };
    put32(0, uint32_t(end));
    put16(4, kFlcMagic);
    // The ring frame is not counted: a first picture, two appended and the ring make 4 frames
    // written and a count of 3.
    frameCount_ = uint16_t(framesWritten_ - 1);
    put16(6, frameCount_);
    put16(8, width_);
    put16(10, height_);
    put16(12, 8);
    put16(14, 3);
    put32(16, speed_);
    put32(34, kFlicUpdater);
    put16(38, 1);
    put16(40, 1);
    put32(80, firstOffset_);
    put32(84, secondOffset_);
    if (!PutAt(0, h, sizeof h)) return false;
    // A file of our own was created empty, so it ends here already.
    return !writeFailed_;
}

// Writes a bare chunk, top row first and without padding. No frame header is made and no frame is
// counted, so the caller has to supply the frame around it.
bool TFLX::WriteLiteralChunk(const plat::TDib* picture) {
    if (!picture || !picture->Valid() || !file_) return false;
    const int w = picture->Width(), hgt = picture->Height();
    if (!Put32(uint32_t(w) * uint32_t(hgt) + 6) || !Put16(kFlicLiteral)) return false;
    for (int y = 0; y < hgt; ++y)
        if (!Put(picture->Row(y), size_t(w))) return false;
    return true;
}
