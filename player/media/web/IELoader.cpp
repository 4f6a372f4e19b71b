#include "IELoader.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <sys/resource.h>

#include <cstdio>

#include "core/PlayerServices.h"
#include "fs/FileOps.h"
#include "sys/ProgramStart.h"
#include "web/IExp.h"
#include "web/WebEnv.h"

namespace {
TIE_Dll_Loader* g_instance = nullptr;

// A shown frame's native window is made anew when it first hosts a web view;
// the old window's focus goes with it, and without a window manager nothing
// gives it back. The new window takes it once shown, unless another window of
// the program has it.
class FocusAfterRemake : public QObject {
public:
    explicit FocusAfterRemake(QWidget* top) : QObject(top), top_(top) { top->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == top_ && e->type() == QEvent::WinIdChange && top_->isVisible()) {
            tries_ = 100;
            auto* timer = new QTimer(this);
            timer->setInterval(20);
            QObject::connect(timer, &QTimer::timeout, this, [this, timer] {
                QWindow* w = top_ ? top_->windowHandle() : nullptr;
                if (w && w->isExposed()) {
                    QWidget* active = QApplication::activeWindow();
                    if (!active || active == top_) top_->activateWindow();
                } else if (--tries_ > 0 && top_ && top_->isVisible()) {
                    return;
                }
                timer->deleteLater();
            });
            timer->start();
        }
        return false;
    }

private:
    QPointer<QWidget> top_;
    int tries_ = 0;
};

std::function<void*(const char*)>& TestResolver() {
    static std::function<void*(const char*)> r;
    return r;
}
}  // namespace

bool TIE_Dll_Loader::BrowserHelperInstalled() {
    const QString env = QProcessEnvironment::systemEnvironment().value("QTWEBENGINEPROCESS_PATH");
    if (!env.isEmpty()) return plat::IsExecutableFileNative(env.toStdString());
    return plat::IsExecutableFileNative(
        (QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/QtWebEngineProcess").toStdString());
}

TIE_Dll_Loader::TIE_Dll_Loader(const std::string& programFolder) : folder_(programFolder) {}

bool TIE_Dll_Loader::Load() {
    if (tried_) return lib_ != nullptr;
    tried_ = true;
    const QString file = QString::fromStdString(folder_) + "/" + iexp::kLibraryFile;
    if (plat::QueryPathNative(file.toStdString(), true).kind != plat::EntryKind::File || !BrowserHelperInstalled())
        return false;
    lib_ = std::make_unique<QLibrary>(file);
    const bool loaded = plat::LoadBrowserEngine([this] { return lib_->load(); });
    // The engine's GL context may have loaded LLVM with the driver.
    plat::WatchLlvmErrors();
    if (loaded) return true;
    // Installed but not loadable (the engine's libraries cannot be mapped under
    // a limit of the address space, say): the HTML windows stay empty, so say why.
    QString line = QCoreApplication::applicationName() + QStringLiteral(": das HTML-Fenster ist nicht verfügbar: ") +
                   lib_->errorString();
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        line += QStringLiteral("; der Adressraum ist auf %1 KiB begrenzt (ulimit -v)").arg(limit.rlim_cur / 1024);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    lib_.reset();
    return false;
}

// The library stays mapped: the browser engine keeps threads of its own until the process ends.
TIE_Dll_Loader::~TIE_Dll_Loader() {
    if (g_instance == this) g_instance = nullptr;
}

bool TIE_Dll_Loader::Loaded() const { return lib_ != nullptr; }

void* TIE_Dll_Loader::Resolve(const char* name) const {
    return lib_ ? reinterpret_cast<void*>(lib_->resolve(name)) : nullptr;
}

TIE_Dll_Loader* TIE_Dll_Loader::Instance() { return g_instance; }

void InstallIELoader(const std::string& programFolder) {
    if (g_instance) return;
    static TIE_Dll_Loader loader(programFolder);
    g_instance = &loader;
}

bool LoadIExpLibrary() {
    if (!g_instance || g_instance->Loaded()) return g_instance != nullptr;
    if (!g_instance->Load()) return false;
    // The engine has made its shared context as it loaded.
    QWidget* frame = PlayerWindows().Frame;
    if (auto prepare = reinterpret_cast<IExpPrepareHost>(ResolveIExpEntry("IEXP_PrepareHost")); prepare && frame) {
        new FocusAfterRemake(frame->window());
        prepare(frame->window());
    }
    return true;
}

void* ResolveIExpEntry(const char* name) {
    if (TestResolver()) return TestResolver()(name);
    return g_instance ? g_instance->Resolve(name) : nullptr;
}

void SetIExpResolver(std::function<void*(const char*)> resolver) { TestResolver() = std::move(resolver); }
