#pragma once
// What every command-line tool shares: the usage convention and a checked
// standard output (the file-size signal: IgnoreFileSizeSignal, ProgramStart.h).
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Drops Qt's debug, info and warning notices, so that standard error holds the
// tool's own messages only.
void DropQtNotices();
// A tool's Qt draws offscreen whatever QT_QPA_PLATFORM says (a desktop sets it
// to xcb or wayland): a tool never asks for a display. Called before its
// application object is made.
void UseNoDisplay();
// Whether "--help" comes before any "--" ("-h" is no help: a wrong option).
bool AsksForHelp(int argc, char** argv);
// A tool's command line: the options of known ("--name", followed by its value
// where value is set) anywhere before a first "--", every other argument an
// operand; "--" itself ends the options. Another argument before "--" that
// starts with '-' ("-" alone is an operand), or an option without its value,
// makes it a wrong call: false with that argument in wrong.
struct ToolOption {
    const char* name;
    bool value = false;
};
struct ToolArguments {
    std::vector<std::pair<std::string, std::string>> options;  // name, value
    std::vector<const char*> operands;
    std::string wrong;
    bool Has(std::string_view name) const;
    // The value of the last one given, or nullptr.
    const char* Value(std::string_view name) const;
    // Whether an operand is empty: it names no file, so the call is wrong.
    bool HasEmptyOperand() const;
};
bool SplitToolArguments(int argc, char** argv, std::initializer_list<ToolOption> known, ToolArguments& out);
// The usage text ("usage: TOOL ...", ending in a newline): asked for, on
// standard output and 0, or 1 with "TOOL: standard output: cause" when it
// cannot take it (FinishStandardOutput); after a wrong call, on standard error
// and 2.
int ShowUsage(std::string_view usage, bool asked);
// One line "tool: FILE: cause" on standard error, FILE as ShownName shows it
// (the name as given, quoted when it would break the line); returns 1, the
// exit status of a refusal or failure.
int ToolFailure(std::string_view tool, std::string_view file, std::string_view cause);
// Runs a tool's work; an exception that escapes it (no memory, a failed file
// system call) becomes one line "tool: cause" (or "tool: FILE: cause") and
// exit 1, and never an abort.
int RunTool(std::string_view tool, const std::function<int()>& work);
// Writes bytes to standard output, keeping the cause of the first failure
// (a full disk, the file-size limit, EBADF where the tool was started with it
// closed: /dev/null then holds descriptors 0 to 2, so that no file the tool
// opens takes one) for FinishStandardOutput.
void PutStandardOutput(std::string_view bytes);
// Flushes standard output; when it cannot be written, one line
// "tool: standard output: cause" on standard error (the cause as the system
// gave it; the stream named by label, in the program's language) and false.
bool FinishStandardOutput(std::string_view tool, std::string_view label = "standard output");

}  // namespace plat
