/*
 * Drives WaveOut through its null and file sinks on a fake clock and checks how choosing a sink
 * depends on QMV_AUDIO and the machine. A test queues buffers with Write, moves the clock, and
 * compares the done callbacks, PlayedBytes or the recorded file with what that much time should
 * have played. Time passes just when a test calls Advance, so the expected stamps and byte counts
 * are exact. The clock is created before the sink in these timed tests, so the sink lives its
 * whole life on fake time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "audio/WaveOut.h"
#include "sys/Clock.h"

using namespace plat;

namespace {
const WaveFormat k8k{1, 8000, 8};  // 8 bytes per millisecond

std::unique_ptr<WaveOut> OpenNull(const WaveFormat& f = k8k) {
    auto out = WaveOut::Open(f, SinkChoice{SinkKind::Null, {}, true});
    EXPECT_TRUE(out);
    return out;
}

std::vector<uint8_t> Ramp(size_t n, uint8_t start = 0) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(start + i);
    return v;
}

struct DoneLog {
    std::vector<std::string> entries;
    // The callback logs "a@100" for a buffer played to its end at 100 ms and "a dropped" for one
    // thrown away. It keeps a pointer to this log, so the log must still exist whenever the sink
    // calls back.
    WaveOut::DoneCallback Note(std::string name) {
        return [this, name](bool played) {
            entries.push_back(name + (played ? "@" + std::to_string(NowMs()) : " dropped"));
        };
    }
};
}  // namespace

TEST(NullSink, PlaysBuffersBackToBackOnThePlatformClock) {
    FakeClock clock(0);
    auto out = OpenNull();
    DoneLog log;
    ASSERT_TRUE(out->Write(Ramp(800), log.Note("a")));  // 100 ms
    ASSERT_TRUE(out->Write(Ramp(400), log.Note("b")));  // 50 ms
    EXPECT_EQ(out->Pending(), 2u);
    clock.Advance(99);
    EXPECT_TRUE(log.entries.empty());
    // This one step crosses the ends of both buffers. A callback must see the clock at its own
    // buffer's end, 100 and 150, and not the 159 where the step stops.
    clock.Advance(60);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"a@100", "b@150"}));
    EXPECT_EQ(out->PlayedBytes(), 1200u);
    EXPECT_EQ(out->Pending(), 0u);
    // A buffer written later starts when it is written.
    ASSERT_TRUE(out->Write(Ramp(80), log.Note("c")));
    // The queue ran dry at 150 and this buffer was written at 159, so its 10 ms end at 169, not at
    // 160.
    clock.Advance(10);
    EXPECT_EQ(log.entries.back(), "c@169");
}

TEST(NullSink, PauseHoldsAndRestartContinues) {
    FakeClock clock(0);
    auto out = OpenNull();
    DoneLog log;
    out->Write(Ramp(800), log.Note("a"));
    clock.Advance(40);
    out->Pause();
    EXPECT_TRUE(out->IsPaused());
    EXPECT_EQ(out->PlayedBytes(), 320u);
    clock.Advance(1000);
    EXPECT_TRUE(log.entries.empty());
    out->Restart();
    clock.Advance(59);
    EXPECT_TRUE(log.entries.empty());
    // 40 of the 100 ms had played before the pause. Restarting at 1040 leaves 60 ms, so the buffer
    // ends at 1100.
    clock.Advance(1);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"a@1100"}));
}

TEST(NullSink, PlayedBytesCountTheBufferInHandByNow) {
    FakeClock clock(0);
    auto out = OpenNull();
    out->Write(Ramp(800), nullptr);  // 100 ms
    out->Write(Ramp(400), nullptr);  // 50 ms
    struct Step {
        uint64_t advanceMs;
        const char* then;  // "pause", "restart" or ""
        uint64_t played;
    };
    // At 110 ms the first buffer is done and 10 ms of the second have played: 800 + 80 = 880. The
    // 500 ms spent paused add nothing, the next 20 ms add 160, and the last step runs past the
    // end, where the count stays at 1200.
    const Step steps[] = {{0, "", 0},      {40, "", 320},       {70, "", 880},   {0, "pause", 880},
                          {500, "", 880},  {0, "restart", 880}, {20, "", 1040}, {100, "", 1200}};
    for (const Step& s : steps) {
        clock.Advance(s.advanceMs);
        if (std::string(s.then) == "pause") out->Pause();
        if (std::string(s.then) == "restart") out->Restart();
        EXPECT_EQ(out->PlayedBytes(), s.played) << "at " << NowMs() << " ms " << s.then;
    }
}

TEST(NullSink, ResetDropsEveryQueuedBufferInOrder) {
    FakeClock clock(0);
    auto out = OpenNull();
    DoneLog log;
    out->Write(Ramp(800), log.Note("a"));
    out->Write(Ramp(800), log.Note("b"));
    clock.Advance(10);
    // Pausing first lets the test show that Reset also ends the pause.
    out->Pause();
    out->Reset();
    EXPECT_EQ(log.entries, (std::vector<std::string>{"a dropped", "b dropped"}));
    EXPECT_FALSE(out->IsPaused());
    EXPECT_EQ(out->Pending(), 0u);
    // Both buffers would have ended within this time, so a callback made twice would show up as a
    // third entry.
    clock.Advance(500);
    EXPECT_EQ(log.entries.size(), 2u);
    out->Close();
    EXPECT_FALSE(out->Write(Ramp(8), log.Note("late")));
}

TEST(NullSink, DoneCallbackMayQueueTheNextBuffer) {
    FakeClock clock(0);
    auto out = OpenNull();
    int chunks = 0;
    // The function passes itself on by reference, so it must outlive the buffers that hold it. The
    // callbacks for chunks 1 to 3 queue another 10 ms buffer and the fourth stops: 4 * 80 = 320
    // bytes, all played at their proper times inside a single Advance.
    std::function<void(bool)> refill = [&](bool played) {
        if (played && ++chunks < 4) out->Write(Ramp(80), refill);
    };
    out->Write(Ramp(80), refill);
    clock.Advance(100);
    EXPECT_EQ(chunks, 4);
    EXPECT_EQ(NowMs(), 100u);
    EXPECT_EQ(out->PlayedBytes(), 320u);
}

TEST(NullSink, ClosingFromADoneCallbackIsSafe) {
    FakeClock clock(0);
    auto out = OpenNull();
    bool secondDropped = false;
    // The first buffer ends after 1 ms and its callback destroys the sink that is calling it. The
    // second buffer is still queued then, and its callback must not run, not even to report a
    // drop.
    out->Write(Ramp(8), [&](bool) { out.reset(); });
    out->Write(Ramp(8), [&](bool played) { secondDropped = !played; });
    clock.Advance(5);
    EXPECT_FALSE(out);
    EXPECT_FALSE(secondDropped) << "a destroyed sink calls back no more";
}

TEST(FileSink, WritesWhatWasPlayed) {
    FakeClock clock(0);
    const WaveFormat f{2, 1000, 16};  // 4 bytes per millisecond
    auto path = testenv::MakeDir("filesink") / "out.wav";
    auto out = WaveOut::Open(f, SinkChoice{SinkKind::File, path, true});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Kind(), SinkKind::File);
    auto first = Ramp(200, 1);   // 50 ms
    auto second = Ramp(400, 7);  // 100 ms
    out->Write(first, nullptr);
    out->Write(second, nullptr);
    // 75 ms are 300 bytes: the 200 of the first buffer and 100 of the second's 400. Reset must
    // keep that played part in the file and leave out the rest.
    clock.Advance(75);  // all of the first, a quarter of the second
    out->Reset();
    out->Close();

    std::string error;
    auto wav = ReadWavFile(path, &error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->format, f);
    std::vector<uint8_t> expected = first;
    expected.insert(expected.end(), second.begin(), second.begin() + 100);
    EXPECT_EQ(wav->samples, expected);
}

TEST(FileSink, UnwritablePathIsAnError) {
    std::string error;
    auto out = WaveOut::Open(k8k, SinkChoice{SinkKind::File, "/nonexistent-dir/x.wav", true}, &error);
    EXPECT_FALSE(out);
    EXPECT_NE(error.find("cannot write"), std::string::npos);
}

TEST(WaveOut, RefusesFormatsItCannotPlay) {
    std::string error;
    EXPECT_FALSE(WaveOut::Open(WaveFormat{3, 8000, 8}, SinkChoice{}, &error));
    EXPECT_EQ(error, "unsupported wave format");
}

TEST(WaveOut, SinkChoiceFromTheEnvironment) {
    struct Case { const char* value; SinkKind kind; const char* file; bool device; };
    // The null and file sinks count as a wave device even on a machine with no audio output; just
    // the "device" row depends on the hardware.
    const Case cases[] = {
        {"null", SinkKind::Null, "", true},
        {"file:/tmp/x.wav", SinkKind::File, "/tmp/x.wav", true},
        {"device", SinkKind::Device, "", HasAudioOutput()},
    };
    for (const auto& c : cases) {
        setenv("QMV_AUDIO", c.value, 1);
        SinkChoice s = ChooseSink();
        EXPECT_EQ(s.kind, c.kind) << c.value;
        EXPECT_EQ(s.file, std::filesystem::path(c.file)) << c.value;
        EXPECT_TRUE(s.requested) << c.value;
        EXPECT_EQ(HasWaveDevice(), c.device) << c.value;
    }
    unsetenv("QMV_AUDIO");
    SinkChoice def = ChooseSink();
    EXPECT_FALSE(def.requested);
    EXPECT_EQ(def.kind, HasAudioOutput() ? SinkKind::Device : SinkKind::Null);
    EXPECT_EQ(HasWaveDevice(), HasAudioOutput());
}

TEST(WaveOut, DeviceSinkFallsBackToNullWithoutAnOutput) {
    auto out = WaveOut::Open(k8k, SinkChoice{SinkKind::Device, {}, true});
    ASSERT_TRUE(out);
    // Opening must succeed on either kind of machine; the fallback itself can be seen only where
    // there is no output.
    if (HasAudioOutput()) GTEST_SKIP() << "this machine has an audio output";
    EXPECT_EQ(out->Kind(), SinkKind::Null);
}
