/*
 * Synthesizes the game's sound effects without any recorded samples. AllSounds mixes each effect
 * from Tone and Noise calls in one shared buffer of doubles, then Wav turns the buffer into the
 * bytes of a file. Both generators add to what is there, so overlapping calls sound together, and
 * the buffer must be cleared before each new effect.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zirp::snd {
namespace {

// Used for synthesis and file header alike; if the two differed, pitch and length would shift.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

void Tone(Samples& s, double start, double length, double freq, double volume, double decay = 0.0,
          double endFreq = -1) {
    const int a = int(start * kRate), n = int(length * kRate);
    // Only ever grows the buffer, so a short tone never cuts off a longer one.
    if (int(s.size()) < a + n) s.resize(a + n, 0.0);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / n;
        const double f = endFreq > 0 ? freq + (endFreq - freq) * t : freq;
        // Summing the phase step by step keeps the wave continuous while the frequency slides to
        // endFreq.
        phase += 2 * kPi * f / kRate;
        // Fades of 4 ms in and 10 ms out avoid clicks at the ends.
        const double attack = std::min(1.0, i / (0.004 * kRate));
        const double release = std::min(1.0, (n - i) / (0.01 * kRate));
        const double env = attack * release * std::exp(-decay * t);
        // A touch of the octave makes it less pure.
        s[a + i] += volume * env * (0.8 * std::sin(phase) + 0.2 * std::sin(2 * phase));
    }
}

void Noise(Samples& s, double start, double length, double volume, double decay) {
    const int a = int(start * kRate), n = int(length * kRate);
    if (int(s.size()) < a + n) s.resize(a + n, 0.0);
    uint32_t state = 12345;
    for (int i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        // 23 random bits scaled to -1 up to just below 1.
        const double r = (double(state >> 9) / double(1u << 23)) * 2.0 - 1.0;
        s[a + i] += volume * r * std::exp(-decay * double(i) / n);
    }
}

std::string Wav(const Samples& s) {
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char(v >> 8));
    };
    const uint32_t dataBytes = uint32_t(s.size() * 2);
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 + 24 + 8 header bytes remain, plus the
    // data.
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(dataBytes);
    // Mixed tones can exceed 1; clamping stops them from wrapping around in 16 bits. 0.5 becomes
    // 15000, stored as 98 3A.
    for (double v : s) u16(uint16_t(int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 30000))));
    return out;
}

}  // namespace

std::vector<NamedSound> AllSounds() {
    std::vector<NamedSound> out;
    Samples s;

    s.clear();
    Noise(s, 0, 0.012, 0.5, 6);
    Tone(s, 0, 0.03, 2200, 0.4, 8);
    out.push_back({"CLICK.WAV", Wav(s)});

    s.clear();
    Tone(s, 0, 0.15, 660, 0.5, 2);
    Tone(s, 0.15, 0.25, 880, 0.5, 3);
    out.push_back({"HELP.WAV", Wav(s)});

    s.clear();
    // Semitones 0, 4 and 7 build a major chord; the shrinking lengths let all three notes end at
    // 0.6 s.
    for (int i = 0; i < 3; ++i) Tone(s, 0.08 * i, 0.6 - 0.08 * i, 523.25 * std::pow(2.0, (4 * i - (i == 2)) / 12.0), 0.3, 2);
    Tone(s, 0.3, 0.5, 1046.5, 0.35, 2.5);
    out.push_back({"TADA.WAV", Wav(s)});

    s.clear();
    for (int i = 0; i < 5; ++i) Tone(s, 0.07 * i, 0.12, 440 * std::pow(2.0, (3 * i) / 12.0), 0.45, 2);
    out.push_back({"HIGHSCOR.WAV", Wav(s)});

    s.clear();
    Tone(s, 0, 0.05, 900, 0.45, 3, 1500);
    out.push_back({"TURN.WAV", Wav(s)});

    s.clear();
    Tone(s, 0, 0.12, 160, 0.8, 5, 70);
    Noise(s, 0, 0.03, 0.25, 8);
    out.push_back({"down.wav", Wav(s)});

    // n short rising notes, then a longer one: for n = 3 it starts at 0.27 s, an octave above the
    // first.
    for (int n = 1; n <= 4; ++n) {
        s.clear();
        for (int i = 0; i < n; ++i) Tone(s, 0.09 * i, 0.14, 587.33 * std::pow(2.0, (4 * i) / 12.0), 0.4, 2.5);
        Tone(s, 0.09 * n, 0.2 + 0.05 * n, 587.33 * std::pow(2.0, (4 * n) / 12.0), 0.4, 3);
        out.push_back({"ROW" + std::to_string(n) + ".WAV", Wav(s)});
    }

    s.clear();
    Tone(s, 0, 0.12, 523.25, 0.4, 1);
    Tone(s, 0.12, 0.12, 659.25, 0.4, 1);
    Tone(s, 0.24, 0.12, 783.99, 0.4, 1);
    Tone(s, 0.36, 0.45, 1046.5, 0.45, 2);
    out.push_back({"ENTRY.WAV", Wav(s)});

    s.clear();
    Tone(s, 0, 0.25, 392, 0.45, 1);
    Tone(s, 0.25, 0.25, 349.23, 0.45, 1);
    Tone(s, 0.5, 0.25, 311.13, 0.45, 1);
    Tone(s, 0.75, 0.6, 261.63, 0.5, 3, 240);
    out.push_back({"GAMEOVER.WAV", Wav(s)});

    s.clear();
    Noise(s, 0, 0.02, 0.6, 9);
    Tone(s, 0, 0.015, 3000, 0.25, 6);
    out.push_back({"TYPEWRIT.WAV", Wav(s)});
    return out;
}

}  // namespace zirp::snd
