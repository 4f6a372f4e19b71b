#pragma once
// A program's command line (QMVRUN and the games), read first of all: before
// the display is asked for and before any file is touched.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sys/ProgramStart.h"

namespace plat {

struct ProgramCall {
    const char* name;         // the program as its lines name it ("ZIRP2001")
    std::string_view about;   // the usage's lines after the call, ending in a newline
    std::string_view operands = {};  // "[DATEI.zqv]"; empty: the program takes none
    StartLanguage language = StartLanguage::German;
};

// The usage --help prints: the call line, about, the options.
std::string ProgramUsage(const ProgramCall& call);

// "--help" anywhere before "--" prints the usage on standard output, "--version"
// the name and the package's version (ToolVersion), both with exit 0 (1 with "NAME: standard output:
// CAUSE" in the program's language when it cannot be written). "--" ends the
// options. An unknown option ("-h" included), an empty operand or, where the
// program takes none, any operand is a wrong call: one line on standard error
// naming it with a hint to --help, exit 2. Returns the exit code when the
// program ends here; otherwise the operands, in order, are in *operands.
std::optional<int> ReadProgramCall(int argc, char** argv, const ProgramCall& call,
                                   std::vector<std::string>* operands = nullptr);

}  // namespace plat
