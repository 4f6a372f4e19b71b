#pragma once
// Reading a record's list out of the file's read-ahead, for the hottest
// records (an object's properties, read for every object of every page).
// The fields of fixed width are decoded in place from a window over the
// bytes the file holds buffered: one bound test each, no call into the file.
// A field the window does not hold, and every field of variable width, is
// read by TRead (with its checks; TBoundedRead where the record's end is
// known); the window then opens again after it. It reads what they read, in
// the same order, from the same list.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/RecordFields.h"

namespace fields {

template <bool Bounded>
class TWindowRead {
public:
    // end: where the record ends (Bounded only); fields past it keep their defaults.
    explicit TWindowRead(TFile& file, int64_t end = -1) : rest_{file} {
        rest_.End = Bounded ? end : -1;
        Open();
    }
    // Moves the file past what the window decoded.
    void Finish() { Close(); }

    bool Reading() const { return true; }
    bool Stored(bool condition) const { return condition; }
    bool Since(uint8_t major, uint8_t minor) const { return rest_.Since(major, minor); }

    template <IntField T, class D>
    void Int(const char* key, T& f, D def) {
        if (Fits(sizeof(T))) f = Take<T>();
        else Slow([&] { rest_.Int(key, f, def); });
    }
    template <IntField T, size_t N>
    void Ints(const char* key, T (&f)[N], T def) {
        if (!Fits(sizeof(f))) return Slow([&] { rest_.Ints(key, f, def); });
        for (size_t i = 0; i < N; ++i) f[i] = Load<T>(at_ + i * sizeof(T));
        at_ += sizeof(f);
    }
    template <class S, IntField T, size_t N>
    void IntsAs(const char* key, T (&f)[N], T def) {
        if (!Fits(sizeof(S) * N)) return Slow([&] { rest_.template IntsAs<S>(key, f, def); });
        for (size_t i = 0; i < N; ++i) f[i] = T(Load<S>(at_ + i * sizeof(S)));
        at_ += sizeof(S) * N;
    }
    template <IntField T, class D>
    void Dropped(T& f, D def) {
        if (!Fits(sizeof(T))) return Slow([&] { rest_.Dropped(f, def); });
        at_ += sizeof(T);
        f = T(def);
    }
    template <size_t N>
    void Raw(const char* key, uint8_t (&f)[N]) {
        if (!Fits(N)) return Slow([&] { rest_.Raw(key, f); });
        std::memcpy(f, at_, N);
        at_ += N;
    }
    template <size_t N>
    void Fixed(const char* key, char (&f)[N], const char* def) {
        if (!Fits(N)) return Slow([&] { rest_.Fixed(key, f, def); });
        std::memcpy(f, at_, N);
        f[N - 1] = '\0';
        at_ += N;
    }
    template <size_t N, size_t M>
    void FixedList(const char* key, char (&f)[N][M], const char* const (&defs)[N]) {
        if (!Fits(sizeof(f))) return Slow([&] { rest_.FixedList(key, f, defs); });
        std::memcpy(f, at_, sizeof(f));
        for (auto& row : f) row[M - 1] = '\0';
        at_ += sizeof(f);
    }
    void Rect(const char* key, TRect& f, bool wide, TRect def) {
        if (!Fits(wide ? 16 : 8)) return Slow([&] { rest_.Rect(key, f, wide, def); });
        if (wide) f = {Load<int32_t>(at_), Load<int32_t>(at_ + 4), Load<int32_t>(at_ + 8), Load<int32_t>(at_ + 12)};
        else f = {Load<int16_t>(at_), Load<int16_t>(at_ + 2), Load<int16_t>(at_ + 4), Load<int16_t>(at_ + 6)};
        at_ += wide ? 16 : 8;
    }
    template <size_t N>
    void Members(const char* key, const std::array<int32_t*, N>& m, int32_t def, bool exact) {
        if (!Fits(4 * N)) return Slow([&] { rest_.Members(key, m, def, exact); });
        for (size_t i = 0; i < N; ++i) *m[i] = Load<int32_t>(at_ + 4 * i);
        at_ += 4 * N;
    }
    void Double(const char* key, double& f, double def) {
        if (!Fits(8)) return Slow([&] { rest_.Double(key, f, def); });
        f = std::bit_cast<double>(Load<uint32_t>(at_) | uint64_t(Load<uint32_t>(at_ + 4)) << 32);
        at_ += 8;
    }
    void Flag16(const char* key, bool& f, bool def) {
        if (Fits(2)) f = Take<int16_t>() != 0;
        else Slow([&] { rest_.Flag16(key, f, def); });
    }
    void Short32(const char* key, int32_t& f, int32_t def) {
        if (Fits(2)) f = Take<int16_t>();
        else Slow([&] { rest_.Short32(key, f, def); });
    }
    bool Magic(uint32_t value) {
        if (!Fits(4)) return SlowResult([&] { return rest_.Magic(value); });
        return Take<uint32_t>() == value;
    }
    // A nested record with a list goes on in the window; one that codes its
    // block itself is read by TRead.
    template <class Rec>
    void Record(const char* key, Rec& r) {
        if constexpr (requires(TFile& f) { r.ReadBlock(f); }) Slow([&] { rest_.Record(key, r); });
        else r.Fields(*this);
    }

    // Fields of variable width.
    void Text(const char* key, std::string& f, const char* def, size_t max = 0xFFFF) {
        Slow([&] { rest_.Text(key, f, def, max); });
    }
    template <class IO>
    void TextWith(const char* key, std::string& f, const char* def, IO&& io) {
        Slow([&] { rest_.TextWith(key, f, def, io); });
    }
    void Font(const char* key, TFontData& f, int height, bool trueTypeOnly, const char* face) {
        Slow([&] { rest_.Font(key, f, height, trueTypeOnly, face); });
    }
    void FontRecord(const char* key, TFontData& f, FontDefault def) {
        Slow([&] { rest_.FontRecord(key, f, def); });
    }
    template <size_t N>
    bool Actions(const char* key, std::array<TActionStruct, N>& a) {
        return SlowResult([&] { return rest_.Actions(key, a); });
    }
    void Counted(const char* key, std::vector<int32_t>& list, int16_t& count) {
        Slow([&] { rest_.Counted(key, list, count); });
    }
    template <class IO>
    void Block(IO&& io) {
        Slow([&] { rest_.Block(io); });
    }
    void Ids(const char* key, TLongArray& f) {
        Slow([&] { rest_.Ids(key, f); });
    }
    bool ActionList(const char* key, TActionList& f) {
        return SlowResult([&] { return rest_.ActionList(key, f); });
    }
    template <class T>
    bool Records(const char* key, std::vector<std::unique_ptr<T>>& f, int64_t minBytes) {
        return SlowResult([&] { return rest_.Records(key, f, minBytes); });
    }

private:
    // The window: the buffered bytes from the file's position, up to the record's end.
    void Open() {
        TFile& file = rest_.File;
        size_t n = file.Buffered();
        if (rest_.End >= 0) n = size_t(std::clamp<int64_t>(rest_.End - file.Position(), 0, int64_t(n)));
        begin_ = at_ = file.Peek();
        limit_ = begin_ + n;
    }
    void Close() {
        rest_.File.Skip(size_t(at_ - begin_));
        begin_ = at_;
    }
    bool Fits(size_t n) const { return n <= size_t(limit_ - at_); }
    template <class T>
    static T Load(const uint8_t* p) {
        if constexpr (sizeof(T) == 1) return T(p[0]);
        else if constexpr (sizeof(T) == 2) return T(plat::ByteReader::Le16(p));
        else return T(plat::ByteReader::Le32(p));
    }
    template <class T>
    T Take() {
        const T v = Load<T>(at_);
        at_ += sizeof(T);
        return v;
    }
    template <class F>
    void Slow(F&& read) {
        Close();
        read();
        Open();
    }
    template <class F>
    bool SlowResult(F&& read) {
        Close();
        const bool ok = read();
        Open();
        return ok;
    }

    TReadWithin<Bounded> rest_;
    const uint8_t* begin_ = nullptr;
    const uint8_t* at_ = nullptr;
    const uint8_t* limit_ = nullptr;
};

// Reads a record's list through the window (the same fields as Read), with
// the nested lists inlined: the window's position then stays in registers.
template <class R>
[[gnu::flatten]] void ReadBuffered(R& r, TFile& file) {
    TWindowRead<false> v(file);
    r.Fields(v);
    v.Finish();
}
// The same within a record that ends at `end`.
template <class R>
void ReadBuffered(R& r, TFile& file, int64_t end) {
    TWindowRead<true> v(file, end);
    r.Fields(v);
    v.Finish();
}

}  // namespace fields
