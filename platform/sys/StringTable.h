#pragma once
// Texts by number, like a program's string table. Each program or library
// registers its (id -> 1252 text) table at start; later tables override ids.
#include <cstdint>
#include <span>
#include <string>

namespace plat {

struct ResString {
    uint32_t id;
    const char* text;  // Windows-1252 bytes
};

// Adds the table's entries (the table's texts are copied).
void RegisterStrings(std::span<const ResString> table);
// The text with that id; empty when the id is unknown. Texts are cut at 511 bytes.
std::string LoadResString(uint32_t id);
bool HasResString(uint32_t id);
// Forgets every registered text (tests).
void ClearStrings();

// The player foundation's texts (file, path, system and message helpers).
void RegisterFoundationStrings();

}  // namespace plat
