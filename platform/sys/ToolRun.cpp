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

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

void UseNoDisplay() { ::setenv("QT_QPA_PLATFORM", "offscreen", 1); }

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

const char* ToolArguments::Value(std::string_view name) const {
    const char* value = nullptr;
    for (const auto& o : options)
        if (o.first == name) value = o.second.c_str();
    return value;
}

bool ToolArguments::HasEmptyOperand() const {
    for (const char* operand : operands)
        if (!*operand) return true;
    return false;
}

bool SplitToolArguments(int argc, char** argv, std::initializer_list<ToolOption> known, ToolArguments& out) {
    bool ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (ended || a.size() < 2 || a[0] != '-') {
            out.operands.push_back(argv[i]);
            continue;
        }
        if (a == "--") {
            ended = true;
            continue;
        }
        const ToolOption* option = nullptr;
        for (const ToolOption& k : known)
            if (a == k.name) option = &k;
        if (!option || (option->value && i + 1 >= argc)) {
            out.wrong = std::string(a);
            return false;
        }
        out.options.emplace_back(std::string(a), option->value ? std::string(argv[++i]) : std::string());
    }
    return true;
}

int ShowUsage(std::string_view usage, bool asked) {
    if (!asked) {
        std::fwrite(usage.data(), 1, usage.size(), stderr);
        std::fflush(stderr);
        return 2;
    }
    std::string_view tool = usage.substr(std::min(usage.size(), std::string_view("usage: ").size()));
    tool = tool.substr(0, tool.find_first_of(" \n"));
    PutStandardOutput(usage);
    return FinishStandardOutput(tool) ? 0 : 1;
}

int ToolFailure(std::string_view tool, std::string_view file, std::string_view cause) {
    const std::string shown = ShownName(file);
    std::fprintf(stderr, "%.*s: %s: %.*s\n", int(tool.size()), tool.data(), shown.c_str(), int(cause.size()),
                 cause.data());
    return 1;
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
    if (g_outputError) return;
    if (g_outputClosed && !bytes.empty()) {
        g_outputError = EBADF;
        return;
    }
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) g_outputError = errno ? errno : EIO;
}

bool FinishStandardOutput(std::string_view tool, std::string_view label) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !g_outputError && !std::ferror(stdout)) return true;
    const int e = g_outputError ? g_outputError : errno ? errno : EIO;
    std::fprintf(stderr, "%.*s: %.*s: %s\n", int(tool.size()), tool.data(), int(label.size()), label.data(),
                 ErrorText(e).c_str());
    return false;
}

}  // namespace plat
