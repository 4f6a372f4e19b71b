/*
 * Turns the text of a command into words, and words into numbers, time formats and colon-form
 * positions. SplitMciCommand yields the word list first; the parsers then take single words from
 * it and keep no state between calls. Bad text is reported through an error code or an empty
 * optional. ParseMciColonTime builds on ParseMciNumber, and ParseMciTimeFormat on MciLower, so
 * digit and case rules stand in one place each.
 */
#include "media/MciCommand.h"

#include "media/Mci.h"

namespace plat {
namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

uint32_t SplitMciCommand(std::string_view command, std::vector<MciWord>* words) {
    words->clear();
    size_t i = 0;
    const size_t n = command.size();
    while (i < n) {
        while (i < n && IsBlank(command[i])) ++i;
        if (i >= n) break;
        if (command[i] == '"') {
            const size_t close = command.find('"', i + 1);
            if (close == std::string_view::npos) return MCIERR_NO_CLOSING_QUOTE;
            // A closing quote must be followed by a blank or the end, so "a.avi"alias is an error
            // rather than two words. An empty pair of quotes still counts as a word.
            if (close + 1 < n && !IsBlank(command[close + 1])) return MCIERR_EXTRA_CHARACTERS;
            words->push_back({std::string(command.substr(i + 1, close - i - 1)), true});
            i = close + 1;
        } else {
            size_t j = i;
            while (j < n && !IsBlank(command[j])) {
                if (command[j] == '"') return MCIERR_EXTRA_CHARACTERS;
                ++j;
            }
            words->push_back({std::string(command.substr(i, j - i)), false});
            i = j;
        }
    }
    return words->empty() ? uint32_t{MCIERR_MISSING_COMMAND_STRING} : 0;
}

std::string MciLower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

std::optional<uint64_t> ParseMciNumber(std::string_view s) {
    // Nineteen digits at most: 9999999999999999999 still fits 64 bits, so the loop below cannot
    // overflow.
    if (s.empty() || s.size() > 19) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + uint64_t(c - '0');
    }
    return v;
}

std::optional<MciTimeFormat> ParseMciTimeFormat(std::string_view word) {
    const std::string w = MciLower(word);
    if (w == "milliseconds" || w == "ms") return MciTimeFormat::Milliseconds;
    if (w == "frames") return MciTimeFormat::Frames;
    if (w == "msf") return MciTimeFormat::Msf;
    if (w == "tmsf") return MciTimeFormat::Tmsf;
    if (w == "samples") return MciTimeFormat::Samples;
    if (w == "bytes") return MciTimeFormat::Bytes;
    return std::nullopt;
}

const char* MciTimeFormatName(MciTimeFormat f) {
    switch (f) {
    case MciTimeFormat::Milliseconds: return "milliseconds";
    case MciTimeFormat::Frames: return "frames";
    case MciTimeFormat::Msf: return "msf";
    case MciTimeFormat::Tmsf: return "tmsf";
    case MciTimeFormat::Samples: return "samples";
    case MciTimeFormat::Bytes: return "bytes";
    }
    return "milliseconds";
}

std::optional<MciColonTime> ParseMciColonTime(std::string_view s, int maxFields) {
    MciColonTime t;
    size_t start = 0;
    while (true) {
        const size_t colon = s.find(':', start);
        const std::string_view part = s.substr(start, colon == std::string_view::npos ? s.npos : colon - start);
        // Checked before the write: t.f has four places, so maxFields must not exceed 4.
        if (t.fields >= maxFields) return std::nullopt;
        const auto v = ParseMciNumber(part);
        // An empty piece fails here too, so "1:2:" is malformed.
        if (!v || *v > 255) return std::nullopt;
        t.f[t.fields++] = uint32_t(*v);
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    return t;
}

}  // namespace plat
