/*
 * Builds the sound effects from arithmetic alone. MakeSound picks a recipe by number, and Add
 * mixes each of its tones into one buffer of doubles, which grows as needed. Only when all tones
 * are in is the buffer limited and turned into 8-bit samples, so overlapping tones add up at full
 * precision.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vialoid::art {

namespace {
// The frequency moves in a straight line from f0 to f1 over ms milliseconds; equal values hold a
// steady note.
struct Tone {
    double f0, f1, ms, noise;  // sweep from f0 to f1 Hz; noise share 0..1
    int wave;                  // 0 sine, 1 square, 2 triangle
};

// Samples are added to what is there, so tones may overlap and come in any order. A tone too short
// for one sample adds nothing.
void Add(std::vector<double>& out, double startMs, const Tone& t, double gain) {
    const size_t start = size_t(startMs * kSoundRate / 1000.0);
    const size_t n = size_t(t.ms * kSoundRate / 1000.0);
    if (out.size() < start + n) out.resize(start + n, 0.0);
    // The seed comes from the tone itself, so the same tone gets the same noise on every call.
    std::mt19937 g(uint32_t(t.f0 * 7 + t.ms));
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double k = double(i) / double(n);
        const double f = t.f0 + (t.f1 - t.f0) * k;
        // Summing the phase step by step keeps the wave unbroken while the frequency changes.
        phase += 2 * M_PI * f / kSoundRate;
        double v = t.wave == 1 ? (std::sin(phase) >= 0 ? 1.0 : -1.0)
                 : t.wave == 2 ? 2.0 / M_PI * std::asin(std::sin(phase))
                               : std::sin(phase);
        v = v * (1 - t.noise) + u(g) * t.noise;
        // The volume rises over the first fortieth of the tone and then fades to almost zero,
        // which avoids clicks at both ends.
        const double env = std::min(1.0, k * 40) * std::pow(1.0 - k, 1.5);
        out[start + i] += v * env * gain;
    }
}
}  // namespace

std::vector<uint8_t> MakeSound(int n) {
    std::vector<double> s;
    auto notes = [&](std::initializer_list<double> fs, double ms, int wave, double gain = 0.5) {
        double at = 0;
        for (double f : fs) {
            // A note lasts 1.4 times the step to the next, so its tail rings into it. Three notes
            // at 90 ms last 180 + 126 = 306 ms.
            Add(s, at, Tone{f, f, ms * 1.4, 0, wave}, gain);
            at += ms;
        }
    };
    switch (n) {
    case 0: Add(s, 0, Tone{1200, 1300, 40, 0, 1}, 0.35); break;
    case 1: notes({660, 990}, 50, 2, 0.6); break;
    case 2: Add(s, 0, Tone{150, 120, 180, 0.1, 1}, 0.5); break;
    case 3: notes({523, 659, 784}, 90, 2, 0.6); break;
    case 4: notes({523, 659, 784, 1047}, 110, 0, 0.6); break;
    case 5: Add(s, 0, Tone{500, 1100, 60, 0, 2}, 0.5); break;
    case 6: Add(s, 0, Tone{180, 60, 90, 0.4, 0}, 0.8); break;
    case 7: Add(s, 0, Tone{900, 300, 130, 0.3, 2}, 0.6); break;
    case 8: Add(s, 0, Tone{400, 100, 110, 0.8, 0}, 0.8); break;
    case 9: Add(s, 0, Tone{1800, 600, 600, 0.05, 0}, 0.4); break;
    case 10: Add(s, 0, Tone{120, 70, 150, 0.5, 0}, 0.7); break;
    case 11: Add(s, 0, Tone{300, 40, 320, 0.85, 0}, 0.9); break;
    case 12: notes({1319, 1568, 1976}, 70, 0, 0.5); break;
    case 13: notes({988, 1175, 1480}, 70, 0, 0.5); break;
    case 14: Add(s, 0, Tone{1500, 1500, 30, 0, 2}, 0.5); break;
    case 15: Add(s, 0, Tone{300, 1500, 320, 0, 1}, 0.35); break;
    case 16: Add(s, 0, Tone{1200, 400, 220, 0, 2}, 0.5); break;
    case 17: Add(s, 0, Tone{880, 880, 60, 0, 1}, 0.35); break;
    case 18: Add(s, 0, Tone{1600, 2600, 200, 0.1, 2}, 0.5); break;
    case 19: notes({1568, 2093, 2637, 3136}, 80, 0, 0.45); break;
    case 20:
        // Six chirps of 70 ms start 50 ms apart, 320 ms in all; the two remainders vary their
        // pitch.
        for (int i = 0; i < 6; ++i) Add(s, i * 50, Tone{700.0 + 150 * (i % 3), 500.0 + 200 * (i % 2), 70, 0.1, 2}, 0.4);
        break;
    case 21: notes({784, 659, 523, 392, 262}, 170, 2, 0.6); break;
    default: Add(s, 0, Tone{440, 440, 100, 0, 0}, 0.5); break;
    }
    std::vector<uint8_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = uint8_t(std::clamp(int(std::lround(128 + 127 * std::clamp(s[i], -1.0, 1.0))), 0, 255));
    // Unsigned 8-bit samples rest at 128: -1 became 1, 0 became 128 and 1 became 255.
    return out;
}

}  // namespace vialoid::art
