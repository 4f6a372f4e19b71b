// The peer of the player's start: a plain Qt Widgets window of 640 x 480 with
// a text and a button, and (built with QMV_PEER_WEB_VIEW) a web view of the
// page its argument names. It writes "frame shown" to QMV_TRACE as the player
// does once its window has first been put on the screen.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#ifdef QMV_PEER_WEB_VIEW
#include <QUrl>
#include <QWebEngineView>

#include "web/WebEnv.h"
#endif

#include "sys/Trace.h"

int main(int argc, char** argv) {
#ifdef QMV_PEER_WEB_VIEW
    // The engine's settings as the player's (its sandbox off for root, its messages quiet).
    plat::PrepareBrowserEnvironment();
#endif
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Start"));
    window.resize(640, 480);
    (new QLabel(QStringLiteral("Ein Text auf der Seite"), &window))->setGeometry(20, 20, 280, 30);
    (new QPushButton(QStringLiteral("&Weiter"), &window))->setGeometry(20, 300, 120, 36);
#ifdef QMV_PEER_WEB_VIEW
    if (argc > 1) {
        auto* view = new QWebEngineView(&window);
        view->setGeometry(320, 20, 300, 200);
        view->load(QUrl(QString::fromLocal8Bit(argv[1])));
    }
#endif
    window.show();
    plat::TraceWhenShown(&window, "frame shown");
    return app.exec();
}
