#pragma once
// Splitting an MCI command string into words: runs of blanks separate words; a
// word in double quotes is one word without its quotes (it cannot hold a quote).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct MciWord {
    std::string text;
    bool quoted = false;
    friend bool operator==(const MciWord&, const MciWord&) = default;
};

// The words of a command, or the error: MCIERR_NO_CLOSING_QUOTE,
// MCIERR_EXTRA_CHARACTERS (text glued to a closing quote),
// MCIERR_MISSING_COMMAND_STRING (no word).
uint32_t SplitMciCommand(std::string_view command, std::vector<MciWord>* words);

// ASCII lower case (command words and aliases compare without case).
std::string MciLower(std::string_view s);
// Unsigned decimal number, the whole word; nothing for other text or overflow.
std::optional<uint64_t> ParseMciNumber(std::string_view s);

// Time formats and the positions written in them.
enum class MciTimeFormat { Milliseconds, Frames, Msf, Tmsf, Samples, Bytes };
std::optional<MciTimeFormat> ParseMciTimeFormat(std::string_view word);
const char* MciTimeFormatName(MciTimeFormat f);

// The pieces of a position in the colon forms ("01:02:03:04", "2", or the
// packed integer of the MCI macros). fields = how many were given.
struct MciColonTime {
    uint32_t f[4] = {0, 0, 0, 0};
    int fields = 0;
};
// Splits "a:b:c:d" into up to maxFields numbers, each below 256; nothing when malformed.
std::optional<MciColonTime> ParseMciColonTime(std::string_view s, int maxFields);

}  // namespace plat
