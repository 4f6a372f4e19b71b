#pragma once
// What every command-line tool shares: the usage convention and a checked
// standard output (the file-size signal: IgnoreFileSizeSignal, ProgramStart.h).
#include <string_view>

namespace plat {

// Drops Qt's debug, info and warning notices, so that standard error holds the
// tool's own messages only.
void DropQtNotices();
// Where "--help" asks for the usage: as the only argument, or (for a tool
// whose operands are names only) "--help" or "-h" anywhere before "--".
enum class HelpOption { Alone, Anywhere };
bool AsksForHelp(int argc, char** argv, HelpOption where = HelpOption::Alone);
// The usage text (ending in a newline): asked for, on standard output and 0
// (1 when standard output cannot take it); after a wrong call, on standard
// error and 2.
int ShowUsage(std::string_view usage, bool asked);
// Writes bytes to standard output, keeping the cause of the first failure
// (a full disk, the file-size limit) for FinishStandardOutput.
void PutStandardOutput(std::string_view bytes);
// Flushes standard output; when it cannot be written, one line
// "tool: standard output: cause" on standard error (the cause as the system
// gave it) and false.
bool FinishStandardOutput(std::string_view tool);

}  // namespace plat
