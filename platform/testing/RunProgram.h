#pragma once
// A program a test starts and waits for: its exit code and both outputs.
#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <string>

namespace testenv {

struct ProgramOutcome {
    int code = -1;  // -1: did not end normally in time
    std::string out, err;
};

inline ProgramOutcome RunProgram(const std::string& program, const QStringList& args,
                                 const std::filesystem::path& folder, int timeoutMs = 120000) {
    QProcess p;
    p.setProgram(QString::fromStdString(program));
    p.setArguments(args);
    p.setWorkingDirectory(QString::fromStdString(folder.string()));
    p.start();
    ProgramOutcome r;
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit) return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

}  // namespace testenv
