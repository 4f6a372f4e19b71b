// qmvwebprint: prints a web page into a PDF file in a process of its own, so
// that the engine's end (it crashes when the page's render process ends while
// the page prints) cannot end the program that asked for the print.
//   qmvwebprint [--] URL PDF WIDTH HEIGHT LEFT TOP RIGHT BOTTOM LANDSCAPE RESOLUTION GRAYSCALE
// Page size and margins in points. Exit 0 once the PDF is written; else one
// line on standard output with the cause and exit 1 (2 for a wrong call, told
// on standard error). Ends with its parent.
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

#include "sys/ToolRun.h"
#include "web/SanitizerOptions.h"
#include "web/WebEnv.h"

QMV_WEB_SANITIZER_OPTIONS

namespace {

constexpr int kLoadFailureGraceMs = 3000;

const plat::ToolCall kCall{
    "qmvwebprint", "URL PDF WIDTH HEIGHT LEFT TOP RIGHT BOTTOM LANDSCAPE RESOLUTION GRAYSCALE",
    "Prints the web page at URL into the PDF file PDF, in a process of its own, for\n"
    "QMVRUN's browser window: page size and margins in points, LANDSCAPE and\n"
    "GRAYSCALE 0 or 1, RESOLUTION in dots per inch. Ends with the program that\n"
    "started it.\n",
    {}, 11, 11,
    "Exit status: 0 the PDF written; 1 the page could not be loaded or printed (the\n"
    "cause in one line on standard output, for the program that started it); 2 a\n"
    "wrong call.\n"};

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
    plat::ToolArguments args;
    if (const int code = plat::ReadToolCall(kCall, argc, argv, args); code != plat::kToolGoesOn) return code;
    // a[1] to a[11]: the operands
    QStringList a{QString()};
    for (const char* operand : args.operands) a.append(QString::fromLocal8Bit(operand));
    plat::PrepareBrowserEnvironment();
    // Qt sees no operand.
    int qargc = 1;
    QApplication app(qargc, argv);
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
