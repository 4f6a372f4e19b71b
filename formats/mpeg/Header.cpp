/*
 * Turns each 32-bit frame header into fields, has the stream read the rest of the frame, and hands
 * the caller a checksum register already fed with the header bits. The first successful sync fixes
 * version and sample rate for the whole stream; the other fields change with each frame. While
 * frames are read, a running count of padded frames is kept for sample-rate index 0, and
 * SeekToFrame uses it to turn a frame index into a byte position.
 */
#include "Header.h"

#include <algorithm>

#include "MpegTables.h"

namespace mpeg {

int Header::Frequency() const { return kSampleRates[version_][sampleFrequency_]; }

int Header::SamplesPerFrame() const {
    if (layer_ == 1) return 384;
    if (layer_ == 3 && version_ == 0) return 576;
    return 1152;
}

// Converts the index of the total bitrate into that of one channel. In MPEG-1 Layer II, index 8
// (128 kbit/s) becomes 4 (64 kbit/s per channel). Index 4 (64 kbit/s) is the special case, since
// 32 kbit/s has index 1, not 0. With two channels, indices 0 to 3 give negative results.
int Header::ChannelBitrateIndex() const {
    if (mode_ == SingleChannel) return bitrateIndex_;
    return bitrateIndex_ == 4 ? 1 : bitrateIndex_ - 4;
}

bool Header::ReadNextFrame(Ibitstream& stream, Crc16** crc) {
    uint32_t h;
    if (!synced_) {
        if (!stream.SyncHeader(h, false)) {
            if (stream.SawReservedRate() && report_)
                report_("Unknown sample frequency in header", "Stream not supported", kMsgError);
            return false;
        }
        // Taken from the first header only; the stream is then given that header as the sync word
        // for the strict searches that follow.
        version_ = (h >> 19) & 1;
        sampleFrequency_ = (h >> 10) & 3;
        stream.SetSyncWord(h);
        synced_ = true;
    } else if (!stream.SyncHeader(h, true)) {
        return false;
    }
    raw_ = h;
    // The two layer bits count downwards: 3 is Layer I, 2 is Layer II, 1 is Layer III, and 0 stays
    // 0.
    layer_ = (4 - int((h >> 17) & 3)) % 4;
    protectionBit_ = (h >> 16) & 1;
    bitrateIndex_ = (h >> 12) & 15;
    paddingBit_ = (h >> 9) & 1;
    mode_ = (h >> 6) & 3;
    modeExtension_ = (h >> 4) & 3;
    copyright_ = (h >> 3) & 1;
    original_ = (h >> 2) & 1;
    intensityStereoBound_ = mode_ == JointStereo ? 4 * modeExtension_ + 4 : 0;

    if (layer_ == 1) {
        subbands_ = 32;
    } else if (version_ == 0 && layer_ == 2) {
        subbands_ = 30;  // ISO/IEC 13818-3 Table B.1
    } else {
        // A low rate per channel leaves fewer coded subbands: two channels at 64 kbit/s and 44.1
        // kHz give index 1 and so 8 subbands.
        int index = ChannelBitrateIndex();
        if (index == 1 || index == 2)
            subbands_ = sampleFrequency_ == 2 ? 12 : 8;
        else if (sampleFrequency_ == 1 || (index >= 3 && index <= 5))
            subbands_ = 27;
        else
            subbands_ = 30;
    }
    // Mode extension 3 gives a bound of 16, which must come down to 8 when only 8 subbands are
    // coded.
    if (intensityStereoBound_ > subbands_) intensityStereoBound_ = subbands_;

    int full = FrameBytes(h);
    if (layer_ == 3) {
        // Header plus side information in bytes, so 36 is 4 + 32. A 417-byte MPEG-1 stereo frame
        // without a checksum leaves 417 - 36 = 381 bytes of main data.
        int side = version_ ? (mode_ == SingleChannel ? 21 : 36) : (mode_ == SingleChannel ? 13 : 21);
        mainDataLength_ = full - side - (protectionBit_ ? 0 : 2);
        if (mainDataLength_ < 0) mainDataLength_ = 0;
    } else {
        mainDataLength_ = 0;
    }
    frameLength_ = full - 4;
    if (!stream.ReadFrameData(frameLength_)) return false;

    if (protectionBit_) {
        *crc = nullptr;
    } else {
        // The checksum is the first 16 bits after the header, so it must be taken before any layer
        // reader touches the stream.
        checksum_ = uint16_t(stream.GetBits(16));
        if (!crc_) crc_ = std::make_unique<Crc16>();
        // The register is shared by all frames and may still hold bits of one that was never
        // checked, for example after a seek. The low half of the header is the first part the
        // checksum covers.
        crc_->Checksum();  // start from 0xFFFF
        crc_->AddBits(h, 16);
        *crc = crc_.get();
    }

    // Only index 0 needs the padding table; for the other rates SeekToFrame treats all frames as
    // equally long.
    if (sampleFrequency_ != 0) return true;
    int cur = stream.CurrentFrame();
    if (cur < 0) return true;
    if (offsets_.empty()) offsets_.assign(std::max(1u, MaxFrames(stream)), 0);
    // An entry is added only when the frame is the furthest one reached, so reading old frames
    // again doesn't count their padding twice. offsets_[n] is the number of padded frames from 0
    // to n.
    if (cur > 0 && cur == stream.HighestFrame()) {
        if (size_t(cur) >= offsets_.size()) offsets_.resize(size_t(cur) + 1 + offsets_.size() / 2, 0);
        offsets_[cur] = offsets_[cur - 1] + paddingBit_;
    } else if (cur == 0) {
        offsets_[0] = paddingBit_;
    }
    return true;
}

bool Header::SeekToFrame(Ibitstream& stream, int n) {
    if (!synced_ || n < 0) return false;
    Crc16* crc;
    if (sampleFrequency_ != 0) {
        int64_t len = frameLength_ + 4;
        if (!stream.SetPosition(int64_t(n) * len, n - 1)) return false;
        return ReadNextFrame(stream, &crc);
    }
    // The position is computed from the length of the last frame read, so it assumes one bitrate
    // throughout. With 417 unpadded bytes and padding in frames 1 and 2, frame 3 starts at 3 * 417
    // + 2 = 1253.
    int64_t unpadded = frameLength_ - paddingBit_ + 4;
    int h = stream.HighestFrame();
    // Padding beyond the furthest frame is still unknown, so reading resumes just behind that
    // frame and goes on one by one, filling the table, until n is in the buffer.
    if (n > h) {
        int64_t before = PaddingSum(h);
        if (!stream.SetPosition(before + unpadded * (h + 1), h)) return false;
        while (stream.HighestFrame() < n)
            if (!ReadNextFrame(stream, &crc)) return false;
        return true;
    }
    int64_t before = PaddingSum(n - 1);
    if (!stream.SetPosition(before + unpadded * n, n - 1)) return false;
    return ReadNextFrame(stream, &crc);
}

int64_t Header::PaddingSum(int frame) const {
    // A frame whose data could not be read has no entry; the last one known stands in.
    if (frame < 0 || offsets_.empty()) return 0;
    return offsets_[std::min(size_t(frame), offsets_.size() - 1)];
}

// An upper estimate that takes every frame as unpadded: 1,000,000 bytes at 417 per frame give
// 2398. It means something only once a frame has been read.
unsigned Header::MaxFrames(const Ibitstream& stream) const {
    int64_t len = frameLength_ - paddingBit_ + 4;
    return len > 0 ? unsigned(stream.FileSize() / len) : 0;
}

// The lower estimate counts one padding byte in every frame, so the same file gives 1,000,000 /
// 418 = 2392.
unsigned Header::MinFrames(const Ibitstream& stream) const {
    int64_t len = frameLength_ - paddingBit_ + 5;
    return len > 0 ? unsigned(stream.FileSize() / len) : 0;
}

float Header::MsPerFrame() const {
    return layer_ >= 1 && layer_ <= 3 ? kMsPerFrame[layer_ - 1][sampleFrequency_] : 0.0f;
}

float Header::TotalMs(const Ibitstream& stream) const { return MsPerFrame() * float(MaxFrames(stream)); }

const char* Header::LayerName() const {
    static const char* const names[] = {"I", "II", "III"};
    return layer_ >= 1 && layer_ <= 3 ? names[layer_ - 1] : nullptr;
}

const char* Header::BitrateName() const {
    static const char* const names[2][3][16] = {
        {{"free format", "32 kbit/s", "48 kbit/s", "56 kbit/s", "64 kbit/s", "80 kbit/s", "96 kbit/s",
          "112 kbit/s", "128 kbit/s", "144 kbit/s", "160 kbit/s", "176 kbit/s", "192 kbit/s", "224 kbit/s",
          "256 kbit/s", "forbidden"},
         {"free format", "8 kbit/s", "16 kbit/s", "24 kbit/s", "32 kbit/s", "40 kbit/s", "48 kbit/s",
          "56 kbit/s", "64 kbit/s", "80 kbit/s", "96 kbit/s", "112 kbit/s", "128 kbit/s", "144 kbit/s",
          "160 kbit/s", "forbidden"},
         {"free format", "8 kbit/s", "16 kbit/s", "24 kbit/s", "32 kbit/s", "40 kbit/s", "48 kbit/s",
          "56 kbit/s", "64 kbit/s", "80 kbit/s", "96 kbit/s", "112 kbit/s", "128 kbit/s", "144 kbit/s",
          "160 kbit/s", "forbidden"}},
        {{"free format", "32 kbit/s", "64 kbit/s", "96 kbit/s", "128 kbit/s", "160 kbit/s", "192 kbit/s",
          "224 kbit/s", "256 kbit/s", "288 kbit/s", "320 kbit/s", "352 kbit/s", "384 kbit/s", "416 kbit/s",
          "448 kbit/s", "forbidden"},
         {"free format", "32 kbit/s", "48 kbit/s", "56 kbit/s", "64 kbit/s", "80 kbit/s", "96 kbit/s",
          "112 kbit/s", "128 kbit/s", "160 kbit/s", "192 kbit/s", "224 kbit/s", "256 kbit/s", "320 kbit/s",
          "384 kbit/s", "forbidden"},
         {"free format", "32 kbit/s", "40 kbit/s", "48 kbit/s", "56 kbit/s", "64 kbit/s", "80 kbit/s",
          "96 kbit/s", "112 kbit/s", "128 kbit/s", "160 kbit/s", "192 kbit/s", "224 kbit/s", "256 kbit/s",
          "320 kbit/s", "forbidden"}}};
    if (layer_ < 1 || layer_ > 3) return nullptr;
    return names[version_][layer_ - 1][bitrateIndex_];
}

const char* Header::SampleRateName() const {
    static const char* const names[2][3] = {{"22.05 kHz", "24 kHz", "16 kHz"}, {"44.1 kHz", "48 kHz", "32 kHz"}};
    return sampleFrequency_ < 3 ? names[version_][sampleFrequency_] : nullptr;
}

const char* Header::ModeName() const {
    static const char* const names[] = {"Stereo", "Joint stereo", "Dual channel", "Single channel"};
    return names[mode_ & 3];
}

const char* Header::VersionName() const { return version_ ? "MPEG-1" : "MPEG-2 LSF"; }

}  // namespace mpeg
