#pragma once
// What every command-line tool shares: the usage convention and a checked
// standard output (the file-size signal: IgnoreFileSizeSignal, ProgramStart.h).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QGuiApplication;

namespace plat {

// Drops Qt's debug, info and warning notices, so that standard error holds the
// tool's own messages only.
void DropQtNotices();
// A helper's application for pictures and fonts: offscreen (UseNoDisplay),
// Qt's notices dropped (DropQtNotices), no operand given to Qt. In
// QtNotices.cpp.
std::unique_ptr<QGuiApplication> OffscreenApplication(char* program);
// A tool's Qt draws offscreen whatever QT_QPA_PLATFORM says (a desktop sets it
// to xcb or wayland): a tool never asks for a display. Called before its
// application object is made.
void UseNoDisplay();
// Whether "--help" comes before any "--" ("-h" is no help: a wrong option).
bool AsksForHelp(int argc, char** argv);

// One command line for every tool and build helper. An option is "--name",
// followed by its value (as the next argument or "--name=VALUE") where it
// takes one; options stand anywhere before a first "--", which ends them.
// Every other argument is an operand ("-" alone too).
struct ToolOption {
    const char* name;             // "--scale"
    const char* value = nullptr;  // the value's name in the help ("N"); none: a switch
    const char* help = "";        // its help, lines parted by '\n'
};
struct ToolCall {
    const char* tool;
    const char* synopsis;  // after the tool's name: "[--scale=N] IN OUT.wav"
    const char* about;     // what the tool does, lines ending in '\n'
    std::vector<ToolOption> options;
    size_t fewest = 0;  // operands
    size_t most = 0;
    const char* exits = "";  // "Exit status: ...", lines ending in '\n'
    // An argument before "--" that starts with '-' but is an operand all the
    // same (qxeval's "-1;"); none when null.
    bool (*operandLike)(std::string_view) = nullptr;
};
struct ToolArguments {
    std::vector<std::pair<std::string, std::string>> options;  // name, value
    std::vector<const char*> operands;
    bool Has(std::string_view name) const;
    // The value of the last one given, or nullptr.
    const char* Value(std::string_view name) const;
};
// ReadToolCall's answer when the call is right and the tool goes on.
constexpr int kToolGoesOn = -1;
// Reads a command line by CALL. "--help" anywhere before "--" prints the
// help, else "--version" the version, on standard output (0, or 1 with
// "TOOL: standard output: cause" when it cannot take it); a wrong call (an
// unknown option, an option without its value or with one it does not take,
// too few or too many operands, an empty operand or value, which names no
// file) is told by WrongCall (2). Else kToolGoesOn with the call in args.
int ReadToolCall(const ToolCall& call, int argc, char** argv, ToolArguments& args);
// The help that "--help" prints: usage line, what the tool does, its options
// (with --help, --version and --) and its exit status.
std::string ToolHelp(const ToolCall& call);
// "tool VERSION", the package's version (the project's in CMake), for tools and programs alike.
std::string ToolVersion(std::string_view tool);
// One line "tool: cause; try 'tool --help'" on standard error; returns 2, the
// exit status of a wrong call.
int WrongCall(std::string_view tool, std::string_view cause);
// One line "tool: FILE: cause" on standard error, FILE as ShownName shows it
// (the name as given, quoted when it would break the line); returns 1, the
// exit status of a refusal or failure.
int ToolFailure(std::string_view tool, std::string_view file, std::string_view cause);
// The exit status of a build helper that writes files, for its help.
inline constexpr char kHelperExits[] =
    "Exit status: 0 written; 1 a folder or file that cannot be made or written\n"
    "(one line on standard error); 2 a wrong call.\n";
// A build helper's output: the folder made with its parents when missing, a
// file written whole (WriteFileAtomicNative); else one line "tool: PATH:
// cause" (ToolFailure) and false.
bool MakeToolFolder(std::string_view tool, const std::filesystem::path& dir);
bool WriteToolFile(std::string_view tool, const std::filesystem::path& path, std::string_view bytes);
// A program's whole run: its call read by ReadToolCall, then work with the
// arguments under RunTool.
int RunToolCall(const ToolCall& call, int argc, char** argv, const std::function<int(const ToolArguments&)>& work);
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
