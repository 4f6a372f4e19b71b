// Pelto's settings and score tables read from a registry file of any content:
// the well, cell, level and colour count read are always a playable set.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "Game.h"
#include "Settings.h"
#include "store/Registry.h"

// Writes the input as the current user's registry file in a directory of this process, then reads
// settings and score tables through one registry object. Settings are checked only if Read
// succeeds, the tables in either case.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("pelto_fuzz_" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    {
        // The scope ends the stream, and so flushes the file, before the registry opens the
        // directory.
        std::ofstream f(dir / "HKEY_CURRENT_USER.reg", std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    plat::Registry reg(dir);
    pelto::TSettings s;
    if (s.Read(reg, true, "D:\\")) {
        bool well = false;
        // Columns and rows must both match the same n; columns of one size with rows of another
        // trap.
        for (int n = 1; n <= 5; ++n)
            well = well || (s.ColNumber == pelto::WellSizeFor(n).cols && s.RowNumber == pelto::WellSizeFor(n).rows);
        if (!well) __builtin_trap();
        if (s.NumOfColor < 1 || s.NumOfColor > 7 || s.StartLevel < 1 || s.StartLevel > 12) __builtin_trap();
        // Width and height must likewise come from the same cell.
        const bool small = s.BlockWidth == pelto::kSmallCell.width && s.BlockHeight == pelto::kSmallCell.height;
        const bool large = s.BlockWidth == pelto::kLargeCell.width && s.BlockHeight == pelto::kLargeCell.height;
        if (!small && !large) __builtin_trap();
    }
    for (int m = 1; m <= 5; ++m) {
        pelto::TScoreTable t;
        t.SelectMode(reg, m);
        for (const auto& n : t.Names)
            if (n.size() > 255) __builtin_trap();
    }
    return 0;
}
