#pragma once
// The editor settings: the player keeps their defaults, and only the border
// hit test acts at run time (ContainsPoint). Reader and writer of the
// "EDITOR" section exist for the authoring side.
#include <cstdint>
#include <string>

struct TEditOptions {
    TEditOptions();

    int32_t TabStep = 5;
    int32_t RasterWidth = 5;
    int32_t UseRaster = 0;
    int32_t ItemJump = 2;
    int32_t UseStdData = 1;
    int32_t AdjustItems = 0;
    int32_t HandleThickness = 4;
    int32_t HandleStyle = 25;
    // Nonzero: the hit test takes the rectangle grown by the border frame.
    int32_t BorderHitTest = 1;
    int32_t BackupFile = 1;
    std::string DataPath;  // the program folder with trailing backslash
    int32_t CreateZqvWhenSave = 1;
    int32_t Scroller = 0;
    int32_t ItemShiftX = 0;
    int32_t ItemShiftY = 0;

    // The "EDITOR" section of file (an ini file name; empty: "QMV.INI" in
    // the Windows folder). Write creates the file; false when it cannot be written.
    void Read(const std::string& file = {});
    bool Write(const std::string& file = {}) const;
};

// The process-wide record, with its defaults.
TEditOptions& EditOptions();
