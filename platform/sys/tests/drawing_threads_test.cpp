#include <dlfcn.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <string>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QThread>
#include <QWidget>

#include "sys/ProgramStart.h"

namespace plat {
namespace {

// The address space in use now, in bytes.
unsigned long long AddressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Leaves 8 MiB of address space: no thread with a stack of the usual 8 MiB starts.
void LimitAddressSpaceToWhatIsUsed() {
    const rlim_t cap = AddressSpaceInUse() + (8ull << 20);
    const rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
}

// A fill large enough that Qt draws it in parts on its thread pool, and a smooth
// scaling; true when both drew.
bool DrawLargeGradientAndScaling(QImage& target, const QImage& source) {
    QPainter p(&target);
    QLinearGradient gradient(0, 0, 0, target.height());
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::white);
    p.fillRect(target.rect(), gradient);
    const bool filled = target.pixelColor(0, target.height() - 1) != QColor(Qt::black);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, target.width() - 24, target.height() - 24), source);
    p.end();
    return filled && target.pixelColor(500, 500) == QColor(Qt::red);
}

// A limit far above what is used: the lines name it.
void LimitAddressSpaceGenerously() {
    const rlim_t cap = AddressSpaceInUse() + (1ull << 30);
    const rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
}

class DrawingThreads : public ::testing::Test {
protected:
    // A child of its own: no pool thread of the test process is counted there.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The threads of the pool started at start serve every later drawing: with no
// room left for another thread's stack, large fills and scalings still end.
TEST_F(DrawingThreads, DrawingAfterTheStartNeedsNoNewThread) {
    EXPECT_EXIT(
        {
            WatchThreadStarts("Test", StartLanguage::German);
            StartDrawingThreads();
            QImage target(1024, 1024, QImage::Format_RGB32);
            target.fill(Qt::black);
            QImage source(512, 512, QImage::Format_RGB32);
            source.fill(Qt::red);
            LimitAddressSpaceToWhatIsUsed();
            bool drawn = true;
            for (int i = 0; i < 3; ++i) drawn = DrawLargeGradientAndScaling(target, source) && drawn;
            std::_Exit(drawn ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A thread Qt cannot start ends the program with one line naming the cause and
// the limit, instead of leaving whoever waits for it waiting for ever.
TEST_F(DrawingThreads, ThreadThatCannotStartEndsTheProgramWithOneLine) {
    const struct {
        StartLanguage language;
        const char* line;
    } cases[] = {
        {StartLanguage::German,
         "Test: kann keinen Thread starten: [^;\n]+; der Adressraum ist auf [0-9]+ KiB begrenzt \\(ulimit -v\\)\n"},
        {StartLanguage::English,
         "Test: cannot start a thread: [^;\n]+; the address space is limited to [0-9]+ KiB \\(ulimit -v\\)\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                WatchThreadStarts("Test", c.language);
                LimitAddressSpaceToWhatIsUsed();
                QThread thread;
                thread.setStackSize(64u << 20);
                thread.start();
                thread.wait();
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(kExitNoThreads), c.line);
    }
}

// A thread GLib cannot start (g_thread_new ends the program with a trap) ends it
// with the one line instead.
TEST_F(DrawingThreads, ThreadGLibCannotStartEndsTheProgramWithOneLine) {
    EXPECT_EXIT(
        {
            WatchLibraryNotes("Test", StartLanguage::German);
            LimitAddressSpaceToWhatIsUsed();
            g_thread_unref(g_thread_new("worker", [](gpointer) -> gpointer { return nullptr; }, nullptr));
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(kExitNoThreads),
        "Test: kann keinen Thread starten: [^;\n]+; der Adressraum ist auf [0-9]+ KiB begrenzt \\(ulimit -v\\)\n");
}

// What the libraries write to GLib's log: a thread or memory they could not get
// ends the program with one line naming it and the limit; anything else is
// written as before and the program goes on.
TEST_F(DrawingThreads, GLibLogOfMissingThreadsAndMemoryEndsTheProgram) {
    const struct {
        StartLanguage language;
        const char* domain;
        GLogLevelFlags level;
        const char* message;
        int exit;
        const char* line;
    } cases[] = {
        // GStreamer's task pool, whose task then never runs
        {StartLanguage::German, "GStreamer", G_LOG_LEVEL_WARNING,
         "failed to create thread: Error creating thread: Resource temporarily unavailable", kExitNoThreads,
         "Test: kann keinen Thread starten: Resource temporarily unavailable; der Adressraum ist auf [0-9]+ KiB "
         "begrenzt \\(ulimit -v\\)\n"},
        {StartLanguage::English, "GStreamer", G_LOG_LEVEL_WARNING,
         "failed to create thread: Error creating thread: Resource temporarily unavailable", kExitNoThreads,
         "Test: cannot start a thread: Resource temporarily unavailable; the address space is limited to [0-9]+ KiB "
         "\\(ulimit -v\\)\n"},
        // g_malloc
        {StartLanguage::German, "GLib", G_LOG_LEVEL_ERROR, "../../../glib/gmem.c:136: failed to allocate 28951 bytes",
         kExitNoMemory,
         "Test: nicht genug Speicher: failed to allocate 28951 bytes; der Adressraum ist auf [0-9]+ KiB begrenzt "
         "\\(ulimit -v\\)\n"},
        {StartLanguage::English, "GLib", G_LOG_LEVEL_ERROR, "../../../glib/gmem.c:136: failed to allocate 28951 bytes",
         kExitNoMemory,
         "Test: out of memory: failed to allocate 28951 bytes; the address space is limited to [0-9]+ KiB "
         "\\(ulimit -v\\)\n"},
        // an ordinary warning, and a failed allocation that is only a warning, stay as they were
        {StartLanguage::German, "GStreamer", G_LOG_LEVEL_WARNING, "pad not linked", 0, "GStreamer-WARNING.*pad not linked"},
        {StartLanguage::German, "Gst", G_LOG_LEVEL_WARNING, "failed to allocate 4 bytes of a pool", 0,
         "Gst-WARNING.*failed to allocate 4 bytes of a pool"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                WatchLibraryNotes("Test", c.language);
                LimitAddressSpaceGenerously();
                g_log(c.domain, c.level, "%s", c.message);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(c.exit), c.line)
            << c.message;
    }
}

// A std::bad_alloc nobody catches ends the program with the memory line; any
// other exception ends it as before.
TEST_F(DrawingThreads, UncaughtBadAllocEndsTheProgramWithTheMemoryLine) {
    EXPECT_EXIT(
        {
            WatchLibraryNotes("Test", StartLanguage::German);
            LimitAddressSpaceGenerously();
            // escaping a thread's function: std::terminate
            std::thread([] { throw std::bad_alloc(); }).join();
        },
        ::testing::ExitedWithCode(kExitNoMemory),
        "Test: nicht genug Speicher: std::bad_alloc; der Adressraum ist auf [0-9]+ KiB begrenzt \\(ulimit -v\\)\n");
    EXPECT_EXIT(
        {
            WatchLibraryNotes("Test", StartLanguage::German);
            std::thread([] { throw std::runtime_error("anders"); }).join();
        },
        ::testing::KilledBySignal(SIGABRT), "anders");
    // A thread std::thread could not start ends the program as any thread that
    // could not start does.
    EXPECT_EXIT(
        {
            WatchLibraryNotes("Test", StartLanguage::German);
            LimitAddressSpaceGenerously();
            std::thread([] {
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                        "thread");
            }).join();
        },
        ::testing::ExitedWithCode(kExitNoThreads),
        "Test: kann keinen Thread starten: Resource temporarily unavailable; der Adressraum ist auf [0-9]+ KiB "
        "begrenzt \\(ulimit -v\\)\n");
}

// Qt's notes of memory it could not get: a plugin it cannot map, a display
// connection xcb closed for want of memory, and under a limit a window painted
// without its picture (here: painted outside its paint event, which gives the
// same note); without a limit that note stays a note.
TEST_F(DrawingThreads, QtNotesOfMissingMemoryEndTheProgram) {
    const std::string noMemory = std::strerror(ENOMEM);
    EXPECT_EXIT(
        {
            WatchThreadStarts("Test", StartLanguage::German);
            qWarning("/usr/lib/plugins/libqgif.so: failed to map to memory: %s", noMemory.c_str());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(kExitNoMemory),
        "Test: nicht genug Speicher: /usr/lib/plugins/libqgif.so: failed to map to memory: " + noMemory + "\n");
    EXPECT_EXIT(
        {
            WatchThreadStarts("Test", StartLanguage::English);
            qWarning("/usr/lib/plugins/libqgif.so: failed to map to memory: No such device");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "failed to map to memory: No such device");
    // A library the plugin loader could not map, in Qt's words or translated:
    // memory under a limit only.
    for (const char* unmapped :
         {"Cannot load library /usr/lib/multimedia/libffmpegmediaplugin.so: (libavcodec.so.59: failed to map "
          "segment from shared object)",
          "Die Bibliothek /usr/lib/multimedia/libffmpegmediaplugin.so kann nicht geladen werden: (libavcodec.so.59: "
          "failed to map segment from shared object)"}) {
        EXPECT_EXIT(
            {
                WatchThreadStarts("Test", StartLanguage::German);
                LimitAddressSpaceGenerously();
                qWarning("%s", unmapped);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(kExitNoMemory),
            "Test: nicht genug Speicher: .*/libffmpegmediaplugin.so.*\\(libavcodec.so.59: failed to map segment "
            "from shared object\\); der Adressraum ist auf [0-9]+ KiB begrenzt \\(ulimit -v\\)\n")
            << unmapped;
        EXPECT_EXIT(
            {
                WatchThreadStarts("Test", StartLanguage::German);
                qWarning("%s", unmapped);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "failed to map segment from shared object")
            << unmapped;
    }
    // xcb's own memory failure in both of Qt's words, with or without a limit;
    // another broken connection stays Qt's.
    const struct {
        const char* note;
        int exit;
        const char* line;
    } connections[] = {
        {"The X11 connection broke (error 3). Did the X11 server die?", kExitNoMemory,
         "Test: nicht genug Speicher: die Verbindung zum X-Server bekam keinen Speicher\n"},
        {"The X11 connection broke: Out of memory (code 3)", kExitNoMemory,
         "Test: nicht genug Speicher: die Verbindung zum X-Server bekam keinen Speicher\n"},
        {"The X11 connection broke (error 1). Did the X11 server die?", 0, "error 1"},
        {"The X11 connection broke: Error (code 1)", 0, "code 1"},
    };
    for (const auto& c : connections)
        EXPECT_EXIT(
            {
                WatchThreadStarts("Test", StartLanguage::German);
                qWarning("%s", c.note);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(c.exit), c.line)
            << c.note;
    const auto paintOutside = [] {
        QWidget widget;
        widget.resize(20, 20);
        QPainter painter(&widget);
    };
    EXPECT_EXIT(
        {
            WatchThreadStarts("Test", StartLanguage::English);
            LimitAddressSpaceGenerously();
            paintOutside();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(kExitNoMemory),
        "Test: out of memory: no memory for the picture of a window; the address space is limited to [0-9]+ KiB "
        "\\(ulimit -v\\)\n");
    EXPECT_EXIT(
        {
            WatchThreadStarts("Test", StartLanguage::English);
            paintOutside();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "QWidget::paintEngine: Should no longer be called");
}

// Calls itself until the stack ends.
[[gnu::noinline]] int Deeper(int depth) {
    volatile char frame[4096];
    frame[depth % sizeof frame] = 1;
    int (*volatile next)(int) = Deeper;
    return next(depth + 1) + frame[0];
}

// LLVM's report of an error it cannot go on from, as the GL driver's
// compiler makes it: loaded into a scope of its own, as a driver loads it.
void ReportLlvmError(const char* reason) {
    for (int version = 25; version >= 11; --version) {
        const std::string name = "libLLVM-" + std::to_string(version) + ".so.1";
        if (void* llvm = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            WatchLlvmErrors();
            using Report = void (*)(const char*, bool);
            if (auto report = reinterpret_cast<Report>(::dlsym(llvm, "_ZN4llvm18report_fatal_errorEPKcb")))
                report(reason, false);
        }
    }
    std::fputs("no LLVM\n", stderr);
    std::_Exit(3);
}

// Under a limit LLVM's error for memory it could not get ends the program with
// the memory line; another error of LLVM ends it as LLVM does.
TEST_F(DrawingThreads, LlvmMemoryErrorEndsTheProgramWithTheMemoryLine) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a limit of the address space leaves the sanitizer no room";
#endif
    EXPECT_EXIT(
        {
            WatchLibraryNotes("Test", StartLanguage::German);
            LimitAddressSpaceGenerously();
            ReportLlvmError("Unable to allocate section memory!");
        },
        ::testing::ExitedWithCode(kExitNoMemory),
        "Test: nicht genug Speicher: Unable to allocate section memory!; der Adressraum ist auf [0-9]+ KiB "
        "begrenzt \\(ulimit -v\\)\n");
    EXPECT_EXIT(
        {
            WatchLibraryNotes("Test", StartLanguage::German);
            LimitAddressSpaceGenerously();
            ReportLlvmError("Invalid bitcode");
        },
        ::testing::KilledBySignal(SIGABRT), "LLVM ERROR: Invalid bitcode\n");
}

// Under a limit a crash still ends the program by its signal, after one line
// naming the signal and the limit; without a limit nothing is added.
TEST_F(DrawingThreads, CrashUnderALimitNamesTheSignalAndTheLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own handler reports crashes";
#endif
    const struct {
        StartLanguage language;
        int signal;
        const char* line;
    } cases[] = {
        {StartLanguage::German, SIGSEGV,
         "Test: vom Signal SIGSEGV beendet; der Adressraum ist auf [0-9]+ KiB begrenzt \\(ulimit -v\\)\n"},
        {StartLanguage::English, SIGABRT,
         "Test: ended by the signal SIGABRT; the address space is limited to [0-9]+ KiB \\(ulimit -v\\)\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                LimitAddressSpaceGenerously();
                NameLimitAtCrashes("Test", c.language);
                ::raise(c.signal);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(c.signal), c.line);
    }
    // The main thread's stack that cannot grow any further: the line still comes.
    EXPECT_EXIT(
        {
            LimitAddressSpaceGenerously();
            NameLimitAtCrashes("Test", StartLanguage::German);
            std::_Exit(Deeper(0));
        },
        ::testing::KilledBySignal(SIGSEGV), cases[0].line);
    EXPECT_EXIT(
        {
            NameLimitAtCrashes("Test", StartLanguage::German);
            std::fputs("no limit\n", stderr);
            ::raise(SIGSEGV);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGSEGV), "no limit\n$");
}

}  // namespace
}  // namespace plat
