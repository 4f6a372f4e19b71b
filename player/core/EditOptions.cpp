/*
 * Moves the editor settings between a process-wide record and the "EDITOR" section of an ini file.
 * Both directions resolve the file name the same way, so an empty name reads and writes the same
 * file. The handle and border hit-test settings are not part of the section and keep their values
 * through a Read.
 */
#include "core/EditOptions.h"

#include "foundation/Paths.h"
#include "store/Profile.h"

namespace {
constexpr const char* kSection = "EDITOR";

std::string IniFile(const std::string& file) { return file.empty() ? std::string("QMV.INI") : file; }
}  // namespace

TEditOptions::TEditOptions() : DataPath(GetProgramDir()) {}

void TEditOptions::Read(const std::string& file) {
    const std::string ini = IniFile(file);
    auto get = [&](const char* key, int32_t def) { return plat::GetPrivateProfileInt(kSection, key, def, ini); };
    TabStep = get("TAB", 5);
    RasterWidth = get("RASTERWIDTH", 5);
    UseRaster = get("USERASTER", 0);
    UseStdData = get("USESTDDATA", 0);
    ItemJump = get("ITEMJUMP", 2);
    AdjustItems = get("ADJUSTITEMS", 0);
    // From here on a missing key keeps the value the record already holds, whereas the keys above
    // fall back to fixed numbers.
    BackupFile = get("BACKUPFILE", BackupFile);
    CreateZqvWhenSave = get("CREATEZQVWHENSAVE", CreateZqvWhenSave);
    Scroller = get("SCROLLER", Scroller);
    const std::string path = plat::GetPrivateProfileString(kSection, "DATAPATH", "", ini);
    // An empty or missing DATAPATH leaves the program folder set by the constructor, or an earlier
    // path, in force.
    if (!path.empty()) DataPath = path;
    ItemShiftX = get("ITEMSHIFTX", ItemShiftX);
    ItemShiftY = get("ITEMSHIFTY", ItemShiftY);
}

bool TEditOptions::Write(const std::string& file) const {
    const std::string ini = IniFile(file);
    const std::pair<const char*, std::string> values[] = {
        {"TAB", std::to_string(TabStep)},
        {"RASTERWIDTH", std::to_string(RasterWidth)},
        {"USERASTER", std::to_string(UseRaster)},
        {"USESTDDATA", std::to_string(UseStdData)},
        {"ITEMJUMP", std::to_string(ItemJump)},
        {"ADJUSTITEMS", std::to_string(AdjustItems)},
        {"BACKUPFILE", std::to_string(BackupFile)},
        {"CREATEZQVWHENSAVE", std::to_string(CreateZqvWhenSave)},
        {"SCROLLER", std::to_string(Scroller)},
        {"DATAPATH", DataPath},
        {"ITEMSHIFTX", std::to_string(ItemShiftX)},
        {"ITEMSHIFTY", std::to_string(ItemShiftY)},
    };
    // Stops at the first key that fails; the keys before it have already been written.
    for (const auto& [key, value] : values)
        if (!plat::WritePrivateProfileString(kSection, key, value, ini)) return false;
    return true;
}

TEditOptions& EditOptions() {
    static TEditOptions options;
    return options;
}
