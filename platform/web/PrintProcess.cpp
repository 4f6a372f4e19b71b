// qmvwebprint: prints a web page into a PDF file in a process of its own, so
// that the engine's end (it crashes when the page's render process ends while
// the page prints) cannot end the program that asked for the print.
//   qmvwebprint URL PDF WIDTH HEIGHT LEFT TOP RIGHT BOTTOM LANDSCAPE RESOLUTION GRAYSCALE
// Page size and margins in points. Exit 0 once the PDF is written; else one
// line on standard output with the cause and exit 1. Ends with its parent.
#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

#include "web/SanitizerOptions.h"
#include "web/WebEnv.h"

QMV_WEB_SANITIZER_OPTIONS

namespace {

constexpr int kLoadFailureGraceMs = 3000;

// The cause for the parent, then the end at once: the engine may crash on
// what follows.
[[noreturn]] void Fail(const QString& cause) {
    const QByteArray line = cause.toUtf8() + '\n';
    (void)!write(STDOUT_FILENO, line.constData(), size_t(line.size()));
    _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    // The parent's end ends the print (the plugin asks for it before this
    // runs); a write past the file-size limit fails (the parent finds the PDF
    // short) instead of ending the process.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc != 12) {
        std::fprintf(stderr, "usage: %s URL PDF WIDTH HEIGHT LEFT TOP RIGHT BOTTOM LANDSCAPE RESOLUTION GRAYSCALE\n",
                     argv[0]);
        return 2;
    }
    plat::PrepareBrowserEnvironment();
    QApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    const QUrl url(a[1]);
    auto number = [&](int i) { return a[i].toDouble(); };
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(a[2]);
    printer.setResolution(a[10].toInt());
    printer.setColorMode(a[11] == QLatin1String("1") ? QPrinter::GrayScale : QPrinter::Color);
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(number(3), number(4)), QPageSize::Point),
                                      a[9] == QLatin1String("1") ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(number(5), number(6), number(7), number(8)), QPageLayout::Point));

    QWebEngineView view;
    view.resize(800, 600);
    QObject::connect(view.page(), &QWebEnginePage::renderProcessTerminated, &view,
                     [](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                         QString cause = QStringLiteral("the page's render process ended");
                         if (status == QWebEnginePage::AbnormalTerminationStatus)
                             cause += QStringLiteral(" with exit code %1").arg(code);
                         else if (code > 0 && code < NSIG)
                             cause += QStringLiteral(": ") + QString::fromLocal8Bit(strsignal(code));
                         Fail(cause);
                     });
    // The first end of the load decides: print, or fail.
    bool loadEnded = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, &view, [&](bool ok) {
        if (loadEnded) return;
        loadEnded = true;
        if (!ok) {
            // A render process that ended while loading (as by the file-size limit) is
            // reported just after the load's end: its cause is the truer one.
            QTimer::singleShot(kLoadFailureGraceMs, &view,
                               [] { Fail(QStringLiteral("the page could not be loaded again to be printed")); });
            return;
        }
        view.print(&printer);
    });
    QObject::connect(&view, &QWebEngineView::printFinished, &view, [](bool ok) {
        if (!ok) Fail(QStringLiteral("the engine could not print the page"));
        QCoreApplication::exit(0);
    });
    view.setUrl(url);
    view.show();
    return app.exec();
}
