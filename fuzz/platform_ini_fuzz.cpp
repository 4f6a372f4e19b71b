// Fuzz target: the ini line model; a parse, an edit and a reparse agree.
#include <cstddef>
#include <cstdint>
#include <string>

#include "store/IniFile.h"

// Parses the input, looks up its values and checks that serialized text parses back to the same
// text and section names. It then adds a key and removes a section, reparsing after each edit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    plat::ini::File f = plat::ini::File::Parse(bytes);
    const auto sections = f.SectionNames();
    for (const auto& s : sections) {
        for (const auto& k : f.KeyNames(s)) (void)f.Value(s, k);
    }
    const std::string once = f.Serialize();
    // Compares from the first serialized text on, since the raw input may be laid out differently.
    if (once != plat::ini::File::Parse(once).Serialize()) __builtin_trap();
    if (plat::ini::File::Parse(once).SectionNames() != sections) __builtin_trap();

    f.Set("Fuzz", "Key", "Value");
    const plat::ini::File g = plat::ini::File::Parse(f.Serialize());
    // The lookup must ignore case.
    if (g.Value("fuzz", "key") != "Value") __builtin_trap();
    if (!sections.empty()) {
        f.RemoveSection(sections.front());
        if (plat::ini::File::Parse(f.Serialize()).FindSection(sections.front()) >= 0) __builtin_trap();
    }
    return 0;
}
