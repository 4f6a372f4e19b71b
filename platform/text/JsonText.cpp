/*
 * Reads and writes single JSON strings, and scans a JSON text for a key given twice in one object.
 * The scan goes through the bytes once with a stack of the open objects and arrays. It hands each
 * string to the string reader whole, so braces, commas and escaped quotes inside strings never
 * touch the stack. Keys are compared decoded, so two spellings of one key count as the same.
 */
#include "text/JsonText.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace plat {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendEscaped(std::string& out, char16_t unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 0xF];
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

QString ReadJsonString(std::string_view text, size_t& i) {
    QString out;
    // Start of the bytes not yet copied. Stretches without escapes are converted in one piece,
    // which keeps multi-byte UTF-8 sequences whole.
    size_t run = ++i;
    auto flush = [&] { out += QString::fromUtf8(text.data() + run, qsizetype(i - run)); };
    while (i < text.size() && text[i] != '"') {
        if (text[i] != '\\') {
            ++i;
            continue;
        }
        flush();
        const char e = i + 1 < text.size() ? text[i + 1] : '\0';
        if (e == 'u' && i + 6 <= text.size()) {
            unsigned unit = 0;
            // A character that is no hex digit counts as 0. Each escape gives one UTF-16 unit, so
            // a surrogate pair written as two escapes joins up in out.
            for (size_t k = i + 2; k < i + 6; ++k) unit = unit * 16 + unsigned(std::max(HexValue(text[k]), 0));
            out += QChar(char16_t(unit));
            i += 6;
        } else {
            const char* from = "bfnrt";
            const char* to = "\b\f\n\r\t";
            // strchr would also find the terminating zero, hence the test of e. For 'n' the offset
            // is 2 and to[2] is the line feed; quote, backslash and slash are not in the list and
            // stand for themselves.
            const char* at = e ? std::strchr(from, e) : nullptr;
            out += QChar(at ? to[at - from] : e);
            i += 2;
        }
        run = i;
    }
    flush();
    ++i;
    return out;
}

std::string JsonQuoted(const QString& s) {
    std::string out = "\"";
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i].unicode();
        const bool high = QChar::isHighSurrogate(u), low = QChar::isLowSurrogate(u);
        // The two halves must be converted together: each alone would be a lone surrogate, which
        // UTF-8 cannot hold.
        if (high && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            out += QString(s.mid(i, 2)).toStdString();
            ++i;
        } else if (high || low || u < 0x20) {
            const char* shortForm = u == '\b' ? "\\b" : u == '\f' ? "\\f" : u == '\n' ? "\\n" : u == '\r' ? "\\r"
                                  : u == '\t' ? "\\t" : nullptr;
            if (shortForm) out += shortForm;
            else AppendEscaped(out, u);
        } else if (u == '"' || u == '\\') {
            out += '\\';
            out += char(u);
        } else {
            out += QString(QChar(u)).toStdString();
        }
    }
    return out + "\"";
}

bool RepeatedJsonKey(std::string_view text, size_t& at, QString& key) {
    struct Frame {
        bool object = false;
        bool expectKey = false;
        std::set<QString> keys;
    };
    std::vector<Frame> stack;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            const size_t start = i;
            const QString s = ReadJsonString(text, i);
            // A string is a key only as the first one after '{' or a comma of the same object;
            // clearing expectKey lets the value pass, even when it equals a key.
            if (!stack.empty() && stack.back().object && stack.back().expectKey) {
                stack.back().expectKey = false;
                if (!stack.back().keys.insert(s).second) {
                    at = start;
                    key = s;
                    return true;
                }
            }
            continue;
        }
        // An array gets a frame too, so that its commas do not make the enclosing object expect a
        // key.
        if (c == '{' || c == '[') stack.push_back({c == '{', c == '{', {}});
        else if ((c == '}' || c == ']') && !stack.empty()) stack.pop_back();
        else if (c == ',' && !stack.empty() && stack.back().object) stack.back().expectKey = true;
        ++i;
    }
    return false;
}

}  // namespace plat
