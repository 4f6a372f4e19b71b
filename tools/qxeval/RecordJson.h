#pragma once
// A record file: one JSON object whose members are all texts, read in the
// order the file gives them (a JSON library would sort the names).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qxeval {

using Record = std::vector<std::pair<std::string, std::string>>;  // UTF-8 name, UTF-8 text

// False when the text is not exactly one such object (or repeats a name).
bool ParseRecord(std::string_view json, Record& out);

}  // namespace qxeval
