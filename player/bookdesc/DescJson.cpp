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

// What the JSON reader takes silently: a key given twice in one object (the
// reader keeps the last) is refused with its place; number literals are noted.
bool CheckJsonText(const std::string& text, std::string& error) {
    size_t repeated = 0;
    QString key;
    if (plat::RepeatedJsonKey(text, repeated, key)) {
        error = LineColumn(text, repeated) + "key " + plat::JsonQuoted(key) + " given twice in one object";
        return false;
    }
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            plat::ReadJsonString(text, i);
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
std::vector<std::string>& ReadFiles() {
    static std::vector<std::string> files;
    return files;
}

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error) {
    ReadFiles().push_back(path);
    std::string cause;
    auto read = plat::ReadBoundedFileNative(path, &cause);
    if (!read) {
        error = plat::ShownName(path) + ": " + cause;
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
