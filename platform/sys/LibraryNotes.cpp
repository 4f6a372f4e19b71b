// What the system's libraries say when they cannot get a thread or memory, and
// OpenMP fitted to a limited address space.
#include "sys/ProgramStart.h"

#include <dlfcn.h>
#include <link.h>
#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include <QString>

namespace plat {

namespace {

struct LibraryWatch {
    std::string program;
    StartLanguage language = StartLanguage::German;
    bool installed = false;
};

LibraryWatch& LibraryWatched() {
    static LibraryWatch watch;
    return watch;
}

// GLib's words for a thread it cannot start (g_thread_new, g_thread_try_new; GStreamer
// passes them on): "Error creating thread: CAUSE".
constexpr std::string_view kNoThread = "Error creating thread: ";
// g_malloc's error: "FILE:LINE: failed to allocate N bytes".
constexpr std::string_view kNoMemory = "failed to allocate ";

std::string_view GLibMessageOf(const GLogField* fields, gsize count) {
    for (gsize i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, "MESSAGE") != 0 || !fields[i].value) continue;
        const char* text = static_cast<const char*>(fields[i].value);
        return fields[i].length < 0 ? std::string_view(text) : std::string_view(text, size_t(fields[i].length));
    }
    return {};
}

GLogWriterOutput WriteGLibLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
    const std::string_view message = GLibMessageOf(fields, count);
    const LibraryWatch& watch = LibraryWatched();
    if (const size_t at = message.find(kNoThread); at != std::string_view::npos)
        EndForMissingThread(watch.program.c_str(), watch.language, std::string(message.substr(at + kNoThread.size())));
    if ((level & G_LOG_LEVEL_ERROR) != 0)
        if (const size_t at = message.find(kNoMemory); at != std::string_view::npos)
            EndForMissingMemory(watch.program.c_str(), watch.language, std::string(message.substr(at)));
    return g_log_writer_default(level, fields, count, data);
}

// LLVM (Mesa's software renderer compiles with it) at an error it cannot go on
// from, as "Unable to allocate section memory!".
void EndAtLlvmError(const char* reason) {
    const std::string_view text = reason ? reason : "";
    const LibraryWatch& watch = LibraryWatched();
    if (text.find("allocate") != std::string_view::npos || text.find("memory") != std::string_view::npos)
        EndForMissingMemory(watch.program.c_str(), watch.language, std::string(text));
    // Any other as LLVM itself ends.
    std::fprintf(stderr, "LLVM ERROR: %s\n", reason ? reason : "");
    std::fflush(stderr);
    std::abort();
}

// A function of LLVM's C interface, wherever it was loaded from: a driver may
// have loaded the library into a scope of its own, where a global lookup
// misses it. Null when no LLVM is loaded.
void* LlvmSymbol(const char* name) {
    if (void* symbol = ::dlsym(RTLD_DEFAULT, name)) return symbol;
    void* handle = nullptr;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) -> int {
            const char* slash = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
            const char* file = slash ? slash + 1 : info->dlpi_name;
            if (!file || std::strncmp(file, "libLLVM", 7) != 0) return 0;
            *static_cast<void**>(found) = ::dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD);
            return *static_cast<void**>(found) ? 1 : 0;
        },
        &handle);
    if (!handle) return nullptr;
    void* symbol = ::dlsym(handle, name);
    ::dlclose(handle);  // the driver keeps it loaded
    return symbol;
}

// An exception nobody caught: std::bad_alloc (Qt throws it where it could not
// allocate, also in its drawing of a video frame) is memory that could not be had.
std::terminate_handler previousTerminate = nullptr;

void EndAtUncaughtException() {
    if (const std::exception_ptr caught = std::current_exception()) {
        try {
            std::rethrow_exception(caught);
        } catch (const std::bad_alloc& e) {
            const LibraryWatch& watch = LibraryWatched();
            EndForMissingMemory(watch.program.c_str(), watch.language, e.what());
        } catch (const std::system_error& e) {
            // std::thread that could not start one (EAGAIN).
            if (e.code() == std::errc::resource_unavailable_try_again) {
                const LibraryWatch& watch = LibraryWatched();
                EndForMissingThread(watch.program.c_str(), watch.language, std::strerror(EAGAIN));
            }
        } catch (...) {
        }
    }
    if (previousTerminate) previousTerminate();
    std::abort();
}

// The lines for the signals that end a program that crashed, made beforehand:
// the handler may only write.
struct CrashLine {
    int signal;
    const char* name;
    std::string line;
};
CrashLine crashLines[] = {{SIGSEGV, "SIGSEGV", {}}, {SIGBUS, "SIGBUS", {}}, {SIGABRT, "SIGABRT", {}},
                          {SIGILL, "SIGILL", {}},   {SIGFPE, "SIGFPE", {}}, {SIGTRAP, "SIGTRAP", {}}};

void NameLimitAtCrash(int signal) {
    for (const CrashLine& c : crashLines)
        if (c.signal == signal && !c.line.empty()) {
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, c.line.data(), c.line.size());
        }
    // The handler was reset: the signal ends the process as it would have.
    ::raise(signal);
}

}  // namespace

void NameLimitAtCrashes(const char* program, StartLanguage language) {
    if (AddressSpaceLimit() == 0) return;
    const bool english = language == StartLanguage::English;
    // The handler runs on a stack of its own: the crash may be this thread's
    // stack, which could not grow under the limit.
    static char crashStack[64 * 1024];
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t own{};
        own.ss_sp = crashStack;
        own.ss_size = sizeof crashStack;
        ::sigaltstack(&own, nullptr);
    }
    for (CrashLine& c : crashLines) {
        c.line = std::string(program) + (english ? ": ended by the signal " : ": vom Signal ") + c.name +
                 (english ? "" : " beendet") + AddressLimitNote(language) + "\n";
        struct sigaction action {};
        action.sa_handler = NameLimitAtCrash;
        action.sa_flags = SA_RESETHAND | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        struct sigaction previous {};
        // A handler of the program's own (none so far) stays.
        if (::sigaction(c.signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL)
            ::sigaction(c.signal, &action, nullptr);
    }
}

void WatchLlvmErrors() {
    static bool installed = false;
    if (installed || AddressSpaceLimit() == 0) return;
    // LLVM is loaded with the GL driver that uses it, when at all: with the
    // first GL context (QMVRUN: the first HTML window's).
    using Handler = void (*)(const char*);
    using Install = void (*)(Handler);
    if (auto install = reinterpret_cast<Install>(LlvmSymbol("LLVMInstallFatalErrorHandler"))) {
        install(EndAtLlvmError);
        installed = true;
    }
}

std::optional<std::string> MemoryFailureIn(const QString& note, StartLanguage language) {
    // Qt's plugin loader: "FILE: failed to map to memory: Cannot allocate memory" (the
    // system's text of ENOMEM in the program's locale).
    if (note.contains(QLatin1String(": failed to map to memory: ")) &&
        note.endsWith(QString::fromLocal8Bit(std::strerror(ENOMEM))))
        return note.toStdString();
    // Under a limit, a library the plugin loader could not map ("Cannot load library
    // FILE: (LIB: failed to map segment from shared object)", the words before dlopen's
    // in the program's language).
    if (AddressSpaceLimit() != 0 && note.contains(QLatin1String(": failed to map segment from shared object)")))
        return note.toStdString();
    // xcb closes the display's connection when it cannot get memory for a reply or an
    // event (XCB_CONN_CLOSED_MEM_INSUFFICIENT). Qt's event thread then guesses at a dead
    // server; its main thread names the code, and Xlib's handler ends the program (exit 1).
    if (note.startsWith(QLatin1String("The X11 connection broke (error 3)")) ||
        (note.startsWith(QLatin1String("The X11 connection broke: ")) && note.endsWith(QLatin1String("(code 3)"))))
        return DisplayConnectionMemoryCause(language);
    // A window whose picture Qt could not allocate has no paint device: its widgets
    // are painted on themselves, which Qt refuses, and the window stays black.
    if (AddressSpaceLimit() != 0 && (note.startsWith(QLatin1String("QWidget::paintEngine: Should no longer be called")) ||
                                     note.startsWith(QLatin1String("QPainter::begin: Paint device returned engine == 0, type: 1"))))
        return language == StartLanguage::English ? "no memory for the picture of a window"
                                                  : "kein Speicher für das Bild eines Fensters";
    return std::nullopt;
}

void WatchLibraryNotes(const char* program, StartLanguage language) {
    LibraryWatch& watch = LibraryWatched();
    watch.program = program;
    watch.language = language;
    if (watch.installed) return;
    watch.installed = true;
    // Once per process (GLib takes one writer); messages GLib passes to its default
    // handler come here too.
    g_log_set_writer_func(WriteGLibLog, nullptr, nullptr);
    previousTerminate = std::set_terminate(EndAtUncaughtException);
}

void FitOpenMpToAddressLimit(void* library) {
    if (AddressSpaceLimit() == 0) return;
    // OpenMP is loaded with the library that uses it (FluidSynth), when at all; the
    // count holds for parallel parts this thread starts, as the sound font's loading.
    using SetThreadCount = void (*)(int);
    if (auto set = reinterpret_cast<SetThreadCount>(::dlsym(library ? library : RTLD_DEFAULT, "omp_set_num_threads")))
        set(1);
}

}  // namespace plat
