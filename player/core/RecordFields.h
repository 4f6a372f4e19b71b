#pragma once
// One list of fields per data record. A record lists its stored fields once,
// in file order, in a member template
//
//     template <class V> void Fields(V& v) {
//         v.Int("ShadowColor", ShadowColor, plat::RGB(128, 128, 128));
//         v.Text("Text", Text, "Text");
//         ...
//     }
//
// and every operation on the record walks that list with its own visitor:
// defaults, copy, equality, read and write (here), the book writer's JSON
// reader and zqvdump's JSON writer (bookdesc/RecordJson.h). The first argument is the key
// of the field in descriptions and dumps. A field stored only under a
// condition of the record (its style, its flags, the book's version) is
// listed inside `if (v.Stored(condition))`: the file visitors test the
// condition, the others visit the field whatever it says. `v.Reading()` is
// true while the record is read from a file (older forms differ from the
// one written).
//
// Field kinds: Int (stored in its member's width), Ints (a fixed array),
// Text (u16 length and bytes), Raw (bytes kept as they stand), Font (the
// font record in the form of the version read or written:
// foundation/FontData.h lists its fields), Actions (a fixed array of actions; false once one
// cannot be read, and what follows is then not read), TextWith (a text whose
// file form the record codes itself: io(file, reading)) and Record (a nested
// record with its own list; a null key keeps its keys at this level),
// Counted (a 16-bit count, then that many 32-bit values, no more than the
// record and the file hold), Block (bytes the record codes itself with
// io(file, reading), no field of descriptions: stored pictures), Fixed (a
// text in a fixed field of N bytes, at most N - 1 characters), FixedList
// (rows of fixed texts; a description gives the first ones), Rect (four
// 32-bit values, or 16-bit ones where `wide` is false), Members (32-bit
// members stored one after another and described as one list; `exact`: a
// description gives all of them, else the first ones), Double, Flag16 (a
// bool stored in 16 bits), Short32 (a 32-bit member stored in 16 bits),
// FontRecord (a font whose description changes the keys it gives and
// keeps the rest), Ids (a 16-bit count and 32-bit identifiers) and
// ActionList (a 16-bit count and actions in start-delay order; false once
// one cannot be read), Magic (a constant that begins a record; false when
// the file holds another) and Records (a 16-bit count, then that many nested
// records of at least minBytes each; false once one cannot be read).
// A field a version introduced is listed inside `if (v.Since(major, minor))`:
// written only in that version's form and later ones, read only from books
// of those versions (the one version rule; describers and dumpers follow the
// version of the book described or dumped, the others visit it). A value
// stored in older forms but not kept there is `else v.Dropped(member, def)`:
// written as it stands, read as its default, no key. IntsAs stores an array
// in another width (an older form of it). A field appended to a list needs
// no version: read with the record's length (ReadRecord), a field that does
// not fit in what the book stored is not read and keeps its default.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Action.h"
#include "core/Data.h"
#include "core/FileIO.h"
#include "core/ObjectInfo.h"
#include "core/Version.h"

namespace fields {

// The default of a FontRecord field, asked for only where defaults are set.
using FontDefault = const TFontData& (*)();

// A fixed run of bytes kept as it stands (reserved parts of a record).
template <size_t N>
using Bytes = uint8_t[N];

// Field visitors share this: every member a record's list calls.
// Integers are stored in the width of their member.
template <class T>
concept IntField = std::is_integral_v<T> && !std::is_same_v<T, bool>;

inline void ReadInt(uint8_t& v, TFile& f) { ReadByte(v, f); }
inline void ReadInt(int8_t& v, TFile& f) {
    uint8_t b = uint8_t(v);
    ReadByte(b, f);
    v = int8_t(b);
}
inline void ReadInt(int16_t& v, TFile& f) { ReadShort(v, f); }
inline void ReadInt(uint16_t& v, TFile& f) {
    int16_t s = int16_t(v);
    ReadShort(s, f);
    v = uint16_t(s);
}
template <IntField T>
    requires(sizeof(T) == 4)
inline void ReadInt(T& v, TFile& f) {
    ReadLong(v, f);
}
inline void WriteInt(uint8_t v, TFile& f) { WriteByte(v, f); }
inline void WriteInt(int8_t v, TFile& f) { WriteByte(uint8_t(v), f); }
inline void WriteInt(int16_t v, TFile& f) { WriteShort(v, f); }
inline void WriteInt(uint16_t v, TFile& f) { WriteShort(int16_t(v), f); }
template <IntField T>
    requires(sizeof(T) == 4)
inline void WriteInt(T v, TFile& f) {
    WriteLong(v, f);
}

// Sets every listed field to its default.
struct TDefaults {
    bool Reading() const { return false; }
    bool Stored(bool) const { return true; }
    template <IntField T, class D>
    void Int(const char*, T& f, D def) {
        f = T(def);
    }
    template <IntField T, size_t N>
    void Ints(const char*, T (&f)[N], T def) {
        for (T& x : f) x = def;
    }
    void Text(const char*, std::string& f, const char* def, size_t = 0xFFFF) { f = def; }
    template <size_t N>
    void Raw(const char*, uint8_t (&f)[N]) {
        std::memset(f, 0, N);
    }
    void Font(const char*, TFontData& f, int height, bool trueTypeOnly, const char* face) {
        InitFontRecord(f, height, trueTypeOnly, face);
    }
    template <size_t N>
    bool Actions(const char*, std::array<TActionStruct, N>& a) {
        for (TActionStruct& x : a) x.Assign(TActionStruct());
        return true;
    }
    void Counted(const char*, std::vector<int32_t>& list, int16_t& count) {
        list.clear();
        count = 0;
    }
    template <class IO>
    void Block(IO&&) {}
    template <class IO>
    void TextWith(const char* key, std::string& f, const char* def, IO&&) {
        Text(key, f, def);
    }
    // A nested record that codes its block itself keeps the defaults its owner gives it.
    template <class Rec>
    void Record(const char*, Rec& r) {
        if constexpr (!requires(TFile& f) { r.ReadBlock(f); }) r.Fields(*this);
    }
    bool Since(uint8_t, uint8_t) const { return true; }
    template <IntField T, class D>
    void Dropped(T& f, D def) {
        f = T(def);
    }
    template <class S, IntField T, size_t N>
    void IntsAs(const char* key, T (&f)[N], T def) {
        Ints(key, f, def);
    }
    template <size_t N>
    void Fixed(const char*, char (&f)[N], const char* def) {
        std::memset(f, 0, N);
        std::strncpy(f, def, N - 1);
    }
    template <size_t N, size_t M>
    void FixedList(const char*, char (&f)[N][M], const char* const (&defs)[N]) {
        for (size_t i = 0; i < N; ++i) Fixed(nullptr, f[i], defs[i]);
    }
    void Rect(const char*, TRect& f, bool, TRect def) { f = def; }
    template <size_t N>
    void Members(const char*, const std::array<int32_t*, N>& m, int32_t def, bool) {
        for (int32_t* x : m) *x = def;
    }
    void Double(const char*, double& f, double def) { f = def; }
    void Flag16(const char*, bool& f, bool def) { f = def; }
    void Short32(const char*, int32_t& f, int32_t def) { f = def; }
    void FontRecord(const char*, TFontData& f, FontDefault def) { f = def(); }
    void Ids(const char*, TLongArray& f) { f.Clear(); }
    bool ActionList(const char*, TActionList& f) {
        f.clear();
        return true;
    }
    bool Magic(uint32_t) { return true; }
    template <class T>
    bool Records(const char*, std::vector<std::unique_ptr<T>>& f, int64_t) {
        f.clear();
        return true;
    }
};

// Copies the listed fields of one record into another of the same type in one
// walk over the target: each field is taken from its own place in the source,
// so a list that branches on a value pairs no field with another.
class TCopy {
public:
    bool Reading() const { return false; }
    bool Stored(bool) const { return true; }
    template <class R>
    static void Run(R& target, const R& source) {
        TCopy c{reinterpret_cast<const char*>(&target), reinterpret_cast<const char*>(&source), sizeof(R)};
        target.Fields(c);
    }
    template <IntField T, class D>
    void Int(const char*, T& f, D) {
        f = From(f);
    }
    template <IntField T, size_t N>
    void Ints(const char*, T (&f)[N], T) {
        std::copy_n(From(f), N, f);
    }
    void Text(const char*, std::string& f, const char*, size_t = 0xFFFF) { f = From(f); }
    template <size_t N>
    void Raw(const char*, uint8_t (&f)[N]) {
        std::memcpy(f, From(f), N);
    }
    void Font(const char*, TFontData& f, int, bool, const char*) { f = From(f); }
    template <size_t N>
    bool Actions(const char*, std::array<TActionStruct, N>& a) {
        for (TActionStruct& x : a) x.Assign(From(x));
        return true;
    }
    template <class IO>
    void TextWith(const char*, std::string& f, const char*, IO&&) {
        f = From(f);
    }
    void Counted(const char*, std::vector<int32_t>& list, int16_t& count) {
        count = From(count);
        list = From(list);
    }
    template <class IO>
    void Block(IO&&) {}
    // A nested record that copies itself (Assign) is copied whole.
    template <class Rec>
    void Record(const char*, Rec& r) {
        if constexpr (requires { r.Assign(r); }) r.Assign(From(r));
        else r.Fields(*this);
    }
    bool Since(uint8_t, uint8_t) const { return true; }
    template <IntField T, class D>
    void Dropped(T&, D) {}
    template <class S, IntField T, size_t N>
    void IntsAs(const char* key, T (&f)[N], T def) {
        Ints(key, f, def);
    }
    template <size_t N>
    void Fixed(const char*, char (&f)[N], const char*) {
        std::memcpy(f, From(f), N);
    }
    template <size_t N, size_t M>
    void FixedList(const char*, char (&f)[N][M], const char* const (&)[N]) {
        std::memcpy(f, From(f), N * M);
    }
    void Rect(const char*, TRect& f, bool, TRect) { f = From(f); }
    template <size_t N>
    void Members(const char*, const std::array<int32_t*, N>& m, int32_t, bool) {
        for (int32_t* x : m) *x = From(*x);
    }
    void Double(const char*, double& f, double) { f = From(f); }
    void Flag16(const char*, bool& f, bool) { f = From(f); }
    void Short32(const char*, int32_t& f, int32_t) { f = From(f); }
    void FontRecord(const char*, TFontData& f, FontDefault) { f = From(f); }
    void Ids(const char*, TLongArray& f) { f.Items = From(f).Items; }
    bool ActionList(const char*, TActionList& f) {
        AssignActionList(f, From(f));
        return true;
    }
    bool Magic(uint32_t) { return true; }
    template <class T>
    bool Records(const char*, std::vector<std::unique_ptr<T>>& f, int64_t) {
        const auto& source = From(f);
        f.clear();
        for (const auto& r : source) f.push_back(std::make_unique<T>(*r));
        return true;
    }

private:
    TCopy(const char* target, const char* source, size_t size) : target_(target), source_(source), size_(size) {}
    // The source's member at the target member's place (every listed member
    // lies in the record, a nested record's too).
    template <class T>
    const T& From(const T& f) const {
        const char* at = reinterpret_cast<const char*>(&f);
        assert(at >= target_ && at + sizeof(T) <= target_ + size_);
        return *reinterpret_cast<const T*>(source_ + (at - target_));
    }
    const char* target_;
    const char* source_;
    size_t size_;
};

// Compares the listed fields of two records of one type, every field whatever
// its condition or version, but those whose keys `skip` names (at any level; a
// skipped record is skipped whole). Lists name members of their record, so a
// field of the second record is the one at the same place as the first's.
// Fixed texts and raw bytes compare as stored; fonts by their stored fields;
// Block and Dropped fields are not compared (no value is kept for them).
class TEqual {
public:
    using Skip = std::span<const char* const>;
    // The key of the first field that differs, or null when all are equal.
    template <class R>
    static const char* Run(const R& a, const R& b, Skip skip = {}) {
        TEqual v(&a, &b, skip);
        const_cast<R&>(a).Fields(v);
        return v.differs_;
    }
    bool Reading() const { return false; }
    bool Stored(bool) const { return true; }
    bool Since(uint8_t, uint8_t) const { return true; }
    template <IntField T, class D>
    void Int(const char* k, T& f, D) { Check(k, f == Other(f)); }
    template <IntField T, size_t N>
    void Ints(const char* k, T (&f)[N], T) { Check(k, std::equal(f, f + N, Other(f))); }
    template <class S, IntField T, size_t N>
    void IntsAs(const char* k, T (&f)[N], T def) { Ints(k, f, def); }
    void Text(const char* k, std::string& f, const char*, size_t = 0xFFFF) { Check(k, f == Other(f)); }
    template <class IO>
    void TextWith(const char* k, std::string& f, const char*, IO&&) { Check(k, f == Other(f)); }
    template <size_t N>
    void Raw(const char* k, uint8_t (&f)[N]) { Check(k, std::memcmp(f, Other(f), N) == 0); }
    template <size_t N>
    void Fixed(const char* k, char (&f)[N], const char*) { Check(k, std::memcmp(f, Other(f), N) == 0); }
    template <size_t N, size_t M>
    void FixedList(const char* k, char (&f)[N][M], const char* const (&)[N]) { Check(k, std::memcmp(f, Other(f), N * M) == 0); }
    void Font(const char* k, TFontData& f, int, bool, const char*) { Check(k, SameFont(f, Other(f))); }
    void FontRecord(const char* k, TFontData& f, FontDefault) { Check(k, SameFont(f, Other(f))); }
    void Rect(const char* k, TRect& f, bool, TRect) { Check(k, f == Other(f)); }
    template <size_t N>
    void Members(const char* k, const std::array<int32_t*, N>& m, int32_t, bool) {
        for (int32_t* x : m) Check(k, *x == Other(*x));
    }
    void Double(const char* k, double& f, double) { Check(k, f == Other(f)); }
    void Flag16(const char* k, bool& f, bool) { Check(k, f == Other(f)); }
    void Short32(const char* k, int32_t& f, int32_t) { Check(k, f == Other(f)); }
    void Counted(const char* k, std::vector<int32_t>& list, int16_t& count) {
        Check(k, count == Other(count) && list == Other(list));
    }
    void Ids(const char* k, TLongArray& f) { Check(k, f.Items == Other(f).Items); }
    template <class IO>
    void Block(IO&&) {}
    template <IntField T, class D>
    void Dropped(T&, D) {}
    bool Magic(uint32_t) { return true; }
    template <class Rec>
    void Record(const char* k, Rec& r) {
        if (!Skipped(k)) r.Fields(*this);
    }
    template <class T>
    bool Records(const char* k, std::vector<std::unique_ptr<T>>& f, int64_t) {
        const auto& o = Other(f);
        bool same = f.size() == o.size();
        for (size_t i = 0; same && i < f.size(); ++i) same = !Run(*f[i], *o[i], skip_);
        Check(k, same);
        return true;
    }

private:
    TEqual(const void* a, const void* b, Skip skip)
        : a_(static_cast<const char*>(a)), b_(static_cast<const char*>(b)), skip_(skip) {}
    template <class T>
    const T& Other(T& f) const {
        return *reinterpret_cast<const T*>(b_ + (reinterpret_cast<const char*>(&f) - a_));
    }
    bool Skipped(const char* k) const {
        return k && std::any_of(skip_.begin(), skip_.end(), [k](const char* s) { return std::strcmp(s, k) == 0; });
    }
    void Check(const char* k, bool same) {
        if (!same && !differs_ && !Skipped(k)) differs_ = k ? k : "?";
    }
    // Fonts compare as their stored records (the font list encodes both).
    static bool SameFont(const TFontData& a, const TFontData& b) {
        uint8_t x[kFontRecordSize], y[kFontRecordSize];
        fontrec::TEncode<TFontData> ea{a, x};
        FontRecordFields(ea);
        fontrec::TEncode<TFontData> eb{b, y};
        FontRecordFields(eb);
        return std::memcmp(x, y, sizeof x) == 0;
    }
    const char* a_;
    const char* b_;
    Skip skip_;
    const char* differs_ = nullptr;
};

// Reads the fields stored in the file's form of the book being read. Bounded
// (ReadRecord, a record whose stored length is known): a field that does not
// fit before End was appended after the record was written and keeps its
// default. Unbounded (TRead) every field is read, with no test per field.
template <bool Bounded>
struct TReadWithin {
    TFile& File;
    int64_t Start = -1;  // where the record began, and its length (0: not known)
    int32_t Length = 0;
    int Version = ReadingVersionCode(File);  // the forms read (VersionCode)
    int64_t End = -1;    // where the record ends (Bounded only)
    bool Past(int64_t bytes) const {
        if constexpr (Bounded) return File.Position() + bytes > End;
        else return false;
    }
    static TDefaults Keep() { return {}; }
    bool Reading() const { return true; }
    bool Stored(bool condition) const { return condition; }
    template <IntField T, class D>
    void Int(const char* key, T& f, D def) {
        if (Past(sizeof(T))) return Keep().Int(key, f, def);
        ReadInt(f, File);
    }
    template <IntField T, size_t N>
    void Ints(const char* key, T (&f)[N], T def) {
        if (Past(sizeof(f))) return Keep().Ints(key, f, def);
        for (T& x : f) ReadInt(x, File);
    }
    void Text(const char* key, std::string& f, const char* def, size_t = 0xFFFF) {
        if (Past(2)) return Keep().Text(key, f, def);
        ReadString(f, File);
    }
    template <size_t N>
    void Raw(const char* key, uint8_t (&f)[N]) {
        if (Past(N)) return Keep().Raw(key, f);
        ReadBytes(f, N, File);
    }
    void Font(const char* key, TFontData& f, int height, bool trueTypeOnly, const char* face) {
        if (Past(int64_t(FontRecordSize(Version)))) return Keep().Font(key, f, height, trueTypeOnly, face);
        ReadFontData(f, File, Version);
    }
    template <size_t N>
    bool Actions(const char* key, std::array<TActionStruct, N>& a) {
        if (Past(2)) return Keep().Actions(key, a);
        for (TActionStruct& x : a)
            if (!x.Read(File)) return false;
        return true;
    }
    template <class IO>
    void TextWith(const char*, std::string&, const char*, IO&& io) {
        // The record's own code reads it, within the record's length.
        io(File, true);
    }
    void Counted(const char* key, std::vector<int32_t>& list, int16_t& count) {
        if (Past(2)) return Keep().Counted(key, list, count);
        ReadShort(count, File);
        // A negative count reads as none; the values are bounded by the record and the file.
        if (count < 0) count = 0;
        int64_t room = BytesLeft(File);
        if (Start >= 0) room = std::min<int64_t>(room, Length - (File.Position() - Start));
        if (int64_t(count) * 4 > room) count = int16_t(std::max<int64_t>(room, 0) / 4);
        list.assign(size_t(count), 0);
        for (int32_t& x : list) ReadLong(x, File);
    }
    template <class IO>
    void Block(IO&& io) {
        io(File, true);
    }
    // A nested record that codes its block itself is read whole.
    template <class Rec>
    void Record(const char*, Rec& r) {
        if constexpr (requires { r.ReadBlock(File); }) {
            if (!Past(1)) r.ReadBlock(File);
        } else {
            r.Fields(*this);
        }
    }
    bool Since(uint8_t major, uint8_t minor) const { return Version >= VersionCode(major, minor); }
    template <IntField T, class D>
    void Dropped(T& f, D def) {
        if (!Past(sizeof(T))) ReadInt(f, File);
        f = T(def);
    }
    template <class S, IntField T, size_t N>
    void IntsAs(const char* key, T (&f)[N], T def) {
        if (Past(sizeof(S) * N)) return Keep().Ints(key, f, def);
        for (T& x : f) {
            S s = S(x);
            ReadInt(s, File);
            x = T(s);
        }
    }
    template <size_t N>
    void Fixed(const char* key, char (&f)[N], const char* def) {
        if (Past(N)) return Keep().Fixed(key, f, def);
        ReadFixedText(f, File);
    }
    template <size_t N, size_t M>
    void FixedList(const char* key, char (&f)[N][M], const char* const (&defs)[N]) {
        if (Past(sizeof(f))) return Keep().FixedList(key, f, defs);
        // Rows are contiguous: one copy from the read-ahead when it holds them all.
        if (sizeof(f) <= File.Buffered()) {
            std::memcpy(f, File.Peek(), sizeof(f));
            File.Skip(sizeof(f));
            for (auto& row : f) row[M - 1] = '\0';
            return;
        }
        for (auto& row : f) ReadFixedText(row, File);
    }
    void Rect(const char* key, TRect& f, bool wide, TRect def) {
        if (Past(wide ? 16 : 8)) return Keep().Rect(key, f, wide, def);
        if (wide) {
            ReadLongFields({&f.left, &f.top, &f.right, &f.bottom}, File);
            return;
        }
        int16_t v[4] = {int16_t(f.left), int16_t(f.top), int16_t(f.right), int16_t(f.bottom)};
        for (int16_t& x : v) ReadShort(x, File);
        f = {v[0], v[1], v[2], v[3]};
    }
    template <size_t N>
    void Members(const char* key, const std::array<int32_t*, N>& m, int32_t def, bool exact) {
        if (Past(4 * N)) return Keep().Members(key, m, def, exact);
        int32_t v[N];
        if (!ReadLongs(v, N, File)) return;
        for (size_t i = 0; i < N; ++i) *m[i] = v[i];
    }
    void Double(const char* key, double& f, double def) {
        if (Past(8)) return Keep().Double(key, f, def);
        ReadDouble(f, File);
    }
    void Flag16(const char* key, bool& f, bool def) {
        if (Past(2)) return Keep().Flag16(key, f, def);
        int16_t s = f ? 1 : 0;
        ReadShort(s, File);
        f = s != 0;
    }
    void Short32(const char* key, int32_t& f, int32_t def) {
        if (Past(2)) return Keep().Short32(key, f, def);
        int16_t s = int16_t(f);
        ReadShort(s, File);
        f = s;
    }
    void FontRecord(const char* key, TFontData& f, FontDefault def) {
        if (Past(int64_t(FontRecordSize(Version)))) return Keep().FontRecord(key, f, def);
        ReadFontData(f, File, Version);
    }
    // A list the file cannot hold reads as empty.
    void Ids(const char* key, TLongArray& f) {
        if (Past(2)) return Keep().Ids(key, f);
        f.Read(File);
    }
    bool ActionList(const char* key, TActionList& f) {
        if (Past(2)) return Keep().ActionList(key, f);
        return ReadActionList(f, File);
    }
    bool Magic(uint32_t value) {
        uint32_t stored = 0;
        return ReadLong(stored, File) && stored == value;
    }
    template <class T>
    bool Records(const char* key, std::vector<std::unique_ptr<T>>& f, int64_t minBytes) {
        if (Past(2)) return Keep().Records(key, f, minBytes);
        int16_t count = 0;
        ReadShort(count, File);
        f.clear();
        // A count the file cannot hold ends the record early.
        if (count > 0 && !FitsInFile(File, count, minBytes)) {
            File.SetFailed();
            return false;
        }
        for (int i = 0; i < count; ++i) {
            auto r = std::make_unique<T>();
            r->Fields(*this);
            if (!File.Good()) return false;
            f.push_back(std::move(r));
        }
        return true;
    }
};

// Writes the fields in the form of a version (the one being written unless told: WritingVersion).
struct TWrite {
    TFile& File;
    float Version = WritingVersion();
    bool Reading() const { return false; }
    bool Stored(bool condition) const { return condition; }
    template <IntField T, class D>
    void Int(const char*, T& f, D) {
        WriteInt(f, File);
    }
    template <IntField T, size_t N>
    void Ints(const char*, T (&f)[N], T) {
        for (T x : f) WriteInt(x, File);
    }
    void Text(const char*, std::string& f, const char*, size_t = 0xFFFF) { WriteString(f, File); }
    template <size_t N>
    void Raw(const char*, uint8_t (&f)[N]) {
        WriteBytes(f, N, File);
    }
    void Font(const char*, TFontData& f, int, bool, const char*) { WriteFontData(f, File, VersionCodeOf(Version)); }
    template <size_t N>
    bool Actions(const char*, std::array<TActionStruct, N>& a) {
        for (TActionStruct& x : a) x.WriteForm(File, Version);
        return true;
    }
    template <class IO>
    void TextWith(const char*, std::string&, const char*, IO&& io) {
        io(File, false);
    }
    void Counted(const char*, std::vector<int32_t>& list, int16_t& count) {
        const int16_t n = int16_t(std::min<size_t>(list.size(), size_t(std::max<int16_t>(count, 0))));
        WriteShort(n, File);
        for (int16_t i = 0; i < n; ++i) WriteLong(list[size_t(i)], File);
    }
    template <class IO>
    void Block(IO&& io) {
        io(File, false);
    }
    template <class Rec>
    void Record(const char*, Rec& r) {
        if constexpr (requires { r.WriteBlock(File); }) r.WriteBlock(File);
        else r.Fields(*this);
    }
    bool Since(uint8_t major, uint8_t minor) const { return Version >= BookVersion(major, minor); }
    template <IntField T, class D>
    void Dropped(T& f, D) {
        WriteInt(f, File);
    }
    template <class S, IntField T, size_t N>
    void IntsAs(const char*, T (&f)[N], T) {
        for (T x : f) WriteInt(S(x), File);
    }
    template <size_t N>
    void Fixed(const char*, char (&f)[N], const char*) {
        WriteBytes(f, N, File);
    }
    template <size_t N, size_t M>
    void FixedList(const char*, char (&f)[N][M], const char* const (&)[N]) {
        for (auto& row : f) WriteBytes(row, M, File);
    }
    void Rect(const char*, TRect& f, bool wide, TRect) {
        for (int32_t x : {f.left, f.top, f.right, f.bottom}) {
            if (wide) WriteLong(x, File);
            else WriteShort(int16_t(x), File);
        }
    }
    template <size_t N>
    void Members(const char*, const std::array<int32_t*, N>& m, int32_t, bool) {
        for (int32_t* x : m) WriteLong(*x, File);
    }
    void Double(const char*, double& f, double) { WriteDouble(f, File); }
    void Flag16(const char*, bool& f, bool) { WriteShort(f ? 1 : 0, File); }
    void Short32(const char*, int32_t& f, int32_t) { WriteShort(int16_t(f), File); }
    void FontRecord(const char*, TFontData& f, FontDefault) { WriteFontData(f, File, VersionCodeOf(Version)); }
    void Ids(const char*, TLongArray& f) { f.Write(File); }
    bool ActionList(const char*, TActionList& f) {
        WriteActionList(f, File, Version);
        return true;
    }
    bool Magic(uint32_t value) {
        WriteLong(value, File);
        return true;
    }
    template <class T>
    bool Records(const char*, std::vector<std::unique_ptr<T>>& f, int64_t) {
        WriteShort(int16_t(f.size()), File);
        for (auto& r : f) r->Fields(*this);
        return true;
    }
};

// Bytes a list stores in the form of a version, without writing them: the
// fields of fixed width, texts, fonts and nested lists.
struct TSize {
    float Version = WritingVersion();
    int64_t Bytes = 0;
    bool Reading() const { return false; }
    bool Stored(bool condition) const { return condition; }
    bool Since(uint8_t major, uint8_t minor) const { return Version >= BookVersion(major, minor); }
    template <IntField T, class D>
    void Int(const char*, T&, D) {
        Bytes += sizeof(T);
    }
    template <IntField T, size_t N>
    void Ints(const char*, T (&)[N], T) {
        Bytes += sizeof(T) * N;
    }
    template <class S, IntField T, size_t N>
    void IntsAs(const char*, T (&)[N], T) {
        Bytes += sizeof(S) * N;
    }
    template <IntField T, class D>
    void Dropped(T&, D) {
        Bytes += sizeof(T);
    }
    void Text(const char*, std::string& f, const char*, size_t = 0xFFFF) { Bytes += 2 + int64_t(f.size()); }
    template <size_t N>
    void Raw(const char*, uint8_t (&)[N]) {
        Bytes += N;
    }
    void Font(const char*, TFontData&, int, bool, const char*) { Bytes += FontRecordSize(VersionCodeOf(Version)); }
    void FontRecord(const char*, TFontData&, FontDefault) { Bytes += FontRecordSize(VersionCodeOf(Version)); }
    template <size_t N>
    void Fixed(const char*, char (&)[N], const char*) {
        Bytes += N;
    }
    template <size_t N, size_t M>
    void FixedList(const char*, char (&)[N][M], const char* const (&)[N]) {
        Bytes += N * M;
    }
    void Rect(const char*, TRect&, bool wide, TRect) { Bytes += wide ? 16 : 8; }
    template <size_t N>
    void Members(const char*, const std::array<int32_t*, N>&, int32_t, bool) {
        Bytes += 4 * N;
    }
    void Double(const char*, double&, double) { Bytes += 8; }
    void Flag16(const char*, bool&, bool) { Bytes += 2; }
    void Short32(const char*, int32_t&, int32_t) { Bytes += 2; }
    void Counted(const char*, std::vector<int32_t>& list, int16_t& count) {
        Bytes += 2 + 4 * int64_t(std::min<size_t>(list.size(), size_t(std::max<int16_t>(count, 0))));
    }
    void Ids(const char*, TLongArray& f) { Bytes += 2 + 4 * int64_t(f.Items.size()); }
    bool Magic(uint32_t) {
        Bytes += 4;
        return true;
    }
    template <class Rec>
        requires(!requires(Rec& r, TFile& f) { r.WriteBlock(f); })
    void Record(const char*, Rec& r) {
        r.Fields(*this);
    }
    template <class T>
    bool Records(const char*, std::vector<std::unique_ptr<T>>& f, int64_t) {
        Bytes += 2;
        for (auto& r : f) r->Fields(*this);
        return true;
    }
};

using TRead = TReadWithin<false>;
using TBoundedRead = TReadWithin<true>;

template <class R>
void SetDefaults(R& r) {
    TDefaults v;
    r.Fields(v);
}
template <class R>
void Copy(R& target, const R& source) {
    TCopy::Run(target, source);
}
template <class R>
bool Equal(const R& a, const R& b, TEqual::Skip skip = {}) {
    return !TEqual::Run(a, b, skip);
}
template <class R>
void Read(R& r, TFile& file) {
    TRead v{file};
    r.Fields(v);
}
template <class R>
void Write(R& r, TFile& file, float version = WritingVersion()) {
    TWrite v{file, version};
    r.Fields(v);
}

// Bytes of a list's fields as Write writes them (TSize's field kinds).
template <class R>
int64_t StoredSize(R& r, float version = WritingVersion()) {
    TSize v{version};
    r.Fields(v);
    return v.Bytes;
}

// A whole data record: the base fields, the listed ones, the rest of a longer
// record skipped; written with its length patched.
template <class R>
void ReadRecord(R& r, TFile& file) {
    const int64_t start = file.Position();
    r.TData::Read(file);
    if (r.Length >= 16) {
        TBoundedRead v{file, start, r.Length};
        v.End = start + r.Length;
        r.Fields(v);
    } else {  // shorter: a length not to go by
        TRead v{file, start, r.Length};
        r.Fields(v);
    }
    r.SkipToRecordEnd(file, start);
}
template <class R>
void WriteRecord(R& r, TFile& file) {
    const int64_t start = file.Position();
    r.TData::Write(file);
    Write(r, file);
    r.Length = EndRecord(file, start);
}

}  // namespace fields
