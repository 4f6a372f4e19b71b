#pragma once
// Little-endian byte fixtures assembled field by field, and files holding them.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "TestEnv.h"
#include "core/BookStruct.h"
#include "foundation/File.h"

class Bytes {
public:
    Bytes& u8(uint8_t v) { s_.push_back(char(v)); return *this; }
    Bytes& i16(int32_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    Bytes& i32(int64_t v) { return i16(int32_t(v & 0xFFFF)).i16(int32_t((v >> 16) & 0xFFFF)); }
    Bytes& f64(double d) { char b[8]; std::memcpy(b, &d, 8); s_.append(b, 8); return *this; }
    Bytes& str(const std::string& t) { i16(int32_t(t.size())); s_ += t; return *this; }
    // A fixed field of n bytes: the text, then zeros.
    Bytes& fixed(const std::string& t, size_t n) { std::string f = t.substr(0, n); f.resize(n, '\0'); s_ += f; return *this; }
    Bytes& zeros(size_t n) { s_.append(n, '\0'); return *this; }
    Bytes& raw(const std::string& b) { s_ += b; return *this; }
    Bytes& rect(int32_t l, int32_t t, int32_t r, int32_t b) { return i32(l).i32(t).i32(r).i32(b); }
    // Overwrites 4 bytes at `at` (for offsets known only later).
    Bytes& patch32(size_t at, int64_t v) {
        for (int k = 0; k < 4; ++k) s_[at + size_t(k)] = char((v >> (8 * k)) & 0xFF);
        return *this;
    }
    size_t size() const { return s_.size(); }
    const std::string& str() const { return s_; }

private:
    std::string s_;
};

inline std::string FixturePath(const std::string& name) {
    static int n = 0;
    return "core/" + std::to_string(n++) + "_" + name;
}

// A file holding the bytes, open for reading and writing at position 0. Its
// records are in the forms of the version of the test's book, when the test
// made one (the book a page is read from), else the writer's.
inline std::unique_ptr<TFile> OpenBytes(const std::string& bytes, std::string* path = nullptr) {
    auto p = testenv::WriteFile(FixturePath("rec.bin"), bytes);
    if (path) *path = p.string();
    auto f = std::make_unique<TFile>();
    f->OpenNative(p.string(), TFile::ReadWrite);
    if (const TBookStruct* book = CurrentBook()) f->SetRecordForms(VersionCode(book->Options.Major, book->Options.Minor));
    return f;
}

// An empty file for a writer; its bytes come back through ReadBack.
inline std::unique_ptr<TFile> NewFile(std::string* path) {
    return OpenBytes(std::string(), path);
}

inline std::string ReadBack(TFile& f) {
    const int64_t n = f.Length();
    std::string s(size_t(n > 0 ? n : 0), '\0');
    f.Seek(0);
    if (n > 0) f.Read(s.data(), size_t(n));
    return s;
}
