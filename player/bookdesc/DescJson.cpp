#include "bookdesc/DescInternal.h"

#include <QJsonDocument>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

#include "fs/FileOps.h"
#include "text/JsonText.h"

using namespace bookdesc_internal;

namespace {

uint64_t ValueBits(double d) {
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// ": line L, column C: " of a byte offset (columns count characters).
std::string LineColumn(const std::string& text, size_t at) {
    at = std::min(at, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((uint8_t(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

// The JSON string starting at text[i] (a quote), decoded; i ends past it.
QString JsonString(const std::string& text, size_t& i) {
    QString out;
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
            out += QChar(char16_t(std::stoul(text.substr(i + 2, 4), nullptr, 16)));
            i += 6;
        } else {
            const char* from = "bfnrt";
            const char* to = "\b\f\n\r\t";
            const char* at = std::strchr(from, e);
            out += QChar(at && e ? to[at - from] : e);
            i += 2;
        }
        run = i;
    }
    flush();
    ++i;
    return out;
}

// What the JSON reader takes silently: a key given twice in one object (the
// reader keeps the last) is refused with its place; number literals are noted.
bool CheckJsonText(const std::string& text, std::string& error) {
    struct Frame {
        bool Object = false;
        bool ExpectKey = false;
        std::set<QString> Keys;
    };
    std::vector<Frame> stack;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            const size_t start = i;
            const QString s = JsonString(text, i);
            if (!stack.empty() && stack.back().Object && stack.back().ExpectKey) {
                stack.back().ExpectKey = false;
                if (!stack.back().Keys.insert(s).second) {
                    error = LineColumn(text, start) + "key " + plat::JsonQuoted(s) + " given twice in one object";
                    return false;
                }
            }
            continue;
        }
        if (c == '-' || std::isdigit(uint8_t(c))) {
            const size_t start = i;
            while (i < text.size() && std::strchr("+-.eE0123456789", text[i]) && text[i] != '\0') ++i;
            const std::string literal = text.substr(start, i - start);
            const auto [it, added] = NumberLiterals().emplace(ValueBits(std::strtod(literal.c_str(), nullptr)), literal);
            if (!added && it->second != literal) it->second.clear();
            continue;
        }
        if (c == '{' || c == '[') stack.push_back({c == '{', c == '{', {}});
        else if ((c == '}' || c == ']') && !stack.empty()) stack.pop_back();
        else if (c == ',' && !stack.empty() && stack.back().Object) stack.back().ExpectKey = true;
        ++i;
    }
    return true;
}

}  // namespace

namespace bookdesc_internal {

std::unordered_map<uint64_t, std::string>& NumberLiterals() {
    static std::unordered_map<uint64_t, std::string> literals;
    return literals;
}

// The literal a number was written as, or "" when unknown.
std::string LiteralOf(const QJsonValue& v) {
    if (!v.isDouble()) return {};
    const auto it = NumberLiterals().find(ValueBits(v.toDouble()));
    return it == NumberLiterals().end() ? std::string() : it->second;
}

// The whole file; on failure "path: cause" in error.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error) {
    std::string cause;
    auto read = plat::ReadWholeFileNative(path, &cause);
    if (!read) {
        error = path + ": " + cause;
        return false;
    }
    bytes = std::move(*read);
    return true;
}

// A JSON object from text; the reason with line and column when it is none.
bool ParseJsonObject(const std::string& text, QJsonObject& out, std::string& error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = LineColumn(text, size_t(std::max(parseError.offset, 0))) + parseError.errorString().toStdString();
        return false;
    }
    if (!CheckJsonText(text, error)) return false;
    if (!doc.isObject()) {
        error = std::string(": a JSON object expected, got ") + (doc.isArray() ? "an array" : "a single value");
        return false;
    }
    out = doc.object();
    return true;
}

}  // namespace bookdesc_internal

std::string DescShown(const QJsonValue& v) {
    if (v.isObject()) return "an object";
    if (v.isArray()) return "an array";
    if (const std::string literal = LiteralOf(v); !literal.empty()) return literal;
    // Texts as written (escaped, so the message stays one line); numbers, true, false, null as JSON.
    if (v.isString()) return plat::JsonQuoted(v.toString().left(40));
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1).toStdString();
}
