// zqvdump [--description] BOOK.zqv: prints what the player reads from a
// runtime file as one JSON object (UTF-8); with --description the book as
// the player reads it, in the form zqvmake reads, and on standard error a line
// for each entry the player passes over or place it stops reading. Exits 1
// when the player would refuse the file.
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BookDump.h"
#include "core/ObjectManager.h"
#include "database/DatabaseDescribe.h"
#include "database/RecordMoves.h"
#include "kinds/KindLibraries.h"
#include "fs/FileOps.h"
#include "sys/ProgramStart.h"
#include "sys/ToolRun.h"

namespace {

const plat::ToolCall kCall{
    "zqvdump", "[--description] BOOK.zqv",
    "Prints what the player reads from the runtime file BOOK.zqv as one JSON\n"
    "object (UTF-8); see docs/zqvdump.md.\n",
    {{"--description", nullptr,
      "print the book in the form zqvmake reads, and a line on standard\n"
      "error for each entry the player passes over"}},
    1, 1,
    "Exit status: 0 printed; 1 a book the player would refuse ({\"error\": ...} on\n"
    "standard output and one line on standard error) or a standard output that\n"
    "cannot be written; 2 a wrong call.\n"};

// The dump on standard output; a refused book is {"error": cause} there and
// one line on standard error, exit 1.
int Print(const char* book, const QJsonObject& dump, bool ok) {
    const QByteArray text = QJsonDocument(dump).toJson(QJsonDocument::Indented);
    plat::PutStandardOutput(std::string_view(text.constData(), size_t(text.size())));
    if (!plat::FinishStandardOutput("zqvdump")) return 1;
    if (!ok) plat::ToolFailure("zqvdump", book, dump["error"].toString().toStdString());
    return ok ? 0 : 1;
}

// Qt's own notes (a missing XDG_RUNTIME_DIR and the like) are no message of
// the tool's; only its errors reach standard error.
void QtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "zqvdump: %s\n", qUtf8Printable(text));
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    plat::ToolArguments args;
    if (const int code = plat::ReadToolCall(kCall, argc, argv, args); code != plat::kToolGoesOn) return code;
    const bool description = args.Has("--description");
    const char* path = args.operands[0];
    // A write past the file-size limit fails with EFBIG and is reported.
    plat::IgnoreFileSizeSignal();
    if (const std::string fault = plat::ReadableFileFault(path); !fault.empty())
        return Print(path, QJsonObject{{"error", QString::fromLocal8Bit(fault.c_str())}}, false);
    // The data records of every kind, read and printed field by field.
    // Records make fonts and may load pictures; no window is shown.
    qInstallMessageHandler(QtMessages);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt sees no operand (a file named "-platform" is the user's).
    int qargc = 1;
    QGuiApplication app(qargc, argv);
    RegisterKindLibraries(TKindParts::Records);
    RegisterDatabase();
    RegisterPageDumper([](TObjectManager& page, QJsonObject& json) {
        if (page.DBInfo.IsBound()) json["database"] = DumpPageDatabase(page);
    });
    bool ok = false;
    std::vector<std::string> notes;
    const QJsonObject dump = description ? DescribeStoredBook(path, ok, &notes) : DumpBook(path, ok);
    for (const std::string& note : notes) plat::ToolFailure("zqvdump", path, note);
    return Print(path, dump, ok);
}

int main(int argc, char** argv) {
    return plat::RunTool("zqvdump", [&] { return ToolMain(argc, argv); });
}
