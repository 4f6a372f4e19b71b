#pragma once
// A program a test starts and waits for: its exit code and both outputs.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <string>

#include "TimeFactor.h"

namespace testenv {

// Waits for a started program, ms at most on an idle machine (Scaled). One
// still running then fails the running test, named with its arguments, and is
// killed; one that did not start is left to the caller (a missing tool).
inline bool WaitFinished(QProcess& p, int ms = 30000) {
    const int deadline = Scaled(ms);
    if (p.waitForFinished(deadline)) return true;
    if (p.state() == QProcess::NotRunning) return false;
    ADD_FAILURE() << "waited " << deadline << " ms for the end of: "
                  << (QStringList(p.program()) + p.arguments()).join(' ').toStdString();
    p.kill();
    p.waitForFinished(Scaled(5000));
    return false;
}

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
    if (!WaitFinished(p, timeoutMs) || p.exitStatus() != QProcess::NormalExit) return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

}  // namespace testenv
