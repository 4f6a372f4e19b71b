#pragma once
// What every program does first: before its QApplication is made (the display)
// and right after.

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

// Called before the QApplication is made. True when a display of the window
// system Qt will take (-platform, else QT_QPA_PLATFORM, else Wayland in a
// Wayland session, then X) answers; other platforms (offscreen, vnc ...) are
// left to Qt. Else one line on stderr naming the program, each display and the
// cause, and false (the program exits with kExitNoDisplay). Should Qt still
// fail to start its window system, the same line ends the program with that
// code instead of Qt's abort; Qt's notes meanwhile wait for PrepareProgramStart.
bool DisplayReachable(const char* program, int argc, char** argv,
                      StartLanguage language = StartLanguage::German);

// Qt's notes held since DisplayReachable are passed on; a fault of Qt is Qt's own again.
void EndDisplayStart();

// UseRegularFilesOnly (platform/fs: a device, FIFO or socket in a file's place
// is refused and never waited on), EndDisplayStart, IgnoreFileSizeSignal,
// PassActivationToModalWindows, ShowTextsAsTheyStand, then the screen check: on
// a screen that cannot be painted, one line on stderr naming the program, and
// false (the program exits with kExitScreenUnusable).
bool PrepareProgramStart(const char* program, StartLanguage language = StartLanguage::German);

inline constexpr int kExitScreenUnusable = 3;
inline constexpr int kExitNoDisplay = 4;

}  // namespace plat
