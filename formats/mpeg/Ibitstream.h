#pragma once
// Reads an MPEG audio stream frame by frame: finds each frame's sync word,
// holds the frame's bytes as big-endian words and serves their bits.
#include <cstdint>
#include <memory>

#include "MpegIo.h"

namespace mpeg {

// Frame header helpers (the 32-bit header in file byte order, first byte on top).
// True when the header can start a frame we decode: 12 sync bits, a layer,
// a bit rate other than free format and index 15, a sampling frequency.
bool IsDecodableHeader(uint32_t h);
// Whole frame length in bytes, header included; 0 when not decodable.
int FrameBytes(uint32_t h);

class Ibitstream {
public:
    static constexpr int kBufferBytes = 1732;
    static constexpr int kBufferWords = kBufferBytes / 4;

    // A null source leaves the stream without a usable file: every read fails.
    explicit Ibitstream(std::unique_ptr<ByteSource> source);
    Ibitstream(const Ibitstream&) = delete;
    Ibitstream& operator=(const Ibitstream&) = delete;

    bool Usable() const { return source_ != nullptr; }

    // Finds the next frame header. Loose (first header): 12 sync bits, a
    // decodable header, and the header where its frame ends agrees with it
    // (or the stream ends exactly there). Strict: agrees with the sync word.
    bool SyncHeader(uint32_t& header, bool strict);
    // Reads n bytes of the frame after its header into the buffer.
    bool ReadFrameData(int n);
    // The next n bits (0 to 32) of the frame; zeros past its end.
    uint32_t GetBits(int n) {
        if (n <= 0 || wordPos_ >= kBufferWords) return 0;
        uint64_t w = (uint64_t(words_[wordPos_]) << 32) | words_[wordPos_ + 1];
        uint32_t v = uint32_t((w << bitPos_) >> (64 - n));
        bitPos_ += n;
        if (bitPos_ >= 32) {
            bitPos_ -= 32;
            ++wordPos_;
        }
        return v;
    }
    // Three codes of n bits each (n from 1 to 16), as GetBits three times.
    void GetBits3(int n, uint32_t out[3]) {
        if (n > 10 || wordPos_ + 1 >= kBufferWords) {
            for (int k = 0; k < 3; ++k) out[k] = GetBits(n);
            return;
        }
        // at least 33 bits lie in the two words from the bit position
        uint64_t w = ((uint64_t(words_[wordPos_]) << 32) | words_[wordPos_ + 1]) << bitPos_;
        uint32_t mask = (1u << n) - 1;
        out[0] = uint32_t(w >> (64 - n)) & mask;
        out[1] = uint32_t(w >> (64 - 2 * n)) & mask;
        out[2] = uint32_t(w >> (64 - 3 * n)) & mask;
        bitPos_ += 3 * n;
        if (bitPos_ >= 32) {
            bitPos_ -= 32;
            ++wordPos_;
        }
    }
    // The frame's words (zeros past its end) and the bit position, for readers
    // that keep their own copy of the position.
    const uint32_t* Words() const { return words_; }
    int BitPosition() const { return wordPos_ * 32 + bitPos_; }
    void SetBitPosition(int bit) {
        wordPos_ = bit >> 5;
        bitPos_ = bit & 31;
    }
    // The next n bytes, as GetBits(8) n times.
    void GetBytes(uint8_t* out, int n);
    void SetSyncWord(uint32_t h);
    int64_t FileSize() const;

    // Positions the stream on a frame start (an offset after any leading tag);
    // the next SyncHeader reads frame currentFrame + 1.
    bool SetPosition(int64_t offset, int currentFrame);

    int CurrentFrame() const { return currentFrame_; }
    int HighestFrame() const { return highestFrame_; }
    int FrameLength() const { return frameLength_; }
    // Bytes of a leading ID3v2 tag that the first sync skipped.
    int64_t DataStart() const { return dataStart_; }
    // The first sync word the loose sync met has sampling-frequency index 3.
    bool SawReservedRate() const { return sawReservedRate_; }

private:
    bool Agrees(uint32_t h) const;
    bool ReadHeaderAt(int64_t pos, uint32_t& h);
    void SkipLeadingTag();

    std::unique_ptr<ByteSource> source_;
    uint32_t words_[kBufferWords + 1] = {};
    uint8_t bytes_[kBufferWords * 4] = {};
    int frameLength_ = 0;
    int wordPos_ = 0;
    int bitPos_ = 0;
    uint32_t syncWord_ = 0;
    bool singleChannel_ = false;
    int currentFrame_ = -1;
    int highestFrame_ = -1;
    int64_t dataStart_ = 0;
    bool tagChecked_ = false;
    bool sawReservedRate_ = false;
    bool sawSyncWord_ = false;
};

}  // namespace mpeg
