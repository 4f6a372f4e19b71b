#include "sys/ProgramStart.h"

#include "fs/FileOps.h"
#include "sys/PlainText.h"
#include "sys/WindowOwner.h"

#include <signal.h>

#include <csignal>
#include <cstdio>

#include <QGuiApplication>
#include <QScreen>

namespace plat {

namespace {
// Deeper than the palette screens Qt cannot paint on.
constexpr int kLowestPaintableDepth = 15;

void OnBrokenPipe(int) {}
}  // namespace

void IgnoreBrokenPipeSignal() {
    struct sigaction old{};
    if (::sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    struct sigaction act{};
    act.sa_handler = OnBrokenPipe;
    act.sa_flags = SA_RESTART;
    sigemptyset(&act.sa_mask);
    ::sigaction(SIGPIPE, &act, nullptr);
}

bool ScreenCanPaint() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return !screen || screen->depth() >= kLowestPaintableDepth;
}

bool PrepareProgramStart(const char* program, StartLanguage language) {
    UseRegularFilesOnly();
    EndDisplayStart();
    WatchThreadStarts(program, language);
    WatchLlvmErrors();
    StartDrawingThreads();
    WatchDisplayConnection(program, language);
    WatchDisplayLoss(program, language);
    IgnoreFileSizeSignal();
    PassActivationToModalWindows();
    ShowTextsAsTheyStand();
    if (ScreenCanPaint()) return true;
    std::fprintf(stderr,
                 language == StartLanguage::English
                     ? "%s: cannot draw on a screen of %d bits per pixel; it needs a screen of 16 bits or more\n"
                     : "%s: kann nicht auf einem Bildschirm mit %d Bit je Pixel zeichnen; "
                       "es braucht einen mit 16 Bit oder mehr\n",
                 program, QGuiApplication::primaryScreen()->depth());
    return false;
}

}  // namespace plat

#if defined(__SANITIZE_ADDRESS__)
// Sanitized programs leave every library loaded. LeakSanitizer checks at exit,
// after Qt has closed the X display and Mesa has unloaded its driver with it;
// memory the driver's globals still held would be reported as leaked, under a
// frame it cannot name. Kept loaded, the driver's globals are still seen.
extern "C" int dlclose(void*) { return 0; }
#endif
