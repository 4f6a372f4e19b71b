/*
 * Reads a command line whose only options are --help and --version, and either hands back the
 * operands or settles the exit code: 0 for a printed answer, 1 when standard output fails, 2 for a
 * wrong call. Help is looked for before the arguments are walked and the version is printed after
 * the walk, so a wrong argument beats --version but not --help. The words come from one table per
 * language, picked by the call.
 */
#include "sys/ProgramCall.h"

#include <cstdio>

#include "fs/FileOps.h"
#include "sys/ToolRun.h"

namespace plat {

namespace {

// Both tables below fill these members by position; as they all have the same type, a swapped pair
// would still compile.
struct CallWords {
    const char* usage;
    const char* options;
    const char* endOfOptions;
    const char* standardOutput;
    const char* unknownOption;
    const char* emptyName;
    const char* noOperands;
    const char* help;
};

const CallWords& CallWordsOf(StartLanguage language) {
    static const CallWords german{
        "Aufruf",
        "  --help     zeigt diese Hilfe und endet\n"
        "  --version  zeigt die Version und endet\n",
        "  --         beendet die Optionen: ein Name danach darf mit - beginnen\n",
        "Standardausgabe",
        "unbekannte Option",
        "leerer Name",
        "unerwartetes Argument, das Programm nimmt keine Dateien",
        "Hilfe"};
    static const CallWords english{
        "usage",
        "  --help     shows this help and ends\n"
        "  --version  shows the version and ends\n",
        "  --         ends the options: a name after it may begin with -\n",
        "standard output",
        "unknown option",
        "empty name",
        "unexpected argument, the program takes no files",
        "help"};
    return language == StartLanguage::English ? english : german;
}

int Print(const ProgramCall& call, std::string_view text) {
    PutStandardOutput(text);
    return FinishStandardOutput(call.name, CallWordsOf(call.language).standardOutput) ? 0 : 1;
}

int WrongCall(const ProgramCall& call, std::string_view argument, const char* cause) {
    const CallWords& w = CallWordsOf(call.language);
    const std::string shown = argument.empty() ? "''" : ShownName(argument);
    std::fprintf(stderr, "%s: %s: %s (%s: %s --help)\n", call.name, shown.c_str(), cause, w.help, call.name);
    return 2;
}

}  // namespace

std::string ProgramUsage(const ProgramCall& call) {
    const CallWords& w = CallWordsOf(call.language);
    std::string text = std::string(w.usage) + ": " + call.name + " [--help | --version]";
    if (!call.operands.empty()) text += " [--] " + std::string(call.operands);
    // about ends in its own newline, so the one added here leaves a blank line before the options.
    text += "\n" + std::string(call.about) + "\n" + w.options;
    if (!call.operands.empty()) text += w.endOfOptions;
    return text;
}

std::optional<int> ReadProgramCall(int argc, char** argv, const ProgramCall& call,
                                   std::vector<std::string>* operands) {
    if (AsksForHelp(argc, argv)) return Print(call, ProgramUsage(call));
    const CallWords& w = CallWordsOf(call.language);
    bool ended = false, version = false;
    std::vector<std::string> given;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (!ended && a == "--") {
            ended = true;
        } else if (!ended && a == "--version") {
            // Only noted: "--version -x" still goes on to the unknown option and ends with 2.
            version = true;
        } else if (!ended && a.size() > 1 && a[0] == '-') {
            // A lone "-" is too short for this test and counts as an operand, as does "-x" once
            // "--" has been read.
            return WrongCall(call, a, w.unknownOption);
        } else if (a.empty()) {
            return WrongCall(call, a, w.emptyName);
        } else if (call.operands.empty()) {
            return WrongCall(call, a, w.noOperands);
        } else {
            given.emplace_back(a);
        }
    }
    if (version) return Print(call, ToolVersion(call.name) + "\n");
    // A call that ends the program returns earlier, so the caller's vector then keeps its content.
    if (operands) *operands = std::move(given);
    return std::nullopt;
}

}  // namespace plat
