/*
 * Plays WAV files by path and checks, against a fake clock, when a sound starts, ends or is cut
 * off. The fixture selects the null sink through QMV_AUDIO before a test, then stops the sound and
 * clears the variable afterwards, so neither state reaches the next test. MakeWav supplies the
 * input files; PlayWavFile starts them, and IsSoundPlaying and NowMs show the result.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestEnv.h"
#include "audio/Sound.h"
#include "audio/WavFile.h"
#include "sys/Clock.h"

using namespace plat;

namespace {
std::filesystem::path MakeWav(const std::string& name, const WaveFormat& f, size_t bytes, uint8_t seed) {
    std::vector<uint8_t> s(bytes);
    // The bytes climb by 3 from the seed and wrap at 256, so files with different seeds differ
    // from their first sample.
    for (size_t i = 0; i < bytes; ++i) s[i] = uint8_t(seed + i * 3);
    auto wav = BuildWav(f, s);
    return testenv::WriteFile("sounds/" + name, std::string(wav.begin(), wav.end()));
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("QMV_AUDIO", "null", 1); }
    void TearDown() override {
        StopSound();
        unsetenv("QMV_AUDIO");
    }
};

TEST_F(SoundTest, PlayedToItsEndReturnsAfterItsLength) {
    // The division gives 2756 bytes, just under 250 ms at 11025 bytes per second; the length
    // rounds up, so the clock goes from 5000 to 5250.
    auto path = MakeWav("click.wav", {1, 11025, 8}, 11025 / 4, 1);  // 250 ms
    FakeClock clock(5000);
    // The synchronous call waits for the sound to end, and nothing else in this test moves the
    // clock.
    clock.SetAutoAdvance(true);
    std::string error;
    ASSERT_TRUE(PlayWavFile(path, /*async*/ false, &error)) << error;
    EXPECT_EQ(NowMs(), 5250u);
    EXPECT_FALSE(IsSoundPlaying());
}

TEST_F(SoundTest, AsyncReturnsAtOnceAndEndsWithTheClock) {
    auto path = MakeWav("turn.wav", {2, 22050, 16}, 22050 * 4 / 10, 2);  // 100 ms
    FakeClock clock(0);
    ASSERT_TRUE(PlayWavFile(path, true));
    EXPECT_EQ(NowMs(), 0u);
    EXPECT_TRUE(IsSoundPlaying());
    clock.Advance(99);
    EXPECT_TRUE(IsSoundPlaying());
    clock.Advance(1);
    EXPECT_FALSE(IsSoundPlaying());
}

TEST_F(SoundTest, ANewSoundStopsThePreviousOne) {
    auto longOne = MakeWav("long.wav", {1, 8000, 8}, 8000, 3);   // 1000 ms
    auto shortOne = MakeWav("short.wav", {1, 8000, 8}, 800, 4);  // 100 ms
    auto out = testenv::MakeDir("soundfile") / "played.wav";
    setenv("QMV_AUDIO", ("file:" + out.string()).c_str(), 1);
    FakeClock clock(0);
    ASSERT_TRUE(PlayWavFile(longOne, true));
    clock.Advance(500);
    ASSERT_TRUE(PlayWavFile(shortOne, true));
    clock.Advance(100);
    EXPECT_FALSE(IsSoundPlaying()) << "the short sound ended; the long one was stopped";
    StopSound();
    // The run's recording: half of the long sound, then the short one.
    auto played = ReadWavFile(out);
    auto first = ReadWavFile(longOne);
    auto second = ReadWavFile(shortOne);
    ASSERT_TRUE(played && first && second);
    // At 8 bytes per millisecond the 500 ms before the switch are 4000 bytes; the 800 bytes of the
    // short sound must follow with no gap.
    std::vector<uint8_t> expected(first->samples.begin(), first->samples.begin() + 4000);
    expected.insert(expected.end(), second->samples.begin(), second->samples.end());
    EXPECT_EQ(played->samples, expected);
}

TEST_F(SoundTest, MissingAndBadFilesFailAndStopTheSoundPlaying) {
    auto good = MakeWav("good.wav", {1, 8000, 8}, 8000, 5);
    // The RIFF and WAVE marks are right, so this file gets past the first check and fails on its
    // missing fmt chunk.
    auto bad = testenv::WriteFile("sounds/bad.wav", "RIFF....WAVEjunk");
    FakeClock clock(0);
    ASSERT_TRUE(PlayWavFile(good, true));
    std::string error;
    EXPECT_FALSE(PlayWavFile(good.parent_path() / "none.wav", true, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    EXPECT_FALSE(IsSoundPlaying());
    EXPECT_FALSE(PlayWavFile(bad, false, &error));
    EXPECT_NE(error.find("no fmt chunk"), std::string::npos);
}

}  // namespace
