/*
 * Fills one record with facts about the surroundings and answers the platform questions with
 * constants. Refresh reads the regional profile, program folder, screen and system folders in one
 * pass, and the constructor runs it. GlobalInfo builds the shared record on its first call, so
 * later changes show only after another Refresh.
 */
#include "foundation/SysInfo.h"

#include <QCoreApplication>
#include <cstring>

#include "foundation/Paths.h"
#include "fs/Folders.h"
#include "store/Profile.h"
#include "sys/Screen.h"

namespace {
void TakeFirstChar(char (&field)[2], const std::string& value) {
    field[0] = value.empty() ? '\0' : value[0];
    field[1] = '\0';
}
}  // namespace

TInfoStruct::TInfoStruct() { Refresh(); }

void TInfoStruct::Refresh() {
    TakeFirstChar(DateSeparator, plat::GetProfileString("intl", "sDate", "."));
    TakeFirstChar(DecimalSeparator, plat::GetProfileString("intl", "sDecimal", ","));
    TakeFirstChar(TimeSeparator, plat::GetProfileString("intl", "sTime", ","));
    Instance = QCoreApplication::instance() ? 1 : 0;

    SystemFolder.clear();
    ProgramFolder = GetProgramDir();
    // Leaves room for the terminator: a 300-byte folder is cut to n = 259 and the zero goes to
    // index 259, the last one.
    const size_t n = std::min(ProgramFolder.size(), sizeof ProgramFolderBuffer - 1);
    std::memcpy(ProgramFolderBuffer, ProgramFolder.data(), n);
    ProgramFolderBuffer[n] = '\0';

    const plat::ScreenMetrics m = plat::GetScreenMetrics();
    ScreenWidth = m.width;
    ScreenHeight = m.height;
    ColorBits = m.colorBits;

    const std::string system = plat::SystemFolder();
    // A path of 256 bytes or more counts as unknown; IsCtl3dAvailable then answers false without a
    // file test.
    SystemFolderValid = !system.empty() && system.size() < 256;
    if (SystemFolderValid) SystemFolder = system;

    std::string windows = plat::WindowsFolder();
    if (!windows.empty() && windows.size() < 256) {
        AddTrailingBackslash(windows);
        WindowsFolder = windows;
    }
}

bool TInfoStruct::IsCtl3dAvailable() const {
    return SystemFolderValid && FileExists(SystemFolder + "\\CTL3DV2.DLL");
}

TInfoStruct& GlobalInfo() {
    static TInfoStruct info;
    return info;
}

bool IsWindowsNT() { return true; }
bool IsWindows9x() { return false; }
bool IsWin32s() { return false; }

std::string& HelpFileName() {
    static std::string name;
    return name;
}
