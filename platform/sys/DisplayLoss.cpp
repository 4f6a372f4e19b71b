// The display's connection broken under a running program: its close instead
// of Qt's exit(1). Qt's xcb event source sees the broken connection first and
// exits; its dispatch is wrapped here, so the loss is taken before Qt looks.
#include "sys/ProgramStart.h"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QWidget>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include "sys/CloseSignals.h"
#include "text/QtText.h"

namespace plat {

namespace {

constexpr char kQtXcbSource[] = "[Qt] XcbEventSource";
// Source ids are handed out from 1 on; Qt's event source is among the first.
constexpr guint kSourceIdsLooked = 4096;

struct Loss {
    std::string program;
    StartLanguage language = StartLanguage::German;
    xcb_connection_t* connection = nullptr;
    gboolean (*qtDispatch)(GSource*, GSourceFunc, gpointer) = nullptr;
    XIOErrorHandler qtIoHandler = nullptr;
    std::atomic<bool> told{false};  // also read by Xlib's handler, on any thread
};

Loss& TheLoss() {
    static Loss loss;
    return loss;
}

void TellLoss() {
    const Loss& loss = TheLoss();
    std::fprintf(stderr, "%s: %s: %s\n", loss.program.c_str(),
                 loss.language == StartLanguage::English ? "the display went away" : "die Anzeige ging verloren",
                 XDisplayLabel(loss.language).c_str());
    std::fflush(stderr);
}

// On the UI thread, once.
void TakeLoss() {
    Loss& loss = TheLoss();
    if (loss.told) return;
    loss.told = true;
    TellLoss();
    // Whatever the program's end returns, and before any library's teardown touches the display.
    std::atexit(EndAsDisplayLost);
    // Nothing is painted any more: a drawing through Xlib (GL's) would fill
    // its buffer that can no longer be sent.
    for (QWidget* window : QApplication::topLevelWidgets()) window->setUpdatesEnabled(false);
    PostDisplayLossClose();
}

std::vector<void (*)()>& EndRoutines() {
    static std::vector<void (*)()> routines;
    return routines;
}

void RunEndRoutines() {
    const std::vector<void (*)()> routines = std::exchange(EndRoutines(), {});
    for (auto it = routines.rbegin(); it != routines.rend(); ++it) (*it)();
}

bool BrokenConnection() {
    // A connection closed for want of memory is WatchDisplayConnection's.
    return xcb_connection_has_error(TheLoss().connection) == XCB_CONN_ERROR;
}

gboolean DispatchXcbEvents(GSource* source, GSourceFunc callback, gpointer data) {
    Loss& loss = TheLoss();
    if (loss.told || BrokenConnection()) {
        TakeLoss();
        return G_SOURCE_CONTINUE;
    }
    return loss.qtDispatch(source, callback, data);
}

// Xlib meets a broken connection: once the loss is taken (the close under
// way, nothing drawn), its calls only do nothing. Met first, in the middle of
// a drawing (GL's, which would go on into a crash), the program cannot return
// to its close: it ends at once with the line.
int OnXlibIoError(Display* display) {
    Loss& loss = TheLoss();
    if (!BrokenConnection()) return loss.qtIoHandler ? loss.qtIoHandler(display) : (std::exit(1), 0);
    if (loss.told) return 0;
    TellLoss();
    RunEndRoutines();
    std::_Exit(kExitDisplayLost);
}

void AfterXlibIoError(Display*, void*) {
    if (!TheLoss().told) std::exit(1);
}

GSource* QtXcbSource() {
    for (guint id = 1; id <= kSourceIdsLooked; ++id) {
        GSource* source = g_main_context_find_source_by_id(nullptr, id);
        const char* name = source ? g_source_get_name(source) : nullptr;
        if (name && std::strcmp(name, kQtXcbSource) == 0) return source;
    }
    return nullptr;
}

}  // namespace

void WatchDisplayLoss(const char* program, StartLanguage language) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    Loss& loss = TheLoss();
    if (loss.connection) return;
    GSource* source = QtXcbSource();
    if (!source || !source->source_funcs || !source->source_funcs->dispatch) return;
    loss.program = program;
    loss.language = language;
    loss.connection = x11->connection();
    loss.qtDispatch = source->source_funcs->dispatch;
    // Qt keeps the table in its dispatcher object, which is not const.
    const_cast<GSourceFuncs*>(source->source_funcs)->dispatch = DispatchXcbEvents;
    if (Display* display = x11->display()) {
        loss.qtIoHandler = XSetIOErrorHandler(OnXlibIoError);
        XSetIOErrorExitHandler(display, AfterXlibIoError, nullptr);
    }
}

bool DisplayLost() { return TheLoss().told; }

void EndAsDisplayLost() {
    RunEndRoutines();
    std::fflush(nullptr);
    std::_Exit(kExitDisplayLost);
}

void AtProgramEnd(void (*routine)()) {
    if (EndRoutines().empty() && QCoreApplication::instance()) qAddPostRoutine(RunEndRoutines);
    EndRoutines().push_back(routine);
}

void TellWithoutDisplay(std::string_view text) {
    std::string line = TheLoss().program + ": " + FromCp1252(text).toStdString();
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    line += '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace plat
