#pragma once
// The 74-byte key record of the book database: name, record reference,
// identifier, a carried byte and the loaded flag, read and written field by
// field; a loaded record's reference is a row handle of its key index.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Bytes of a key record on file.
inline constexpr size_t kKeyEntrySize = 74;

#pragma pack(push, 1)
struct TKeyEntry {
    char Name[64] = {};
    uint32_t RecordRef = 0;  // on file: offset of the row's block (0 = none)
    uint32_t Id = 0;         // 0 = none given yet
    uint8_t Carry = 0;
    uint8_t Loaded = 0;

    std::string_view GetName() const { return {Name, strnlen(Name, sizeof(Name))}; }
    // At most 63 characters, zero-padded.
    void SetName(std::string_view name) {
        std::memset(Name, 0, sizeof(Name));
        std::memcpy(Name, name.data(), name.size() < 63 ? name.size() : 63);
    }
};
#pragma pack(pop)
static_assert(sizeof(TKeyEntry) == 74);

// The key-record name order (the Windows German string order).
int CompareKeyNames(std::string_view a, std::string_view b);
