#pragma once
// Layer III decoding (ISO/IEC 11172-3 and the LSF extension of 13818-3):
// side information, main data through the bit reservoir, scale factors,
// Huffman values, requantisation, stereo processing, reordering, alias
// reduction and the hybrid filterbank, into the synthesis filters.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Header.h"
#include "Ibitstream.h"
#include "Obuffer.h"
#include "SynthesisFilter.h"

namespace mpeg {

// The main data reservoir: a ring of 4096 bytes read bit by bit.
class Bit_Reserve {
public:
    static constexpr int kSize = 4096;

    // n bits (up to 32 are kept; more are skipped).
    uint32_t GetBits(int n) {
        if (n <= 0) return 0;
        if (n > 32) {
            totbit_ += n - 32;
            n = 32;
        }
        uint32_t v = n == 32 ? Peek32() : Peek32() >> (32 - n);
        totbit_ += n;
        return v;
    }
    uint32_t Get1Bit() { return GetBits(1); }
    void PutByte(uint32_t value) {
        buf_[write_] = uint8_t(value);
        if (write_ < 8) buf_[kSize + write_] = uint8_t(value);
        write_ = (write_ + 1) & (kSize - 1);
    }
    // n bytes (at most kSize) at once.
    void PutBytes(const uint8_t* p, int n) {
        int first = std::min(n, kSize - write_);
        std::memcpy(buf_ + write_, p, size_t(first));
        std::memcpy(buf_, p + first, size_t(n - first));
        std::memcpy(buf_ + kSize, buf_, 8);
        write_ = (write_ + n) & (kSize - 1);
    }
    void RewindBits(int n) { totbit_ -= n; }
    void RewindBytes(int n) { totbit_ -= 8 * n; }
    void SkipBits(int n) { totbit_ += n; }
    // Total bits read (less those rewound).
    int32_t hsstell() const { return totbit_; }
    void SetBitPosition(int32_t bits) { totbit_ = bits; }
    // The next 32 bits without reading them.
    uint32_t Peek32() const { return PeekAt(totbit_); }
    // The 32 bits from a bit position (a reader's own copy of hsstell()).
    uint32_t PeekAt(int32_t bit) const {
        uint64_t w;
        std::memcpy(&w, buf_ + ((bit >> 3) & (kSize - 1)), 8);  // the ring's first 8 bytes repeat at its end
        if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
        return uint32_t((w << (bit & 7)) >> 32);
    }

private:
    uint8_t buf_[kSize + 8] = {};
    int32_t totbit_ = 0;
    int write_ = 0;
};

// Block types of a granule (block_type).
enum : int { kBlockLong = 0, kBlockStart = 1, kBlockShort = 2, kBlockStop = 3 };

struct GranuleInfo {
    int part2_3_length = 0, big_values = 0, global_gain = 0, scalefac_compress = 0;
    int window_switching_flag = 0, block_type = kBlockLong, mixed_block_flag = 0;
    int table_select[3] = {}, subblock_gain[3] = {};
    int region0_count = 0, region1_count = 0;
    int preflag = 0, scalefac_scale = 0, count1table_select = 0;
    bool invalid = false;  // window switch with block type 0
};

struct III_side_info_t {
    int main_data_begin = 0, private_bits = 0;
    struct {
        int scfsi[4] = {};
        GranuleInfo gr[2];
    } ch[2];
};

struct III_scalefac_t {
    int l[23] = {};
    int s[3][13] = {};
};

class LayerIII_Decoder {
public:
    LayerIII_Decoder(Ibitstream& stream, Header& header, SynthesisFilter* first, SynthesisFilter* second,
                     Obuffer* output, int whichChannels);
    ~LayerIII_Decoder();

    // Decodes the frame in the stream. False only when the output failed.
    bool DecodeFrame();
    void Reset();

    // Output of the last frame: true when it was written (not skipped).
    bool LastFrameWritten() const { return written_; }
    const III_side_info_t& SideInfo() const { return *si_; }

private:
    void GetSideInfo();
    void GetScaleFactors(int ch, int gr);
    void GetLsfScaleFactors(int ch, int gr);
    void HuffmanDecode(int ch, int gr, int part2Start);
    void Dequantize(int ch, int gr);
    void Stereo(int gr);
    void IntensityPositions(int gr, int8_t* pos);
    void Reorder(int ch, int gr);
    void Antialias(int ch, int gr);
    void Hybrid(int ch, int gr);
    void Synthesize();

    int is_[576];
    alignas(32) float ro_[2][576];
    alignas(32) float lr_[2][576];
    alignas(32) float re_[576];
    alignas(32) float out_[2][576];
    alignas(32) float prevblck_[2][576];
    int nonzero_[2] = {576, 576};
    Ibitstream& stream_;
    Header& header_;
    SynthesisFilter* filter1_;
    SynthesisFilter* filter2_;
    Obuffer* buffer_;
    int whichChannels_;
    std::unique_ptr<Bit_Reserve> br_;
    std::unique_ptr<III_side_info_t> si_;
    III_scalefac_t scalefac_[2];
    int isMaxL_[23] = {};  // LSF: the illegal intensity position of each band
    int isMaxS_[13] = {};
    int maxGr_;
    int frameStart_ = 0;
    int part2Start_ = 0;
    int channels_;
    int firstChannel_, lastChannel_;
    int sfreq_;
    bool written_ = false;
};

}  // namespace mpeg
