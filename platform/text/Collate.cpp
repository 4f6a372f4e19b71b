#include "text/Collate.h"

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>

#include <cstdlib>
#include <cstdio>
#include <vector>

#include "text/Cp1252.h"

namespace plat {
namespace {

// Word sort in two steps: first everything except hyphen and apostrophe (which
// are dropped), with spaces and other punctuation counting as characters; when
// that ties, the places of hyphens and apostrophes decide (ICU's shifted form on
// a skeleton of the strings, so nothing else can count twice).
struct Collators {
    UCollator* main = nullptr;    // tertiary, lower case first
    UCollator* noCase = nullptr;  // secondary
    UCollator* marks = nullptr;   // shifted, quaternary
    // Primary weights of each 1252 character (ß has two, a soft hyphen none), so
    // that strings tied in the first step have skeletons of one length.
    unsigned char primaries[256] = {};

    Collators() {
        main = Open(UCOL_TERTIARY, UCOL_NON_IGNORABLE);
        noCase = Open(UCOL_SECONDARY, UCOL_NON_IGNORABLE);
        marks = Open(UCOL_QUATERNARY, UCOL_SHIFTED);
        for (int c = 0; c < 256; ++c) {
            const UChar u = UChar(Cp1252ToUnicode(static_cast<unsigned char>(c)));
            UErrorCode st = U_ZERO_ERROR;
            UCollationElements* it = ucol_openElements(main, &u, 1, &st);
            int n = 0;
            for (int32_t ce; U_SUCCESS(st) && (ce = ucol_next(it, &st)) != UCOL_NULLORDER;)
                n += ucol_primaryOrder(ce) != 0;
            ucol_closeElements(it);
            primaries[c] = static_cast<unsigned char>(n);
        }
    }
    ~Collators() {
        ucol_close(main);
        ucol_close(noCase);
        ucol_close(marks);
    }
    static UCollator* Open(UColAttributeValue strength, UColAttributeValue alternate) {
        UErrorCode st = U_ZERO_ERROR;
        UCollator* c = ucol_open("de", &st);
        if (U_FAILURE(st) || !c) {
            std::fprintf(stderr, "ICU German collator unavailable: %s\n", u_errorName(st));
            std::abort();
        }
        ucol_setAttribute(c, UCOL_STRENGTH, strength, &st);
        ucol_setAttribute(c, UCOL_CASE_FIRST, UCOL_LOWER_FIRST, &st);
        ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, alternate, &st);
        ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &st);
        return c;
    }
};

Collators& Get() {
    thread_local Collators c;
    return c;
}

inline bool IsMark(char c) { return c == '-' || c == '\''; }

// A thread's UTF-16 buffers, reused by every key and comparison.
struct Scratch {
    std::vector<UChar> a, b;
    std::vector<std::string> plainSkeletonKeys;  // by letter count: skeletons without marks
};
Scratch& Buffers() {
    thread_local Scratch s;
    return s;
}

// The string without hyphens and apostrophes, in UTF-16. True when it had any.
bool Letters(std::string_view s, std::vector<UChar>& out) {
    out.clear();
    bool marks = false;
    for (char c : s) {
        if (IsMark(c)) marks = true;
        else out.push_back(UChar(Cp1252ToUnicode(static_cast<unsigned char>(c))));
    }
    return marks;
}

// Primary weights of the string's characters other than marks.
size_t LetterWeights(std::string_view s) {
    const Collators& c = Get();
    size_t n = 0;
    for (char ch : s)
        if (!IsMark(ch)) n += c.primaries[static_cast<unsigned char>(ch)];
    return n;
}

// The marks in place, every other character one letter per primary weight:
// strings tied in the first step differ here only by where their marks stand.
void Skeleton(std::string_view s, std::vector<UChar>& out) {
    const Collators& c = Get();
    out.clear();
    for (char ch : s) {
        if (IsMark(ch)) out.push_back(UChar(ch));
        else out.insert(out.end(), c.primaries[static_cast<unsigned char>(ch)], UChar('a'));
    }
}

int Coll(UCollator* c, const std::vector<UChar>& a, const std::vector<UChar>& b) {
    switch (ucol_strcoll(c, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()))) {
        case UCOL_LESS: return -1;
        case UCOL_GREATER: return 1;
        default: return 0;
    }
}

int Compare(UCollator* first, std::string_view a, std::string_view b) {
    Scratch& s = Buffers();
    bool marks = Letters(a, s.a);
    marks = Letters(b, s.b) || marks;
    const int r = Coll(first, s.a, s.b);
    if (r != 0) return r;
    // Without marks the skeletons are runs of one letter: equal when equally long.
    if (!marks && LetterWeights(a) == LetterWeights(b)) return 0;
    Skeleton(a, s.a);
    Skeleton(b, s.b);
    return Coll(Get().marks, s.a, s.b);
}

void AppendKey(std::string& out, UCollator* c, const std::vector<UChar>& s) {
    const size_t at = out.size();
    out.resize(at + 64 + s.size() * 4);
    int32_t n = ucol_getSortKey(c, s.data(), int32_t(s.size()),
                                reinterpret_cast<uint8_t*>(out.data() + at), int32_t(out.size() - at));
    if (size_t(n) > out.size() - at) {
        out.resize(at + size_t(n));
        n = ucol_getSortKey(c, s.data(), int32_t(s.size()), reinterpret_cast<uint8_t*>(out.data() + at), n);
    }
    out.resize(at + size_t(n));  // keeps ICU's terminating 0, which separates the two parts
}

void AppendFullKey(std::string& out, UCollator* first, std::string_view s) {
    Scratch& b = Buffers();
    const bool marks = Letters(s, b.a);
    AppendKey(out, first, b.a);
    if (marks) {
        Skeleton(s, b.a);
        AppendKey(out, Get().marks, b.a);
        return;
    }
    // The skeleton's key depends only on its length: made once per length.
    const size_t n = LetterWeights(s);
    if (n >= 256) {
        Skeleton(s, b.a);
        AppendKey(out, Get().marks, b.a);
        return;
    }
    if (b.plainSkeletonKeys.size() <= n) b.plainSkeletonKeys.resize(n + 1);
    std::string& key = b.plainSkeletonKeys[n];
    if (key.empty()) {
        Skeleton(s, b.a);
        AppendKey(key, Get().marks, b.a);
    }
    out += key;
}

std::string Key(UCollator* first, std::string_view s) {
    std::string key;
    AppendFullKey(key, first, s);
    return key;
}

}  // namespace

int CompareGerman(std::string_view a, std::string_view b) { return Compare(Get().main, a, b); }
int CompareGermanNoCase(std::string_view a, std::string_view b) { return Compare(Get().noCase, a, b); }
std::string GermanSortKey(std::string_view s) { return Key(Get().main, s); }
std::string GermanSortKeyNoCase(std::string_view s) { return Key(Get().noCase, s); }
void AppendGermanSortKeyNoCase(std::string& out, std::string_view s) { AppendFullKey(out, Get().noCase, s); }

}  // namespace plat
