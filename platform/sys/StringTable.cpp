/*
 * Keeps one process-wide map from id to text. Registration copies texts in and lookups hand out
 * copies.
 */
#include "sys/StringTable.h"

#include <unordered_map>

namespace plat {
namespace {
// Texts are held to 511 bytes, the size the callers' buffers allow.
constexpr size_t kMaxText = 511;

// Built on first use, so tables can register even during static initialisation.
std::unordered_map<uint32_t, std::string>& Table() {
    static std::unordered_map<uint32_t, std::string> table;
    return table;
}
}  // namespace

void RegisterStrings(std::span<const ResString> table) {
    auto& t = Table();
    for (const auto& e : table) {
        std::string text = e.text ? e.text : "";
        if (text.size() > kMaxText) text.resize(kMaxText);
        t[e.id] = std::move(text);
    }
}

std::string LoadResString(uint32_t id) {
    auto& t = Table();
    auto it = t.find(id);
    return it == t.end() ? std::string() : it->second;
}

// Tells a registered empty text from an unknown id, which LoadResString answers alike.
bool HasResString(uint32_t id) { return Table().count(id) != 0; }

void ClearStrings() { Table().clear(); }

}  // namespace plat
