#pragma once
// The walk over the texts of the book's page databases: key names and chosen
// columns of every entry, a column bound to a page object taken as the text
// that object shows. The walk knows nothing of matching or word lists.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SearchRecords.h"

class TActionStruct;
class TBookStruct;
class TObjectManager;

struct TWalkSettings {
    bool AllPages = false;
    bool CategoryNames = false;
    bool SubcategoryNames = false;
    bool EntryNames = false;
    std::vector<std::string> Columns;
    bool IgnoreCase = true;
    // Shown in the progress window while all pages are walked.
    std::string ProgressText;
};

// From the action: option 8 all pages, flags 0x800 / 0x2000 / 0x1000 the
// name levels, the string list the columns.
TWalkSettings WalkSettingsOf(const TActionStruct& action, bool ignoreCase, const std::string& progressText);

// Gets each text with its position and the page manager it comes from; false stops the walk.
using TSearchVisitor = std::function<bool(const std::string& text, const TSearchPos& p, TObjectManager& page)>;
// Progress after a walked page (0..99) and 100 at the end; false stops the walk.
using TWalkProgress = std::function<bool(int percent, const std::string& text)>;

// The progress window with its cancel poll (Escape stops the walk).
TWalkProgress DefaultWalkProgress();

// Walks the shown page, or every page; false when the walk was stopped.
bool WalkBook(TBookStruct& book, const TWalkSettings& settings, const TSearchVisitor& visit,
              const TWalkProgress& progress = DefaultWalkProgress());

// The page text of a column value for an object of a kind that is not created.
bool GetSearchTextByKind(int16_t kind, int index, std::string& value, int32_t* from, int32_t* to);

// Data columns (0..29) of the page named like the given name.
std::vector<int> MatchingColumns(const TObjectManager& page, const std::string& name, bool ignoreCase);
