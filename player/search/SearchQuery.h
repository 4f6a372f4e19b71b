#pragma once
// The process-wide search state, the user's text turned into a query of the
// query language, and the test of one text against the word or the query.
#include <cstdint>
#include <memory>
#include <string>

#include "quex.h"

class TSearchDialog;
class QX_QueryCache;

struct TSearchState {
    // The text as last searched (blanks stripped); the prepared query while one runs.
    std::string SearchText;
    // The text under test (field 0 of the query).
    std::string CurrentText;
    bool CaseSensitive = false;
    bool WholeWord = false;
    bool ClearPrevious = true;
    bool QueryMode = false;
    // Set when the query does not parse, or an evaluation ran out of steps.
    bool QueryFailed = false;
    // The query host of the running search; the search owns it.
    std::unique_ptr<QX_QueryCache> QueryCache;
    // Configured texts; empty = the built-in one.
    std::string HelpText, ErrorText, NotFoundText, NoNewEntryText, OneEntryText, SeveralEntriesText;
};
TSearchState& SearchState();

int CountQuotes(const char* text);
// "und" / "oder" outside quotes after the first closing quote become "UND" / "ODER".
void MarkQueryOperators(char* text);
void MarkQueryOperators(std::string& text);
// A field comparison before every opening quote.
void InsertFieldPrefixes(std::string& text, bool wholeWord, bool caseSensitive);
// The whole preparation of a quoted text: operators, prefixes and the final ';'.
std::string PrepareQuery(const std::string& text, bool wholeWord, bool caseSensitive);
// Plain word test, or the query of the search state when it is in query mode.
bool MatchSearchText(std::string& text, std::string& searchText, bool caseSensitive, bool wholeWord);
// Drops the query cache and reports the query as faulty (no owner window).
void ShowQueryError();

// The query host: field 0 ("Suchfeld") is the search state's current text.
class QX_QueryCache : public QueryExpr {
public:
    explicit QX_QueryCache(TSearchDialog* owner);
    ~QX_QueryCache() override;
    void ClearCache();
    QX_Error GetField(const char** value, int index) override;
    QX_Error SetField(int index, const char* value) override;
    virtual QX_Error FetchField(const char** value, int index);

    TSearchDialog* Owner = nullptr;

private:
    std::unique_ptr<std::string> cached_;
};

// The search's texts.
enum : uint32_t {
    IDS_SEARCH_NOT_FOUND = 1061,    // "Eintrag nicht gefunden!"
    IDS_SEARCH_QUOTES = 2008,       // an odd number of quotation marks
    IDS_SEARCH_QUERY_FAULT = 2009,  // "Fehlerhafte Suchabfrage!"
    IDS_SEARCH_HELP = 2010,         // how to search
};
void RegisterSearchStrings();
