#include "web/WebEnv.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QWidget>
#include <unistd.h>

namespace plat {

void PrepareBrowserEnvironment() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
