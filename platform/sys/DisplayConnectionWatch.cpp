// A display connection xcb closed for want of memory while no thread of Qt's
// was there to see it: the main thread then waits for a reply for ever.
#include "sys/ProgramStart.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

namespace plat {

namespace {

constexpr long kLookIntervalNs = 250'000'000;
constexpr size_t kWatchStack = 64 * 1024;

// Shared by the UI thread and the watching thread; lock guards both other fields.
struct ConnectionWatch {
    std::mutex lock;
    xcb_connection_t* connection = nullptr;  // null once Qt is about to close it
    // Built when the watch starts, so that reporting the failure needs no new memory.
    std::string line;
};

ConnectionWatch& Watched() {
    static ConnectionWatch watch;
    return watch;
}

// Looks about four times a second until the connection is null; the lock is free during each
// sleep.
void* WatchConnection(void*) {
    ConnectionWatch& watch = Watched();
    const timespec interval{0, kLookIntervalNs};
    for (;;) {
        ::nanosleep(&interval, nullptr);
        // Held through the look at the connection: StopWatchingConnection waits for it, so Qt
        // cannot close the connection while xcb reads it here.
        const std::lock_guard<std::mutex> hold(watch.lock);
        if (!watch.connection) return nullptr;
        if (xcb_connection_has_error(watch.connection) != XCB_CONN_CLOSED_MEM_INSUFFICIENT) continue;
        // A plain write and _Exit: no stdio buffer, exit handler or static destructor is involved
        // while the main thread may still be stuck waiting.
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, watch.line.data(), watch.line.size());
        std::_Exit(kExitNoMemory);
    }
}

void StopWatchingConnection() {
    ConnectionWatch& watch = Watched();
    const std::lock_guard<std::mutex> hold(watch.lock);
    // The detached thread is not joined; it sees the null at its next look, about 250 ms later at
    // most, and returns.
    watch.connection = nullptr;
}

}  // namespace

std::string DisplayConnectionMemoryCause(StartLanguage language) {
    return language == StartLanguage::English ? "the connection to the X server found no memory"
                                              : "die Verbindung zum X-Server bekam keinen Speicher";
}

void WatchDisplayConnection(const char* program, StartLanguage language) {
    // 0 means no limit is set; the watch runs only under one.
    if (AddressSpaceLimit() == 0) return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    ConnectionWatch& watch = Watched();
    {
        const std::lock_guard<std::mutex> hold(watch.lock);
        // A repeated call keeps the first connection and line, and starts no second thread.
        if (watch.connection) return;
        watch.connection = x11->connection();
        watch.line = MissingMemoryLine(program, language, DisplayConnectionMemoryCause(language));
    }
    // Before Qt's application closes the connection.
    qAddPostRoutine(StopWatchingConnection);
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setstacksize(&attributes, kWatchStack);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    // With no thread to watch it, the connection is set back to null, and the program runs on
    // unwatched.
    if (::pthread_create(&thread, &attributes, WatchConnection, nullptr) != 0) StopWatchingConnection();
    ::pthread_attr_destroy(&attributes);
}

}  // namespace plat
