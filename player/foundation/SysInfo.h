#pragma once
// Facts about the surroundings: screen, folders, regional separators, the
// platform test, unit factors and the default help-file name.
#include <cstdint>
#include <string>

class TInfoStruct {
public:
    TInfoStruct();
    // Takes a fresh snapshot of every field.
    void Refresh();
    // CTL3DV2.DLL in the system folder.
    bool IsCtl3dAvailable() const;

    char ProgramFolderBuffer[260] = {};  // with trailing backslash
    int32_t ScreenWidth = 0;
    int32_t ScreenHeight = 0;
    int32_t ColorBits = 0;
    uintptr_t Instance = 0;     // 1 while an application object exists
    std::string SystemFolder;   // no trailing backslash; empty when unknown
    std::string WindowsFolder;  // one trailing backslash
    std::string ProgramFolder;
    int32_t SystemFolderValid = 0;
    char DateSeparator[2] = {};
    char DecimalSeparator[2] = {};
    char TimeSeparator[2] = {};
};

// The process-wide record, made and filled on first use.
TInfoStruct& GlobalInfo();

// The platform family: the NT line.
bool IsWindowsNT();
bool IsWindows9x();
bool IsWin32s();

// Default help file of help buttons; empty unless someone sets it.
std::string& HelpFileName();

// A point is 1/72.27 inch; a tenth point is the font record's size unit.
inline double InchesToMillimeters(double v) { return v * 25.4; }
inline double MillimetersToInches(double v) { return v * 0.03937; }
inline double InchesToTenthPoints(double v) { return v * 722.7; }
inline double TenthPointsToMillimeters(double v) { return v * 0.0351; }
inline double TenthPointsToInches(double v) { return v * 0.0013837; }
inline double MillimetersToTenthPoints(double v) { return v * 28.49; }
inline double InchesToPoints(double v) { return v * 72.27; }
inline double PointsToMillimeters(double v) { return v * 0.351; }
inline double PointsToInches(double v) { return v * 0.013837; }
inline double MillimetersToPoints(double v) { return v * 2.849; }
