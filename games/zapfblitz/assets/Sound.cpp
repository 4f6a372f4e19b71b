/*
 * Computes the two game sounds sample by sample and wraps samples in a WAV header. Both mix sine
 * tones with noise under a decaying envelope and pass through ToSample. Each call starts its own
 * Noise from the same seed, so the result repeats exactly.
 */
#include "Sound.h"

#include <algorithm>
#include <cmath>

namespace zapf::art {
namespace {
constexpr double kPi = 3.14159265358979323846;

// Clamping keeps loud mixes from overflowing 16 bits; full scale is 32000.
int16_t ToSample(double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000.0)); }

// Deterministic white noise in -1..1.
struct Noise {
    // The state must not start at 0, because shifts and xors would keep it there.
    uint32_t s = 0x12345678;
    double operator()() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s / 2147483647.5) - 1.0;
    }
};

void AppendLe16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
void AppendLe32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
}  // namespace

std::vector<int16_t> SynthClick() {
    const int n = kSampleRate * 40 / 1000;
    std::vector<int16_t> out(static_cast<size_t>(n));
    Noise noise;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kSampleRate;
        const double env = std::exp(-t * 160.0);
        const double tone = std::sin(2 * kPi * 1800.0 * t) * 0.6 + std::sin(2 * kPi * 3100.0 * t) * 0.25;
        // The first 3 ms carry strong noise as the attack, then the tones dominate.
        out[static_cast<size_t>(i)] = ToSample(env * (tone + noise() * (t < 0.003 ? 0.6 : 0.1)) * 0.9);
    }
    return out;
}

std::vector<int16_t> SynthBoom() {
    const int n = kSampleRate * 550 / 1000;
    std::vector<int16_t> out(static_cast<size_t>(n));
    Noise noise;
    double low = 0, phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kSampleRate;
        const double attack = std::min(1.0, t / 0.004);
        const double env = attack * std::exp(-t * 7.0);
        // noise through a one-pole low-pass whose corner falls with time
        const double alpha = 0.05 + 0.35 * std::exp(-t * 12.0);
        low += alpha * (noise() - low);
        const double freq = 90.0 * std::exp(-t * 3.0) + 35.0;
        // Phase is summed step by step because the pitch glides from 125 Hz to about 52 Hz; sin(2
        // * kPi * freq * t) would bend it wrongly.
        phase += 2 * kPi * freq / kSampleRate;
        out[static_cast<size_t>(i)] = ToSample(env * (low * 2.2 + std::sin(phase) * 0.55));
    }
    return out;
}

std::string EncodeWav(const std::vector<int16_t>& samples, int sampleRate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string s;
    s += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: the click's 882 samples give 1764 data
    // bytes, a size of 1800 and a file of 1808.
    AppendLe32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    AppendLe32(s, 16);
    AppendLe16(s, 1);  // PCM
    AppendLe16(s, 1);  // mono
    AppendLe32(s, static_cast<uint32_t>(sampleRate));
    AppendLe32(s, static_cast<uint32_t>(sampleRate * 2));
    AppendLe16(s, 2);
    AppendLe16(s, 16);
    s += "data";
    AppendLe32(s, dataBytes);
    for (int16_t v : samples) AppendLe16(s, static_cast<uint16_t>(v));
    return s;
}

}  // namespace zapf::art
