#pragma once
// The command line of every tool: "--help" (or "-h") prints the usage to
// standard output and exits 0; a wrong call prints it to standard error and
// exits 2.
#include <cstdio>
#include <cstring>

namespace toolcli {

inline constexpr int kExitWrongCall = 2;

// Whether the arguments ask for the usage.
inline bool AsksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

// Prints the usage for a wrong call; the exit status.
inline int WrongCall(const char* usage) {
    std::fputs(usage, stderr);
    return kExitWrongCall;
}

// -1 to go on with minArgs to maxArgs operands; else the exit status after
// the usage went to standard output (--help) or standard error (a wrong call).
inline int CheckCall(int argc, char** argv, int minArgs, int maxArgs, const char* usage) {
    if (AsksForHelp(argc, argv)) {
        std::fputs(usage, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const int operands = argc - 1;
    if (operands < minArgs || operands > maxArgs) return WrongCall(usage);
    return -1;
}

}  // namespace toolcli
