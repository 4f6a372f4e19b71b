// Wave output buffers on a fake wave-out, and the MP3 playback object's
// states and messages with a fake window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <thread>

#include "TimeFactor.h"
#include "mpeg/MCIbuffer.h"
#include "MpegTestStreams.h"
#include "mpeg/TMP3.h"
#include "TestEnv.h"
#include "fs/Path.h"
#include "sys/EventLoop.h"
#include "sys/MessageBox.h"
#include "sys/PostedEvent.h"

using namespace std::chrono_literals;

namespace {

// Records every buffer; plays each one after `delay` ms of event loop (or
// only when told, with a negative delay).
class FakeWaveOut : public plat::WaveOut {
public:
    FakeWaveOut(const plat::WaveFormat& f, int delay, std::shared_ptr<uint64_t> playedOut = {})
        : WaveOut(f), playedOut_(std::move(playedOut)), delay_(delay) {}
    bool Write(std::vector<uint8_t> b, DoneCallback done) override {
        if (closed) return false;
        bytes.insert(bytes.end(), b.begin(), b.end());
        sizes.push_back(b.size());
        pending_.push_back(std::move(done));
        Schedule();
        return true;
    }
    void Pause() override { paused = true; }
    void Restart() override {
        paused = false;
        for (size_t i = 0; i < pending_.size(); ++i) Schedule();
    }
    void Reset() override {
        ++resets;
        auto p = std::move(pending_);
        pending_.clear();
        for (auto& d : p) d(false);
        paused = false;
    }
    void Close() override {
        Reset();
        closed = true;
    }
    plat::SinkKind Kind() const override { return plat::SinkKind::Null; }
    bool IsPaused() const override { return paused; }
    size_t Pending() const override { return pending_.size(); }
    uint64_t PlayedBytes() const override { return played; }
    void PlayOne() {
        if (pending_.empty() || paused) return;
        auto d = std::move(pending_.front());
        pending_.erase(pending_.begin());
        ++played;
        if (playedOut_) ++*playedOut_;
        d(true);
    }

    std::vector<uint8_t> bytes;
    std::vector<size_t> sizes;
    int resets = 0;
    uint64_t played = 0;
    bool paused = false;
    bool closed = false;

private:
    std::shared_ptr<uint64_t> playedOut_;  // outlives the device
    void Schedule() {
        if (delay_ >= 0) QTimer::singleShot(delay_, &context_, [this] { PlayOne(); });
    }
    int delay_;
    QObject context_;
    std::vector<DoneCallback> pending_;
};

// Events until done() holds, limit at most on an idle machine.
template <class Pred>
bool PumpUntil(Pred done, std::chrono::milliseconds limit = 20s) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testenv::Scaled(int(limit.count())));
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

struct Message {
    uint32_t id;
    uintptr_t w;
};

// Bytes the device gets for frames of the test streams (mono, 384 samples):
// whole buffers of 32 frames, the last one padded with silence.
size_t PlayedOut(int frames) { return size_t((frames + 31) / 32 * 32) * 384 * 2; }

}  // namespace

// 32 frames a buffer: play starts after 64, the end writes what is left,
// padded with silence to a whole buffer, and waits only for buffers still playing.
TEST(MCIbuffer, BuffersOf32FramesOnTheUiThread) {
    struct Case {
        int frames, channels, samplesPerFrame, writes;
    } cases[] = {{10, 2, 1152, 1}, {40, 2, 1152, 2},  {100, 2, 1152, 4}, {96, 2, 1152, 3},
                 {70, 1, 576, 3},  {33, 2, 384, 2},   {64, 1, 1152, 2}};
    for (const Case& c : cases) {
        QObject ui;
        FakeWaveOut wave({uint16_t(c.channels), 44100, 16}, 2);
        auto link = std::make_shared<mpeg::WaveLink>();
        link->wave = &wave;
        link->ui = &ui;
        link->waitLimit = 60s;  // a wait for a buffer that never finishes would show as a hang
        const size_t decodedSamples = size_t(c.frames) * size_t(c.samplesPerFrame) * size_t(c.channels);
        const size_t expectedSamples = size_t((c.frames + 31) / 32 * 32) * size_t(c.samplesPerFrame) * size_t(c.channels);
        std::atomic<bool> finished{false};
        size_t bufferSamples = 0;
        int reserved = 0;
        std::thread decoder([&] {
          {
            mpeg::MCIbuffer out(c.channels, c.samplesPerFrame, link);
            bufferSamples = out.BufferSamples();
            int16_t n = 0;
            for (int f = 0; f < c.frames; ++f) {
                for (int pass = 0; pass < c.samplesPerFrame / 32; ++pass) {
                    // every other pass written in place, interleaved
                    if (int16_t* r = pass % 2 ? out.Reserve(c.channels, 32) : nullptr) {
                        for (int k = 0; k < 32; ++k)
                            for (int ch = 0; ch < c.channels; ++ch) r[k * c.channels + ch] = int16_t(n + 2 * k + ch);
                        ++reserved;
                    } else {
                        int16_t block[32];
                        for (int ch = 0; ch < c.channels; ++ch) {
                            for (int k = 0; k < 32; ++k) block[k] = int16_t(n + 2 * k + ch);
                            out.AddSamples(ch, block, 32);
                        }
                    }
                    n = int16_t(n + 64);
                }
                out.WriteOut(1);
            }
          }  // the end plays out here
            finished = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return finished.load(); })) << c.frames;
        decoder.join();
        EXPECT_EQ(bufferSamples, size_t(c.channels) * size_t(c.samplesPerFrame) * 32);
        EXPECT_EQ(reserved, c.frames * (c.samplesPerFrame / 64)) << c.frames;
        EXPECT_EQ(int(wave.sizes.size()), c.writes) << c.frames;
        ASSERT_EQ(wave.bytes.size(), expectedSamples * 2) << c.frames;
        // samples arrive interleaved and in order
        for (size_t i = 0; i < wave.bytes.size() / 2 && i < 5000; ++i) {
            int16_t s = int16_t(wave.bytes[2 * i] | (wave.bytes[2 * i + 1] << 8));
            size_t frameSample = i / size_t(c.channels);
            int16_t expected = int16_t((frameSample / 32) * 64 + 2 * (frameSample % 32) + i % size_t(c.channels));
            ASSERT_EQ(s, expected) << c.frames << " at " << i;
        }
        // the last buffer's rest is silence, though its buffer held earlier sound
        for (size_t i = decodedSamples; i < expectedSamples; ++i)
            ASSERT_EQ(wave.bytes[2 * i] | wave.bytes[2 * i + 1], 0) << c.frames << " at " << i;
    }
}

TEST(MCIbuffer, DiscardAndStopAndMissingDevice) {
    QObject ui;
    FakeWaveOut wave({2, 44100, 16}, -1);
    auto link = std::make_shared<mpeg::WaveLink>();
    link->wave = &wave;
    link->ui = &ui;
    std::vector<std::string> shown;
    link->report = [&](std::string_view t, std::string_view, uint32_t) { shown.emplace_back(t); };
    {
        mpeg::MCIbuffer fresh(2, 1152, link);
        fresh.Discard();  // resets the device without waiting
        PumpUntil([&] { return wave.resets == 1; }, 5s);
        EXPECT_EQ(wave.resets, 1) << "the reset of the discard";
        fresh.MarkStopped();
    }
    PumpUntil([&] { return wave.resets == 2; }, 5s);
    EXPECT_EQ(wave.resets, 2) << "the reset of the stop";  // a stopped output resets, plays nothing more
    EXPECT_TRUE(wave.sizes.empty());

    auto none = std::make_shared<mpeg::WaveLink>();
    none->ui = &ui;
    none->report = link->report;
    mpeg::MCIbuffer missing(2, 1152, none);
    EXPECT_FALSE(missing.Opened());
    EXPECT_FALSE(missing.WriteOut(1));
    PumpUntil([&] { return !shown.empty(); }, 5s);
    ASSERT_EQ(shown.size(), 1u) << "the message of the missing device";
    EXPECT_EQ(shown[0], "Could not open wave device.");
}

namespace {

class Mp3Playback : public ::testing::Test {
protected:
    std::string MakeFile(const std::string& name, int frames) {
        std::vector<uint8_t> bytes = mpegtest::LayerIStream(uint32_t(frames), frames, 1, 3, 0, false);
        std::filesystem::path p = testenv::Root() / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 std::streamsize(bytes.size()));
        return plat::ToWindowsPath(p);
    }
    // A TMP3 with a recording window and fake wave-outs that play after `delay` ms.
    struct Player {
        std::vector<Message> messages;
        plat::MessageTarget window{[this](uint32_t m, uintptr_t w, intptr_t) { messages.push_back({m, w}); }};
        std::vector<FakeWaveOut*> waves;  // valid until the playback closes them
        std::shared_ptr<uint64_t> played = std::make_shared<uint64_t>(0);
        mpeg::TMP3 mp3;
        explicit Player(int delay) {
            mp3.SetWindow(&window);
            mp3.SetWaveOpener([this, delay](const plat::WaveFormat& f) {
                auto w = std::make_unique<FakeWaveOut>(f, delay, played);
                waves.push_back(w.get());
                return w;
            });
        }
        bool Got(uint32_t id) const {
            for (const Message& m : messages)
                if (m.id == id) return true;
            return false;
        }
        std::vector<uintptr_t> Positions() const {
            std::vector<uintptr_t> v;
            for (const Message& m : messages)
                if (m.id == mpeg::kMsgFramePosition) v.push_back(m.w);
            return v;
        }
    };
    plat::MessageBoxResponder boxes;
};

TEST_F(Mp3Playback, StateTable) {
    Player p(1);
    mpeg::TMP3& m = p.mp3;
    m.Play();
    m.Pause();
    m.Stop();
    EXPECT_FALSE(m.IsReady() || m.IsRunning() || m.IsStarted() || m.HasThread());
    m.LoadFile("Q:\\missing.mp3");
    EXPECT_FALSE(m.IsReady());

    // Long enough that the Stop below finds the thread mid-stream: it cannot get
    // past its third buffer before the UI thread plays one.
    constexpr int kFrames = 480;
    std::string file = MakeFile("state.mp3", kFrames);
    m.LoadFile(file.c_str());
    EXPECT_TRUE(m.IsReady());
    m.Play();
    EXPECT_TRUE(m.IsRunning() && m.IsStarted() && m.IsPlaying() && m.HasThread());
    EXPECT_FALSE(m.IsReady());
    m.Pause();
    EXPECT_TRUE(m.IsPaused() && m.IsPlaying() && m.IsStarted());
    EXPECT_FALSE(m.IsRunning());
    m.Pause();  // not running: nothing
    EXPECT_TRUE(m.IsPaused());
    m.Play();  // resumes
    EXPECT_TRUE(m.IsRunning() && !m.IsPaused());
    m.Stop();
    EXPECT_TRUE(m.IsReady());
    EXPECT_FALSE(m.IsRunning() || m.IsStarted() || m.IsPlaying() || m.HasThread());
    QCoreApplication::sendPostedEvents(&p.window);  // what the thread posted has arrived
    EXPECT_FALSE(p.Got(mpeg::kMsgEndOfPlay));  // a stop posts no end of play

    // Play to the end: positions every 16 frames from 0, the last, then the end.
    p.messages.clear();
    m.Play();
    ASSERT_TRUE(PumpUntil([&] { return p.Got(mpeg::kMsgEndOfPlay); }));
    std::vector<uintptr_t> positions;
    for (int f = 0; f < kFrames; f += 16) positions.push_back(uintptr_t(f));
    positions.push_back(kFrames - 1);
    EXPECT_EQ(p.Positions(), positions);
    EXPECT_EQ(p.messages.back().id, mpeg::kMsgEndOfPlay);
    ASSERT_FALSE(p.waves.empty());
    EXPECT_EQ(p.waves.back()->bytes.size(), PlayedOut(kFrames));
    m.EndOfPlay();
    EXPECT_TRUE(m.IsReady());
    m.Stop();  // after the end: nothing to stop
    EXPECT_TRUE(m.IsReady());
    // Play again starts at the first frame.
    p.messages.clear();
    m.Play();
    ASSERT_TRUE(PumpUntil([&] { return p.Got(mpeg::kMsgEndOfPlay); }));
    ASSERT_FALSE(p.Positions().empty());
    EXPECT_EQ(p.Positions().front(), 0u);
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(Mp3Playback, FileWithoutHeaderIsRefusedWithItsBox) {
    Player p(1);
    std::filesystem::path bad = testenv::Root() / "bad.mp3";
    std::ofstream(bad, std::ios::binary) << std::string(3000, 'x');
    std::string file = plat::ToWindowsPath(bad);
    p.mp3.LoadFile(file.c_str());
    EXPECT_FALSE(p.mp3.IsReady());
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "No header found!");
    EXPECT_EQ(boxes.Calls()[0].caption, "File format error");
    p.mp3.Play();
    EXPECT_FALSE(p.mp3.HasThread());
}

TEST_F(Mp3Playback, TwoPlaybacksAtOnce) {
    Player a(1), b(1);
    std::string fa = MakeFile("a.mp3", 70), fb = MakeFile("b.mp3", 50);
    a.mp3.LoadFile(fa.c_str());
    b.mp3.LoadFile(fb.c_str());
    a.mp3.Play();
    b.mp3.Play();
    ASSERT_TRUE(PumpUntil([&] { return a.Got(mpeg::kMsgEndOfPlay) && b.Got(mpeg::kMsgEndOfPlay); }));
    EXPECT_EQ(a.Positions().back(), 69u);
    EXPECT_EQ(b.Positions().back(), 49u);
    EXPECT_EQ(a.waves.back()->bytes.size(), PlayedOut(70));
    EXPECT_EQ(b.waves.back()->bytes.size(), PlayedOut(50));
}

// A Stop while the last buffers play out waits for them and finds the thread done.
TEST_F(Mp3Playback, StopDuringPlayOutWaitsForIt) {
    Player p(150);
    std::string file = MakeFile("short.mp3", 5);
    p.mp3.LoadFile(file.c_str());
    p.mp3.Play();
    // The thread decodes, writes its one buffer and waits for it to play out.
    ASSERT_TRUE(PumpUntil([&] { return !p.waves.empty() && !p.waves.back()->sizes.empty(); }, 10s));
    p.mp3.Stop();
    EXPECT_EQ(*p.played, 1u);  // the buffer played out before the stop returned
    EXPECT_TRUE(PumpUntil([&] { return p.Got(mpeg::kMsgEndOfPlay); }, 5s));
    EXPECT_TRUE(p.mp3.IsReady());
}

// A window set after the file came still gets the messages.
TEST_F(Mp3Playback, WindowGivenLater) {
    Player p(1);
    p.mp3.SetWindow(nullptr);
    std::string file = MakeFile("late.mp3", 3);
    p.mp3.LoadFile(file.c_str());
    p.mp3.SetWindow(&p.window);
    p.mp3.Stop();
    p.mp3.Play();
    EXPECT_TRUE(p.mp3.IsPlaying());
    p.mp3.Stop();
    p.mp3.Play();
    ASSERT_TRUE(PumpUntil([&] { return p.Got(mpeg::kMsgEndOfPlay); }));
}

// A seek decodes the sought frame and goes on from there.
TEST_F(Mp3Playback, SeekDecodesTheSoughtFrame) {
    Player p(1);
    std::string file = MakeFile("seek.mp3", 40);
    p.mp3.LoadFile(file.c_str());
    p.mp3.RequestSeek(20);
    p.mp3.Play();
    ASSERT_TRUE(PumpUntil([&] { return p.Got(mpeg::kMsgEndOfPlay); }));
    ASSERT_GE(p.messages.size(), 2u);
    EXPECT_EQ(p.messages[0].id, mpeg::kMsgSeekDone);
    EXPECT_EQ(p.Positions(), (std::vector<uintptr_t>{20, 32, 39}));
    EXPECT_EQ(p.waves.back()->bytes.size(), PlayedOut(20));
}

// A file that later fails its Prepare leaves nothing to play, even with the ready flag kept.
TEST_F(Mp3Playback, FailedPrepareNeverStartsAThread) {
    Player p(1);
    std::string good = MakeFile("good.mp3", 3);
    p.mp3.LoadFile(good.c_str());
    ASSERT_TRUE(p.mp3.IsReady());
    std::filesystem::path bad = testenv::Root() / "garbage.mp3";
    std::ofstream(bad, std::ios::binary) << std::string(500, 'y');
    std::string badPath = plat::ToWindowsPath(bad);
    p.mp3.LoadFile(badPath.c_str());
    EXPECT_TRUE(p.mp3.IsReady());  // the flags keep their values
    p.mp3.Play();
    EXPECT_FALSE(p.mp3.HasThread());
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

}  // namespace

namespace {

// What reaches the rest of the program while a playback ends its thread.
struct Bystander {
    int posted = 0;
    plat::MessageTarget target{[this](uint32_t, uintptr_t, intptr_t) { ++posted; }};
    int calls = 0;
    QObject context;
    void Post() {
        plat::PostAppMessage(&target, plat::WM_USER + 7);
        QMetaObject::invokeMethod(&context, [this] { ++calls; }, Qt::QueuedConnection);
    }
};

// A playback stopped mid-stream: the wave output plays only when told, so the
// thread waits for a buffer.
TEST_F(Mp3Playback, DestroyedMidStreamItEndsWithoutRunningTheQueue) {
    std::string file = MakeFile("teardown.mp3", 480);
    for (bool paused : {false, true}) {
        plat::MessageTarget window{[](uint32_t, uintptr_t, intptr_t) {}};
        std::vector<FakeWaveOut*> waves;
        auto mp3 = std::make_unique<mpeg::TMP3>();
        mp3->SetWindow(&window);
        mp3->SetWaveOpener([&](const plat::WaveFormat& f) {
            auto w = std::make_unique<FakeWaveOut>(f, -1);
            waves.push_back(w.get());
            return w;
        });
        mp3->LoadFile(file.c_str());
        mp3->Play();
        ASSERT_TRUE(PumpUntil([&] { return !waves.empty() && waves.back()->sizes.size() >= 3; }, 10s));
        if (paused) mp3->Pause();
        Bystander b;
        b.Post();
        mp3.reset();
        EXPECT_EQ(b.posted, 0) << "paused " << paused;
        EXPECT_EQ(b.calls, 0) << "paused " << paused;
        QCoreApplication::processEvents();
        EXPECT_EQ(b.posted, 1);
        EXPECT_EQ(b.calls, 1);
    }
}

// A stop lets the thread play out, running the queue for the wave output, but
// a page change asked for meanwhile waits for the stop's end.
TEST_F(Mp3Playback, StopWaitsHoldingPageChanges) {
    Player p(-1);  // the buffer plays when the page change has been asked
    std::string file = MakeFile("stopwait.mp3", 5);
    p.mp3.LoadFile(file.c_str());
    p.mp3.Play();
    // The thread decodes, writes its one buffer and waits for it to play out.
    ASSERT_TRUE(PumpUntil([&] { return !p.waves.empty() && !p.waves.back()->sizes.empty(); }, 10s));
    QObject context;
    int ran = 0, asked = 0;
    QTimer::singleShot(0, &context, [&] {
        ++asked;
        if (!plat::HoldModalRequest([&] { ++ran; })) ++ran;
        p.waves.back()->PlayOne();
    });
    p.mp3.Stop();
    EXPECT_EQ(*p.played, 1u);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ran, 0);  // held
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
}

}  // namespace
