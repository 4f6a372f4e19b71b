#pragma once
// A game on the generated libraries with recording fakes for sound and host,
// run frame by frame on a counted clock.
#include <filesystem>
#include <string>
#include <vector>

#include "Draw.h"
#include "Game.h"
#include "audio/SoundLib.h"

namespace vialoid::test {

struct SoundCall {
    char op;  // P play, R replay, S stop, V volume, F frequency
    int sound, value;
    friend bool operator==(const SoundCall&, const SoundCall&) = default;
};

class RecordingSound : public SoundPort {
public:
    std::vector<SoundCall> calls;
    std::vector<bool> playing = std::vector<bool>(kSoundCount, false);
    void Play(int i) override { calls.push_back({'P', i, 0}); playing[size_t(i)] = true; }
    void Replay(int i) override { calls.push_back({'R', i, 0}); playing[size_t(i)] = true; }
    void Stop(int i) override { calls.push_back({'S', i, 0}); playing[size_t(i)] = false; }
    bool IsPlaying(int i) override { return playing[size_t(i)]; }
    void SetVolume(int i, int v) override { calls.push_back({'V', i, v}); }
    void SetFrequency(int i, int hz) override { calls.push_back({'F', i, hz}); }
    bool Has(char op, int sound) const {
        for (const SoundCall& c : calls) if (c.op == op && c.sound == sound) return true;
        return false;
    }
    void Clear() { calls.clear(); }
};

class RecordingHost : public GameHost {
public:
    std::vector<std::string> configs;
    std::vector<std::string> shots;
    int quits = 0;
    bool writesFail = false;  // every write fails (nothing is kept)
    bool WriteConfig(const ConfigRecord& c) override {
        if (!writesFail) configs.push_back(c.Serialize());
        return !writesFail;
    }
    bool SaveScreenshot(const std::string& bmp) override {
        if (!writesFail) shots.push_back(bmp);
        return !writesFail;
    }
    void Quit() override { ++quits; }
};

inline const plat::TDGCImageLib& Library() {
    static plat::TDGCImageLib lib = [] {
        plat::TDGCImageLib l;
        l.LoadFile(std::string(QMV_BINARY_DIR) + "/bin/vialoid/graphs.dat", kImageCount);
        return l;
    }();
    return lib;
}

struct Rig {
    plat::TDGCScreen screen;
    RecordingSound sound;
    RecordingHost host;
    MtRandom rnd;
    VialoidGame game;
    uint64_t now = 1000;
    int frames = 0;

    explicit Rig(uint32_t seed = 7, ConfigRecord cfg = ConfigRecord::Defaults(), bool withSound = true)
        : rnd(seed), game(screen, Library(), withSound ? &sound : nullptr, host, rnd, std::move(cfg)) {
        screen.SetPalette(Library().GetPalette());
        game.Initialize(now);
        Settle();
    }
    // One displayed frame: a fade step, or the game's frame and the flip; a tick every 60 frames.
    void Frame() {
        now += 16;
        ++frames;
        if (screen.Fading()) screen.FadeStep();
        else {
            game.Frame(now);
            screen.Flip();
        }
        if (frames % 60 == 0 && !screen.Fading()) game.Tick();
    }
    void Frames(int n) { for (int i = 0; i < n; ++i) Frame(); }
    // Runs the queued fades out.
    void Settle() { while (screen.Fading()) Frame(); }
    void Key(int vk) {
        Settle();
        game.KeyDown(vk);
        game.KeyUp(vk);
    }
    void Hold(int vk, bool down) { screen.SetKeyHeld(vk, down); }
};

// True when a line of text drawn at (x, y) (centred, or right-aligned at x) stands
// on a surface: every pixel of the text drawn alone is there.
inline bool ShowsTextDrawn(const plat::Surface8& s, int x, int y, bool centred, const std::string& text) {
    plat::Surface8 alone(s.Width(), s.Height());
    DrawText(Library(), x, y, alone, centred, true, text);
    int lit = 0;
    for (int yy = 0; yy < s.Height(); ++yy)
        for (int x = 0; x < s.Width(); ++x)
            if (alone.At(x, yy)) {
                ++lit;
                if (s.At(x, yy) != alone.At(x, yy)) return false;
            }
    return lit > 0;
}
// A centred line of text at top y.
inline bool ShowsText(const plat::Surface8& s, int y, const std::string& text) {
    return ShowsTextDrawn(s, 0, y, true, text);
}

}  // namespace vialoid::test
