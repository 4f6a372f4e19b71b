#pragma once
// The JSON side of a record's field list (core/RecordFields.h): the book
// writer's reader of a "data" object, with the checks of width, range and
// Windows-1252, zqvdump's writer of the same keys, and the list of keys.
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "bookdesc/BookDescription.h"
#include "core/Data.h"
#include "core/RecordFields.h"

namespace fields {

// "Font" {Face, Height, Weight, Italic, Color, ...}: the record is made anew
// from Face and Height (the current ones when absent), then the other keys
// set what they name.
bool DescribeFont(const QJsonObject& d, const char* key, TFontData& font, std::string& error);
// The keys of DescribeFont that differ from a font made anew from its face and height.
QJsonObject DumpFont(const TFontData& font);
// A stored picture as zqvdump prints it: the bitmap's bytes in hexadecimal.
bool DescribeDib(const QJsonObject& d, const char* key, std::unique_ptr<plat::TDib>& dib, std::string& error);
QJsonValue DumpDib(const plat::TDib* dib);
// Bytes as hexadecimal digits; at most n bytes are taken, from the start.
// An array of at most n actions (every field of DescAction), filled from the first.
bool DescribeActions(const QJsonObject& d, const char* key, TActionStruct* actions, size_t n, std::string& error);
// Every field of an action under the keys DescAction reads.
QJsonObject DumpAction(const TActionStruct& a);
// At most 32767 values; the count follows the list.
bool DescribeCounted(const QJsonObject& d, const char* key, std::vector<int32_t>& list, int16_t& count,
                     std::string& error);
bool DescribeRaw(const QJsonObject& d, const char* key, uint8_t* bytes, size_t n, std::string& error);
// A font whose description changes only the keys it gives (every key of DumpFont).
bool DescribeFontChanges(const QJsonObject& d, const char* key, TFontData& font, std::string& error);
// Every key of DescribeFontChanges.
QJsonObject DumpWholeFont(const TFontData& font);
// At most n values (exactly n when exact) into the members, from the first.
bool DescribeMembers(const QJsonObject& d, const char* key, int32_t* const* members, size_t n, bool exact,
                     std::string& error);
// Rows of fixed texts of `width` bytes: at most `rows` texts, from the first.
bool DescribeFixedList(const QJsonObject& d, const char* key, char* rows, size_t n, size_t width, std::string& error);
// An action list of a description (every field of DescAction), in start-delay order.
bool DescribeActionList(const QJsonObject& d, const char* key, TActionList& list, std::string& error);
// The text of a fixed field, up to its first NUL.
QString FixedText(const char* f, size_t n);
QString HexText(const uint8_t* bytes, size_t n);

template <class R>
bool DescribeKnown(const QJsonObject& d, R& r, std::string& error, const std::vector<std::string>& more = {});
// Refuses a key of the list that the version written does not store (v.Since).
template <class R>
bool DescribeStored(const QJsonObject& d, R& r, std::string& error);
// "KEY: a book of version M.N does not store it".
std::string NotStoredIn(const QString& key);

// Fills the fields present in a description; the first refusal stops it.
class TDescribe {
public:
    TDescribe(const QJsonObject& data, std::string& error) : d_(data), error_(error) {}
    bool Ok() const { return ok_; }
    bool Reading() const { return false; }
    bool Stored(bool) const { return true; }
    template <IntField T, class D>
    void Int(const char* key, T& f, D) {
        if (ok_) ok_ = DescIntField(d_, key, f, error_);
    }
    template <IntField T, size_t N>
    void Ints(const char* key, T (&f)[N], T) {
        if (!ok_ || !d_.contains(key)) return;
        std::vector<int32_t> values;
        if (!(ok_ = DescIntList(d_, key, values, error_))) return;
        if (values.size() != N) {
            error_ = std::string(key) + ": " + (N == 2 ? std::string("two") : std::to_string(N)) + " numbers expected";
            ok_ = false;
            return;
        }
        for (size_t i = 0; i < N; ++i) f[i] = T(values[i]);
    }
    void Text(const char* key, std::string& f, const char*, size_t maxBytes = 0xFFFF) {
        if (ok_) ok_ = DescTextField(d_, key, f, error_, maxBytes);
    }
    template <size_t N>
    void Raw(const char* key, uint8_t (&f)[N]) {
        if (ok_) ok_ = DescribeRaw(d_, key, f, N, error_);
    }
    void Font(const char* key, TFontData& f, int, bool, const char*) {
        if (ok_) ok_ = DescribeFont(d_, key, f, error_);
    }
    template <size_t N>
    bool Actions(const char* key, std::array<TActionStruct, N>& a) {
        if (ok_) ok_ = DescribeActions(d_, key, a.data(), N, error_);
        return true;
    }
    template <class IO>
    void TextWith(const char* key, std::string& f, const char* def, IO&&) {
        Text(key, f, def);
    }
    void Counted(const char* key, std::vector<int32_t>& list, int16_t& count) {
        if (ok_) ok_ = DescribeCounted(d_, key, list, count, error_);
    }
    template <class IO>
    void Block(IO&&) {}
    template <class Rec>
    void Record(const char* key, Rec& r);
    // The version written (a description's fields of later versions are refused: DescribeStored).
    bool Since(uint8_t major, uint8_t minor) const { return WritingVersion() >= BookVersion(major, minor); }
    template <IntField T, class D>
    void Dropped(T&, D) {}
    template <class S, IntField T, size_t N>
    void IntsAs(const char* key, T (&f)[N], T) {
        if (!ok_ || !d_.contains(key)) return;
        std::vector<int32_t> values;
        if (!(ok_ = DescIntList(d_, key, values, error_))) return;
        if (values.size() != N || !std::all_of(values.begin(), values.end(), [](int32_t x) {
                return x >= std::numeric_limits<S>::min() && x <= std::numeric_limits<S>::max();
            })) {
            error_ = std::string(key) + ": " + std::to_string(N) + " numbers of " + std::to_string(sizeof(S) * 8) +
                     " bits expected in this version";
            ok_ = false;
            return;
        }
        for (size_t i = 0; i < N; ++i) f[i] = T(values[i]);
    }
    template <size_t N>
    void Fixed(const char* key, char (&f)[N], const char*) {
        if (ok_) ok_ = DescFixedText(d_, key, f, error_);
    }
    template <size_t N, size_t M>
    void FixedList(const char* key, char (&f)[N][M], const char* const (&)[N]) {
        if (ok_) ok_ = DescribeFixedList(d_, key, &f[0][0], N, M, error_);
    }
    void Rect(const char* key, TRect& f, bool, TRect) {
        int32_t* m[4] = {&f.left, &f.top, &f.right, &f.bottom};
        if (ok_) ok_ = DescribeMembers(d_, key, m, 4, true, error_);
    }
    template <size_t N>
    void Members(const char* key, const std::array<int32_t*, N>& m, int32_t, bool exact) {
        if (ok_) ok_ = DescribeMembers(d_, key, m.data(), N, exact, error_);
    }
    void Double(const char* key, double& f, double) {
        if (ok_) ok_ = DescNumberField(d_, key, f, error_);
    }
    void Flag16(const char* key, bool& f, bool) {
        if (ok_) ok_ = DescBoolField(d_, key, f, error_);
    }
    void Short32(const char* key, int32_t& f, int32_t) {
        if (ok_) ok_ = DescIntField(d_, key, f, error_);
    }
    void FontRecord(const char* key, TFontData& f, fields::FontDefault) {
        if (ok_) ok_ = DescribeFontChanges(d_, key, f, error_);
    }
    void Ids(const char* key, TLongArray& f) {
        if (ok_) ok_ = DescribeCounted(d_, key, f.Items, count_, error_);
    }
    bool ActionList(const char* key, TActionList& f) {
        if (ok_) ok_ = DescribeActionList(d_, key, f, error_);
        return true;
    }
    bool Magic(uint32_t) { return true; }
    // Each entry a record of its own keys.
    template <class T>
    bool Records(const char* key, std::vector<std::unique_ptr<T>>& f, int64_t);

private:
    QJsonObject d_;
    std::string& error_;
    bool ok_ = true;
    int16_t count_ = 0;
};

// The version whose forms a dump shows, as VersionCode: a TDumpedVersion's
// while one lives on this thread (the book dumped), else the writer's own.
int DumpedVersionCode();
class TDumpedVersion {
public:
    explicit TDumpedVersion(int code);
    TDumpedVersion(uint8_t major, uint8_t minor) : TDumpedVersion(VersionCode(major, minor)) {}
    ~TDumpedVersion();
    TDumpedVersion(const TDumpedVersion&) = delete;
    TDumpedVersion& operator=(const TDumpedVersion&) = delete;

private:
    int previous_;
};

// Every listed field under its key.
class TDump {
public:
    QJsonObject Json;
    bool Reading() const { return false; }
    bool Stored(bool) const { return true; }
    template <IntField T, class D>
    void Int(const char* key, T& f, D) {
        Json[key] = qint64(f);
    }
    template <IntField T, size_t N>
    void Ints(const char* key, T (&f)[N], T) {
        QJsonArray a;
        for (T x : f) a.append(qint64(x));
        Json[key] = a;
    }
    void Text(const char* key, std::string& f, const char*, size_t = 0xFFFF);
    template <size_t N>
    void Raw(const char* key, uint8_t (&f)[N]) {
        Json[key] = HexText(f, N);
    }
    void Font(const char* key, TFontData& f, int, bool, const char*) { Json[key] = DumpFont(f); }
    template <size_t N>
    bool Actions(const char* key, std::array<TActionStruct, N>& a) {
        QJsonArray list;
        for (const TActionStruct& x : a) list.append(DumpAction(x));
        Json[key] = list;
        return true;
    }
    template <class IO>
    void TextWith(const char* key, std::string& f, const char* def, IO&&) {
        Text(key, f, def);
    }
    void Counted(const char* key, std::vector<int32_t>& list, int16_t& count) {
        QJsonArray a;
        for (size_t i = 0; i < list.size() && i < size_t(std::max<int16_t>(count, 0)); ++i) a.append(list[i]);
        Json[key] = a;
    }
    template <class IO>
    void Block(IO&&) {}
    template <class Rec>
    void Record(const char* key, Rec& r) {
        TDump inner;
        r.Fields(inner);
        if (!key) {
            for (auto it = inner.Json.begin(); it != inner.Json.end(); ++it) Json[it.key()] = it.value();
            return;
        }
        Json[key] = inner.Json;
    }
    // The version of the book dumped.
    bool Since(uint8_t major, uint8_t minor) const { return DumpedVersionCode() >= VersionCode(major, minor); }
    template <IntField T, class D>
    void Dropped(T&, D) {}
    template <class S, IntField T, size_t N>
    void IntsAs(const char* key, T (&f)[N], T def) {
        Ints(key, f, def);
    }
    template <size_t N>
    void Fixed(const char* key, char (&f)[N], const char*) {
        Json[key] = FixedText(f, N);
    }
    template <size_t N, size_t M>
    void FixedList(const char* key, char (&f)[N][M], const char* const (&)[N]) {
        QJsonArray a;
        for (auto& row : f) a.append(FixedText(row, M));
        Json[key] = a;
    }
    void Rect(const char* key, TRect& f, bool, TRect) { Json[key] = QJsonArray{f.left, f.top, f.right, f.bottom}; }
    template <size_t N>
    void Members(const char* key, const std::array<int32_t*, N>& m, int32_t, bool) {
        QJsonArray a;
        for (int32_t* x : m) a.append(*x);
        Json[key] = a;
    }
    void Double(const char* key, double& f, double) { Json[key] = f; }
    void Flag16(const char* key, bool& f, bool) { Json[key] = f; }
    void Short32(const char* key, int32_t& f, int32_t) { Json[key] = f; }
    void FontRecord(const char* key, TFontData& f, fields::FontDefault) { Json[key] = DumpWholeFont(f); }
    void Ids(const char* key, TLongArray& f) {
        QJsonArray a;
        for (int32_t x : f.Items) a.append(x);
        Json[key] = a;
    }
    bool ActionList(const char* key, TActionList& f) {
        QJsonArray a;
        for (const auto& x : f) a.append(DumpAction(*x));
        Json[key] = a;
        return true;
    }
    bool Magic(uint32_t) { return true; }
    template <class T>
    bool Records(const char* key, std::vector<std::unique_ptr<T>>& f, int64_t) {
        QJsonArray a;
        for (auto& r : f) {
            TDump inner;
            r->Fields(inner);
            a.append(inner.Json);
        }
        Json[key] = a;
        return true;
    }
};

// The keys of a list, in order (a nested record's keys under its own key).
struct TKeys {
    std::vector<std::string> Keys;
    bool Reading() const { return false; }
    bool Stored(bool) const { return true; }
    template <IntField T, class D>
    void Int(const char* key, T&, D) {
        Keys.push_back(key);
    }
    template <IntField T, size_t N>
    void Ints(const char* key, T (&)[N], T) {
        Keys.push_back(key);
    }
    void Text(const char* key, std::string&, const char*, size_t = 0xFFFF) { Keys.push_back(key); }
    template <size_t N>
    void Raw(const char* key, uint8_t (&)[N]) {
        Keys.push_back(key);
    }
    void Font(const char* key, TFontData&, int, bool, const char*) { Keys.push_back(key); }
    template <size_t N>
    bool Actions(const char* key, std::array<TActionStruct, N>&) {
        Keys.push_back(key);
        return true;
    }
    template <class IO>
    void TextWith(const char* key, std::string&, const char*, IO&&) {
        Keys.push_back(key);
    }
    void Counted(const char* key, std::vector<int32_t>&, int16_t&) { Keys.push_back(key); }
    template <class IO>
    void Block(IO&&) {}
    template <class Rec>
    void Record(const char* key, Rec& r) {
        if (key) {
            Keys.push_back(key);
            return;
        }
        r.Fields(*this);
    }
    // Every version's keys, or (Version > 0) those that version stores.
    float Version = 0;
    bool Since(uint8_t major, uint8_t minor) const { return Version <= 0 || Version >= BookVersion(major, minor); }
    template <IntField T, class D>
    void Dropped(T&, D) {}
    template <class S, IntField T, size_t N>
    void IntsAs(const char* key, T (&)[N], T) {
        Keys.push_back(key);
    }
    template <size_t N>
    void Fixed(const char* key, char (&)[N], const char*) {
        Keys.push_back(key);
    }
    template <size_t N, size_t M>
    void FixedList(const char* key, char (&)[N][M], const char* const (&)[N]) {
        Keys.push_back(key);
    }
    void Rect(const char* key, TRect&, bool, TRect) { Keys.push_back(key); }
    template <size_t N>
    void Members(const char* key, const std::array<int32_t*, N>&, int32_t, bool) {
        Keys.push_back(key);
    }
    void Double(const char* key, double&, double) { Keys.push_back(key); }
    void Flag16(const char* key, bool&, bool) { Keys.push_back(key); }
    void Short32(const char* key, int32_t&, int32_t) { Keys.push_back(key); }
    void FontRecord(const char* key, TFontData&, fields::FontDefault) { Keys.push_back(key); }
    void Ids(const char* key, TLongArray&) { Keys.push_back(key); }
    bool ActionList(const char* key, TActionList&) {
        Keys.push_back(key);
        return true;
    }
    bool Magic(uint32_t) { return true; }
    template <class T>
    bool Records(const char* key, std::vector<std::unique_ptr<T>>&, int64_t) {
        Keys.push_back(key);
        return true;
    }
};

template <class Rec>
void TDescribe::Record(const char* key, Rec& r) {
    if (!ok_) return;
    if (!key) {
        r.Fields(*this);
        return;
    }
    if (!d_.contains(key)) return;
    QJsonObject inner;
    if (!(ok_ = DescObjectField(d_, key, inner, error_))) return;
    TKeys keys;
    r.Fields(keys);
    TDescribe v(inner, error_);
    if (!(ok_ = DescKeys(inner, keys.Keys, key, error_))) return;
    if (!(ok_ = DescribeStored(inner, r, error_))) {
        error_ = DescAt(key, error_);
        return;
    }
    r.Fields(v);
    if (!(ok_ = v.Ok())) error_ = DescAt(key, error_);
}

template <class R>
bool Describe(const QJsonObject& data, R& r, std::string& error) {
    if (!DescribeStored(data, r, error)) return false;
    TDescribe v(data, error);
    r.Fields(v);
    return v.Ok();
}
template <class R>
std::vector<std::string> Keys() {
    R r;
    TKeys v;
    r.Fields(v);
    return v.Keys;
}
template <class T>
bool TDescribe::Records(const char* key, std::vector<std::unique_ptr<T>>& f, int64_t) {
    if (!ok_ || !d_.contains(key)) return true;
    std::vector<std::unique_ptr<T>> list;
    ok_ = DescEachObject(d_, key, error_, [&](const QJsonObject& o, int, std::string& e) {
        auto r = std::make_unique<T>();
        if (!DescribeKnown(o, *r, e)) return false;
        list.push_back(std::move(r));
        return true;
    });
    if (ok_ && list.size() > 0x7FFF) {
        error_ = std::string(key) + ": at most 32767 entries";
        ok_ = false;
    }
    if (ok_) f = std::move(list);
    return true;
}

template <class R>
bool DescribeStored(const QJsonObject& d, R& r, std::string& error) {
    TKeys all, stored;
    stored.Version = WritingVersion();
    r.Fields(all);
    r.Fields(stored);
    if (all.Keys.size() == stored.Keys.size()) return true;
    for (auto it = d.begin(); it != d.end(); ++it) {
        const std::string k = it.key().toStdString();
        if (std::find(all.Keys.begin(), all.Keys.end(), k) != all.Keys.end() &&
            std::find(stored.Keys.begin(), stored.Keys.end(), k) == stored.Keys.end()) {
            error = NotStoredIn(it.key());
            return false;
        }
    }
    return true;
}

// Every listed field of a record that is no data record.
template <class R>
QJsonObject DumpFields(R& r) {
    TDump v;
    r.Fields(v);
    return v.Json;
}
// Fills a record that is no data record: the listed keys and `more` are
// known, any other is refused.
template <class R>
bool DescribeKnown(const QJsonObject& d, R& r, std::string& error, const std::vector<std::string>& more) {
    TKeys keys;
    r.Fields(keys);
    keys.Keys.insert(keys.Keys.end(), more.begin(), more.end());
    return DescKeys(d, keys.Keys, "", error) && Describe(d, r, error);
}

// The base fields (Flags, Reserved1, Reserved2) and every listed field.
template <class R>
QJsonObject Dump(R& r) {
    TDump v;
    v.Json["Flags"] = qint64(r.Flags);
    v.Json["Reserved1"] = qint64(r.Reserved1);
    v.Json["Reserved2"] = qint64(r.Reserved2);
    r.Fields(v);
    return v.Json;
}

// zqvdump's writer of a kind's record; kinds register one with their describer.
using TDataDumper = QJsonObject (*)(TData& data);
void RegisterDataDumper(int kind, TDataDumper dumper);
bool HasDataDumper(int kind);
// The registered writer's object; a kind without one gives the base fields.
QJsonObject DumpData(int kind, TData& data);

// The dumper of a record type R (base fields and every listed field).
template <class R>
QJsonObject DumpAs(TData& data) {
    auto* r = dynamic_cast<R*>(&data);
    return r ? Dump(*r) : DumpData(-1, data);
}

// The describer of a record type R: every listed field present in the
// description, then the record's resources (fonts, brushes) made from them.
template <class R>
bool DescribeAs(const QJsonObject& d, TData& data, std::string& error) {
    auto* r = dynamic_cast<R*>(&data);
    if (!r) {
        error = "the kind's record expected";
        return false;
    }
    if (!Describe(d, *r, error)) return false;
    r->LoadResources();
    return true;
}

}  // namespace fields
