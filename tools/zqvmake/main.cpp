// zqvmake DESC.json OUT.zqv: builds a runtime file (and OUT.fdt when the
// description names fonts) from a JSON description.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bookdesc/BookDescription.h"
#include "fs/StagedFile.h"
#include "sys/ProgramStart.h"
#include "sys/ToolRun.h"
#include "database/DatabaseDescribe.h"
#include "kinds/KindLibraries.h"
#include "fs/SignalCleanup.h"

namespace {
// Qt's own notes (a missing XDG_RUNTIME_DIR and the like) are no message of
// the tool's; only its errors reach standard error.
void QtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "zqvmake: %s\n", qUtf8Printable(text));
}

const plat::ToolCall kCall{
    "zqvmake", "DESC.json OUT.zqv",
    "Writes the runtime file OUT.zqv (and the files beside it that the description\n"
    "asks for) from the JSON description DESC.json; see docs/zqvmake.md.\n",
    {}, 2, 2,
    "Exit status: 0 written; 1 refused or failed (one line on standard error;\n"
    "nothing written); 2 a wrong call.\n"};
}  // namespace

static int ToolMain(int argc, char** argv) {
    plat::ToolArguments args;
    if (const int code = plat::ReadToolCall(kCall, argc, argv, args); code != plat::kToolGoesOn) return code;
    plat::IgnoreFileSizeSignal();
    plat::CleanUpOnSignals();
    qInstallMessageHandler(QtMessages);
    // Records may draw pictures and measure fonts; no window is shown.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt sees no operand (a file named "-platform" is the user's).
    int qargc = 1;
    QGuiApplication app(qargc, argv);
    RegisterKindLibraries(TKindParts::Records);
    RegisterDatabaseDescriber();
    std::string error;
    std::vector<std::string> warnings;
    if (!MakeBook(args.operands[0], args.operands[1], error, &warnings)) {
        std::fprintf(stderr, "zqvmake: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& w : warnings) std::fprintf(stderr, "zqvmake: %s\n", w.c_str());
    return 0;
}

int main(int argc, char** argv) {
    return plat::RunTool("zqvmake", [&] { return ToolMain(argc, argv); });
}
