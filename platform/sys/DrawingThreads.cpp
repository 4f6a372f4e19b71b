// Threads Qt cannot start, Qt's drawing threads started once at start, and
// malloc fitted to a limited address space.
#include "sys/ProgramStart.h"

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <QSemaphore>
#include <QString>
#include <QThreadPool>
#include <QtGlobal>

namespace plat {

namespace {

// Each malloc arena beside the main one reserves 64 MiB of address space for its heap.
constexpr int kArenasUnderLimit = 2;
// Stacks of the pool's threads under a limit (Qt's drawing parts need a few
// dozen KiB; the system's default, the stack limit, is mostly 8 MiB).
constexpr unsigned kPoolStackUnderLimit = 1u << 20;

struct ThreadWatch {
    std::string program;
    StartLanguage language = StartLanguage::German;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

ThreadWatch& Watch() {
    static ThreadWatch watch;
    return watch;
}

void WatchNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (IsThreadStartFailure(text)) EndForThreadStartFailure(Watch().program.c_str(), Watch().language, text);
    if (const auto cause = MemoryFailureIn(text, Watch().language))
        EndForMissingMemory(Watch().program.c_str(), Watch().language, *cause);
    if (Watch().previous) Watch().previous(type, context, text);
}

}  // namespace

unsigned long long AddressSpaceLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return limit.rlim_cur;
}

std::string AddressLimitNote(StartLanguage language) {
    const unsigned long long limit = AddressSpaceLimit();
    if (limit == 0) return {};
    const std::string kib = std::to_string(limit / 1024);
    return language == StartLanguage::English ? "; the address space is limited to " + kib + " KiB (ulimit -v)"
                                              : "; der Adressraum ist auf " + kib + " KiB begrenzt (ulimit -v)";
}

void FitMallocToAddressLimit() {
    if (AddressSpaceLimit() != 0) ::mallopt(M_ARENA_MAX, kArenasUnderLimit);
}

bool IsThreadStartFailure(const QString& note) { return note.startsWith(QLatin1String("QThread::start: ")); }

void EndForThreadStartFailure(const char* program, StartLanguage language, const QString& note) {
    // The system's words of Qt's note: "QThread::start: Thread creation error (Resource temporarily unavailable)".
    std::string cause = note.toStdString();
    const qsizetype open = note.lastIndexOf(QLatin1Char('('));
    if (open >= 0 && note.endsWith(QLatin1Char(')'))) cause = note.mid(open + 1, note.size() - open - 2).toStdString();
    EndForMissingThread(program, language, cause);
}

void EndForMissingThread(const char* program, StartLanguage language, const std::string& cause) {
    const bool english = language == StartLanguage::English;
    std::fprintf(stderr, english ? "%s: cannot start a thread: %s%s\n" : "%s: kann keinen Thread starten: %s%s\n", program,
                 cause.c_str(), AddressLimitNote(language).c_str());
    std::fflush(stderr);
    // No exit handlers: a part the thread pool lost would hold its teardown for ever.
    std::_Exit(kExitNoThreads);
}

std::string MissingMemoryLine(const char* program, StartLanguage language, const std::string& cause) {
    const bool english = language == StartLanguage::English;
    return std::string(program) + (english ? ": out of memory: " : ": nicht genug Speicher: ") + cause +
           AddressLimitNote(language) + "\n";
}

void EndForMissingMemory(const char* program, StartLanguage language, const std::string& cause) {
    std::fputs(MissingMemoryLine(program, language, cause).c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(kExitNoMemory);
}

void WatchThreadStarts(const char* program, StartLanguage language) {
    ThreadWatch& watch = Watch();
    watch.program = program;
    watch.language = language;
    if (watch.installed) return;
    watch.installed = true;
    watch.previous = qInstallMessageHandler(WatchNotes);
}

void StartDrawingThreads() {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool) return;
    if (AddressSpaceLimit() != 0 && pool->stackSize() == 0) pool->setStackSize(kPoolStackUnderLimit);
    pool->setExpiryTimeout(-1);
    // Every part waits at the gate until all are given out, so each takes a thread of its own.
    const int count = pool->maxThreadCount();
    auto gate = std::make_shared<QSemaphore>();
    for (int i = 0; i < count; ++i) pool->start([gate] { gate->acquire(); });
    gate->release(count);
}

}  // namespace plat
