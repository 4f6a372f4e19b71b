// qmv-time-factor: prints the factor the checks' waits are multiplied by now
// (the build's QMV_TIME_FACTOR times the machine's slowness), e.g. "1" or "2.5".
#include <cstdio>

#include "TimeFactor.h"

int main() {
    std::printf("%g\n", testenv::MeasureTimeFactor());
    return 0;
}
