// Apart from the other tool helpers, so that a tool without Qt does not load it.
#include "sys/ToolRun.h"

#include <cstdio>

#include <QString>
#include <QtGlobal>

namespace plat {

void DropQtNotices() {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
    });
}

}  // namespace plat
