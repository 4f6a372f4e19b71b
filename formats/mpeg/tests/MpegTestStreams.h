/*
 * Builds MPEG audio frames in memory and offers an output that records what a decoder delivers.
 * MakeHeader packs the header word, FrameBytes derives the frame length from it, and BitWriter
 * fills a frame that is padded to that length, so frames can be appended back to back. The random
 * content comes straight from a seeded mt19937, so equal arguments give equal streams.
 */
#pragma once
// Streams for the decoder's tests, assembled bit by bit from the frame layout
// of ISO/IEC 11172-3: headers, Layer I frames from a seeded writer, Layer III
// frames with hand-made side information and main data.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "mpeg/Crc16.h"
#include "mpeg/Ibitstream.h"
#include "mpeg/Obuffer.h"

namespace mpegtest {

class BitWriter {
public:
    // Writes the low bits of value, highest first, opening a new zero byte whenever the position
    // reaches a byte boundary. Put(5, 3) on an empty writer gives the bits 101, so the byte 0xA0.
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (pos_ % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= uint8_t(0x80 >> (pos_ % 8));
            ++pos_;
        }
    }
    size_t Bits() const { return pos_; }
    // Moves the position to a byte boundary too: after 12 bits, PadTo(4) leaves 4 bytes and
    // position 32. Longer content is not cut.
    void PadTo(size_t nbytes) {
        while (bytes.size() < nbytes) bytes.push_back(0);
        pos_ = bytes.size() * 8;
    }
    std::vector<uint8_t> bytes;

private:
    size_t pos_ = 0;
};

struct HeaderFields {
    int version = 1;  // 1 MPEG-1, 0 LSF
    int layer = 3;
    int protection = 1;  // 1: no checksum
    int bitrate = 9;
    int frequency = 0;
    int padding = 0;
    int mode = 3;
    int modeExt = 0;
};

// The layer is stored reversed, so layer 3 becomes 1 and layer 1 becomes 3. The default fields
// give 0xFFFB90C0. Fields are not masked, so a value too wide for its place would spill into its
// neighbours.
inline uint32_t MakeHeader(const HeaderFields& h) {
    return 0xFFF00000u | uint32_t(h.version) << 19 | uint32_t(4 - h.layer) << 17 | uint32_t(h.protection) << 16 |
           uint32_t(h.bitrate) << 12 | uint32_t(h.frequency) << 10 | uint32_t(h.padding) << 9 |
           uint32_t(h.mode) << 6 | uint32_t(h.modeExt) << 4;
}

// A frame of the header's length whose data is all zero (silence in every layer).
inline std::vector<uint8_t> SilentFrame(const HeaderFields& h) {
    uint32_t v = MakeHeader(h);
    std::vector<uint8_t> f(size_t(std::max(4, mpeg::FrameBytes(v))), 0);
    for (int i = 0; i < 4; ++i) f[size_t(i)] = uint8_t(v >> (24 - 8 * i));
    return f;
}

inline void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// Layer I frames with seeded random allocations, scale factors and samples.
// mode: 0 stereo, 1 joint (bound from modeExt), 3 single channel.
inline std::vector<uint8_t> LayerIStream(uint32_t seed, int frames, int frequency, int mode, int modeExt,
                                         bool crc) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> out;
    HeaderFields h;
    h.layer = 1;
    h.bitrate = 14;  // 448 kbit/s
    h.frequency = frequency;
    h.mode = mode;
    h.modeExt = modeExt;
    h.protection = crc ? 0 : 1;
    int channels = mode == 3 ? 1 : 2;
    // In joint mode the subbands from bound up carry one set of samples for both channels: modeExt
    // 1 gives 4 + 4 = 8, so subbands 8 to 31 are shared.
    int bound = mode == 1 ? 4 * modeExt + 4 : (mode == 3 ? 0 : 32);
    if (mode == 3) bound = 32;
    for (int f = 0; f < frames; ++f) {
        uint32_t header = MakeHeader(h);
        size_t length = size_t(mpeg::FrameBytes(header));
        int alloc[32][2] = {};
        int scale[32][2] = {};
        // Must count exactly what is written below. An allocation of 3 means 4-bit samples and
        // costs 6 + 12 * 4 = 54 bits, or 60 when shared, as both scale factors are then written.
        auto bitsNeeded = [&] {
            int bits = 32 + (crc ? 16 : 0);
            for (int sb = 0; sb < 32; ++sb) {
                bool shared = mode == 1 && sb >= bound;
                int chs = (mode == 3 || shared) ? 1 : channels;
                bits += 4 * chs;
                for (int c = 0; c < chs; ++c)
                    if (alloc[sb][c]) bits += (shared ? 12 : 6) + 12 * (alloc[sb][c] + 1);
            }
            return bits;
        };
        for (int sb = 0; sb < 32; ++sb)
            for (int c = 0; c < 2; ++c) {
                alloc[sb][c] = int(rng() % 7);
                scale[sb][c] = 24 + int(rng() % 20);
            }
        // Lowers random allocations until the frame fits its length; otherwise PadTo could not
        // bring it to the length its header implies.
        while (bitsNeeded() > int(length * 8)) {
            int sb = int(rng() % 32), c = int(rng() % 2);
            if (alloc[sb][c]) --alloc[sb][c];
        }
        BitWriter w;
        w.Put(header, 32);
        mpeg::Crc16 sum;
        sum.AddBits(header, 16);
        // The checksum stands before the allocations in the frame but covers them, so they are
        // collected here first.
        BitWriter allocBits;
        for (int sb = 0; sb < 32; ++sb) {
            bool shared = mode == 1 && sb >= bound;
            int chs = (mode == 3 || shared) ? 1 : channels;
            for (int c = 0; c < chs; ++c) {
                allocBits.Put(uint32_t(alloc[sb][c]), 4);
                sum.AddBits(uint32_t(alloc[sb][c]), 4);
            }
        }
        if (crc) w.Put(sum.Value(), 16);
        for (uint8_t b : allocBits.bytes) w.Put(b, 8);
        // allocation bits are a whole number of bytes (4 bits each, an even count)
        for (int sb = 0; sb < 32; ++sb) {
            bool shared = mode == 1 && sb >= bound;
            int chs = (mode == 3 || shared) ? 1 : channels;
            for (int c = 0; c < chs; ++c)
                if (alloc[sb][c]) {
                    w.Put(uint32_t(scale[sb][c]), 6);
                    if (shared) w.Put(uint32_t(scale[sb][1]), 6);
                }
        }
        for (int s = 0; s < 12; ++s)
            for (int sb = 0; sb < 32; ++sb) {
                bool shared = mode == 1 && sb >= bound;
                int chs = (mode == 3 || shared) ? 1 : channels;
                for (int c = 0; c < chs; ++c)
                    if (alloc[sb][c]) {
                        int bits = alloc[sb][c] + 1;
                        w.Put(uint32_t(rng() % ((1u << bits) - 1)), bits);
                    }
            }
        w.PadTo(length);
        Append(out, w.bytes);
    }
    return out;
}

// Counts what a decoder hands to its output.
class CountingObuffer : public mpeg::Obuffer {
public:
    void AddSample(int channel, int16_t s) override {
        samples[channel & 1].push_back(s);
    }
    bool WriteOut(int) override {
        // The samples are kept across calls, so a test can look at the whole decoded stream
        // afterwards.
        ++writes;
        return true;
    }
    std::vector<int16_t> samples[2];
    int writes = 0;
};

}  // namespace mpegtest
