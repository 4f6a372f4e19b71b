// Fuzz target: the registry file reader; what it keeps survives a save and reload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "store/Registry.h"

namespace {
// Loads the input as the current user's registry file, dumps its keys and values as text, edits
// the registry and compares a second dump taken through a new object. The file lives in a
// temporary folder that is made on first use, shared by all runs and removed at exit.
const std::filesystem::path& Folder() {
    static const std::filesystem::path dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "qmvregfuzz-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        return std::filesystem::path(t);
    }();
    // Registered after dir exists, so it runs before dir is destroyed.
    static const bool cleanup = (std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(Folder(), ec);
    }), true);
    (void)cleanup;
    return dir;
}

// Appends the values of a key, then its subkeys depth first. The order of enumeration is part of
// the text, so a changed order counts as a difference. Levels 0 to 64 are dumped.
void Walk(const plat::Registry& reg, const std::string& key, std::string& out, int depth) {
    if (depth > 64) return;
    for (const auto& v : reg.EnumValues(plat::HKey::CurrentUser, key)) {
        out += key + "|" + v + "|";
        // The prefix keeps types apart: the string 1 gives s1, the number 1 gives d1.
        if (auto s = reg.GetString(plat::HKey::CurrentUser, key, v)) out += "s" + *s;
        if (auto d = reg.GetDword(plat::HKey::CurrentUser, key, v)) out += "d" + std::to_string(*d);
        out += "\n";
    }
    for (const auto& k : reg.EnumKeys(plat::HKey::CurrentUser, key)) {
        out += "K" + k + "\n";
        // The root has an empty name, so its subkeys get no leading backslash.
        Walk(reg, key.empty() ? k : key + "\\" + k, out, depth + 1);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = Folder() / "HKEY_CURRENT_USER.reg";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    std::string before, after;
    {
        plat::Registry reg(Folder());
        Walk(reg, "", before, 0);
        reg.SetDword(plat::HKey::CurrentUser, "Fuzz", "n", 1);
        reg.DeleteKeyTree(plat::HKey::CurrentUser, "Fuzz");
    }
    // The first registry object is gone by now.
    plat::Registry again(Folder());
    Walk(again, "", after, 0);
    if (before != after) __builtin_trap();
    return 0;
}
