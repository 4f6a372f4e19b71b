#pragma once
// A mixer of static sound buffers into one wave-out stream (22050 Hz, 16-bit
// stereo): play, replay, stop, is playing, volume in 1/100 dB, pan, and
// playback frequency by resampling.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/SoundLib.h"
#include "audio/WaveOut.h"

namespace plat {

class TDGCAudio {
public:
    static constexpr uint32_t kRate = 22050;
    static constexpr int kChunkFrames = 512;

    // Opens the chosen sink; nothing when there is no wave device or it fails.
    static std::unique_ptr<TDGCAudio> Create(std::string* error = nullptr);
    // Mixes into the given output (nullptr: mixing is only pulled by MixInto).
    explicit TDGCAudio(std::unique_ptr<WaveOut> out);
    ~TDGCAudio();

    int AddBuffer(const TDGCLibSound& sound);
    int Count() const { return int(voices_.size()); }

    void Play(int i);    // from the current position; a playing sound goes on
    void Replay(int i);  // stop, rewind, play
    void Stop(int i);
    bool IsPlaying(int i) const;
    void SetVolume(int i, int hundredthsDb);
    void SetPan(int i, int pan);
    void SetFrequency(int i, int hz);
    int Volume(int i) const;
    int Frequency(int i) const;

    // Adds the next frames of every playing buffer into out (interleaved stereo).
    void MixInto(int16_t* out, size_t frames);

private:
    struct Voice {
        std::vector<float> left, right;  // source frames
        uint32_t baseRate = kRate;
        int freq = kRate;
        int volume = 0, pan = 0;
        double pos = 0;
        bool playing = false;
        float gainL = 1, gainR = 1;
    };
    void UpdateGain(Voice& v);
    void Pump();
    Voice* At(int i);

    std::vector<Voice> voices_;
    std::unique_ptr<WaveOut> out_;
    std::shared_ptr<bool> alive_;
};

}  // namespace plat
