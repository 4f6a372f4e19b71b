#pragma once
// The program's own record of when things happened, for the checks that judge
// time by the program's clock instead of by the screen: when QMV_TRACE names a
// file (read once, at the first call), each Trace line is appended to it as
// "MS LINE", MS the milliseconds of NowMs. Without QMV_TRACE, TraceOn() is
// false and nothing is written: callers build their line only when it is on.
#include <string>
#include <string_view>

class QWidget;

namespace plat {
bool TraceOn();
void Trace(std::string_view line);
// Trace(line) once the shown top-level window's first picture has been put
// on the screen (its first expose handled). Nothing without a trace.
void TraceWhenShown(QWidget* window, std::string line);
}  // namespace plat
