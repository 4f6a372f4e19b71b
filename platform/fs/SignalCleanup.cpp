#include "fs/SignalCleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plat {
namespace {

// Noted paths live in chunks that are only ever appended, so the handler can
// walk them without a lock. Each entry is malloc'ed: kind letter + path.
constexpr int kSlots = 256;
struct Chunk {
    std::atomic<char*> Paths[kSlots] = {};
    std::atomic<Chunk*> Next{nullptr};
};

Chunk g_first;
std::mutex g_lock;
int g_freeHint = 0;  // no free slot below this index (under g_lock)
int g_top = 0;       // one past the highest slot used (under g_lock)
std::atomic<bool> g_active{false};  // handlers installed: paths are noted

// SIGPIPE: standard output is a pipe whose reader has ended.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

std::atomic<char*>& Slot(int index) {
    Chunk* c = &g_first;
    for (int i = index / kSlots; i > 0; --i) {
        Chunk* next = c->Next.load();
        if (!next) {
            next = new Chunk;
            c->Next.store(next);
        }
        c = next;
    }
    return c->Paths[index % kSlots];
}

// Blocks the signals on this thread while the table changes.
class Blocked {
public:
    Blocked() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : kSignals) sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~Blocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

void Note(char kind, const std::string& path) {
    if (path.empty() || !g_active.load()) return;
    char* entry = static_cast<char*>(std::malloc(path.size() + 2));
    if (!entry) return;
    entry[0] = kind;
    std::memcpy(entry + 1, path.c_str(), path.size() + 1);
    Blocked blocked;
    std::lock_guard<std::mutex> hold(g_lock);
    int i = g_freeHint;
    while (Slot(i).load() != nullptr) ++i;
    Slot(i).store(entry);
    g_freeHint = i + 1;
    if (i + 1 > g_top) g_top = i + 1;
}

// Drops the latest entry of kind and path (or every entry of kind, path null).
void Drop(char kind, const std::string* path) {
    if (!g_active.load()) return;
    Blocked blocked;
    std::lock_guard<std::mutex> hold(g_lock);
    for (int i = g_top - 1; i >= 0; --i) {
        char* entry = Slot(i).load();
        if (!entry || entry[0] != kind || (path && std::strcmp(entry + 1, path->c_str()) != 0)) continue;
        Slot(i).store(nullptr);
        std::free(entry);
        if (i < g_freeHint) g_freeHint = i;
        if (path) break;
    }
    while (g_top > 0 && Slot(g_top - 1).load() == nullptr) --g_top;
}

// Walks the table without allocating (only chunks that exist).
template <class Fn>
void EachEntry(Fn fn) {
    for (Chunk* c = &g_first; c; c = c->Next.load())
        for (auto& slot : c->Paths)
            if (char* entry = slot.load()) fn(entry);
}

void OnSignal(int sig) {
    const int savedErrno = errno;
    EachEntry([](const char* entry) {
        if (entry[0] == 'f') ::unlink(entry + 1);
    });
    // Folders inside folders go first: repeat while any could be removed.
    for (bool removed = true; removed;) {
        removed = false;
        EachEntry([&](const char* entry) {
            if (entry[0] == 'd' && ::rmdir(entry + 1) == 0) removed = true;
        });
    }
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    errno = savedErrno;
    // Delivered with its default action once the handler returns.
    ::raise(sig);
}

}  // namespace

void CleanUpOnSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int s : kSignals) {
            struct sigaction old {};
            if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
            struct sigaction act {};
            act.sa_handler = OnSignal;
            sigemptyset(&act.sa_mask);
            for (int t : kSignals) sigaddset(&act.sa_mask, t);
            ::sigaction(s, &act, nullptr);
        }
        g_active.store(true);
    });
}

void NoteTempFile(const std::string& path) { Note('f', path); }
void DropTempFile(const std::string& path) { Drop('f', &path); }
void NoteMadeFolder(const std::string& path) { Note('d', path); }
void DropMadeFolder(const std::string& path) { Drop('d', &path); }
void KeepMadeFolders() { Drop('d', nullptr); }

SignalsHeld::SignalsHeld() {
    static_assert(sizeof(saved_) >= sizeof(sigset_t));
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, reinterpret_cast<sigset_t*>(saved_));
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(saved_), nullptr); }

}  // namespace plat
