#pragma once
// Opening documents and URLs through the desktop, starting programs with
// argument lists (never through a shell). Tests install a ShellRecorder.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QObject;

namespace plat {

enum class ShellStatus {
    Ok,
    NotFound,        // the document or program does not exist
    NoLinuxProgram,  // a Windows program name (.exe .com .bat .pif) without a Linux counterpart
    NoHandler,       // the desktop has no handler for the document or URL
    StartFailed,     // the program exists but could not be started
    BadArgument,     // empty or malformed target
};

// A short English description of a status (for logs and tools).
const char* ShellStatusText(ShellStatus s);

// The desktop opener's answer when it ends: Ok, NoHandler (no program for the
// type) or StartFailed (the handler failed).
using OpenerAnswer = std::function<void(ShellStatus)>;

// Opens a document with the desktop's handler (xdg-open when present) without
// waiting for it: NotFound, BadArgument or NoHandler (no opener could start)
// at once, else Ok. The opener's own answer comes later, from the event loop,
// to answer (never for a context that is gone): without a desktop session
// xdg-open runs the handler itself and ends only with it.
ShellStatus OpenDocument(const std::filesystem::path& nativePath, OpenerAnswer answer = {},
                         const QObject* context = nullptr);
// Opens a URL (1252 bytes) with the desktop's handler.
ShellStatus OpenUrl(std::string_view url);
// Why an existing file did not start as a program.
enum class StartFailure {
    Unknown,         // nothing found that explains it
    Folder,          // a folder, not a file
    NotExecutable,   // the file has no execute permission
    AccessDenied,    // it may be run, but not by this process (or not from its folder)
    NotAProgram,     // neither a program nor a script
    NoInterpreter,   // a script whose interpreter ("#!") is missing or cannot run
    ForeignProgram,  // a program file this system cannot run (other machine, damaged)
};
// Looks at a file that failed to start and says why.
StartFailure WhyNotStarted(const std::filesystem::path& native);

// Starts a program detached with an argument list (1252 bytes each).
// A Windows program name is replaced by its Linux counterpart, if any.
// On StartFailed, *why (when given) receives the cause.
ShellStatus StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workDir = {}, StartFailure* why = nullptr);
// Splits a Windows command line (1252 bytes) into the program and its arguments
// by the Windows rules: blanks separate, quotes group, 2n backslashes before a
// quote give n backslashes and a quote mark, 2n+1 give n and a literal quote;
// the program name itself ends at the closing quote and knows no escapes.
std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine);
// Starts a Windows command line whose program is a Windows-form path
// (mapped to a native path by the path module) with the remaining arguments.
ShellStatus StartWindowsCommandLine(std::string_view commandLine, const std::filesystem::path& workDir = {});

// Splits the arguments of a Windows command line that has no program name.
std::vector<std::string> SplitWindowsArguments(std::string_view arguments);
// Opens a target the way the Windows shell's "open" does: a URL (scheme://...,
// mailto:) goes to OpenUrl; a Windows program name (Windows-form path, mapped)
// is started with the parameters split by the Windows rules; anything else is
// a document for OpenDocument. dir, when given, is the Windows-form folder that
// relative targets lie in and the program's working folder.
ShellStatus ShellOpen(std::string_view target, std::string_view params = {}, std::string_view dir = {});

// True when the name ends in .exe, .com, .bat or .pif (any case).
bool IsWindowsProgramName(std::string_view name);
// The Linux program that stands for a mapped Windows program path: the file
// itself when it is executable and not a Windows program name, else an
// executable file of the same folder named like it without its extension
// (case-insensitive). Empty when there is none.
std::filesystem::path FindLinuxCounterpart(const std::filesystem::path& program);

struct ShellCall {
    enum Kind { Document, Url, Program } kind = Document;
    std::string target;             // UTF-8 native path or the URL as given
    std::vector<std::string> args;  // 1252 bytes, as given
    std::filesystem::path workDir;
    OpenerAnswer answer;            // a document's: tests give the opener's answer through it
};

// While it lives, documents, URLs and programs are recorded instead of opened.
// Existence and counterpart checks still run; the answer is returned for calls
// that pass them.
class ShellRecorder {
public:
    explicit ShellRecorder(ShellStatus answer = ShellStatus::Ok);
    ~ShellRecorder();
    ShellRecorder(const ShellRecorder&) = delete;
    ShellRecorder& operator=(const ShellRecorder&) = delete;

    const std::vector<ShellCall>& Calls() const { return calls_; }
    ShellStatus Record(ShellCall call);  // used by the shell functions

private:
    ShellStatus answer_;
    std::vector<ShellCall> calls_;
    ShellRecorder* previous_;
};

}  // namespace plat
