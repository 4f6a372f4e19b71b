#pragma once
// The polyphase synthesis filterbank: 32 subband samples of one channel in,
// 32 PCM samples out, in 32-bit floats.
#include <cmath>
#include <cstdint>

#include "Obuffer.h"

namespace mpeg {

class SynthesisFilter {
public:
    SynthesisFilter(int channel, float scale);

    void Reset();
    void InputSample(int subband, float value) { samples_[subband & 31] = value; }
    // Subband inputs as one array (the Layer III decoder's output).
    float* Inputs() { return samples_; }
    // One pass: 32 samples to the output; the inputs are cleared.
    void Synthesize(Obuffer& output);
    // One pass over the given inputs (left as they are).
    void Synthesize(const float in[32], Obuffer& output);
    void Synthesize(const float in[32], int16_t pcm[32]);
    // One pass of each filter, the samples interleaved: left, right, left, ...
    static void SynthesizeStereo(SynthesisFilter& left, const float inLeft[32], SynthesisFilter& right,
                                 const float inRight[32], int16_t pcm[64]);
    // One pass into floats (PCM units before rounding); the inputs are cleared.
    void SynthesizeFloat(float out[32]);

    // PCM units to a 16-bit sample: clipped, rounded half away from zero.
    static int16_t ToPcm(float s) {
        s = s > 32767.0f ? 32767.0f : s < -32768.0f ? -32768.0f : s;
        return int16_t(int32_t(s >= 0.0f ? s + 0.5f : s - 0.5f));  // truncation toward zero
    }

    int Channel() const { return channel_; }
    float Scale() const { return scale_; }

private:
    alignas(32) float buffers_[2][16][32];  // rings of the last 16 vectors, direct and mirrored halves
    alignas(32) float samples_[32];
    int actual_ = 0;
    int writePos_ = 15;
    int channel_;
    float scale_;
};

// 32-point DCT-II, out[k] = sum in[n] cos(pi (2n + 1) k / 64), in 32-bit floats.
void Dct32(const float in[32], float out[32]);

}  // namespace mpeg
