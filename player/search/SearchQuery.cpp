/*
 * Turns the user's quoted text into a query and tests texts against it or against a plain word.
 * PrepareQuery builds the query; in query mode MatchSearchText puts each text into the shared
 * SearchState and evaluates the query, whose host QX_QueryCache reads that text back as field 0.
 * The host must be in SearchState before the test, otherwise the plain comparison is used.
 */
#include "SearchQuery.h"

#include <cstring>

#include "core/PlayerServices.h"
#include "sys/MessageBox.h"
#include "sys/StringTable.h"
#include "text/CaseMap.h"
#include "text/Collate.h"

TSearchState& SearchState() {
    static TSearchState state;
    return state;
}

int CountQuotes(const char* text) {
    int n = 0;
    for (; text && *text; ++text)
        if (*text == '"') ++n;
    return n;
}

void MarkQueryOperators(char* text) {
    if (!text) return;
    const size_t len = strlen(text);
    int quotes = 0;
    for (size_t i = 0; i < len; ++i) {
        if (text[i] == '"') ++quotes;
        // An even count of at least 2 means outside quotes with one word closed: in "Hund" und
        // "Katze" the count is 2 at und, which becomes UND. The replacement has the same length,
        // so the buffer keeps its size.
        if (quotes < 2 || quotes % 2 != 0) continue;
        if (len - i >= 3 && plat::CompareGermanNoCase(std::string_view(text + i, 3), "und") == 0) {
            std::memcpy(text + i, "UND", 3);
            i += 2;
        } else if (len - i >= 4 && plat::CompareGermanNoCase(std::string_view(text + i, 4), "oder") == 0) {
            std::memcpy(text + i, "ODER", 4);
            i += 3;
        }
    }
}

void MarkQueryOperators(std::string& text) {
    if (!text.empty()) MarkQueryOperators(text.data());
}

void InsertFieldPrefixes(std::string& text, bool wholeWord, bool caseSensitive) {
    const char* prefix = wholeWord ? (caseSensitive ? "Feld[0]=" : "^Feld[0]=^")
                                   : (caseSensitive ? "Feld[0]*=" : "^Feld[0]*=^");
    const size_t plen = strlen(prefix);
    bool opening = true;
    for (size_t i = text.find('"'); i != std::string::npos; i = text.find('"', i + 1)) {
        if (opening) {
            text.insert(i, prefix);
            // Steps back onto the quote that the insertion pushed right; without it the search
            // would find the same quote again and take it for the closing one.
            i += plen;
        }
        opening = !opening;
    }
}

// With both flags false, "Hund" und "Katze" becomes ^Feld[0]*=^"Hund" UND ^Feld[0]*=^"Katze";
// including the final semicolon.
std::string PrepareQuery(const std::string& text, bool wholeWord, bool caseSensitive) {
    std::string q = text;
    MarkQueryOperators(q);
    InsertFieldPrefixes(q, wholeWord, caseSensitive);
    q += ';';
    return q;
}

bool MatchSearchText(std::string& text, std::string& searchText, bool caseSensitive, bool wholeWord) {
    TSearchState& s = SearchState();
    if (s.QueryMode && s.QueryCache) {
        s.CurrentText = text;
        // The host keeps a copy of the last text, so it has to be cleared for each new one, or the
        // query would test the old text.
        s.QueryCache->ClearCache();
        if (s.QueryCache->Parse(searchText.c_str()) != nullptr) {
            s.QueryFailed = true;
            return false;
        }
        bool hit = false;
        const QX_Error e = s.QueryCache->EvalBool(&hit);
        // A query that runs out of steps would do so on every text: it ends the search.
        if (e == QX_ErrDefs::errUserAbort) s.QueryFailed = true;
        // Other evaluation errors count as no hit and leave QueryFailed alone.
        return e == nullptr && hit;
    }
    if (!caseSensitive) {
        const std::string t = plat::ToLower1252(text);
        const std::string w = plat::ToLower1252(searchText);
        // Whole word means that the entire text equals the word: "Hund" does not match "Hund und
        // Katze".
        if (wholeWord) return plat::CompareGerman(t, w) == 0;
        return t.find(w) != std::string::npos;
    }
    if (wholeWord) return plat::CompareGerman(text, searchText) == 0;
    return text.find(searchText) != std::string::npos;
}

void ShowQueryError() {
    TSearchState& s = SearchState();
    // Until a new host is set, MatchSearchText uses the plain test even with QueryMode on.
    s.QueryCache.reset();
    const std::string text = s.ErrorText.empty() ? plat::LoadResString(IDS_SEARCH_QUERY_FAULT) : s.ErrorText;
    plat::MessageBox(nullptr, text, ApplicationTitle(), plat::MB_OK | plat::MB_ICONINFORMATION);
}

QX_QueryCache::QX_QueryCache(TSearchDialog* owner) : Owner(owner) { DefineField("Suchfeld", 0, 0); }

QX_QueryCache::~QX_QueryCache() = default;

void QX_QueryCache::ClearCache() { cached_.reset(); }

QX_Error QX_QueryCache::GetField(const char** value, int index) {
    if (index != 0) {
        *value = nullptr;
        return errFieldIndex;
    }
    // Fetched once per text; the pointer handed out stays valid until ClearCache or the host's
    // end.
    if (!cached_) {
        const char* fetched = nullptr;
        if (FetchField(&fetched, index) == nullptr && fetched) cached_ = std::make_unique<std::string>(fetched);
    }
    if (!cached_) {
        *value = nullptr;
        return errNoMemory;
    }
    *value = cached_->c_str();
    return nullptr;
}

// Assignments from a query are accepted and have no effect.
QX_Error QX_QueryCache::SetField(int, const char*) { return nullptr; }

QX_Error QX_QueryCache::FetchField(const char** value, int) {
    *value = SearchState().CurrentText.c_str();
    return nullptr;
}

void RegisterSearchStrings() {
    // A hex escape takes in all hex digits after it, so a following letter a to f would need a
    // split literal.
    static const plat::ResString table[] = {
        {IDS_SEARCH_NOT_FOUND, "Eintrag nicht gefunden!"},
        {IDS_SEARCH_QUOTES, "Falsche Anzahl von Anf\xFChrungsstrichen!"},
        {IDS_SEARCH_QUERY_FAULT, "Fehlerhafte Suchabfrage!"},
        {IDS_SEARCH_HELP,
         "Suchen nach einem Wort:\n\tDas Wort ohne Anf\xFChrungszeichen eingeben, z. B. Hund.\n\n"
         "Suchen mit einer Abfrage:\n\tJedes Wort in Anf\xFChrungszeichen setzen, z. B. \"Hund\".\n"
         "\tMit \"und\" m\xFCssen beide W\xF6rter vorkommen: \"Hund\" und \"Katze\".\n"
         "\tMit \"oder\" gen\xFCgt eines der W\xF6rter: \"Hund\" oder \"Katze\".\n"
         "\tKlammern fassen Teile zusammen: (\"Hund\" oder \"Katze\") und \"braun\"."},
    };
    plat::RegisterStrings(table);
}
