/*
 * Serves monotonic milliseconds from the system, or from the single installed fake clock, which
 * moves only by hand and steps through the timer queue's due times on its way.
 */
#include "sys/Clock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "sys/TimerQueue.h"

namespace plat {
namespace {
FakeClock* g_fake = nullptr;

uint64_t SteadyMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}
}  // namespace

uint64_t NowMs() { return g_fake ? g_fake->NowMs() : SteadyMs(); }

uint32_t GetTickCount() { return uint32_t(NowMs()); }

FakeClock* ActiveFakeClock() { return g_fake; }

FakeClock::FakeClock(uint64_t startMs) : now_(startMs) {
    if (g_fake) {
        std::fputs("FakeClock: a fake clock is already installed\n", stderr);
        std::abort();
    }
    g_fake = this;
}

FakeClock::~FakeClock() {
    // Comes before g_fake is cleared, so ActiveFakeClock() still returns this clock during the
    // detach.
    detail::FakeDetachAll();
    g_fake = nullptr;
}

void FakeClock::Advance(uint64_t ms) { AdvanceTo(now_ + ms); }

void FakeClock::AdvanceTo(uint64_t ms) {
    // Step to each due time in turn so a callback sees the clock at its own due time.
    for (;;) {
        // Asked anew each round, so a timer that a callback starts within the span fires too.
        uint64_t due = detail::FakeNextDue();
        if (due > ms) break;
        // An overdue timer never turns time back: due 80 at now_ 100 fires at 100.
        if (due > now_) now_ = due;
        detail::FakeFireOneDue(now_);
    }
    if (ms > now_) now_ = ms;
}

bool FakeClock::AdvanceToNextTimer() {
    uint64_t due = detail::FakeNextDue();
    if (due == UINT64_MAX) return false;
    AdvanceTo(due);
    return true;
}

uint64_t FakeClock::NextDue() const { return detail::FakeNextDue(); }

}  // namespace plat
