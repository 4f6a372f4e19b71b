#pragma once
// Start-up of the player: which runtime file to show, the pre-read of its
// header and options that decides the frame, the media checks.
#include <QFlags>
#include <Qt>
#include <optional>
#include <string>

#include "core/BookOptions.h"
#include "sys/Screen.h"

// One of two names "A,B": A at 256 colours or fewer, else B; a single name
// at any depth. Empty when both are blank.
std::string ChooseAutostartFile(const std::string& value, int colorBits);

// What "QMVRUN32.INI" beside the program says.
struct TAutostart {
    bool IniExists = false;
    std::string File;      // Windows form, drive and folder made whole
    std::string TaskName;  // the application title
};
TAutostart ReadAutostart(const std::string& programFolder, const plat::ScreenMetrics& screen);

// The runtime file's header, book options and the first page's own options.
struct TPreRead {
    bool FileOk = false;  // the page table carries the runtime magic
    TBookStructOptions Options;
    bool FirstPageHasOptions = false;
    int32_t FirstPageFlags = 0;
};
TPreRead PreReadRuntimeFile(const std::string& path, bool nativePath);

// The frame's rectangle for the pre-read options.
plat::TRect FrameGeometry(const TBookStructOptions& options, const plat::ScreenMetrics& screen);

// The main frame's window style from the book flags: a popup, with a caption
// (0x8, not 0x40000) and its minimise (0x8000), maximise (0x10000) and system
// menu (0x20000) boxes; topmost with 0x4000 unless 0x40. Resizable with 0x4.
struct TFrameStyle {
    Qt::WindowFlags Flags;
    bool Resizable = false;
};
TFrameStyle FrameStyle(const TBookStructOptions& options);

// Media checks with the texts of "MESSAGES"; false when a box was cancelled.
struct TMediaProbe {
    bool Wave = true;
    bool Video = true;
    bool Midi = true;
};
TMediaProbe ProbeMedia();
bool RunMediaChecks(const std::string& iniPath, const TMediaProbe& probe, const plat::ScreenMetrics& screen,
                    const std::string& programFolder);
