#include "sys/CloseSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>

#include "sys/EventLoop.h"
#include "sys/PostedEvent.h"

namespace plat {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr uint32_t kCloseMessage = WM_USER + 0x5C1;

// The handler's end of the pipe: it only writes the signal's number there.
int g_writeEnd = -1;
volatile sig_atomic_t g_signalled = 0;
std::function<void(int)> g_close;
std::function<void()> g_lossClose;
bool g_closeAsked = false;

void OnSignal(int sig) {
    const int saved = errno;
    g_signalled = 1;
    const char byte = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_writeEnd, &byte, 1);
    errno = saved;
}

// Before the close is set: only async-signal-safe calls.
void EndAtOnce(int) { ::_exit(0); }

// Sets handler for each signal the program was not started to ignore.
void HandleSignals(void (*handler)(int)) {
    for (int s : kSignals) {
        struct sigaction old{};
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction act{};
        act.sa_handler = handler;
        act.sa_flags = SA_RESTART;
        sigemptyset(&act.sa_mask);
        ::sigaction(s, &act, nullptr);
    }
}

void Close(int sig) {
    if (g_close) g_close(sig);
    else if (sig == kDisplayLost && g_lossClose) g_lossClose();
}

// Posts each close on, on the UI thread; reads what the signal handler wrote.
class CloseReader : public MessageTarget {
public:
    CloseReader()
        : MessageTarget([](uint32_t message, uintptr_t sig, intptr_t) {
              if (message == kCloseMessage) Close(int(sig));
          }) {}

    void Post(int sig) {
        g_closeAsked = true;
        PostAppMessage(this, kCloseMessage, uintptr_t(uint8_t(sig)));
        // A cancel poll running now ends its work as on Escape.
        CancelRunningPolls();
    }

    void ReadFrom(int readEnd) {
        auto* notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, readEnd] {
            char bytes[16];
            ssize_t n;
            while ((n = ::read(readEnd, bytes, sizeof bytes)) > 0)
                for (ssize_t i = 0; i < n; ++i) Post(uint8_t(bytes[i]));
        });
    }
};

// Lives as long as the application; null without one.
CloseReader* Reader() {
    static CloseReader* reader = nullptr;
    if (!reader && QCoreApplication::instance()) {
        reader = new CloseReader;
        reader->setParent(QCoreApplication::instance());
    }
    return reader;
}

}  // namespace

void CloseOnSignals(std::function<void(int)> close) {
    g_close = std::move(close);
    static bool installed = false;
    if (installed) return;
    CloseReader* reader = Reader();
    int ends[2];
    if (!reader || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        // No way to the close: a signal ends the program as the system ends it.
        HandleSignals(SIG_DFL);
        return;
    }
    installed = true;
    g_writeEnd = ends[1];
    // The handlers stay (a late signal only fills the pipe).
    reader->ReadFrom(ends[0]);
    HandleSignals(OnSignal);
}

void EndOnSignalsUntilClose() { HandleSignals(EndAtOnce); }

void CloseOnDisplayLoss(std::function<void()> close) { g_lossClose = std::move(close); }

bool CloseAsked() { return g_closeAsked || g_signalled != 0; }

void NoteCloseAsked() {
    g_closeAsked = true;
    CancelRunningPolls();
}

void PostDisplayLossClose() {
    if (CloseReader* reader = Reader()) reader->Post(kDisplayLost);
}

}  // namespace plat
