// MCI command words: any text splits into words or is refused with an error code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "media/MciCommand.h"

// Splits the input into words, checks each one and passes it on to the number and time parsers. A
// successful split must give at least one word.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<plat::MciWord> words;
    const uint32_t err = plat::SplitMciCommand(text, &words);
    if (err == 0) {
        if (words.empty()) std::abort();
        size_t total = 0;
        for (const auto& w : words) {
            if (w.text.find('"') != std::string::npos) std::abort();
            // Only a quoted word may be empty.
            if (!w.quoted && w.text.empty()) std::abort();
            total += w.text.size();
            plat::ParseMciNumber(w.text);
            plat::ParseMciTimeFormat(w.text);
            if (auto t = plat::ParseMciColonTime(w.text, 4); t && (t->fields < 1 || t->fields > 4)) std::abort();
        }
        // Words are cut from the input: play "a b" has 10 characters and gives 4 + 3 = 7.
        if (total > size) std::abort();
    } else if (!words.empty() && err == 0) {
        std::abort();
    }
    return 0;
}
