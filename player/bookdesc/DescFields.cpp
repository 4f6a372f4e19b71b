/*
 * Reads typed fields out of JSON objects and words the messages for values that do not fit. The
 * readers build on each other: a value reader gives a bare cause, a field reader puts the key
 * before it, and list and object readers add their own place, so a full place grows from the
 * inside out. Lists, texts and pictures are built aside and moved to the target once they are
 * whole. DescAction joins these readers for one complete record and also depends on the version
 * being written.
 */
#include "bookdesc/DescInternal.h"
#include "bookdesc/RecordJson.h"
#include "fs/FileOps.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "text/JsonText.h"
#include "text/QtText.h"

namespace bookdesc_internal {

// The empty record name makes the message start with ": ", which DescAt joins to an outer place
// without a dot.
bool KnownKeys(const QJsonObject& o, std::initializer_list<const char*> known, std::string& error) {
    return DescKeys(o, std::vector<std::string>(known.begin(), known.end()), "", error);
}

std::string Index(size_t i) { return "[" + std::to_string(i) + "]"; }

// A cause at a place: "place: cause" (": cause" for the object itself).
bool Fail(std::string& error, const std::string& place, const std::string& cause) {
    // `cause` may be `error` itself, as in DescInt. That works because the sum is built as a new
    // string before it is assigned.
    error = place + ": " + cause;
    return false;
}

// The message of a part of place: "place.part: cause".
bool Within(std::string& error, const std::string& place) {
    // Called on the way out of nested readers: "Code: ..." within "Print" becomes "Print.Code:
    // ...". Like Fail it returns false, so a caller can return the call itself.
    error = DescAt(place, error);
    return false;
}

// Lists whose count is stored in 16 bits.
bool CountFits(const QJsonObject& o, const char* key, std::string& error) {
    // Tests the count alone. An absent key or a value of another type counts as an empty list and
    // passes; the type is left to the reader that follows, such as DescEachObject.
    return o[key].toArray().size() <= 0x7FFF || Fail(error, key, "at most 32767 entries");
}

bool IdList(const QJsonObject& o, const char* key, TLongArray& list, std::string& error) {
    if (!o.contains(key)) return true;
    std::vector<int32_t> v;
    // Read into a list of its own first, so a bad entry or too many of them leave the caller's
    // identifiers unchanged. An empty list that is present does replace them.
    if (!DescIntList(o, key, v, error)) return false;
    if (v.size() > 0x7FFF) return Fail(error, key, "at most 32767 identifiers");
    list.Items = std::move(v);
    return true;
}

bool HexField(const QJsonObject& o, const char* key, std::string& bytes, std::string& error) {
    if (!o.contains(key)) return true;
    const QJsonValue v = o[key];
    const QByteArray text = v.toString().toLatin1();
    // The cast is needed because isxdigit is undefined for negative char values, which bytes above
    // 0x7F can be.
    const bool hex = std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(uint8_t(c)) != 0; });
    // The type has to be tested too: a number or an object turns into an empty text, which would
    // pass the other two tests. An empty string is valid and gives no bytes.
    if (!v.isString() || text.size() % 2 != 0 || !hex)
        return Fail(error, key, "hexadecimal bytes expected, got " + DescShown(v));
    // fromHex skips characters that are no digits, so they had to be refused before. "0aFF" gives
    // the two bytes 0x0A and 0xFF.
    const QByteArray b = QByteArray::fromHex(text);
    bytes.assign(b.constData(), size_t(b.size()));
    return true;
}

// A file name of the description (native, UTF-8).
bool PathField(const QJsonObject& o, const char* key, std::string& path, std::string& error) {
    // Unlike most field readers this one refuses an absent key, so a caller with an optional field
    // asks contains() first.
    const QJsonValue v = o[key];
    if (!v.isString() || v.toString().isEmpty()) return Fail(error, key, "file name expected, got " + DescShown(v));
    path = v.toString().toStdString();
    return true;
}

}  // namespace bookdesc_internal

using namespace bookdesc_internal;

std::string DescAt(const std::string& place, const std::string& message) {
    // With one side empty the other is returned unchanged, so no stray dot appears.
    if (place.empty()) return message;
    if (message.empty()) return place;
    if (message[0] == '[' || message.rfind(": ", 0) == 0) return place + message;
    return place + "." + message;
}

bool DescKeys(const QJsonObject& o, const std::vector<std::string>& known, const char* record, std::string& error) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        const std::string key = it.key().toStdString();
        // Stops at the first key that is not known; further ones show up only after that one is
        // corrected.
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            error = std::string(record) + ": unknown key " + plat::JsonQuoted(it.key());
            return false;
        }
    }
    return true;
}

// Tries the forms in a fixed order: the digits as written, the double, true or false, and last a
// string. `value` is set only on success, and the message is a bare cause for the caller to place.
bool DescIntValue(const QJsonValue& v, int64_t& value, std::string& error) {
    // An integer written in digits is taken as written, beyond 53 bits too.
    const std::string literal = LiteralOf(v);
    // A literal with a point or an exponent goes on to the double below, so 1e3 is still taken as
    // 1000.
    if (!literal.empty() && literal.find_first_not_of("-0123456789") == std::string::npos) {
        // strtoll sets errno only on an overflow, so an old value has to be cleared.
        // 9223372036854775807 is taken, one more is refused.
        errno = 0;
        const long long n = std::strtoll(literal.c_str(), nullptr, 10);
        if (errno == ERANGE) {
            error = literal + " does not fit in 64 bits";
            return false;
        }
        value = n;
        return true;
    }
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Integers only, and only those a double holds exactly.
        if (std::trunc(d) != d || std::fabs(d) > 9007199254740992.0) {
            error = "integer expected, got " + DescShown(v);
            return false;
        }
        value = int64_t(d);
        return true;
    }
    if (v.isBool()) {
        value = v.toBool() ? 1 : 0;
        return true;
    }
    bool ok = false;
    // Base 0 lets the prefix choose the notation: "0x1F" is 31, "010" is octal and gives 8, and "
    // 12 " is 12 after trimming. Null, lists and objects leave ok false and are refused below.
    const qlonglong n = v.isString() ? v.toString().trimmed().toLongLong(&ok, 0) : 0;
    if (!ok) {
        error = "integer expected, got " + DescShown(v);
        return false;
    }
    value = n;
    return true;
}

bool DescInt(const QJsonObject& o, const char* key, int64_t& value, std::string& error) {
    if (!o.contains(key)) return true;
    // On failure `error` holds the bare cause, and Fail puts the key before it: "Code: integer
    // expected, got 1.5". The other field readers with a value reader use the same pattern.
    return DescIntValue(o[key], value, error) || Fail(error, key, error);
}

bool DescFits(int64_t v, int bits) {
    // Returns early because every int64_t fits and because a shift by 64 is undefined.
    if (bits >= 64) return true;
    // The range joins the signed and the unsigned one: 8 bits take -128 to 255, 16 bits take
    // -32768 to 65535. In a signed 8-bit field 200 is therefore accepted and stored as -56.
    return v >= -(int64_t(1) << (bits - 1)) && v <= (int64_t(1) << bits) - 1;
}

bool DescTextValue(const QJsonValue& v, std::string& text, std::string& error, size_t maxBytes) {
    if (!v.isString()) {
        error = "text expected, got " + DescShown(v);
        return false;
    }
    const QString s = v.toString();
    std::string bytes = plat::ToCp1252(s);
    // Converting there and back shows whether any character was lost. The loop below runs only
    // when one was, to find the first and name it in the message.
    if (plat::FromCp1252(bytes) != s) {
        for (qsizetype i = 0; i < s.size(); ++i) {
            // A surrogate pair is two QChars but one character. Taking both together makes the
            // message name one code point instead of two halves.
            const qsizetype n = s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
            const QString one = s.mid(i, n);
            if (one.size() == 1 && one[0].isSurrogate()) {
                // Half of a pair, no character: shown as written.
                const std::string quoted = plat::JsonQuoted(one);
                error = "lone surrogate " + quoted.substr(1, quoted.size() - 2) + " is no character";
                return false;
            }
            if (plat::FromCp1252(plat::ToCp1252(one)) != one) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", unsigned(one.toUcs4().value(0)));
                error = std::string("character ") + code + " is not in Windows-1252";
                return false;
            }
            // Steps over the second half of a pair; the loop itself adds the other 1.
            i += n - 1;
        }
        // Reached when the whole text fails though no character fails alone.
        error = "text not in Windows-1252";
        return false;
    }
    // DescFixedText fills the rest of a field with NULs, so one inside the text could not be told
    // from its end.
    if (bytes.find('\0') != std::string::npos) {
        error = "text with a NUL character";
        return false;
    }
    // Measured after the conversion: Windows-1252 has one byte per character, so the number of
    // bytes is also the number of characters in the message.
    if (bytes.size() > maxBytes) {
        error = "at most " + std::to_string(maxBytes) + " characters, got " + std::to_string(bytes.size());
        return false;
    }
    text = std::move(bytes);
    return true;
}

bool DescTextField(const QJsonObject& o, const char* key, std::string& target, std::string& error, size_t maxBytes) {
    if (!o.contains(key)) return true;
    return DescTextValue(o[key], target, error, maxBytes) || Fail(error, key, error);
}

bool DescBoolField(const QJsonObject& o, const char* key, bool& target, std::string& error) {
    if (!o.contains(key)) return true;
    const QJsonValue v = o[key];
    // Besides true and false the numbers 1 and 0 are taken; 2 or the text "true" is refused.
    if (v.isBool()) target = v.toBool();
    else if (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == 1)) target = v.toDouble() != 0;
    else return Fail(error, key, "true or false expected, got " + DescShown(v));
    return true;
}

bool DescNumberField(const QJsonObject& o, const char* key, double& target, std::string& error) {
    if (!o.contains(key)) return true;
    // Takes JSON numbers only; a number inside a string, which DescInt accepts, is refused here.
    if (!o[key].isDouble()) return Fail(error, key, "number expected, got " + DescShown(o[key]));
    target = o[key].toDouble();
    return true;
}

// Tests the size before each part of the file is read, then builds the packed form from the info
// header with colour table and the pixels. `picture` changes only when the finished bitmap is
// valid.
bool DescBitmapField(const QJsonObject& o, const char* key, const std::string& baseDir,
                     std::unique_ptr<plat::TDib>& picture, std::string& error) {
    std::string path, bytes, why;
    if (!o.contains(key)) return true;
    if (!PathField(o, key, path, error)) return false;
    if (!baseDir.empty()) path = Context{baseDir}.Resolve(path);
    if (!ReadFileBytes(path, bytes, why)) return Fail(error, key, why);
    // 18 bytes are the 14 of the file header and the 4 of the size field that is read next.
    if (bytes.size() < 18 || bytes[0] != 'B' || bytes[1] != 'M') return Fail(error, key, plat::ShownName(path) + ": no bitmap file");
    // The stored form is the file without its 14-byte file header. The player
    // draws it from an info header of 40 bytes or more; an OS/2 core header
    // (12 bytes) or another short one would be stored but never drawn.
    const uint32_t headerSize = plat::ReadDibHeader(reinterpret_cast<const uint8_t*>(bytes.data()) + 14, 4).biSize;
    if (headerSize < plat::kDibHeaderSize)
        return Fail(error, key,
                    plat::ShownName(path) + ": a BMP " + (headerSize == 12 ? "core" : "info") + " header of " +
                        std::to_string(headerSize) + " bytes is not stored; write it with BMP3:");
    // 54 is 14 + 40: the whole info header has to be there before it is read below.
    if (bytes.size() < 54) return Fail(error, key, plat::ShownName(path) + ": no bitmap file");
    // The pixels start where the file header's offset says; some writers leave
    // a gap after the colour table, which the packed form has not.
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    // The offset is stored with the low byte first at bytes 10 to 13. Putting it together by hand
    // works on any byte order and alignment: 36 00 00 00 in hexadecimal gives 54.
    const uint64_t pixels = uint64_t(b[10]) | uint64_t(b[11]) << 8 | uint64_t(b[12]) << 16 | uint64_t(b[13]) << 24;
    // DibBitsOffset counts from the info header, so the 14 bytes of the file header are added to
    // compare it with the file's own offset. With a 40-byte header and 256 colours of 4 bytes that
    // is 14 + 40 + 1024 = 1078.
    const uint64_t table = 14 + uint64_t(plat::DibBitsOffset(plat::ReadDibHeader(b + 14, bytes.size() - 14)));
    if (pixels < table)
        return Fail(error, key, plat::ShownName(path) + ": the pixel offset " + std::to_string(pixels) +
                                    " lies inside the header or colour table (which end at " + std::to_string(table) + ")");
    // After both tests table <= pixels <= size holds, which keeps the ranges copied below inside
    // the file. An offset equal to the size passes with no pixels, and Valid() decides about it.
    if (pixels > bytes.size())
        return Fail(error, key, plat::ShownName(path) + ": the pixel offset " + std::to_string(pixels) +
                                    " lies past the end of the file (" + std::to_string(bytes.size()) + " bytes)");
    auto block = std::make_unique<plat::GlobalBlock>();
    block->bytes.assign(bytes.begin() + 14, bytes.begin() + ptrdiff_t(table));
    // Leaves out the gap: with a table that ends at 54 and pixels from 70, bytes 54 to 69 are
    // dropped and the pixels follow the table directly.
    block->bytes.insert(block->bytes.end(), bytes.begin() + ptrdiff_t(pixels), bytes.end());
    auto dib = std::make_unique<plat::TDib>(std::move(block));
    if (!dib->Valid()) return Fail(error, key, plat::ShownName(path) + ": damaged bitmap");
    picture = std::move(dib);
    return true;
}

bool DescObjectField(const QJsonObject& o, const char* key, QJsonObject& target, std::string& error) {
    if (!o.contains(key)) return true;
    if (!o[key].isObject()) return Fail(error, key, "an object expected, got " + DescShown(o[key]));
    target = o[key].toObject();
    return true;
}

bool DescArrayField(const QJsonObject& o, const char* key, QJsonArray& target, std::string& error) {
    // An absent key counts as success with the target unchanged, so DescEachObject, which starts
    // with an empty list, then calls its function for no entry.
    if (!o.contains(key)) return true;
    if (!o[key].isArray()) return Fail(error, key, "a list expected, got " + DescShown(o[key]));
    target = o[key].toArray();
    return true;
}

bool DescTextList(const QJsonObject& o, const char* key, std::vector<std::string>& target, std::string& error,
                  size_t maxBytes) {
    QJsonArray list;
    // This test is needed besides the one in DescArrayField: that one succeeds for an absent key,
    // and the empty list would then replace the target.
    if (!o.contains(key)) return true;
    if (!DescArrayField(o, key, list, error)) return false;
    // Sized in advance, so each entry is read into its own slot; the target gets the texts only
    // when all of them are good.
    std::vector<std::string> texts(size_t(list.size()));
    for (int i = 0; i < list.size(); ++i)
        if (!DescTextValue(list[i], texts[size_t(i)], error, maxBytes))
            return Fail(error, key + Index(size_t(i)), error);
    target = std::move(texts);
    return true;
}

bool DescIntList(const QJsonObject& o, const char* key, std::vector<int32_t>& target, std::string& error) {
    QJsonArray list;
    if (!o.contains(key)) return true;
    if (!DescArrayField(o, key, list, error)) return false;
    std::vector<int32_t> values;
    for (int i = 0; i < list.size(); ++i) {
        int64_t v = 0;
        if (!DescIntValue(list[i], v, error)) return Fail(error, key + Index(size_t(i)), error);
        // Both readings of 32 bits are allowed: 4294967295 passes and is stored as -1, while
        // 4294967296 is refused.
        if (!DescFits(v, 32)) return Fail(error, key + Index(size_t(i)), DescShown(list[i]) + " does not fit in 32 bits");
        values.push_back(int32_t(v));
    }
    target = std::move(values);
    return true;
}

// DescAction refuses every key outside this list before it reads any, so a new field needs its key
// here as well as its reader there. The list is built on the first call and shared after that.
const std::vector<std::string>& DescActionKeys() {
    static const std::vector<std::string> keys = {
        "Code",    "TargetId",        "Flags",      "Enabled",     "Param",   "MaxPage",   "MinPage",   "Ids",
        "PathMode1", "PathMode2",     "Text1",      "Text2",       "Folder1", "Folder2",   "WaitForPrevious",
        "StartDelay", "RepeatDelay",  "Strings",    "Separator",   "ExtraText", "SearchOptions", "Print"};
    return keys;
}

// Writes the fields straight into `a`, so after a failure the record may be partly filled and must
// not be used.
bool DescAction(const QJsonObject& o, TActionStruct& a, std::string& error) {
    if (!DescKeys(o, DescActionKeys(), "", error)) return false;
    bool enabled = false;
    std::vector<std::string> strings;
    QJsonObject print;
    // The chain stops at the first reader that fails, so `error` keeps the message of that one.
    if (!DescIntField(o, "Code", a.Code, error) || !DescIntField(o, "TargetId", a.TargetId, error) ||
        !DescIntField(o, "Flags", a.Flags, error) || !DescIntField(o, "Param", a.Param, error) ||
        !DescIntField(o, "MaxPage", a.MaxPage, error) || !DescIntField(o, "MinPage", a.MinPage, error) ||
        !DescIntField(o, "PathMode1", a.PathMode1, error) || !DescIntField(o, "PathMode2", a.PathMode2, error) ||
        !DescIntField(o, "WaitForPrevious", a.WaitForPrevious, error) ||
        !DescIntField(o, "StartDelay", a.StartDelay, error) || !DescIntField(o, "RepeatDelay", a.RepeatDelay, error) ||
        !DescIntField(o, "SearchOptions", a.SearchOptions, error) || !DescIntField(o, "Separator", a.Separator, error) ||
        !DescBoolField(o, "Enabled", enabled, error) || !DescIntList(o, "Ids", a.IdList, error) ||
        !DescTextField(o, "Text1", a.Text1, error) || !DescTextField(o, "Text2", a.Text2, error) ||
        !DescTextField(o, "Folder1", a.Folder1, error) || !DescTextField(o, "Folder2", a.Folder2, error) ||
        !DescTextField(o, "ExtraText", a.ExtraText, error) || !DescTextList(o, "Strings", strings, error) ||
        !DescObjectField(o, "Print", print, error))
        return false;
    // The count is stored as int16_t below, and 32767 is the largest it can hold.
    if (a.IdList.size() > 0x7FFF) return Fail(error, "Ids", "at most 32767 identifiers");
    if (strings.size() > 0x7FFF) return Fail(error, "Strings", "at most 32767 texts");
    // Texts are accepted only when a version above 3.2 is written; an empty or absent list passes
    // for any version. The comma sets the message first and then returns false.
    if (!strings.empty() && !(WritingVersion() > BookVersion(3, 2))) return error = fields::NotStoredIn("Strings"), false;
    // The stored list holds each text once: a repeated one would be lost.
    for (size_t i = 1; i < strings.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (strings[i] == strings[j])
                return Fail(error, "Strings" + Index(i), "the text of Strings" + Index(j) + " again (each text once)");
    // Comes after "Flags" was read, or that value would overwrite the bit. false and an absent key
    // do not clear a bit that "Flags" has set.
    if (enabled) a.Flags |= kActionEnabled;
    // Derived from the list as it now stands, so the count agrees with it even when "Ids" was
    // absent and the record already held identifiers.
    a.IdCount = int16_t(a.IdList.size());
    for (const std::string& s : strings) a.Strings.Add(s);
    // The print record is asked for only when the key is present. Its messages get "Print" in
    // front, as its reader knows only its own object.
    if (o.contains("Print") && !ReadPrint(print, a.GetPrintOutInfo(), error)) return Within(error, "Print");
    return true;
}
