/*
 * Checks the device sink against a fake device whose playback the test moves by hand. Write and
 * each 10 ms step of the fake clock make the sink hand over bytes and finish buffers, while Play
 * decides how far the device has got. The tests cover feeding and order, pause and reset, and the
 * two ways a stream ends when the device's count falls short.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/PcmDevice.h"
#include "sys/Clock.h"

using namespace plat;

namespace {
// A device with a small buffer that the test empties by "playing" bytes.
struct FakeDeviceState {
    std::vector<uint8_t> taken;  // everything written, in order
    size_t capacity = 100;
    // Kept apart from processed so that a test can make the two disagree.
    size_t held = 0;             // written and not yet played
    uint64_t processed = 0;
    bool started = false, suspended = false;
    int starts = 0, stops = 0;

    void Play(size_t n) {
        n = std::min(n, held);
        held -= n;
        processed += n;
    }
};

class FakeDevice : public PcmDevice {
public:
    explicit FakeDevice(FakeDeviceState* s) : s_(s) {}
    bool Start() override {
        s_->started = true;
        // Each stream counts from zero, which makes the sink add up earlier streams itself.
        s_->processed = 0;
        s_->held = 0;
        ++s_->starts;
        return true;
    }
    int64_t BytesFree() const override { return int64_t(s_->capacity - s_->held); }
    int64_t Write(const uint8_t* d, int64_t n) override {
        // Takes all it is offered; the sink never offers more than BytesFree.
        s_->taken.insert(s_->taken.end(), d, d + n);
        s_->held += size_t(n);
        return n;
    }
    uint64_t ProcessedBytes() const override { return s_->processed; }
    bool Idle() const override { return s_->held == 0; }
    void Suspend() override { s_->suspended = true; }
    void Resume() override { s_->suspended = false; }
    void Stop() override {
        s_->started = false;
        s_->held = 0;
        ++s_->stops;
    }

private:
    FakeDeviceState* s_;
};

// Neighbouring bytes differ, so lost or swapped data shows up in a comparison.
std::vector<uint8_t> Ramp(size_t n, uint8_t start) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(start + i);
    return v;
}

// One byte per frame, 8 bytes per millisecond.
const WaveFormat k8k{1, 8000, 8};
}  // namespace

TEST(DeviceSink, FeedsTheDeviceAndReportsBuffersAsTheyPlay) {
    FakeClock clock(0);
    // Declared before the sink, whose destructor still calls Stop on the device.
    FakeDeviceState dev;
    auto out = OpenWaveOutOnDevice(k8k, std::make_unique<FakeDevice>(&dev));
    ASSERT_TRUE(out);
    std::vector<std::string> log;
    auto a = Ramp(150, 0), b = Ramp(30, 200);
    out->Write(a, [&](bool p) { log.push_back(p ? "a" : "a dropped"); });
    out->Write(b, [&](bool p) { log.push_back(p ? "b" : "b dropped"); });
    // The first 100 bytes of a fill the device; its last 50 and all of b wait.
    EXPECT_EQ(dev.taken.size(), 100u) << "only what the device takes";
    dev.Play(100);
    clock.Advance(10);
    EXPECT_EQ(dev.taken.size(), 180u);
    // The count is 100 and a ends at 150, so a is not done although it is fully written.
    EXPECT_TRUE(log.empty());
    dev.Play(50);
    clock.Advance(10);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    dev.Play(30);
    clock.Advance(10);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    std::vector<uint8_t> all = a;
    all.insert(all.end(), b.begin(), b.end());
    EXPECT_EQ(dev.taken, all);
    EXPECT_EQ(out->PlayedBytes(), 180u);
    EXPECT_FALSE(dev.started) << "the stream ends when nothing is queued";
}

TEST(DeviceSink, PauseRestartAndReset) {
    FakeClock clock(0);
    FakeDeviceState dev;
    auto out = OpenWaveOutOnDevice(k8k, std::make_unique<FakeDevice>(&dev));
    std::vector<std::string> log;
    out->Write(Ramp(80, 0), [&](bool p) { log.push_back(p ? "a" : "a dropped"); });
    out->Pause();
    EXPECT_TRUE(dev.suspended);
    out->Restart();
    EXPECT_FALSE(dev.suspended);
    out->Write(Ramp(80, 0), [&](bool p) { log.push_back(p ? "b" : "b dropped"); });
    // Brings the count to 80, exactly the end of a. b ends at 160 and is still queued when Reset
    // drops it.
    dev.Play(80);
    clock.Advance(10);
    out->Reset();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b dropped"}));
    EXPECT_EQ(dev.stops, 1);
    // A new buffer starts a new stream.
    out->Write(Ramp(8, 0), nullptr);
    EXPECT_EQ(dev.starts, 2);
}

// The 80 bytes should end at 10 ms, so the timeout falls at 1010: not reached at 500, passed by
// 1500. The device stays busy, which rules out the idle path.
TEST(DeviceSink, ADeviceThatNeverCountsStillEnds) {
    FakeClock clock(0);
    FakeDeviceState dev;
    dev.capacity = 1000;
    auto out = OpenWaveOutOnDevice(k8k, std::make_unique<FakeDevice>(&dev));
    bool done = false;
    out->Write(Ramp(80, 0), [&](bool p) { done = p; });  // 10 ms
    // The device holds the bytes and never reports them played.
    clock.Advance(500);
    EXPECT_FALSE(done);
    clock.Advance(1000);
    EXPECT_TRUE(done) << "the stream's length plus a grace period ends it";
}

TEST(DeviceSink, AnIdleDeviceEndsTheStream) {
    FakeClock clock(0);
    FakeDeviceState dev;
    auto out = OpenWaveOutOnDevice(k8k, std::make_unique<FakeDevice>(&dev));
    bool done = false;
    out->Write(Ramp(80, 0), [&](bool p) { done = p; });
    // The ticks at 10 and 20 ms are the first two idle pumps; the one at 30 is the third and ends
    // the buffer.
    dev.held = 0;  // played, but the device's count lags
    clock.Advance(20);
    EXPECT_FALSE(done);
    clock.Advance(20);
    EXPECT_TRUE(done);
}
