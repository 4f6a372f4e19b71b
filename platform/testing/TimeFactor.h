#pragma once
// How many times longer than on an idle machine a check may wait: the build's
// factor (QMV_TIME_FACTOR: sanitized programs run slower) times the slowness
// of the machine measured when the check starts. The shell checks read the
// same number through the program qmv-time-factor (scripts/xvfb-common.sh),
// and both hand it on in QMV_WAIT_FACTOR.
namespace testenv {
// Measures now: the build's factor times the slowness (1 on an idle machine,
// at most kMaxSlowness), in tenths, rounded up.
double MeasureTimeFactor();
// QMV_WAIT_FACTOR when a caller has set it, else MeasureTimeFactor() at the
// first call (then set in QMV_WAIT_FACTOR for the programs the test starts).
double TimeFactor();
// ms times TimeFactor(), rounded up.
int Scaled(int ms);

constexpr double kMaxSlowness = 4;
}  // namespace testenv
