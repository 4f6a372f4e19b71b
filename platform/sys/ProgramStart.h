#pragma once
// What every program does first: before its QApplication is made (the display)
// and right after.
#include <string>

class QString;

namespace plat {

// A write past the file-size limit (ulimit -f) then fails with EFBIG and is
// reported like any failed write, instead of ending the process by SIGXFSZ.
// Tools without windows call this alone.
void IgnoreFileSizeSignal();

// True when the screen has more than 8 bits per pixel: Qt has no paint engine
// for an 8-bit (palette) window, which stays black.
bool ScreenCanPaint();

// The language of the start-up lines: the program's own.
enum class StartLanguage { German, English };

// Called before the QApplication is made. First FitMallocToAddressLimit; then true when a display of the window
// system Qt will take (-platform, else QT_QPA_PLATFORM, else Wayland in a
// Wayland session, then X) answers; other platforms (offscreen, vnc ...) are
// left to Qt. Else one line on stderr naming the program, each display and the
// cause, and false (the program exits with kExitNoDisplay). Should Qt still
// fail to start its window system, the same line (with AddressLimitNote) ends
// the program with that code instead of Qt's abort; Qt's notes meanwhile wait
// for PrepareProgramStart.
bool DisplayReachable(const char* program, int argc, char** argv,
                      StartLanguage language = StartLanguage::German);

// Qt's notes held since DisplayReachable are passed on; a fault of Qt is Qt's own again.
void EndDisplayStart();

// "; der Adressraum ist auf N KiB begrenzt (ulimit -v)" (English: "; the address
// space is limited to N KiB (ulimit -v)") under such a limit, else empty: the
// start-up lines about what Qt could not start name it.
std::string AddressLimitNote(StartLanguage language);

// Under a limit of the address space (ulimit -v) malloc keeps two arenas at most:
// each further one reserves 64 MiB of it, one for nearly every thread, which
// leaves no room for the stack of the next thread. Before any thread starts.
void FitMallocToAddressLimit();

// A thread Qt cannot start is not reported to the code that waits for it (the
// parts of a drawing given to the thread pool, the D-Bus connection at the
// first window), which then waits for ever. Qt's note of it (IsThreadStartFailure)
// ends the program instead: one line on stderr naming the program and the cause
// in the system's words, with the limit of the address space when there is
// one, and the process ends at once with kExitNoThreads.
bool IsThreadStartFailure(const QString& note);
[[noreturn]] void EndForThreadStartFailure(const char* program, StartLanguage language, const QString& note);
// Watches Qt's notes for it from now on (DisplayReachable's hold watches before).
void WatchThreadStarts(const char* program, StartLanguage language);

// Qt draws large fills, scalings and conversions in parts on its global thread
// pool and waits for every part. Every thread of the pool is started here once
// and kept for the whole run (under a limit of the address space with stacks of
// 1 MiB), so drawing never needs a new thread later.
void StartDrawingThreads();

// UseRegularFilesOnly (platform/fs: a device, FIFO or socket in a file's place
// is refused and never waited on), EndDisplayStart, WatchThreadStarts,
// StartDrawingThreads, IgnoreFileSizeSignal,
// PassActivationToModalWindows, ShowTextsAsTheyStand, then the screen check: on
// a screen that cannot be painted, one line on stderr naming the program, and
// false (the program exits with kExitScreenUnusable).
bool PrepareProgramStart(const char* program, StartLanguage language = StartLanguage::German);

inline constexpr int kExitScreenUnusable = 3;
inline constexpr int kExitNoDisplay = 4;
inline constexpr int kExitNoThreads = 5;

}  // namespace plat
