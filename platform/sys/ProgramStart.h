#pragma once
// What every program does right after its QApplication is made.

namespace plat {

// A write past the file-size limit (ulimit -f) then fails with EFBIG and is
// reported like any failed write, instead of ending the process by SIGXFSZ.
// Tools without windows call this alone.
void IgnoreFileSizeSignal();

// True when the screen has more than 8 bits per pixel: Qt has no paint engine
// for an 8-bit (palette) window, which stays black.
bool ScreenCanPaint();

// UseRegularFilesOnly (platform/fs: a device, FIFO or socket in a file's place
// is refused and never waited on), IgnoreFileSizeSignal,
// PassActivationToModalWindows, ShowTextsAsTheyStand, then
// the screen check: on a screen that cannot be painted, one line on stderr
// naming the program, and false (the program exits with kExitScreenUnusable).
bool PrepareProgramStart(const char* program);

inline constexpr int kExitScreenUnusable = 3;

}  // namespace plat
