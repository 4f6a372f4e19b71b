// The file sink's recording of a whole run: every sink that opens on the path
// adds to one WAV file, each sound at the time it played, overlapping sounds
// summed, with a header that is valid after every write.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TestEnv.h"
#include "audio/WaveOut.h"
#include "sys/Clock.h"

using namespace plat;

namespace {

const WaveFormat kMono16{1, 1000, 16};  // one frame per millisecond

std::vector<uint8_t> Level16(size_t frames, int channels, int16_t left, int16_t right = 0) {
    std::vector<uint8_t> v;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const int16_t s = c == 0 ? left : right;
            v.push_back(uint8_t(s));
            v.push_back(uint8_t(uint16_t(s) >> 8));
        }
    return v;
}

std::unique_ptr<WaveOut> OpenFile(const std::filesystem::path& path, const WaveFormat& f = kMono16) {
    auto out = WaveOut::Open(f, SinkChoice{SinkKind::File, path, true});
    EXPECT_TRUE(out);
    return out;
}

// The recording's 16-bit samples (all channels interleaved); empty when unreadable.
std::vector<int16_t> Samples(const std::filesystem::path& path, WaveFormat* format = nullptr) {
    std::string error;
    auto wav = ReadWavFile(path, &error);
    EXPECT_TRUE(wav) << error;
    if (!wav || wav->format.bitsPerSample != 16) return {};
    if (format) *format = wav->format;
    std::vector<int16_t> s(wav->samples.size() / 2);
    std::memcpy(s.data(), wav->samples.data(), s.size() * 2);
    return s;
}

// How many of [from, to) hold exactly v.
int CountEqual(const std::vector<int16_t>& s, size_t from, size_t to, int16_t v) {
    int n = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) n += s[i] == v;
    return n;
}

}  // namespace

TEST(RunRecording, SoundsOfARunFollowEachOtherAtTheTimesTheyPlayed) {
    FakeClock clock(0);
    const auto path = testenv::MakeDir("run1") / "run.wav";
    auto first = OpenFile(path);
    first->Write(Level16(100, 1, 1000), nullptr);
    clock.Advance(100);
    // Valid while the run goes on.
    EXPECT_EQ(Samples(path).size(), 100u);
    first.reset();
    clock.Advance(400);
    auto second = OpenFile(path);
    second->Write(Level16(100, 1, 2000), nullptr);
    clock.Advance(60);
    second.reset();  // what played of the buffer in hand is kept

    const auto s = Samples(path);
    ASSERT_EQ(s.size(), 560u);
    EXPECT_EQ(CountEqual(s, 0, 100, 1000), 100);
    EXPECT_EQ(CountEqual(s, 100, 500, 0), 400);
    EXPECT_EQ(CountEqual(s, 500, 560, 2000), 60);
}

TEST(RunRecording, OverlappingSoundsAreSummedAndClipped) {
    struct Case { int16_t a, b, sum; };
    const Case cases[] = {{1000, 2000, 3000}, {20000, 20000, 32767}, {-20000, -20000, -32768}, {700, -700, 0}};
    int k = 0;
    for (const auto& c : cases) {
        FakeClock clock(0);
        const auto path = testenv::MakeDir("overlap" + std::to_string(k++)) / "mix.wav";
        auto a = OpenFile(path);
        a->Write(Level16(200, 1, c.a), nullptr);
        clock.Advance(50);
        auto b = OpenFile(path);
        b->Write(Level16(100, 1, c.b), nullptr);
        clock.Advance(200);
        const auto s = Samples(path);
        ASSERT_EQ(s.size(), 200u) << c.a << "+" << c.b;
        EXPECT_EQ(CountEqual(s, 0, 50, c.a), 50) << c.a << "+" << c.b;
        EXPECT_EQ(CountEqual(s, 50, 150, c.sum), 100) << c.a << "+" << c.b;
        EXPECT_EQ(CountEqual(s, 150, 200, c.a), 50) << c.a << "+" << c.b;
    }
}

TEST(RunRecording, AWiderFormatLaterWidensWhatWasRecorded) {
    FakeClock clock(0);
    const auto path = testenv::MakeDir("widen") / "wide.wav";
    auto mono8 = OpenFile(path, WaveFormat{1, 1000, 8});
    const std::vector<uint8_t> level(100, 128 + 64);  // 16384 in 16 bits
    mono8->Write(level, nullptr);
    mono8->Write(level, nullptr);
    clock.Advance(100);
    auto stereo = OpenFile(path, WaveFormat{2, 2000, 16});
    stereo->Write(Level16(200, 2, 1000, -1000), nullptr);
    clock.Advance(100);

    WaveFormat f;
    const auto s = Samples(path, &f);
    EXPECT_EQ(f, (WaveFormat{2, 2000, 16}));
    ASSERT_EQ(s.size(), 400u * 2);
    // the first 100 ms, converted; then both at once
    EXPECT_EQ(CountEqual(s, 0, 2 * 199, 16384), 2 * 199);
    int left = 0, right = 0;
    for (size_t i = 200; i < 399; ++i) {
        left += s[2 * i] == 16384 + 1000;
        right += s[2 * i + 1] == 16384 - 1000;
    }
    EXPECT_EQ(left, 199);
    EXPECT_EQ(right, 199);
}

TEST(RunRecording, AShortUnderrunIsClosedUpAndALongSilenceKept) {
    FakeClock clock(0);
    const auto path = testenv::MakeDir("gaps") / "gaps.wav";
    auto out = OpenFile(path);
    out->Write(Level16(100, 1, 100), nullptr);
    clock.Advance(200);  // the producer is 100 ms late
    out->Write(Level16(100, 1, 200), nullptr);
    clock.Advance(100 + 500);
    out->Write(Level16(100, 1, 300), nullptr);
    clock.Advance(100);

    const auto s = Samples(path);
    ASSERT_EQ(s.size(), 900u);
    EXPECT_EQ(CountEqual(s, 0, 100, 100), 100);
    EXPECT_EQ(CountEqual(s, 100, 200, 200), 100);
    EXPECT_EQ(CountEqual(s, 200, 800, 0), 600);
    EXPECT_EQ(CountEqual(s, 800, 900, 300), 100);
}
