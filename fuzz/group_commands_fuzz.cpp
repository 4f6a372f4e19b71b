// Fuzz target: program-group command strings; the parsed items turn into
// Desktop Entry text without control characters in any value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/ProgramGroups.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<plat::GroupCommand> commands;
    if (plat::ParseGroupCommands(text, commands) != plat::DMLERR_NO_ERROR) return 0;
    for (const auto& c : commands) {
        if (c.Args.empty()) continue;
        const std::string entry = plat::DesktopItemText("Gruppe", c.Args[0], c.Args.size() > 1 ? c.Args[1] : "",
                                                        c.Args.size() > 2 ? c.Args[2] : "");
        for (size_t i = 0; i < entry.size(); ++i)
            if (uint8_t(entry[i]) < 0x20 && entry[i] != '\n') __builtin_trap();
        (void)plat::GroupId(c.Args[0]);
    }
    return 0;
}
