#pragma once
// An ordered list of strings that may refuse to hold the same string twice,
// with its stored form: a signed 16-bit count, then the strings.
#include <string>
#include <vector>

#include "foundation/File.h"

class TUSStrings {
public:
    TUSStrings();
    // Cut at every separator; pieces trimmed of blanks; a last empty piece is dropped.
    TUSStrings(const std::string& text, char separator);
    TUSStrings(const TUSStrings& other);
    TUSStrings& operator=(const TUSStrings& other) { return Assign(other); }

    // Index of the first equal string, or -1 when refused as a duplicate.
    int Add(const std::string& s);
    std::string& At(int index);
    const std::string& At(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }
    TUSStrings& Assign(const TUSStrings& other);
    void Append(const TUSStrings& other);

    bool AllowDuplicates() const { return allowDuplicates_; }
    void SetAllowDuplicates(bool allow) { allowDuplicates_ = allow; }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::string> items_;
    bool allowDuplicates_ = false;
};

// Most strings a stored list can hold.
inline constexpr int kMaxStoredStrings = 32767;

// Clears the list, then reads. A negative count or a short string fails; the
// list keeps the strings read whole before that.
bool ReadStringList(TUSStrings& list, TFile& file);
// Lists of 32,768 strings or more, or holding a string too long to store, are
// refused: nothing is written and the file is marked failed.
bool WriteStringList(const TUSStrings& list, TFile& file);
