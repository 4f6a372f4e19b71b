/*
 * Keeps strings in order, optionally without repeats, and moves such lists to and from a binary
 * file. The copying, cutting and reading paths all go through Add, so the duplicate flag of the
 * receiving list decides what is kept. Reading and writing report failure by return value and by
 * the file's failed mark.
 */
#include "foundation/USStrings.h"
#include "foundation/TextHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"
#include "foundation/Persist.h"
#include "foundation/detail/Encoding.h"

namespace {

[[noreturn]] void IndexFault() {
    std::fprintf(stderr, "TUSStrings: CheckIndex(loc)\n");
    std::abort();
}
}  // namespace

TUSStrings::TUSStrings() = default;

// Repeats are allowed here, so that each piece keeps its place. Only an empty piece after the last
// separator is dropped: "a;;b;" cut at ';' gives "a", "" and "b".
TUSStrings::TUSStrings(const std::string& text, char separator) : allowDuplicates_(true) {
    std::string piece;
    for (char c : text) {
        if (c == separator) {
            Add(TrimBlanks(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    piece = TrimBlanks(piece);
    if (!piece.empty()) Add(piece);
}

TUSStrings::TUSStrings(const TUSStrings& other) : allowDuplicates_(other.allowDuplicates_) {
    for (const auto& s : other.items_) Add(s);
}

int TUSStrings::Add(const std::string& s) {
    auto it = std::find(items_.begin(), items_.end(), s);
    if (it != items_.end() && !allowDuplicates_) return -1;
    items_.push_back(s);
    if (it == items_.end()) return Count() - 1;
    return static_cast<int>(std::find(items_.begin(), items_.end(), s) - items_.begin());
}

std::string& TUSStrings::At(int index) {
    if (index < 0 || index >= Count()) IndexFault();
    return items_[size_t(index)];
}

const std::string& TUSStrings::At(int index) const {
    if (index < 0 || index >= Count()) IndexFault();
    return items_[size_t(index)];
}

TUSStrings& TUSStrings::Assign(const TUSStrings& other) {
    // Without this test, Clear would empty the source as well.
    if (this == &other) return *this;
    Clear();
    // The flag is not taken over: {a, a} assigned to a list that refuses repeats leaves {a}.
    for (const auto& s : other.items_) Add(s);
    return *this;
}

void TUSStrings::Append(const TUSStrings& other) {
    // The copy lets a list be appended to itself; Add would otherwise grow the vector being
    // walked.
    const std::vector<std::string> copy = other.items_;
    for (const auto& s : copy) Add(s);
}

bool ReadStringList(TUSStrings& list, TFile& file) {
    list.Clear();
    int16_t count = 0;
    unsigned char b[2];
    if (file.Read(b, 2) != 2) {
        file.SetFailed();
        return false;
    }
    count = int16_t(plat::ByteReader::Le16(b));
    if (count < 0) {
        file.SetFailed();
        return false;
    }
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (!ReadString(s, file)) return false;
        // A stored repeat is read past but not added when the list refuses duplicates, so Count
        // may end below the stored count.
        list.Add(s);
    }
    return true;
}

bool WriteStringList(const TUSStrings& list, TFile& file) {
    const int count = list.Count();
    bool fits = count <= kMaxStoredStrings;
    // Checked before the first byte goes out, because WriteString would refuse a long text only
    // after the count was written.
    for (int i = 0; fits && i < count; ++i) fits = list.At(i).size() <= qmv::detail::kMaxStoredString;
    if (!fits) {
        file.SetFailed();
        return false;
    }
    uint8_t n[2];
    plat::StoreLe16(n, uint16_t(count));
    if (file.Write(n, 2) != 2) {
        file.SetFailed();
        return false;
    }
    for (int i = 0; i < count; ++i)
        if (!WriteString(list.At(i), file)) return false;
    return true;
}
