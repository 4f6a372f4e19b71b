#pragma once
// The JSON side of a record's field list (core/RecordFields.h): the book
// writer's reader of a "data" object, with the checks of width, range and
// Windows-1252, zqvdump's writer of the same keys, and the list of keys.
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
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
QString HexText(const uint8_t* bytes, size_t n);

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

private:
    QJsonObject d_;
    std::string& error_;
    bool ok_ = true;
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
    r.Fields(v);
    if (!(ok_ = v.Ok())) error_ = DescAt(key, error_);
}

template <class R>
bool Describe(const QJsonObject& data, R& r, std::string& error) {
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

}  // namespace fields
