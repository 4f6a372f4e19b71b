/*
 * Starts an external program, either detached or as a child whose end is awaited inside the event
 * loop.
 */
#include "desktop/Process.h"

#include <QProcess>
#include <QStandardPaths>

#include "sys/EventLoop.h"
#include "text/QtText.h"

namespace plat {

bool RunProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::filesystem::path& workDir, bool wait) {
    if (program.empty()) return false;
    QString exe = QString::fromStdString(program.string());
    // Only a bare name is searched for; if the search finds nothing, exe is empty and the call
    // fails below.
    if (!program.has_parent_path()) exe = QStandardPaths::findExecutable(exe);
    if (exe.isEmpty()) return false;
    QStringList qargs;
    for (const std::string& a : args) qargs << FromCp1252(a);
    const QString dir = QString::fromStdString(workDir.string());
    // A detached program outlives this call, so the result covers only its start.
    if (!wait) return QProcess::startDetached(exe, qargs, dir);

    QProcess p;
    p.setProgram(exe);
    p.setArguments(qargs);
    if (!dir.isEmpty()) p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
    if (!p.waitForStarted(10000)) return false;
    // The event loop runs here instead of a blocking wait, so our own events are still handled. p
    // has to live until the child ends, because destroying a QProcess kills a running one.
    WaitUntil([&p] { return p.state() == QProcess::NotRunning; }, UINT64_MAX, WaitMode::KeepInput);
    // The exit code is not looked at: a program that ends by itself with code 1 still gives true.
    return p.exitStatus() == QProcess::NormalExit;
}

}  // namespace plat
