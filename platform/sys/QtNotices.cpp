// Apart from the other tool helpers, so that a tool without Qt does not load it.
#include "sys/ToolRun.h"

#include <cstdio>

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

namespace plat {

void DropQtNotices() {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
    });
}

std::unique_ptr<QGuiApplication> OffscreenApplication(char* program) {
    UseNoDisplay();
    DropQtNotices();
    // Qt sees no operand (a folder named "-platform" is the user's).
    static int argc = 1;
    static char* argv[] = {program, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace plat
