/*
 * Gives command line tools a common frame. RunToolCall checks the arguments against a ToolCall,
 * answers --help and --version itself, and otherwise runs the work inside RunTool, which turns
 * exceptions into a line on standard error and exit code 1; a wrong call gives 2.
 * PutStandardOutput only remembers its first error, so a tool must end its output with
 * FinishStandardOutput to have it reported. The standard descriptors are filled during static
 * initialisation, ahead of the tool's own work.
 */
#include "sys/ToolRun.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "fs/FileOps.h"
#include "fs/TempFile.h"
#include "sys/ProgramStart.h"

namespace plat {

// With the signal ignored, a write past the file size limit fails with EFBIG and can be reported,
// instead of ending the process.
void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

// Must run before the Qt application object is created, which is when Qt reads the variable. A
// value already set is replaced.
void UseNoDisplay() { ::setenv("QT_QPA_PLATFORM", "offscreen", 1); }

// Scans the raw arguments before any option takes its value, so help is given even when the rest
// of the call is wrong.
bool AsksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--help") == 0) return true;
    }
    return false;
}

bool ToolArguments::Has(std::string_view name) const {
    for (const auto& o : options)
        if (o.first == name) return true;
    return false;
}

// The last of repeated options wins. Null means not given, while a given option that takes no
// value yields an empty string. The pointer lasts only as long as the options stay unchanged.
const char* ToolArguments::Value(std::string_view name) const {
    const char* value = nullptr;
    for (const auto& o : options)
        if (o.first == name) value = o.second.c_str();
    return value;
}

namespace {

const ToolOption* FindOption(const ToolCall& call, std::string_view name) {
    for (const ToolOption& o : call.options)
        if (name == o.name) return &o;
    return nullptr;
}

// "--name=VALUE" or "--name" for the help's column.
std::string OptionForm(const ToolOption& o) { return o.value ? std::string(o.name) + "=" + o.value : o.name; }

int PrintOut(std::string_view tool, const std::string& text) {
    PutStandardOutput(text);
    return FinishStandardOutput(tool) ? 0 : 1;
}

// Why the arguments are no call of CALL; empty when they are one.
std::string CallFault(const ToolCall& call, int argc, char** argv, ToolArguments& out) {
    bool ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // A lone "-" is an operand, as is everything after "--". operandLike can claim further
        // arguments that start with a dash.
        if (ended || a.size() < 2 || a[0] != '-' || (call.operandLike && call.operandLike(a))) {
            if (a.empty()) return "an empty operand names nothing";
            out.operands.push_back(argv[i]);
            continue;
        }
        if (a == "--") {
            ended = true;
            continue;
        }
        // Only "--" names are split at '='. With npos the substr below keeps the whole argument,
        // so "-o=x" is looked up as it stands and a short option takes its value from the next
        // argument.
        const size_t equals = a.starts_with("--") ? a.find('=') : std::string_view::npos;
        const std::string_view name = a.substr(0, equals);
        const ToolOption* option = FindOption(call, name);
        if (!option) return "unknown option " + ShownName(a);
        std::string value;
        if (!option->value) {
            if (equals != std::string_view::npos) return "option " + std::string(name) + " takes no value";
        } else if (equals != std::string_view::npos) {
            value = std::string(a.substr(equals + 1));
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like, even with a leading dash, and the
            // loop skips it.
            value = argv[++i];
        } else {
            return "option " + std::string(name) + " needs a value";
        }
        // Catches both "--name=" and an empty next argument.
        if (option->value && value.empty()) return "option " + std::string(name) + " needs a value";
        out.options.emplace_back(std::string(name), std::move(value));
    }
    if (out.operands.size() < call.fewest)
        return out.operands.empty() ? "no operand given" : "too few operands";
    // Operands count from 0, so index most is the first one too many: with most 2 and three
    // operands, operands[2] is named.
    if (out.operands.size() > call.most) return "too many operands: " + ShownName(out.operands[call.most]);
    return {};
}

}  // namespace

// Returns kToolGoesOn when args is filled and the work may start; any other result is the exit
// code to end with. Help wins over --version, and both win over faults in the call.
int ReadToolCall(const ToolCall& call, int argc, char** argv, ToolArguments& args) {
    if (AsksForHelp(argc, argv)) return PrintOut(call.tool, ToolHelp(call));
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "--version") == 0) return PrintOut(call.tool, ToolVersion(call.tool) + "\n");
    args = {};
    const std::string fault = CallFault(call, argc, argv, args);
    return fault.empty() ? kToolGoesOn : WrongCall(call.tool, fault);
}

std::string ToolHelp(const ToolCall& call) {
    std::vector<ToolOption> all = call.options;
    all.push_back({"--help", nullptr, "print this help and exit"});
    all.push_back({"--version", nullptr, "print the version and exit"});
    all.push_back({"--", nullptr, "end the options: an operand after it may start with '-'"});
    size_t width = 0;
    for (const ToolOption& o : all) width = std::max(width, OptionForm(o).size());
    std::string text = "usage: " + std::string(call.tool) + (*call.synopsis ? " " : "") + call.synopsis + "\n" +
                       call.about + "\nOptions:\n";
    for (const ToolOption& o : all) {
        const std::string form = OptionForm(o);
        // A help of several lines stands in its column.
        std::string help = o.help;
        // The inserted width + 4 blanks are the two before the form, the column and the two after
        // it. The search resumes behind them: with width 9 and a line break at 20, 13 blanks go in
        // at 21 and the search goes on at 34.
        for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + width + 5))
            help.insert(at + 1, width + 4, ' ');
        text += "  " + form + std::string(width - form.size() + 2, ' ') + help + "\n";
    }
    if (*call.exits) text += std::string("\n") + call.exits;
    return text;
}

std::string ToolVersion(std::string_view tool) { return std::string(tool) + " " + QMV_VERSION; }

int WrongCall(std::string_view tool, std::string_view cause) {
    std::fprintf(stderr, "%.*s: %.*s; try '%.*s --help'\n", int(tool.size()), tool.data(), int(cause.size()),
                 cause.data(), int(tool.size()), tool.data());
    std::fflush(stderr);
    return 2;
}

int ToolFailure(std::string_view tool, std::string_view file, std::string_view cause) {
    const std::string shown = ShownName(file);
    std::fprintf(stderr, "%.*s: %s: %.*s\n", int(tool.size()), tool.data(), shown.c_str(), int(cause.size()),
                 cause.data());
    return 1;
}

int RunToolCall(const ToolCall& call, int argc, char** argv, const std::function<int(const ToolArguments&)>& work) {
    ToolArguments args;
    if (const int code = ReadToolCall(call, argc, argv, args); code != kToolGoesOn) return code;
    return RunTool(call.tool, [&] { return work(args); });
}

bool MakeToolFolder(std::string_view tool, const std::filesystem::path& dir) {
    std::string cause;
    if (MakeFolderPathNative(dir, &cause)) return true;
    ToolFailure(tool, dir.string(), cause);
    return false;
}

bool WriteToolFile(std::string_view tool, const std::filesystem::path& path, std::string_view bytes) {
    // Cleared so that an error left by an earlier call is not reported as this one's cause; EIO
    // stands in when the failure sets none.
    errno = 0;
    if (WriteFileAtomicNative(path, bytes)) return true;
    ToolFailure(tool, path.string(), ErrorText(errno ? errno : EIO));
    return false;
}

int RunTool(std::string_view tool, const std::function<int()>& work) {
    // An unusable TMPDIR (empty, relative, missing, a file) is set to the
    // folder taken in its place, so that every part of the tool (Qt too) agrees.
    if (const char* t = std::getenv("TMPDIR"); t && TempFolderNative() != t)
        ::setenv("TMPDIR", TempFolderNative().c_str(), 1);
    std::string cause;
    try {
        return work();
    } catch (const std::bad_alloc&) {
        cause = ErrorText(ENOMEM);
    } catch (const std::filesystem::filesystem_error& e) {
        cause = e.code().message();
        // With a path the message names the file; without one the cause goes to the general line
        // at the end. This handler must stand before std::exception, its base, which would
        // otherwise take the error and lose the path.
        if (!e.path1().empty()) return ToolFailure(tool, e.path1().string(), cause);
    } catch (const std::exception& e) {
        cause = e.what();
    } catch (...) {
        cause = "unexpected failure";
    }
    std::fprintf(stderr, "%.*s: %s\n", int(tool.size()), tool.data(), ShownName(cause).c_str());
    return 1;
}

namespace {
// The errno of the first failed write to standard output.
int g_outputError = 0;

// A standard stream the tool was started without: /dev/null takes its
// descriptor before anything else is opened, so that no file of the tool gets
// it; standard output then fails as a closed one would (EBADF).
bool g_outputClosed = false;
// open returns the lowest free descriptor, so going upward from 0 normally yields fd itself; dup2
// covers the case where it does not.
[[maybe_unused]] const bool g_streamsHeld = [] {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == 1) g_outputClosed = true;
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    return true;
}();
}  // namespace

void PutStandardOutput(std::string_view bytes) {
    // After the first failure nothing more is written, so the output has no gap in its middle and
    // the first cause is kept.
    if (g_outputError) return;
    // Writing nothing is no failure: a tool without output succeeds even when started with
    // standard output closed.
    if (g_outputClosed && !bytes.empty()) {
        g_outputError = EBADF;
        return;
    }
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) g_outputError = errno ? errno : EIO;
}

bool FinishStandardOutput(std::string_view tool, std::string_view label) {
    // Buffered bytes may fail only at this flush. ferror also catches failed writes that went to
    // stdout without PutStandardOutput. The remembered error comes first as the cause, then the
    // flush's errno, then EIO.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !g_outputError && !std::ferror(stdout)) return true;
    const int e = g_outputError ? g_outputError : errno ? errno : EIO;
    std::fprintf(stderr, "%.*s: %.*s: %s\n", int(tool.size()), tool.data(), int(label.size()), label.data(),
                 ErrorText(e).c_str());
    return false;
}

}  // namespace plat
