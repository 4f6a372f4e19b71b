/*
 * Checks the clock, the timers and the screen metrics, mostly without real waiting. While a
 * FakeClock lives, NowMs and the tick counts read from it, and advancing it runs the timer
 * callbacks that fall due on the way, before the call returns. The screen test overrides the
 * metrics by scope in the same manner. The last test waits in the event loop for a real timer, so
 * it first makes sure that no fake clock is active.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <string>
#include <vector>

#include "TimeFactor.h"
#include "sys/Clock.h"
#include "sys/EventLoop.h"
#include "sys/Screen.h"
#include "sys/Timer.h"

using namespace plat;

TEST(Clock, RealClockIsMonotonic) {
    ASSERT_EQ(ActiveFakeClock(), nullptr);
    uint64_t a = NowMs();
    uint64_t b = NowMs();
    EXPECT_LE(a, b);
}

TEST(Clock, FakeClockReplacesTheSourceWhileItLives) {
    {
        FakeClock clock(1000);
        EXPECT_EQ(ActiveFakeClock(), &clock);
        EXPECT_EQ(NowMs(), 1000u);
        clock.Advance(25);
        EXPECT_EQ(GetTickCount(), 1025u);
        clock.AdvanceTo(1010);  // never backwards
        EXPECT_EQ(NowMs(), 1025u);
    }
    EXPECT_EQ(ActiveFakeClock(), nullptr);
}

TEST(Clock, TickCountWrapsAt32Bits) {
    FakeClock clock(0xFFFFFFF0ull);
    uint32_t before = GetTickCount();
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which the 32-bit count keeps 0x10.
    clock.Advance(0x20);
    uint32_t after = GetTickCount();
    EXPECT_EQ(after, 0x10u);
    // Differences of wrapped values stay right in 32-bit arithmetic.
    EXPECT_EQ(uint32_t(after - before), 0x20u);
    EXPECT_EQ(timeGetTime(), 0x10u);
}

TEST(FakeTimers, FireInDueOrderWithTheClockAtTheirDueTime) {
    FakeClock clock(0);
    std::vector<std::string> log;
    auto note = [&](const char* name) { log.push_back(std::string(name) + "@" + std::to_string(NowMs())); };
    Timer a([&] { note("a"); }), b([&] { note("b"); }), c([&] { note("c"); });
    a.Start(30);                    // 30, 60, 90
    b.Start(45, /*singleShot*/ true);  // 45
    c.Start(30);                    // 30 after a (started later), 60, 90
    clock.Advance(95);
    // Each callback reads its own due time, not the 95 the clock is heading for. Timers due
    // together fire in the order they were started, so a comes before c at 30, 60 and 90.
    EXPECT_EQ(log, (std::vector<std::string>{"a@30", "c@30", "b@45", "a@60", "c@60", "a@90", "c@90"}));
    EXPECT_TRUE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_EQ(NowMs(), 95u);
}

TEST(FakeTimers, CallbacksMayStopRestartAndStartOthers) {
    FakeClock clock(0);
    std::vector<std::string> log;
    Timer late([&] { log.push_back("late@" + std::to_string(NowMs())); });
    Timer self;
    int n = 0;
    self.SetCallback([&] {
        log.push_back("self@" + std::to_string(NowMs()));
        // The second firing, at 20, stops the timer from inside its own callback and starts
        // another due at 25, which the same Advance still has to reach.
        if (++n == 2) {
            self.Stop();
            late.Start(5, true);
        }
    });
    self.Start(10);
    clock.Advance(100);
    EXPECT_EQ(log, (std::vector<std::string>{"self@10", "self@20", "late@25"}));
}

TEST(FakeTimers, StoppedAndDestroyedTimersNeverFire) {
    FakeClock clock(0);
    int fired = 0;
    Timer a([&] { ++fired; });
    a.Start(10);
    a.Stop();
    {
        // Destroyed at the end of the block while still running: its firing at 5 must not come
        // when the clock later passes it.
        Timer b([&] { ++fired; });
        b.Start(5);
    }
    clock.Advance(50);
    EXPECT_EQ(fired, 0);
    // With no timer waiting, the next due time is the largest value.
    EXPECT_EQ(clock.NextDue(), UINT64_MAX);
    EXPECT_FALSE(clock.AdvanceToNextTimer());
}

TEST(FakeTimers, AdvanceToNextTimerJumpsToTheEarliest) {
    FakeClock clock(100);
    int fired = 0;
    Timer a([&] { ++fired; });
    a.Start(250, true);
    EXPECT_EQ(clock.NextDue(), 350u);
    EXPECT_TRUE(clock.AdvanceToNextTimer());
    EXPECT_EQ(NowMs(), 350u);
    EXPECT_EQ(fired, 1);
}

TEST(FakeTimers, RestartCountsFromNow) {
    FakeClock clock(0);
    std::vector<uint64_t> at;
    Timer a([&] { at.push_back(NowMs()); });
    a.Start(10);
    clock.Advance(7);
    // Restarting at 7 drops the firing due at 10 and sets 17, then 27. The second advance ends
    // exactly at 27, and a timer due at that very moment still fires.
    a.Start(10);
    clock.Advance(20);
    EXPECT_EQ(at, (std::vector<uint64_t>{17, 27}));
}

TEST(Screen, OffscreenScreenAndOverride) {
    ScreenMetrics real = GetScreenMetrics();
    const QScreen* s = QGuiApplication::primaryScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(real.width, s->geometry().width());
    EXPECT_EQ(real.height, s->geometry().height());
    EXPECT_GT(real.colorBits, 0);
    EXPECT_GT(real.dpiX, 0);
    {
        ScopedScreen big(1024, 768);
        ScreenMetrics m = GetScreenMetrics();
        EXPECT_EQ(m.width, 1024);
        EXPECT_EQ(m.height, 768);
        EXPECT_EQ(m.workArea, (TRect{0, 0, 1024, 768}));
        {
            // Overrides nest: when this one ends, the metrics must go back to the 1024 of the
            // outer one, not to the real screen.
            ScopedScreen nested(ScreenMetrics{640, 480, TRect{0, 0, 640, 450}, 8, 120, 120});
            EXPECT_EQ(GetScreenMetrics().workArea.bottom, 450);
            EXPECT_EQ(GetScreenMetrics().colorBits, 8);
        }
        EXPECT_EQ(GetScreenMetrics().width, 1024);
    }
    EXPECT_EQ(GetScreenMetrics().width, real.width);
}

TEST(RealTimers, FireThroughTheEventLoop) {
    ASSERT_EQ(ActiveFakeClock(), nullptr);
    int fired = 0;
    Timer once([&] { ++fired; });
    once.Start(1, true);
    EXPECT_TRUE(WaitUntil([&] { return fired == 1; }, testenv::Scaled(10000))) << "the real timer's firing";
    EXPECT_FALSE(once.IsActive());
}
