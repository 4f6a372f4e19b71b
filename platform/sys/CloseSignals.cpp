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
std::function<void(int)> g_close;

void OnSignal(int sig) {
    const int saved = errno;
    const char byte = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_writeEnd, &byte, 1);
    errno = saved;
}

// Reads what the handler wrote, on the UI thread, and posts each signal on.
class SignalReader : public MessageTarget {
public:
    explicit SignalReader(int readEnd)
        : MessageTarget([](uint32_t message, uintptr_t sig, intptr_t) {
              if (message == kCloseMessage && g_close) g_close(int(sig));
          }),
          readEnd_(readEnd),
          notifier_(readEnd, QSocketNotifier::Read, this) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
    }

private:
    void Read() {
        char bytes[16];
        ssize_t n;
        while ((n = ::read(readEnd_, bytes, sizeof bytes)) > 0) {
            for (ssize_t i = 0; i < n; ++i) PostAppMessage(this, kCloseMessage, uintptr_t(uint8_t(bytes[i])));
            // A cancel poll running now ends its work as on Escape.
            CancelRunningPolls();
        }
    }

    int readEnd_;
    QSocketNotifier notifier_;
};

}  // namespace

void CloseOnSignals(std::function<void(int)> close) {
    g_close = std::move(close);
    static bool installed = false;
    if (installed || !QCoreApplication::instance()) return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    installed = true;
    g_writeEnd = ends[1];
    // Lives as long as the application; the handlers stay (a late signal only fills the pipe).
    auto* reader = new SignalReader(ends[0]);
    reader->setParent(QCoreApplication::instance());
    for (int s : kSignals) {
        struct sigaction old{};
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction act{};
        act.sa_handler = OnSignal;
        act.sa_flags = SA_RESTART;
        sigemptyset(&act.sa_mask);
        ::sigaction(s, &act, nullptr);
    }
}

}  // namespace plat
