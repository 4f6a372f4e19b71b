#pragma once
// Start-up of the player: which runtime file to show, the pre-read of its
// header and options that decides the frame, the media checks.
#include <QFlags>
#include <Qt>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/BookOptions.h"
#include "core/ObjectWindow.h"
#include "sys/ProgramCall.h"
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

// QMVRUN's options and usage (plat::ReadProgramCall, before any window system).
const plat::ProgramCall& PlayerCall();
// The entry the program's operands name (all of them joined by blanks),
// native and absolute; File is empty when nothing is there.
struct TCommandLine {
    std::string Given;  // the arguments joined
    std::filesystem::path File;
};
TCommandLine ReadCommandLine(const std::vector<std::string>& args);

// The runtime file's header, book options and the first page's own options.
struct TPreRead {
    bool FileOk = false;  // the page table carries the runtime magic
    std::string Cause;    // why not, in German (1252)
    TBookStructOptions Options;
    bool FirstPageHasOptions = false;
    int32_t FirstPageFlags = 0;
};
TPreRead PreReadRuntimeFile(const std::string& path, bool nativePath);
// "Kann Datei nicht laden!" with the file's native path and the cause.
std::string LoadFailureMessage(const std::filesystem::path& native, const std::string& cause);

// The frame's rectangle for the pre-read options.
plat::TRect FrameGeometry(const TBookStructOptions& options, const plat::ScreenMetrics& screen);

// Media checks with the texts of "MESSAGES"; false when a box was cancelled.
struct TMediaProbe {
    bool Wave = true;
    bool Video = true;
    bool Midi = true;
};
TMediaProbe ProbeMedia();
bool RunMediaChecks(const std::string& iniPath, const TMediaProbe& probe, const plat::ScreenMetrics& screen,
                    const std::string& programFolder);
