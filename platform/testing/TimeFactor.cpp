#include "TimeFactor.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace testenv {
namespace {

// The wall time the work runs; the process is alone on its processor on an
// idle machine, so the work's CPU time is its idle time.
constexpr double kProbeMs = 200;

double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The wall time of a stretch of work over the CPU time it got: how many
// times longer than alone on a processor everything takes now.
double ProbedSlowness() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const double cpu0 = CpuMs();
    volatile uint64_t sink = 1;
    double wall = 0;
    do {
        for (int i = 0; i < 20000; ++i) sink = sink * 6364136223846793005ULL + 1442695040888963407ULL;
        wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    } while (wall < kProbeMs);
    const double cpu = CpuMs() - cpu0;
    return cpu > 0 ? wall / cpu : kMaxSlowness;
}

// The last minute's load per processor: load that comes and goes between
// the probe's slices still counts.
double LoadSlowness() {
    double load[1];
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    return getloadavg(load, 1) == 1 && cpus > 0 ? load[0] / double(cpus) : 1;
}

int BuildFactor() {
    const char* v = std::getenv("QMV_TIME_FACTOR");
    const int f = v ? std::atoi(v) : 1;
    return f > 0 ? f : 1;
}

}  // namespace

double MeasureTimeFactor() {
    double slowness = std::max(ProbedSlowness(), LoadSlowness());
    // Within the noise of an idle machine the waits stay as they are.
    slowness = slowness < 1.25 ? 1 : std::min(slowness, kMaxSlowness);
    return std::ceil(BuildFactor() * slowness * 10 - 1e-9) / 10;
}

double TimeFactor() {
    static const double factor = [] {
        if (const char* v = std::getenv("QMV_WAIT_FACTOR")) {
            const double f = std::atof(v);
            if (f >= 1) return f;
        }
        const double f = MeasureTimeFactor();
        char text[32];
        std::snprintf(text, sizeof text, "%g", f);
        setenv("QMV_WAIT_FACTOR", text, 1);
        return f;
    }();
    return factor;
}

int Scaled(int ms) { return int(std::ceil(ms * TimeFactor())); }

}  // namespace testenv
