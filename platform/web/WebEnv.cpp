#include "web/WebEnv.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <unistd.h>

#include <cstdio>

// The toolkit's own setter of the context every context shares with (exported
// by Qt Gui; the engine sets it up through it the same way).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace plat {

namespace {
QtMessageHandler g_outerHandler = nullptr;

void DropLateShareNote(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.contains(QLatin1String("AA_ShareOpenGLContexts must be set before"))) return;
    if (g_outerHandler)
        g_outerHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}
}  // namespace

void PrepareBrowserEnvironment(bool engineAtStart) {
    if (engineAtStart) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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

bool LoadBrowserEngine(const std::function<bool()>& load) {
    const bool quiet = qEnvironmentVariableIsEmpty("QMV_WEB_MESSAGES");
    if (quiet) g_outerHandler = qInstallMessageHandler(DropLateShareNote);
    if (!QOpenGLContext::globalShareContext()) {
        auto* shared = new QOpenGLContext;
        shared->setFormat(QSurfaceFormat::defaultFormat());
        if (shared->create()) {
            qt_gl_set_global_share_context(shared);
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        } else {
            delete shared;
        }
    }
    const bool loaded = load();
    if (quiet) {
        qInstallMessageHandler(g_outerHandler);
        g_outerHandler = nullptr;
    }
    return loaded;
}

}  // namespace plat
