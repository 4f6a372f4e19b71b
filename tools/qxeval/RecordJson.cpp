/*
 * Parses one flat JSON object whose values are all strings into a list of name and value pairs, in
 * the order written. ParseRecord walks the grammar and asks a Reader for each mark and string; the
 * Reader holds a single position in the text that only moves forward. Numbers, nested values,
 * repeated names and anything after the closing brace make the parse fail. The output is cleared
 * first and filled pair by pair, so after a failure it may hold the pairs read so far.
 */
#include "RecordJson.h"

#include <set>

namespace qxeval {
namespace {

class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    void SkipSpace() {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\n' || s_[p_] == '\r')) ++p_;
    }
    // On a mismatch only white space is consumed, so the caller can go on to try another
    // character.
    bool Eat(char c) {
        SkipSpace();
        if (p_ < s_.size() && s_[p_] == c) {
            ++p_;
            return true;
        }
        return false;
    }
    bool AtEnd() {
        SkipSpace();
        return p_ == s_.size();
    }

    // Decodes a quoted string into out, which holds a partial text when the result is false.
    // Reaching the end of input before the closing quote is a failure.
    bool String(std::string& out) {
        out.clear();
        if (!Eat('"')) return false;
        while (p_ < s_.size()) {
            // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and taken for control
            // characters below.
            const auto c = static_cast<unsigned char>(s_[p_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') {
                out.push_back(static_cast<char>(c));
                continue;
            }
            if (p_ >= s_.size()) return false;
            switch (s_[p_++]) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    char32_t u = 0;
                    if (!Hex4(u)) return false;
                    if (u >= 0xD800 && u <= 0xDBFF) {
                        char32_t lo = 0;
                        if (p_ + 1 >= s_.size() || s_[p_] != '\\' || s_[p_ + 1] != 'u') return false;
                        p_ += 2;
                        if (!Hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
                        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                    } else if (u >= 0xDC00 && u <= 0xDFFF) {
                        return false;
                    }
                    AppendUtf8(out, u);
                    break;
                }
                default: return false;
            }
        }
        return false;
    }

private:
    // Reads exactly four hex digits of either case, the first being the highest: "00e9" gives
    // 0xE9.
    bool Hex4(char32_t& u) {
        if (p_ + 4 > s_.size()) return false;
        u = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[p_++];
            u <<= 4;
            if (c >= '0' && c <= '9') u |= static_cast<char32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') u |= static_cast<char32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') u |= static_cast<char32_t>(c - 'A' + 10);
            else return false;
        }
        return true;
    }
    // Picks the shortest form of one to four bytes: 0xE9 becomes C3 A9, and 0x1F600 becomes F0 9F
    // 98 80. Surrogates are already ruled out by String.
    static void AppendUtf8(std::string& out, char32_t u) {
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else if (u < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (u >> 18)));
            out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }

    std::string_view s_;
    size_t p_ = 0;
};

}  // namespace

bool ParseRecord(std::string_view json, Record& out) {
    out.clear();
    // A leading UTF-8 byte order mark is skipped, as Eat would not take it for white space.
    if (json.substr(0, 3) == "\xEF\xBB\xBF") json.remove_prefix(3);
    Reader r(json);
    if (!r.Eat('{')) return false;
    std::set<std::string> names;
    if (!r.Eat('}')) {
        do {
            std::string name, value;
            if (!r.String(name) || !r.Eat(':') || !r.String(value)) return false;
            if (!names.insert(name).second) return false;
            // A comma must be followed by another pair, so {"a":"b",} fails at the next String.
            out.emplace_back(std::move(name), std::move(value));
        } while (r.Eat(','));
        if (!r.Eat('}')) return false;
    }
    return r.AtEnd();
}

}  // namespace qxeval
