#include "sys/ToolRun.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "fs/FileOps.h"
#include "sys/ProgramStart.h"

namespace plat {

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

bool AsksForHelp(int argc, char** argv, HelpOption where) {
    if (where == HelpOption::Alone) return argc == 2 && std::strcmp(argv[1], "--help") == 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

int ShowUsage(std::string_view usage, bool asked) {
    std::FILE* to = asked ? stdout : stderr;
    std::fwrite(usage.data(), 1, usage.size(), to);
    const bool written = std::fflush(to) == 0 && !std::ferror(to);
    return asked ? (written ? 0 : 1) : 2;
}

namespace {
// The errno of the first failed write to standard output.
int g_outputError = 0;
}  // namespace

void PutStandardOutput(std::string_view bytes) {
    if (g_outputError) return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) g_outputError = errno ? errno : EIO;
}

bool FinishStandardOutput(std::string_view tool) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !g_outputError && !std::ferror(stdout)) return true;
    const int e = g_outputError ? g_outputError : errno ? errno : EIO;
    std::fprintf(stderr, "%.*s: standard output: %s\n", int(tool.size()), tool.data(), ErrorText(e).c_str());
    return false;
}

}  // namespace plat
