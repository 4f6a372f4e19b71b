#pragma once
// What every program does first: before its QApplication is made (the display)
// and right after.
#include <optional>
#include <string>
#include <string_view>

class QString;

namespace plat {

// A write past the file-size limit (ulimit -f) then fails with EFBIG and is
// reported like any failed write, instead of ending the process by SIGXFSZ.
// Tools without windows call this alone.
void IgnoreFileSizeSignal();

// A write to a pipe whose reader has gone (standard error read by a log reader
// that ended, as `ssh -X host prog 2>&1 | tee log` when the link drops) then
// fails with EPIPE instead of ending the process by SIGPIPE, so a line no one
// can read never stops a close. The handler does nothing, so programs started
// from ours get SIGPIPE's default again; one the program was started to ignore
// stays ignored. First in DisplayReachable (the tools keep SIGPIPE as a stop).
void IgnoreBrokenPipeSignal();

// True when the screen has more than 8 bits per pixel: Qt has no paint engine
// for an 8-bit (palette) window, which stays black.
bool ScreenCanPaint();

// The language of the start-up lines: the program's own.
enum class StartLanguage { German, English };

// Called before the QApplication is made. First IgnoreBrokenPipeSignal, FitMallocToAddressLimit,
// FitOpenMpToAddressLimit, WatchLibraryNotes and NameLimitAtCrashes; then true when a display of the window
// system Qt will take (QT_QPA_PLATFORM, else Wayland in a
// Wayland session, then X) answers; other platforms (offscreen, vnc ...) are
// left to Qt. Else one line on stderr naming the program, each display and the
// cause, and false (the program exits with kExitNoDisplay). Should Qt still
// fail to start its window system, the same line (with AddressLimitNote) ends
// the program with that code instead of Qt's abort; Qt's notes meanwhile wait
// for PrepareProgramStart.
bool DisplayReachable(const char* program, StartLanguage language = StartLanguage::German);

// Qt's notes held since DisplayReachable are passed on; a fault of Qt is Qt's own again.
void EndDisplayStart();

// The limit of the address space (ulimit -v) in bytes, 0 when there is none.
unsigned long long AddressSpaceLimit();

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
// The same line for a cause in the system's words ("Resource temporarily unavailable").
[[noreturn]] void EndForMissingThread(const char* program, StartLanguage language, const std::string& cause);

// Memory Qt could not get, from its note, as the line names it: a plugin it
// could not map for lack of memory (the note as it stands), and, under a limit of
// the address space, a window painted without the picture Qt keeps for it
// (whose memory it could not get: the window would stay black).
std::optional<std::string> MemoryFailureIn(const QString& note, StartLanguage language);
// One line on stderr, "PROGRAM: nicht genug Speicher: CAUSE" with the limit of the
// address space when there is one, and the process ends at once with kExitNoMemory.
[[noreturn]] void EndForMissingMemory(const char* program, StartLanguage language, const std::string& cause);
// That line, with its line feed.
std::string MissingMemoryLine(const char* program, StartLanguage language, const std::string& cause);

// Under a limit of the address space, a thread of its own looks at the display's
// connection a few times a second: when xcb closed it for want of memory (Qt then
// waits for ever for a reply, or guesses at a dead server), the program ends as
// EndForMissingMemory does, with DisplayConnectionMemoryCause. In PrepareProgramStart.
void WatchDisplayConnection(const char* program, StartLanguage language);
std::string DisplayConnectionMemoryCause(StartLanguage language);

// The X server gone under a running program (stopped with its session, the
// link of `ssh -X` or VNC cut, Xvfb ended): instead of Qt's "The X11 connection
// broke" and exit(1), which lose what the program writes at its close, the
// program ends by that close. From PrepareProgramStart on, under X, a
// connection xcb reports broken (not one closed for want of memory) is the
// display's loss: once, on the UI thread, one line on stderr naming the program
// and the display ("QMVRUN: die Anzeige ging verloren: X-Display ":5"", English
// "the display went away"), then the close CloseOnSignals or CloseOnDisplayLoss
// set is posted as a signal is. Message boxes are lines from then on
// (TellWithoutDisplay), Xlib calls on the dead connection do nothing, and
// however the program then ends, it exits with kExitDisplayLost.
void WatchDisplayLoss(const char* program, StartLanguage language);
bool DisplayLost();
// After the close of a program whose display is lost (DisplayLost): ends with
// kExitDisplayLost before any window is torn down (a GL surface's teardown
// would talk to the dead display).
[[noreturn]] void EndAsDisplayLost();
// Work done however the program ends, once (removing its temporary files): at
// the application's end, as Qt's post routines run, and also when the
// display's loss ends it without that teardown. Newest first; a routine must
// not touch the display.
void AtProgramEnd(void (*routine)());
// "PROGRAM: TEXT" on stderr; TEXT in Windows-1252 bytes, its line breaks as spaces.
void TellWithoutDisplay(std::string_view text);
// The X display as the start-up lines name it (X-Display ":5").
std::string XDisplayLabel(StartLanguage language);

// From DisplayReachable on, GLib's log (GStreamer's and GLib's own messages, also
// from their threads) is watched as Qt's notes are: a thread GLib cannot start
// ("Error creating thread: CAUSE"; GStreamer then waits for ever for the task it
// was to run) ends the program as EndForMissingThread does, memory g_malloc cannot
// get ("failed to allocate N bytes", which GLib would end with a trap) as
// EndForMissingMemory does. Every message is written as before. So does a
// std::bad_alloc nobody caught (Qt throws it where it could not allocate), which
// would end the program by abort.
void WatchLibraryNotes(const char* program, StartLanguage language);

// Under a limit of the address space, a crash (SIGSEGV, SIGBUS, SIGABRT, SIGILL,
// SIGFPE, SIGTRAP: a library that did not check memory it could not get) ends the
// program as before, after one line naming the signal and the limit
// ("QMVRUN: vom Signal SIGSEGV beendet; der Adressraum ist auf N KiB begrenzt
// (ulimit -v)"). In DisplayReachable.
void NameLimitAtCrashes(const char* program, StartLanguage language);
// Under such a limit, LLVM's error for memory it cannot get (Mesa's software
// renderer compiles with LLVM; "Unable to allocate section memory!", which
// aborted) ends the program as EndForMissingMemory does; any other error of
// LLVM ends it as before. In PrepareProgramStart, and again once a GL context
// has loaded the driver; from the first call that finds LLVM on, nothing more.
void WatchLlvmErrors();

// Under a limit of the address space OpenMP (FluidSynth loads a sound font's
// samples in parallel) runs its parallel parts on the calling thread alone: each
// of its threads would reserve a stack of the stack limit (mostly 8 MiB), and a
// thread it cannot start ends the process at once (exit 1). First in DisplayReachable
// for the libraries loaded then; library: one opened later with dlopen, whose
// OpenMP is fitted so on the calling thread.
void FitOpenMpToAddressLimit(void* library = nullptr);
// Watches Qt's notes for it from now on (DisplayReachable's hold watches before).
void WatchThreadStarts(const char* program, StartLanguage language);

// Qt draws large fills, scalings and conversions in parts on its global thread
// pool and waits for every part. Every thread of the pool is started here once
// and kept for the whole run (under a limit of the address space with stacks of
// 1 MiB), so drawing never needs a new thread later.
void StartDrawingThreads();

// UseRegularFilesOnly (platform/fs: a device, FIFO or socket in a file's place
// is refused and never waited on), EndDisplayStart, WatchThreadStarts,
// WatchLlvmErrors, StartDrawingThreads, WatchDisplayConnection, WatchDisplayLoss, IgnoreFileSizeSignal,
// PassActivationToModalWindows, ShowTextsAsTheyStand, then the screen check: on
// a screen that cannot be painted, one line on stderr naming the program, and
// false (the program exits with kExitScreenUnusable).
bool PrepareProgramStart(const char* program, StartLanguage language = StartLanguage::German);

inline constexpr int kExitScreenUnusable = 3;
inline constexpr int kExitNoDisplay = 4;
inline constexpr int kExitNoThreads = 5;
inline constexpr int kExitNoMemory = 6;
inline constexpr int kExitDisplayLost = 7;

}  // namespace plat
