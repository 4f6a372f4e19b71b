// The browser window library: each element is a QWebEngineView in its host
// window. Home is the first address an element navigated to.
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "web/IExp.h"

namespace {

struct Element {
    QPointer<QWebEngineView> view;
    QUrl home;
    bool printing = false;
};

std::map<int32_t, Element>& Elements() {
    static std::map<int32_t, Element> e;
    return e;
}

int32_t g_next = 1;
// Prints not yet finished, of live elements and of deleted ones whose view
// lives on, hidden, until its print is done.
int32_t g_printsRunning = 0;

QWebEngineView* ViewOf(int32_t id) {
    auto it = Elements().find(id);
    return it == Elements().end() ? nullptr : it->second.view.data();
}

// A navigation counts as loading from the call that asks for it: the engine
// reports the load's start later, and a print in between would take the page
// being left (or a blank one).
constexpr char kNavigating[] = "qmv-navigating";

void Navigating(QWebEngineView* v) { v->setProperty(kNavigating, true); }

bool Loading(QWebEngineView* v) { return v->page()->isLoading() || v->property(kNavigating).toBool(); }

// Why the view's render process ended (the engine cannot print its page),
// until a new load starts another one.
constexpr char kRenderEnded[] = "qmv-render-ended";

// The engine tells how its render process ended: a signal's number for a
// crash or a kill, the exit code for an exit.
QString RenderEndCause(QWebEnginePage::RenderProcessTerminationStatus status, int code) {
    QString cause = QStringLiteral("the page's render process ended");
    if (status == QWebEnginePage::AbnormalTerminationStatus)
        return cause + QStringLiteral(" with exit code %1").arg(code);
    if (code > 0 && code < NSIG) return cause + QStringLiteral(": ") + QString::fromLocal8Bit(strsignal(code));
    return cause;
}

// Whether a process has ended: gone, or a zombie not yet reaped.
bool ProcessEnded(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    // "pid (name) S ...": the state follows the name's closing parenthesis.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.size() < close + 3 || line[close + 2] == 'Z' || line[close + 2] == 'X';
}

void PrintIfLoaded(QWebEngineView* v);

// Loads started in the view; whether the last one failed; the load after
// which its render process last answered a script; the load a question is out for.
constexpr char kLoadSerial[] = "qmv-load-serial";
constexpr char kLoadFailed[] = "qmv-load-failed";
constexpr char kAnswered[] = "qmv-answered";
constexpr char kAsked[] = "qmv-asked";

// Whether the render process has answered a script since the last load
// ended: it lives, and has shown what the load left (the message of a
// failed load). Asks it once per load; its answer looks again for a waiting print.
bool RenderProcessAnswered(QWebEngineView* v) {
    const int serial = v->property(kLoadSerial).toInt();
    if (v->property(kAnswered).isValid() && v->property(kAnswered).toInt() == serial) return true;
    if (!v->property(kAsked).isValid() || v->property(kAsked).toInt() != serial) {
        v->setProperty(kAsked, serial);
        QPointer<QWebEngineView> view(v);
        v->page()->runJavaScript(QStringLiteral("0"), [view, serial](const QVariant&) {
            if (!view || view->property(kLoadSerial).toInt() != serial) return;
            view->setProperty(kAnswered, serial);
            PrintIfLoaded(view);
        });
    }
    return false;
}

// A print starts once no load is under way, on a render process that lives,
// and after a failed load once it has answered since. A render process that
// ends while its page prints crashes the engine: the file-size limit ends one
// as it sizes its shared memory, as the page loads (the load fails first) or
// its message shows, and the engine hears of it late and takes an end by
// SIGXFSZ for a normal one, so it would still print on it. The print waits
// for the answer or the engine's report of the end, and fails then.
bool ReadyToPrint(QWebEngineView* v) {
    if (Loading(v)) return false;
    if (v->property(kRenderEnded).isValid()) return true;
    const qint64 pid = v->page()->renderProcessPid();
    if (pid <= 0) return true;
    return !ProcessEnded(pid) && (!v->property(kLoadFailed).toBool() || RenderProcessAnswered(v));
}

// The cause of a failed print made in a process of its own.
constexpr char kPrintCause[] = "qmv-print-cause";

// The print process beside this library ("" when it is missing).
QString PrintProcessProgram() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&PrintIfLoaded), &info) || !info.dli_fname) return {};
    const QString program = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/qmvwebprint");
    return QFileInfo(program).isExecutable() ? program : QString();
}

// Under a file-size limit the page's print data (files in /dev/shm) can exceed
// it as the page prints, although the page showed within it: the limit ends
// the render process, and the engine crashes on that. A PDF file is then made
// in a process of its own, from the page's address loaded anew, which can end
// so without ending the program. A page that failed to load prints our message
// in place, as before (its render process already lives within the limit).
bool PrintsApart(QWebEngineView* v, QPrinter* printer) {
    rlimit limit{};
    return getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
           printer->outputFormat() == QPrinter::PdfFormat && QFileInfo(printer->outputFileName()).isFile() &&
           !v->property(kLoadFailed).toBool() && !v->url().isEmpty() && !PrintProcessProgram().isEmpty();
}

// The print process writes the PDF file through a descriptor of ours (its 3):
// once we have removed the file (the program ends), it can make none anew.
constexpr int kPrintFileFd = 3;

// The print process's end as printFinished, a failure with its cause: the
// line it wrote, else how it ended.
void PrintApart(QWebEngineView* v, QPrinter* printer) {
    const QPageLayout layout = printer->pageLayout();
    const QSizeF size = layout.pageSize().size(QPageSize::Point);
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    const int fd = ::open(QFile::encodeName(printer->outputFileName()).constData(),
                          O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        v->setProperty(kPrintCause, QString::fromLocal8Bit(strerror(errno)));
        QMetaObject::invokeMethod(v, [v] { emit v->printFinished(false); }, Qt::QueuedConnection);
        return;
    }
    auto* process = new QProcess(v);
    process->setChildProcessModifier([fd] {
        // It ends with us, also when we end before it runs.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (fd == kPrintFileFd) fcntl(fd, F_SETFD, 0);
        else dup2(fd, kPrintFileFd);
    });
    process->setProgram(PrintProcessProgram());
    const auto number = [](double n) { return QString::number(n); };
    process->setArguments({QStringLiteral("--"), v->url().toString(QUrl::FullyEncoded), QStringLiteral("/proc/self/fd/%1").arg(kPrintFileFd),
                           number(size.width()), number(size.height()), number(margins.left()), number(margins.top()),
                           number(margins.right()), number(margins.bottom()),
                           number(layout.orientation() == QPageLayout::Landscape ? 1 : 0), number(printer->resolution()),
                           number(printer->colorMode() == QPrinter::GrayScale ? 1 : 0)});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No window of its own: it only prints.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    process->setStandardInputFile(QProcess::nullDevice());
    // The engine's notes of a process without a screen are not the program's.
    if (qEnvironmentVariableIsEmpty("QMV_WEB_MESSAGES")) process->setStandardErrorFile(QProcess::nullDevice());
    else process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The process is the view's child: deleted with it, it ends and reports
    // while the view is no longer a view. Asked by its meta-object, the view
    // being deleted answers as what is left of it, and nothing is reported.
    QPointer<QObject> viewObject(v);
    auto end = [viewObject, process](bool ok, const QString& cause) {
        process->deleteLater();
        auto* view = qobject_cast<QWebEngineView*>(viewObject.data());
        if (!view) return;
        view->setProperty(kPrintCause, ok ? QVariant() : QVariant(cause));
        emit view->printFinished(ok);
    };
    QObject::connect(process, &QProcess::finished, process, [process, end](int code, QProcess::ExitStatus status) {
        const QString line = QString::fromUtf8(process->readAllStandardOutput()).section('\n', 0, 0).trimmed();
        if (status == QProcess::NormalExit && code == 0) return end(true, {});
        if (!line.isEmpty()) return end(false, line);
        if (status == QProcess::CrashExit && code > 0 && code < NSIG)
            return end(false, QStringLiteral("the print process ended: ") + QString::fromLocal8Bit(strsignal(code)));
        end(false, QStringLiteral("the print process ended with exit code %1").arg(code));
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, end](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(false, QStringLiteral("the print process could not start: ") + process->errorString());
    });
    process->start();
    ::close(fd);
}

// The view's print, which ends (printFinished) at once as failed when the
// view has no render process: the engine would crash on it.
void PrintView(QWebEngineView* v, QPrinter* printer) {
    v->setProperty(kPrintCause, QVariant());
    if (v->property(kRenderEnded).isValid())
        QMetaObject::invokeMethod(v, [v] { emit v->printFinished(false); }, Qt::QueuedConnection);
    else if (PrintsApart(v, printer))
        PrintApart(v, printer);
    else
        v->print(printer);
}

// Prints asked for while their view loads: each starts once no load is under way.
std::map<QWebEngineView*, QPrinter*>& WaitingPrints() {
    static std::map<QWebEngineView*, QPrinter*> w;
    return w;
}

void PrintIfLoaded(QWebEngineView* v) {
    auto it = WaitingPrints().find(v);
    if (it == WaitingPrints().end() || !ReadyToPrint(v)) return;
    QPrinter* printer = it->second;
    WaitingPrints().erase(it);
    PrintView(v, printer);
}

int32_t Zoom(int32_t id, double factor) {
    QWebEngineView* v = ViewOf(id);
    if (!v) return 0;
    v->setZoomFactor(factor);
    return 1;
}

// The engine's error page is English: it is hidden while it builds and, once
// the load has failed, replaced by a short German message of ours. Only error
// documents are touched, so a stopped load leaves the page it stopped on.
constexpr char kHideErrorPage[] = R"js(
if (location.protocol === 'chrome-error:') {
  new MutationObserver((changes, watch) => {
    if (!document.documentElement) return;
    document.documentElement.style.visibility = 'hidden';
    watch.disconnect();
  }).observe(document, {childList: true});
}
)js";

constexpr char kShowMessage[] = R"js(
(function(text) {
  if (location.protocol !== 'chrome-error:') return;
  const html = document.documentElement;
  html.innerHTML = '<head><meta charset="utf-8"></head><body></body>';
  html.style.visibility = 'visible';
  const body = document.body;
  body.style.cssText = 'margin:0;padding:16px;background:#f0f0f0;color:#202020;font:14px sans-serif';
  text.forEach((line, i) => {
    const p = document.createElement('p');
    p.textContent = line;
    if (i === 0) p.style.fontWeight = 'bold';
    else p.style.wordBreak = 'break-all';
    body.appendChild(p);
  });
})
)js";

// The limit of the address space in KiB, 0 when there is none.
unsigned long long AddressLimitKiB() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return limit.rlim_cur / 1024;
}

// Why the render process of a load ended, in the system's words: the engine
// (its pointer cage and allocator pools, some 40 GiB of reserved address space
// in each render process) cannot start one under a limit of the address space.
QString RenderEndText(QWebEnginePage::RenderProcessTerminationStatus status, int code) {
    QString text = QStringLiteral("der Prozess, der die Seite darstellt, endete");
    if (status == QWebEnginePage::AbnormalTerminationStatus) text += QStringLiteral(" mit dem Code %1").arg(code);
    else if (code > 0 && code < NSIG) text += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(strsignal(code)));
    if (const unsigned long long kib = AddressLimitKiB())
        text += QStringLiteral("; der Adressraum ist auf %1 KiB begrenzt (ulimit -v)").arg(kib);
    return text;
}

constexpr char kEndedMessage[] = "qmv-render-ended-message";
// The cause of the render process's end while the page loaded, until a new load.
constexpr char kEndText[] = "qmv-render-end-text";
// The last line written to standard error for the view.
constexpr char kEndLine[] = "qmv-render-end-line";
// Whether the last load finished and showed its page.
constexpr char kLoadOk[] = "qmv-load-ok";

// Our message over the view, as the message of a failed load looks: the
// engine has no render process left to show that one in.
class EndedMessage : public QLabel {
public:
    explicit EndedMessage(QWebEngineView* view) : QLabel(view) {
        setObjectName(QString::fromLatin1(kEndedMessage));
        setAutoFillBackground(true);
        setStyleSheet(QStringLiteral("QLabel{background:#f0f0f0;color:#202020;font:14px sans-serif;padding:16px}"));
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setWordWrap(true);
        setTextFormat(Qt::RichText);
        view->installEventFilter(this);
        setGeometry(view->rect());
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
};

void HideEndedMessage(QWebEngineView* v) {
    if (auto* m = v->findChild<EndedMessage*>(QString::fromLatin1(kEndedMessage), Qt::FindDirectChildrenOnly)) m->hide();
}

// A load whose render process ended shows our message with the cause; under
// a limit of the address space the cause also goes to standard error, once.
void ShowEndedMessage(QWebEngineView* v) {
    const QString cause = v->property(kEndText).toString();
    if (cause.isEmpty()) return;
    const QUrl url = v->url();
    const QString where = url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
    auto* m = v->findChild<EndedMessage*>(QString::fromLatin1(kEndedMessage), Qt::FindDirectChildrenOnly);
    if (!m) m = new EndedMessage(v);
    QString reason = cause;
    reason[0] = reason[0].toUpper();
    m->setText(QStringLiteral("<p><b>Die Seite konnte nicht geladen werden.</b></p><p>%1</p><p>%2.</p>")
                   .arg(where.toHtmlEscaped(), reason.toHtmlEscaped()));
    m->setGeometry(v->rect());
    m->raise();
    m->show();
    if (!AddressLimitKiB()) return;
    const QString line = QStringLiteral("%1: %2: die Seite konnte nicht geladen werden: %3")
                             .arg(QCoreApplication::applicationName(), where, cause);
    if (v->property(kEndLine).toString() == line) return;
    v->setProperty(kEndLine, line);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void WatchLoadFailures(QWebEngineView* view) {
    QWebEngineScript hide;
    hide.setName(QStringLiteral("qmv-error-page"));
    hide.setInjectionPoint(QWebEngineScript::DocumentCreation);
    hide.setWorldId(QWebEngineScript::MainWorld);
    hide.setRunsOnSubFrames(false);
    hide.setSourceCode(QString::fromLatin1(kHideErrorPage));
    view->page()->scripts().insert(hide);
    QObject::connect(view, &QWebEngineView::loadFinished, view, [view](bool ok) {
        if (ok) return;
        const QUrl url = view->url();
        const bool missing = url.isLocalFile() && !QFileInfo::exists(url.toLocalFile());
        const QString head = missing ? QStringLiteral("Die Seite wurde nicht gefunden.")
                                     : QStringLiteral("Die Seite konnte nicht geladen werden.");
        const QString where = url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
        // The texts go in as JSON strings and out as text nodes, never as markup.
        const QByteArray args = QJsonDocument(QJsonArray{head, where}).toJson(QJsonDocument::Compact);
        view->page()->runJavaScript(QString::fromLatin1(kShowMessage) + '(' + QString::fromUtf8(args) + ')');
    });
}

}  // namespace

#define IEXP_EXPORT extern "C" __attribute__((visibility("default")))

IEXP_EXPORT int32_t IEXP_AddEle() {
    const int32_t id = g_next++;
    Elements()[id];
    return id;
}

IEXP_EXPORT void IEXP_PrepareHost(void* window) {
    auto* top = static_cast<QWidget*>(window);
    if (!top || !top->isWindow()) return;
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid()) return;
    // A child that renders through a texture, as the web view does, makes the
    // window take that surface when it is created. It never shows.
    auto* texture = new QOpenGLWidget(top);
    texture->setObjectName("BrowserHostSurface");
    texture->setGeometry(0, 0, 0, 0);
    texture->hide();
}

IEXP_EXPORT int32_t IEXP_Create(int32_t id, uint32_t, const int32_t*, void* hostWindow, int32_t) {
    auto it = Elements().find(id);
    if (it == Elements().end() || !hostWindow || it->second.view) return 0;
    auto* host = static_cast<QWidget*>(hostWindow);
    auto* view = new QWebEngineView(host);
    view->setGeometry(0, 0, 0, 0);
    WatchLoadFailures(view);
    QObject::connect(view, &QWebEngineView::loadStarted, view, [view] {
        view->setProperty(kLoadSerial, view->property(kLoadSerial).toInt() + 1);
        view->setProperty(kLoadFailed, false);
        view->setProperty(kLoadOk, false);
        view->setProperty(kNavigating, false);
        view->setProperty(kRenderEnded, QVariant());
        view->setProperty(kEndText, QVariant());
        HideEndedMessage(view);
    });
    QObject::connect(view->page(), &QWebEnginePage::renderProcessTerminated, view,
                     [view](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                         view->setProperty(kRenderEnded, RenderEndCause(status, code));
                         // Ended before its page showed: the window would stay empty.
                         if (!view->property(kLoadOk).toBool()) {
                             view->setProperty(kEndText, RenderEndText(status, code));
                             if (!Loading(view)) ShowEndedMessage(view);
                         }
                         PrintIfLoaded(view);
                     });
    QObject::connect(view, &QWebEngineView::loadFinished, view, [view](bool ok) {
        view->setProperty(kLoadFailed, !ok);
        view->setProperty(kLoadOk, ok);
        if (!view->page()->isLoading()) view->setProperty(kNavigating, false);
        if (!ok) ShowEndedMessage(view);
        PrintIfLoaded(view);
    });
    view->show();
    it->second.view = view;
    return 1;
}

IEXP_EXPORT int32_t IEXP_Navigate2(int32_t id, const char* address) {
    auto it = Elements().find(id);
    if (it == Elements().end() || !it->second.view) return 0;
    QWebEngineView* v = it->second.view.data();
    if (!address || !*address) {
        if (!v->url().isEmpty()) Navigating(v);
        v->reload();
        return 1;
    }
    const QUrl url = QUrl::fromUserInput(QString::fromUtf8(address));
    if (!url.isValid()) return 0;
    if (it->second.home.isEmpty()) it->second.home = url;
    Navigating(v);
    v->setUrl(url);
    return 1;
}

IEXP_EXPORT int32_t IEXP_SetEleRect(int32_t id, const int32_t* r) {
    QWebEngineView* v = ViewOf(id);
    if (!v || !r) return 0;
    v->setGeometry(r[0], r[1], std::max(0, r[2] - r[0]), std::max(0, r[3] - r[1]));
    return 1;
}

IEXP_EXPORT int32_t IEXP_ShowEle(int32_t id, int32_t show) {
    QWebEngineView* v = ViewOf(id);
    if (!v) return 0;
    v->setVisible(show != 0);
    return 1;
}

IEXP_EXPORT int32_t IEXP_DeleteEle(int32_t id) {
    auto it = Elements().find(id);
    if (it == Elements().end()) return 0;
    QWebEngineView* v = it->second.view.data();
    if (v && it->second.printing) {
        // The engine prints from the view: it goes when its print is done.
        v->hide();
        v->setParent(nullptr);
    } else {
        delete v;
    }
    Elements().erase(it);
    return 1;
}

IEXP_EXPORT int32_t IEXP_GoBack(int32_t id) {
    QWebEngineView* v = ViewOf(id);
    if (!v || !v->history()->canGoBack()) return 0;
    Navigating(v);
    v->back();
    return 1;
}

IEXP_EXPORT int32_t IEXP_GoForward(int32_t id) {
    QWebEngineView* v = ViewOf(id);
    if (!v || !v->history()->canGoForward()) return 0;
    Navigating(v);
    v->forward();
    return 1;
}

IEXP_EXPORT int32_t IEXP_Stop(int32_t id) {
    QWebEngineView* v = ViewOf(id);
    if (!v) return 0;
    v->setProperty(kNavigating, false);
    v->stop();
    // A stop before the engine began the load may end it without a report.
    QMetaObject::invokeMethod(v, [v] { PrintIfLoaded(v); }, Qt::QueuedConnection);
    return 1;
}

IEXP_EXPORT int32_t IEXP_Refresh(int32_t id) {
    QWebEngineView* v = ViewOf(id);
    if (!v) return 0;
    if (!v->url().isEmpty()) Navigating(v);
    v->reload();
    return 1;
}

IEXP_EXPORT int32_t IEXP_GoHome(int32_t id) {
    auto it = Elements().find(id);
    if (it == Elements().end() || !it->second.view || it->second.home.isEmpty()) return 0;
    Navigating(it->second.view.data());
    it->second.view->setUrl(it->second.home);
    return 1;
}

namespace {
// Starts the element's print into printer; finished (ok, cause of a failure)
// comes when it has ended.
int32_t StartPrint(int32_t id, QPrinter* printer, std::function<void(bool, const QString&)> finished) {
    auto it = Elements().find(id);
    QWebEngineView* v = it == Elements().end() ? nullptr : it->second.view.data();
    // One print at a time per view: the engine refuses a second one.
    if (!v || it->second.printing || !printer) return 0;
    it->second.printing = true;
    ++g_printsRunning;
    // The pointer shows the print runs in the background.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    QObject::connect(
        v, &QWebEngineView::printFinished, v,
        [id, v, finished = std::move(finished)](bool ok) {
            // An element's view is made once: its element gone, the view is left over.
            auto e = Elements().find(id);
            const bool deleted = e == Elements().end();
            if (!deleted) e->second.printing = false;
            --g_printsRunning;
            QGuiApplication::restoreOverrideCursor();
            const QString apart = v->property(kPrintCause).toString();
            const QString ended = apart.isEmpty() ? v->property(kRenderEnded).toString() : apart;
            if (deleted) v->deleteLater();
            finished(ok, ok ? QString() : !ended.isEmpty() ? ended : QStringLiteral("the engine could not print the page"));
        },
        Qt::SingleShotConnection);
    // A page still loading would print blank: the print waits until no load is
    // under way (an earlier load may finish while the next one is on its way)
    // and its render process is known to live or to have ended.
    if (!ReadyToPrint(v))
        WaitingPrints()[v] = printer;
    else
        PrintView(v, printer);
    return 1;
}
}  // namespace

// On the default printer; fails when there is none.
IEXP_EXPORT int32_t IEXP_Print(int32_t id) {
    if (!ViewOf(id) || QPrinterInfo::defaultPrinter().isNull()) return 0;
    auto* printer = new QPrinter(QPrinterInfo::defaultPrinter());
    const int32_t started = StartPrint(id, printer, [printer](bool, const QString&) { delete printer; });
    if (!started) delete printer;
    return started;
}

IEXP_EXPORT int32_t IEXP_PrintTo(int32_t id, void* printer, IExpPrintDone done, void* context) {
    return StartPrint(id, static_cast<QPrinter*>(printer), [done, context](bool ok, const QString& cause) {
        if (done) done(context, ok ? 1 : 0, ok ? nullptr : cause.toUtf8().constData());
    });
}

IEXP_EXPORT int32_t IEXP_Printing(int32_t id) {
    auto it = Elements().find(id);
    return it != Elements().end() && it->second.printing ? 1 : 0;
}

IEXP_EXPORT int32_t IEXP_PrintsRunning() { return g_printsRunning; }

IEXP_EXPORT int32_t IEXP_ViewFontsLargest(int32_t id) { return Zoom(id, 1.5); }
IEXP_EXPORT int32_t IEXP_ViewFontsLarge(int32_t id) { return Zoom(id, 1.25); }
IEXP_EXPORT int32_t IEXP_ViewFontsMedium(int32_t id) { return Zoom(id, 1.0); }
IEXP_EXPORT int32_t IEXP_ViewFontsSmall(int32_t id) { return Zoom(id, 0.85); }
IEXP_EXPORT int32_t IEXP_ViewFontsSmallest(int32_t id) { return Zoom(id, 0.7); }
