#pragma once
// Outside programs the tests check files with (poppler, unrtf, ImageMagick).
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "RunProgram.h"

inline bool HaveTool(const char* name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// Runs a program with an argument list; its standard output, then its errors.
inline QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    testenv::WaitFinished(p);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}
