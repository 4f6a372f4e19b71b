#include <gtest/gtest.h>

#include "audio/WavFile.h"

TEST(WaveFormat, Duration) {
    plat::WaveFormat f{1, 8000, 8};
    EXPECT_EQ(f.DurationMs(8000), 1000u);
}
