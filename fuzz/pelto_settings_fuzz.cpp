// Pelto's settings and score tables read from a registry file of any content:
// every number the game uses stays inside its bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "Settings.h"
#include "store/Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("pelto_fuzz_" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    {
        std::ofstream f(dir / "HKEY_CURRENT_USER.reg", std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    plat::Registry reg(dir);
    pelto::TSettings s;
    if (s.Read(reg, true, "D:\\")) {
        if (s.ColNumber < 1 || s.ColNumber > 9 || s.RowNumber < 1 || s.RowNumber > 17) __builtin_trap();
        if (s.NumOfColor < 1 || s.NumOfColor > 7 || s.StartLevel < 1 || s.StartLevel > 12) __builtin_trap();
        if (s.BlockWidth < 4 || s.BlockWidth > 64 || s.BlockHeight < 4 || s.BlockHeight > 64) __builtin_trap();
    }
    for (int m = 1; m <= 5; ++m) {
        pelto::TScoreTable t;
        t.SelectMode(reg, m);
        for (const auto& n : t.Names)
            if (n.size() > 255) __builtin_trap();
    }
    return 0;
}
