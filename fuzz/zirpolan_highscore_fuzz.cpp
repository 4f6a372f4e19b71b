// Fuzz target: the Zirpolan score-file reader and the list rebuilt from it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "HighscoreFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const zirp::HighscoreTable table = zirp::ParseTable(bytes);
    std::array<long, 10> scores{};
    std::array<std::string, 10> names;
    for (int i = 0; i < 10; ++i) {
        scores[i] = table[i].Score();
        names[i] = table[i].name;
        // Any input at all must yield ten rows within these limits, so even unreadable bytes may
        // not leave a negative score or an overlong name.
        if (scores[i] < 0 || scores[i] > zirp::kMaxScore || names[i].size() > zirp::kMaxNameLength) __builtin_trap();
    }
    // Only parsed values go into the round trip, since the raw bytes need not be in the form that
    // FormatTable writes.
    const std::string again = zirp::FormatTable(scores, names);
    const zirp::HighscoreTable reread = zirp::ParseTable(again);
    for (int i = 0; i < 10; ++i)
        if (reread[i].Score() != scores[i] || reread[i].name != names[i]) __builtin_trap();
    (void)zirp::RankFor(500, table);
    return 0;
}
