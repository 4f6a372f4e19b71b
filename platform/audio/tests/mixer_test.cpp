/*
 * Tests the sound library's file format and the mixer that plays its sounds. Put, Sound and Header
 * build library images byte by byte, so that a single field can be made wrong. The mixer tests
 * have no output and pull frames with MixInto, except the last, which plays through a file sink on
 * a fake clock and reads the recording back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "TestEnv.h"
#include "audio/Mixer.h"
#include "audio/SoundLib.h"
#include "sys/Clock.h"

using namespace plat;

namespace {

// Writes little-endian. Bytes past the fourth are zero, which lets one call fill a longer field
// and avoids shifting a 32-bit value too far.
void Put(std::vector<uint8_t>& b, uint32_t v, int n) { for (int i = 0; i < n; ++i) b.push_back(i < 4 ? uint8_t(v >> (8 * i)) : 0); }

// One sound record as the file table gives it.
void Sound(std::vector<uint8_t>& b, uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int32_t pan,
           int32_t volume, const std::vector<uint8_t>& data, int64_t length = -1) {
    Put(b, tag, 2);
    Put(b, channels, 2);
    Put(b, rate, 4);
    // Bytes per second, then bytes per frame: 11025 Hz 16-bit stereo gives 44100 and 4.
    Put(b, rate * channels * bits / 8, 4);
    Put(b, uint32_t(channels * bits / 8), 2);
    Put(b, bits, 2);
    Put(b, 0, 2);
    Put(b, 0, 2);
    Put(b, 0, 12);
    Put(b, uint32_t(pan), 4);
    Put(b, uint32_t(volume), 4);
    // The default takes the real data size. Other values are written as they are, so a record can
    // claim 1000 bytes, or a negative length, while holding one.
    Put(b, uint32_t(length == -1 ? int64_t(data.size()) : length), 4);
    b.insert(b.end(), data.begin(), data.end());
}

std::vector<uint8_t> Header(const char* magic, int32_t count) {
    std::vector<uint8_t> b(magic, magic + 4);
    Put(b, uint32_t(count), 4);
    return b;
}

TEST(DGCSoundLib, ReadsTheRecords) {
    auto b = Header("sl10", 2);
    Sound(b, 1, 1, 22050, 8, -300, -1200, {128, 200, 50});
    Sound(b, 1, 2, 11025, 16, 0, 0, {1, 0, 2, 0, 3, 0, 4, 0});
    TDGCSoundLib lib;
    std::string err;
    ASSERT_TRUE(lib.Load(b, 2, &err)) << err;
    EXPECT_EQ(lib.Sound(0).pan, -300);
    EXPECT_EQ(lib.Sound(0).volume, -1200);
    EXPECT_EQ(lib.Sound(0).data, (std::vector<uint8_t>{128, 200, 50}));
    EXPECT_EQ(lib.Sound(1).format, (WaveFormat{2, 11025, 16}));
    // Loading what Build wrote must give the same samples again.
    const std::string built = TDGCSoundLib::Build(lib.Sounds());
    TDGCSoundLib again;
    ASSERT_TRUE(again.Load(std::span(reinterpret_cast<const uint8_t*>(built.data()), built.size())));
    EXPECT_EQ(again.Sound(1).data, lib.Sound(1).data);
}

TEST(DGCSoundLib, RefusesBadFiles) {
    // A valid one-sound file, refused below only when more sounds are asked for or when it is cut
    // short.
    auto good = [] {
        auto b = Header("SL10", 1);
        Sound(b, 1, 1, 22050, 8, 0, 0, {1, 2, 3, 4});
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // Left at 0 where the bytes themselves are at fault, so that the minimum is not the cause
        // of the refusal.
        int minSounds;
    } cases[] = {
        {"magic", [] { auto b = Header("SL11", 1); Sound(b, 1, 1, 22050, 8, 0, 0, {1}); return b; }(), 0},
        {"negative count", Header("SL10", -2), 0},
        {"count beyond the file", [] { auto b = Header("SL10", 70000); Sound(b, 1, 1, 22050, 8, 0, 0, {1}); return b; }(), 0},
        {"fewer than asked", good(), 22},
        {"not PCM", [] { auto b = Header("SL10", 1); Sound(b, 2, 1, 22050, 8, 0, 0, {1}); return b; }(), 0},
        {"24-bit", [] { auto b = Header("SL10", 1); Sound(b, 1, 1, 22050, 24, 0, 0, {1, 2, 3}); return b; }(), 0},
        {"negative length", [] { auto b = Header("SL10", 1); Sound(b, 1, 1, 22050, 8, 0, 0, {1}, -5); return b; }(), 0},
        {"length beyond the file", [] { auto b = Header("SL10", 1); Sound(b, 1, 1, 22050, 8, 0, 0, {1}, 1000); return b; }(), 0},
    };
    for (auto& c : cases) {
        TDGCSoundLib lib;
        EXPECT_FALSE(lib.Load(c.bytes, c.minSounds)) << c.name;
    }
    auto b = good();
    // Tries every shorter prefix, from no bytes up to one byte missing, so that a cut inside any
    // field must be noticed.
    for (size_t cut = 0; cut < b.size(); ++cut) {
        TDGCSoundLib lib;
        EXPECT_FALSE(lib.Load(std::span(b.data(), cut))) << cut;
    }
}

// A steady level makes each sounding frame nonzero. In unsigned 8-bit, 255 lies 127 steps above
// the middle value 128.
TDGCLibSound Constant(size_t frames, uint8_t value = 255) {
    TDGCLibSound s;
    s.format = WaveFormat{1, 22050, 8};
    s.data.assign(frames, value);
    return s;
}

TEST(DGCAudio, PlayReplayStopVolumePanAndFrequency) {
    // No output is attached, so the sounds advance only through MixInto.
    TDGCAudio mix(nullptr);
    const int a = mix.AddBuffer(Constant(100));
    // Interleaved stereo: frame f has its left sample at 2 * f and its right one at 2 * f + 1.
    std::vector<int16_t> out(2 * 60, 0);
    mix.Play(a);
    mix.MixInto(out.data(), 60);
    EXPECT_TRUE(mix.IsPlaying(a));
    // Full level of the constant sound, about 32511 in 16 bits.
    EXPECT_NEAR(out[0], 32767 * 127 / 128, 2);
    mix.Play(a);  // goes on from where it is
    std::fill(out.begin(), out.end(), 0);
    mix.MixInto(out.data(), 60);
    EXPECT_FALSE(mix.IsPlaying(a));
    // 60 of the 100 frames are gone, so frames 0 to 39 sound and frame 40 is the first silent one.
    EXPECT_NE(out[2 * 39], 0);
    EXPECT_EQ(out[2 * 40], 0) << "40 frames were left";
    mix.Replay(a);
    mix.SetVolume(a, -600);  // -6 dB: about half
    mix.SetPan(a, 10000);    // right only
    std::fill(out.begin(), out.end(), 0);
    mix.MixInto(out.data(), 10);
    // Volume is in hundredths of a decibel: -600 multiplies by 10 to the power -0.3, about 0.5,
    // giving roughly 16294.
    EXPECT_NEAR(out[1], 32767 * 127 / 128 * std::pow(10.0, -0.3), 30);
    EXPECT_NEAR(out[0], 0, 2);
    mix.Stop(a);
    EXPECT_FALSE(mix.IsPlaying(a));
    // a doubled frequency plays the 100 frames in 50
    mix.SetPan(a, 0);
    mix.SetVolume(a, 0);
    mix.SetFrequency(a, 44100);
    mix.Replay(a);
    std::vector<int16_t> longer(2 * 200, 0);
    mix.MixInto(longer.data(), 200);
    int sounding = 0;
    for (int f = 0; f < 200; ++f) sounding += longer[size_t(2 * f)] != 0;
    EXPECT_EQ(sounding, 50);
}

// Frames of a WAV file's stereo 16-bit data that are not silent.
int SoundingFrames(const std::filesystem::path& p) {
    auto wav = ReadWavFile(p);
    // No frame count can be negative, so an unreadable file fails the comparison instead of
    // passing for silence.
    if (!wav) return -1;
    int n = 0;
    // Steps by one 4-byte stereo frame and looks at its left sample.
    for (size_t i = 0; i + 3 < wav->samples.size(); i += 4) {
        int16_t l;
        std::memcpy(&l, &wav->samples[i], 2);
        n += l != 0;
    }
    return n;
}

TEST(DGCAudio, FileSinkShowsADoubledFrequencyHalvesTheLength) {
    int lengths[2];
    for (int k = 0; k < 2; ++k) {
        FakeClock clock(0);
        // Each round gets its own path, since sinks on the same path add to one recording.
        const auto path = testenv::Root() / ("mix" + std::to_string(k) + ".wav");
        {
            auto out = WaveOut::Open(WaveFormat{2, TDGCAudio::kRate, 16}, SinkChoice{SinkKind::File, path, true});
            ASSERT_TRUE(out);
            TDGCAudio mix(std::move(out));
            const int a = mix.AddBuffer(Constant(4410));
            if (k == 1) mix.SetFrequency(a, 44100);
            mix.Play(a);
            // Well past the end of either sound: 4410 frames at 22050 Hz last 200 ms, and 100 ms
            // at the doubled frequency.
            clock.Advance(1000);
        }
        // Read after the block has ended, when the mixer and the sink handed to it are gone.
        lengths[k] = SoundingFrames(path);
    }
    // whatever was mixed before Play sits in front; the sound itself is 4410 frames, then 2205
    EXPECT_NEAR(lengths[0], 4410, 2);
    EXPECT_NEAR(lengths[1], 2205, 2);
}

}  // namespace
