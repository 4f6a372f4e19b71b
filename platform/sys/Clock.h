#pragma once
// The platform clock: monotonic milliseconds with a replaceable source.
// Tests install a FakeClock and move time by hand; timers follow it.
#include <cstdint>

namespace plat {

class ClockSource {
public:
    virtual ~ClockSource() = default;
    // Monotonic milliseconds; never goes back.
    virtual uint64_t NowMs() const = 0;
};

// Milliseconds of the platform clock (64-bit, no wrap).
uint64_t NowMs();
// Milliseconds since system start as a 32-bit value that wraps after ~49.7 days.
uint32_t GetTickCount();
// Same value as GetTickCount (the multimedia timer's clock).
inline uint32_t timeGetTime() { return GetTickCount(); }

class FakeClock;
// The installed fake clock, or null when the real clock runs.
FakeClock* ActiveFakeClock();

// A hand-driven clock for tests. Constructing one installs it as the platform
// clock; destroying it restores the real clock. Only one may exist at a time.
// Timers started while it is installed run on it: advancing fires every due
// timer in due order (ties in start order), with NowMs() at each due time.
class FakeClock : public ClockSource {
public:
    explicit FakeClock(uint64_t startMs = 0);
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    uint64_t NowMs() const override { return now_; }
    // Moves time forward by ms, firing due timers on the way.
    void Advance(uint64_t ms);
    // Moves time forward to ms (no-op when ms is not later than now).
    void AdvanceTo(uint64_t ms);
    // Jumps to the next due timer and fires what is due then; false when no timer runs.
    bool AdvanceToNextTimer();
    // Due time of the earliest running timer, or UINT64_MAX.
    uint64_t NextDue() const;
    // When on, blocking waits (WaitUntil, sounds played to their end) jump to
    // the next due timer instead of sleeping. Off by default.
    void SetAutoAdvance(bool on) { autoAdvance_ = on; }
    bool AutoAdvance() const { return autoAdvance_; }

private:
    uint64_t now_;
    bool autoAdvance_ = false;
};

}  // namespace plat
