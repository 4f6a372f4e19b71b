#include <gtest/gtest.h>

#include "sys/Clock.h"

TEST(Clock, FakeClockAdvances) {
    plat::FakeClock clock(100);
    clock.Advance(5);
    EXPECT_EQ(clock.NowMs(), 105u);
}
