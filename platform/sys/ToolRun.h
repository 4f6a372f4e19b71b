#pragma once
// What every command-line tool shares: the usage convention and a checked
// standard output (the file-size signal: IgnoreFileSizeSignal, ProgramStart.h).
#include <string_view>

namespace plat {

// Drops Qt's debug, info and warning notices, so that standard error holds the
// tool's own messages only.
void DropQtNotices();
// True when the call is exactly "TOOL --help".
bool AsksForHelp(int argc, char** argv);
// The usage text (ending in a newline): asked for, on standard output and 0;
// after a wrong call, on standard error and 2.
int ShowUsage(std::string_view usage, bool asked);
// Flushes standard output; when it cannot be written, one line
// "tool: standard output: cause" on standard error and false.
bool FinishStandardOutput(std::string_view tool);

}  // namespace plat
