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

// The string without hyphens and apostrophes, in UTF-16.
std::vector<UChar> Letters(std::string_view s) {
    std::vector<UChar> out;
    out.reserve(s.size());
    for (char c : s)
        if (!IsMark(c)) out.push_back(UChar(Cp1252ToUnicode(static_cast<unsigned char>(c))));
    return out;
}

// The marks in place, every other character one letter per primary weight:
// strings tied in the first step differ here only by where their marks stand.
std::vector<UChar> Skeleton(std::string_view s) {
    const Collators& c = Get();
    std::vector<UChar> out;
    out.reserve(s.size());
    for (char ch : s) {
        if (IsMark(ch)) out.push_back(UChar(ch));
        else out.insert(out.end(), c.primaries[static_cast<unsigned char>(ch)], UChar('a'));
    }
    return out;
}

int Coll(UCollator* c, const std::vector<UChar>& a, const std::vector<UChar>& b) {
    switch (ucol_strcoll(c, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()))) {
        case UCOL_LESS: return -1;
        case UCOL_GREATER: return 1;
        default: return 0;
    }
}

int Compare(UCollator* first, std::string_view a, std::string_view b) {
    const int r = Coll(first, Letters(a), Letters(b));
    if (r != 0) return r;
    return Coll(Get().marks, Skeleton(a), Skeleton(b));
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

std::string Key(UCollator* first, std::string_view s) {
    std::string key;
    AppendKey(key, first, Letters(s));
    AppendKey(key, Get().marks, Skeleton(s));
    return key;
}

}  // namespace

int CompareGerman(std::string_view a, std::string_view b) { return Compare(Get().main, a, b); }
int CompareGermanNoCase(std::string_view a, std::string_view b) { return Compare(Get().noCase, a, b); }
std::string GermanSortKey(std::string_view s) { return Key(Get().main, s); }
std::string GermanSortKeyNoCase(std::string_view s) { return Key(Get().noCase, s); }

}  // namespace plat
