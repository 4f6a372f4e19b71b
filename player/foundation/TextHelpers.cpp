/*
 * Text helpers, string-table lookups, the tick clock and the event pump. The text functions work
 * on bytes and need nothing set up; the string lookups share one cached string, and the clock and
 * pump calls pass straight to the platform layer.
 */
#include "foundation/TextHelpers.h"

#include <Qt>
#include <cstring>

#include "sys/Clock.h"
#include "sys/EventLoop.h"
#include "sys/StringTable.h"
#include "text/CaseMap.h"

namespace {
std::string& ResStringCache() {
    static std::string cache;
    return cache;
}
}  // namespace

std::string TrimBlanks(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    // The last search must succeed, as a non-blank exists: "  ab " gives a = 2, last = 3 and
    // length 2.
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

void LoadResString(std::string& out, uint32_t id) {
    ResStringCache() = plat::LoadResString(id);
    out = ResStringCache();
}

std::string LoadResString(uint32_t id) {
    std::string s;
    LoadResString(s, id);
    return s;
}

uint32_t GetTicks() { return plat::GetTickCount(); }

int32_t FindSubString(const char* text, const char* pattern, int caseFlag, int32_t start) {
    if (!text || !pattern || start < 0) return -1;
    const size_t length = std::strlen(text);
    // A start equal to the length is allowed; only an empty pattern matches there.
    if (size_t(start) > length) return -1;
    std::string hay(text + start, length - size_t(start));
    std::string needle(pattern);
    if (caseFlag == 0) {
        plat::ToLower1252InPlace(hay);
        plat::ToLower1252InPlace(needle);
    }
    const size_t hit = hay.find(needle);
    // The hit counts from start: "abc" in "abcabc" from 1 is found at 2 of "bcabc", which gives 3.
    return hit == std::string::npos ? -1 : int32_t(hit) + start;
}

void RemoveChar(const std::string& text, std::string& out, char c) {
    // Built aside and moved at the end, so out may be the same string as text.
    std::string r;
    r.reserve(text.size());
    for (char t : text)
        if (t != c) r += t;
    out = std::move(r);
}

void ReplaceChar(const std::string& text, std::string& out, char from, char to) {
    std::string r = text;
    for (char& t : r)
        if (t == from) t = to;
    out = std::move(r);
}

void SplitAtBars(const std::string& text, std::string* pieces, int n) {
    if (!pieces || n < 1) return;
    pieces[0].clear();
    int i = 0;
    for (char c : text) {
        if (c == '|') {
            // With n = 2, "a|b|c" ends here at the second bar, before pieces[2] would be touched.
            if (++i == n) break;
            pieces[i].clear();
        } else {
            pieces[i] += c;
        }
    }
    // After that break i equals n, one past the last piece, hence the limit.
    const int last = std::min(i, n - 1);
    for (int k = 0; k <= last; ++k) pieces[k] = TrimBlanks(pieces[k]);
}

int32_t CountCarriageReturns(const std::string& text) {
    int32_t n = 0;
    for (char c : text)
        if (c == '\r') ++n;
    return n;
}

void FirstLine(const std::string& text, std::string& out) { out = text.substr(0, text.find('\r')); }

void PumpMessages() { plat::PumpMessages(); }

bool PollCancelKey(int& cancel) {
    const plat::PollResult r = plat::PollInput({Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter});
    if (r.keyPressed) cancel = 1;
    return r.hadEvents;
}
