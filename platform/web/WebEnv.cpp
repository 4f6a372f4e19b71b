#include "web/WebEnv.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QWidget>
#include <unistd.h>

namespace plat {

void PrepareBrowserEnvironment() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine's start-up report, its note on the sandbox and the pages' console
    // lines are not the program's: off unless QMV_WEB_MESSAGES asks for them
    // (QT_LOGGING_RULES, read after these rules, still decides over them).
    if (qEnvironmentVariableIsEmpty("QMV_WEB_MESSAGES")) {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext=false\njs=false\ndefault.info=false"));
        // The engine's processes log errors of their own (a busy GPU process, say) straight to standard error.
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--log-level")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.append(" --log-level=3").trimmed());
    }
    // The engine's sandbox refuses to start for root; ordinary users keep it.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void PrepareBrowserHost(QWidget* window) {
    if (!window || !window->isWindow()) return;
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid()) return;
    // A child that renders through a texture, as the web view does, makes the
    // window take that surface when it is created. It never shows.
    auto* texture = new QOpenGLWidget(window);
    texture->setObjectName("BrowserHostSurface");
    texture->setGeometry(0, 0, 0, 0);
    texture->hide();
}

}  // namespace plat
