// qmv-time-factor: prints the factor the checks' waits are multiplied by now
// (the build's QMV_TIME_FACTOR times the machine's slowness), e.g. "1" or "2.5".
#include <cstdio>

#include "TimeFactor.h"
#include "sys/ToolRun.h"

namespace {
const plat::ToolCall kCall{
    "qmv-time-factor", "",
    "Prints the factor the checks' waits are multiplied by now: the build's\n"
    "QMV_TIME_FACTOR times the machine's slowness (\"1\", \"2.5\").\n",
    {}, 0, 0,
    "Exit status: 0 printed; 1 a standard output that cannot be written; 2 a wrong\n"
    "call.\n"};
}  // namespace

int main(int argc, char** argv) {
    plat::ToolArguments args;
    if (const int code = plat::ReadToolCall(kCall, argc, argv, args); code != plat::kToolGoesOn) return code;
    char line[64];
    std::snprintf(line, sizeof line, "%g\n", testenv::MeasureTimeFactor());
    plat::PutStandardOutput(line);
    return plat::FinishStandardOutput(kCall.tool) ? 0 : 1;
}
