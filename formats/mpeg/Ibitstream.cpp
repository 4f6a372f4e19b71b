/*
 * Locates MPEG audio frames in a byte source and serves the bits that follow each header.
 * SyncHeader leaves the source just past a matching header; ReadFrameData then loads as many bytes
 * as the caller asks for, and the bit readers consume them from one shared position. The loose
 * search judges a candidate by the header found where its frame ends, while the strict one
 * compares it with syncWord_, so SetSyncWord must run before a strict search can match.
 */
#include "Ibitstream.h"

#include <algorithm>
#include <cstring>

#include "MpegTables.h"
#include "bytes/ByteReader.h"

namespace mpeg {

bool IsDecodableHeader(uint32_t h) {
    if ((h & 0xFFF00000u) != 0xFFF00000u) return false;
    int layerBits = (h >> 17) & 3;
    int rateIndex = (h >> 12) & 15;
    int freqIndex = (h >> 10) & 3;
    return layerBits != 0 && rateIndex != 0 && rateIndex != 15 && freqIndex != 3;
}

// Integer division drops the fraction that padding makes up for: MPEG-1 Layer III at 128 kbit/s
// and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, or 418 with the padding bit.
int FrameBytes(uint32_t h) {
    if (!IsDecodableHeader(h)) return 0;
    int version = (h >> 19) & 1;
    int layer = 4 - int((h >> 17) & 3);
    int rate = kBitrates[version][layer - 1][(h >> 12) & 15] * 1000;
    int freq = kSampleRates[version][(h >> 10) & 3];
    int padding = (h >> 9) & 1;
    if (layer == 1) return (12 * rate / freq + padding) * 4;
    int len = 144 * rate / freq;
    if (version == 0 && layer == 3) len /= 2;  // 576 samples per LSF Layer III frame
    return len + padding;
}

Ibitstream::Ibitstream(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

int64_t Ibitstream::FileSize() const { return source_ ? source_->Size() : 0; }

void Ibitstream::SkipLeadingTag() {
    tagChecked_ = true;
    uint8_t t[10];
    if (!source_->Seek(0) || source_->Read(t, 10) != 10 || t[0] != 'I' || t[1] != 'D' ||
        t[2] != '3' || t[3] == 0xFF || t[4] == 0xFF || (t[6] | t[7] | t[8] | t[9]) & 0x80) {
        source_->Seek(0);
        return;
    }
    // The size holds seven bits per byte: 0, 0, 2, 1 means 2 * 128 + 1 = 257, so 267 bytes are
    // skipped with the tag header, and ten more when a footer is flagged.
    int64_t size = (int64_t(t[6]) << 21) | (int64_t(t[7]) << 14) | (int64_t(t[8]) << 7) | t[9];
    int64_t skip = 10 + size + ((t[5] & 0x10) ? 10 : 0);
    if (skip > source_->Size()) skip = source_->Size();
    dataStart_ = skip;
    source_->Seek(skip);
}

bool Ibitstream::ReadHeaderAt(int64_t pos, uint32_t& h) {
    uint8_t b[4];
    if (!source_->Seek(pos) || source_->Read(b, 4) != 4) return false;
    h = plat::ByteReader::Be32(b);
    return true;
}

bool Ibitstream::Agrees(uint32_t h) const {
    if (!IsDecodableHeader(h)) return false;
    // Bit rate and padding may change between frames, so the mask leaves them out.
    if ((h & 0xFFF80C00u) != syncWord_) return false;
    return (((h >> 6) & 3) == 3) == singleChannel_;
}

bool Ibitstream::SyncHeader(uint32_t& header, bool strict) {
    if (!source_) return false;
    if (!tagChecked_) SkipLeadingTag();
    int64_t pos = source_->Tell();
    for (;;) {
        uint32_t h;
        if (!ReadHeaderAt(pos, h)) return false;
        bool ok;
        if (strict) {
            ok = Agrees(h);
        } else {
            ok = false;
            if ((h & 0xFFF00000u) == 0xFFF00000u && !sawSyncWord_) {
                // later candidates may lie in audio data; only the first names the cause
                sawSyncWord_ = true;
                sawReservedRate_ = ((h >> 10) & 3) == 3;
            }
            // The four header bytes are not stored in the buffer, hence the subtraction.
            if (IsDecodableHeader(h) && FrameBytes(h) - 4 <= kBufferBytes) {
                // The frame must end where the stream ends or where an agreeing header starts.
                int64_t end = pos + FrameBytes(h);
                uint32_t next;
                // Agrees compares with the members, so the candidate is installed for the test and
                // the previous state restored whatever the outcome.
                uint32_t saveWord = syncWord_;
                bool saveSingle = singleChannel_;
                SetSyncWord(h);
                if (end == source_->Size()) ok = true;
                else if (end < source_->Size() && ReadHeaderAt(end, next)) ok = Agrees(next);
                syncWord_ = saveWord;
                singleChannel_ = saveSingle;
            }
        }
        if (ok) {
            if (!source_->Seek(pos + 4)) return false;
            header = h;
            ++currentFrame_;
            highestFrame_ = std::max(highestFrame_, currentFrame_);
            return true;
        }
        ++pos;
    }
}

bool Ibitstream::ReadFrameData(int n) {
    if (!source_ || n < 0 || n > kBufferBytes) return false;
    int64_t got = source_->Read(bytes_, size_t(n));
    int oldWords = (frameLength_ + 3) / 4;
    int words = (n + 3) / 4;
    // A short read returns before the words, the length and the bit position change.
    if (got != n) return false;
    std::fill(bytes_ + n, bytes_ + words * 4, uint8_t(0));
    for (int i = 0; i < words; ++i) {
        words_[i] = plat::ByteReader::Be32(bytes_ + 4 * i);
    }
    // Words left from a longer previous frame must be cleared, because GetBits promises zeros past
    // the end.
    for (int i = words; i < oldWords; ++i) words_[i] = 0;
    frameLength_ = n;
    wordPos_ = 0;
    bitPos_ = 0;
    return true;
}

void Ibitstream::GetBytes(uint8_t* out, int n) {
    if (n <= 0) return;
    if (bitPos_ & 7) {
        for (int i = 0; i < n; ++i) out[i] = uint8_t(GetBits(8));
        return;
    }
    // the frame's bytes, zero-padded to whole words, then zeros
    int pos = wordPos_ * 4 + bitPos_ / 8;
    // With 10 bytes loaded and pos at 8, the padded length is 12, so up to 4 bytes are copied; a
    // position past the end clamps to 0.
    int held = std::clamp((frameLength_ + 3) / 4 * 4 - pos, 0, n);
    std::memcpy(out, bytes_ + pos, size_t(held));
    std::memset(out + held, 0, size_t(n - held));
    pos = std::min(pos + n, kBufferWords * 4);
    wordPos_ = pos / 4;
    bitPos_ = (pos % 4) * 8;
}

void Ibitstream::SetSyncWord(uint32_t h) {
    syncWord_ = h & 0xFFF80C00u;
    singleChannel_ = ((h >> 6) & 3) == 3;
}

bool Ibitstream::SetPosition(int64_t offset, int currentFrame) {
    // dataStart_ stays 0 until the first SyncHeader has examined the tag, so offsets after a tag
    // need that call first.
    if (!source_ || offset < 0 || !source_->Seek(dataStart_ + offset)) return false;
    currentFrame_ = currentFrame;
    return true;
}

}  // namespace mpeg
