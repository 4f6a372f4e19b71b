#pragma once
// JSON texts in messages and what a JSON reader takes silently.
#include <QString>

#include <string>
#include <string_view>

namespace plat {

// s in double quotes as UTF-8, escaped as JSON writes it where it cannot be
// shown: quote, backslash, control characters (\n, \u0000 ...) and a lone
// surrogate (\ud800), which no UTF-8 holds.
std::string JsonQuoted(const QString& s);

// The first key given twice in one object of the JSON text (read as it
// stands, after a parser accepted it): true with the byte offset of its
// second quote mark and the key decoded.
bool RepeatedJsonKey(std::string_view text, size_t& at, QString& key);

// The JSON string starting at text[i] (a quote mark), decoded; i ends past it.
QString ReadJsonString(std::string_view text, size_t& i);

}  // namespace plat
