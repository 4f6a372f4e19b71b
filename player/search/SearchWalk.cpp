/*
 * Feeds the texts stored in a book's page databases to a visitor, one at a time, until they run
 * out or the visitor returns false. WalkBook walks either the live shown page or every page in
 * turn, each loaded in the background without creating its objects. The walker goes category,
 * subcategory, entry, then the chosen columns, and a column bound to an object is first turned
 * into that object's text. The walker caches the current row and a read window, so the row must be
 * reset per entry and the window per page. A false from the visitor or the progress travels up
 * unchanged as "stopped".
 */
#include "SearchWalk.h"

#include <cstring>
#include <memory>

#include "actions/Progress.h"
#include "core/Action.h"
#include "core/BookStruct.h"
#include "core/ObjectFactory.h"
#include "core/ObjectManager.h"
#include "core/PlayerServices.h"
#include "database/Database.h"
#include "database/KeyIndex.h"
#include "database/RecordMoves.h"
#include "foundation/Paths.h"
#include "objects/RichText.h"
#include "objects/TextDoc.h"
#include "text/Collate.h"

// The column names are copied, so the settings do not depend on the action's string list
// afterwards.
TWalkSettings WalkSettingsOf(const TActionStruct& a, bool ignoreCase, const std::string& progressText) {
    TWalkSettings s;
    s.AllPages = (a.SearchOptions & kSearchAllPages) != 0;
    s.CategoryNames = (a.Flags & kActionCategoryNames) != 0;
    s.SubcategoryNames = (a.Flags & kActionSubcategoryNames) != 0;
    s.EntryNames = (a.Flags & kActionEntryNames) != 0;
    for (const std::string& c : a.Strings) s.Columns.push_back(c);
    s.IgnoreCase = ignoreCase;
    s.ProgressText = progressText;
    return s;
}

// At percent 0 the keys are reset before the poll in the same call, so a walk does not start with
// a key press left from before.
TWalkProgress DefaultWalkProgress() {
    return [](int percent, const std::string& text) {
        if (percent == 0) ResetProgressKeys();
        ShowProgress(percent, text);
        return !ProgressEscapeLatched();
    };
}

// Returns numbers counted from the first data column, which stands at index 3 of the table: a
// match at Columns[4] gives 1. FieldOf's callers add the 3 again. Several columns may carry the
// same name, and all of them are returned.
std::vector<int> MatchingColumns(const TObjectManager& page, const std::string& name, bool ignoreCase) {
    std::vector<int> out;
    for (int c = 0; c < 30; ++c) {
        const char* col = page.DBInfo.Columns[3 + c];
        // The length is bounded by the buffer size because a name that fills its buffer has no
        // terminating zero.
        const std::string_view colName(col, strnlen(col, sizeof(page.DBInfo.Columns[0])));
        const bool same = ignoreCase ? plat::CompareGermanNoCase(colName, name) == 0 : colName == name;
        if (same) out.push_back(c);
    }
    return out;
}

// The value is input and output: a stored text stays as it is, a media path is resolved in place,
// and a document is loaded by it. Both range ends may be null; those given are -1 unless a
// document sets them. False means that objects of this kind have no searchable text.
bool GetSearchTextByKind(int16_t kind, int index, std::string& value, int32_t* from, int32_t* to) {
    int32_t f = -1, t = -1;
    if (from) *from = -1;
    if (to) *to = -1;
    TBookStruct* book = CurrentBook();
    switch (GetSearchText(kind)) {
    case TSearchText::Stored: return true;
    case TSearchText::MediaFile:
        if (book) book->ResolveMediaPath(value);
        return true;
    case TSearchText::Document: {
        TTextDocData data;
        data.SetDefaults();
        data.Flags |= kDocFileBased;
        return LoadDocumentText(GetMainFrameWindow(), &data, index, value, from ? *from : f, to ? *to : t);
    }
    case TSearchText::WebAddress:
        if (!IsUrlOrRelativePath(value) && book) book->ResolveMediaPath(value);
        return true;
    case TSearchText::None: break;
    }
    return false;
}

namespace {

// A page that is not shown: its settings, key index and stored object records.
struct TBackgroundPage {
    std::unique_ptr<TObjectManager> Page;
    // Stays empty when the page has no bound database or its object table cannot be read; the page
    // is still walked in the second case.
    std::vector<TObjectInfo> Infos;
};

// The database of the shown page n, in memory already: its key index, bindings
// and record file serve page n loaded in the background too, when its settings
// on file name the same database.
bool ShareShownDatabase(const TBookStruct& book, int n, TObjectManager& page) {
    const TObjectManager* shown = book.PageManager.get();
    // Without a bound database here or a key index there, nothing can be shared and the caller
    // loads the database itself.
    if (!page.DBInfo.IsBound() || !shown || n != book.CurrentPage || !shown->KeyIndex) return false;
    // The name alone is not enough: a database held in memory and one left on file are read in
    // different ways, so both flags must agree as well.
    constexpr uint8_t kKinds = kDbBound | kDbInMemory;
    if (shown->DBInfo.Name != page.DBInfo.Name || (shown->DBInfo.DbFlags & kKinds) != (page.DBInfo.DbFlags & kKinds))
        return false;
    page.KeyIndex = shown->KeyIndex;
    page.DBSpecials = shown->DBSpecials;
    page.DBInfo.RecordFile = shown->DBInfo.RecordFile;
    return true;
}

// False makes WalkBook pass over the page and go on with the next. The page borrows the book's
// open file, so it must be gone before that file is closed.
bool LoadBackgroundPage(TBookStruct& book, int n, TBackgroundPage& out) {
    if (!book.File) return false;
    out.Page = std::make_unique<TObjectManager>(nullptr);
    TObjectManager& page = *out.Page;
    page.File = book.File.get();
    int32_t offset = -1;
    TPageHeader header;
    TObjectInfo own;
    if (!book.GetPageOffset(n, offset) || !page.ReadPageHeader(offset, header) ||
        !page.ReadObjectInfo(header.PageInfoOffset, own))
        return false;
    if (!book.VersionAbove(2, 7)) return false;
    // ReadSettings gets the file but no offset, so it depends on the position that reading the
    // page's own object record left behind. Nothing that moves the file may come between the two.
    page.DBInfo.ReadSettings(*page.File);
    if (!ShareShownDatabase(book, n, page)) page.DBInfo.Load(&page);
    if (!(page.DBInfo.DbFlags & kDbBound)) return true;
    std::vector<int64_t> offsets;
    if (!page.ReadObjects(header.ObjectTableOffset, header.ObjectCount, offsets)) return true;
    for (int64_t o : offsets) {
        // An object that cannot be reached is left out alone; the others are still read.
        if (!SeekTo(*page.File, o)) continue;
        TObjectInfo info;
        info.Read(*page.File);
        out.Infos.push_back(info);
    }
    return true;
}

// One walker serves all pages of a WalkBook call. It keeps references to the settings and the
// visitor, which must outlive it.
class TWalker {
public:
    TWalker(const TWalkSettings& s, const TSearchVisitor& v) : s_(s), visit_(v) {}

    // False when the visitor stopped the walk.
    bool WalkPage(TObjectManager& page, const std::vector<TObjectInfo>* infos, int pageIndex) {
        // A page without a bound database or key index counts as walked, not as stopped, hence
        // true.
        if (!(page.DBInfo.DbFlags & kDbBound)) return true;
        TKeyEntryArrayManager* index = KeyIndexOf(page);
        if (!index) return true;
        // Columns per listed name, looked up once per page.
        std::vector<std::vector<int>> columns;
        // The lists keep the order of the settings' names, which is also the order of the visits.
        // A name given twice has its columns visited twice.
        for (const std::string& name : s_.Columns) columns.push_back(MatchingColumns(page, name, s_.IgnoreCase));
        // The window holds data of the previous page's record file and must not serve this page.
        window_ = {};
        TKeyEntry key;
        const int32_t cats = index->Count();
        for (int32_t k = 0; k < cats; ++k) {
            if (s_.CategoryNames && index->GetKey(0, k, 0, 0, key)) {
                const std::string_view n = key.GetName();
                // A key named "CAT", like "SUBCAT" below, reaches the visitor as an empty text and
                // is not skipped. The levels below it are walked as usual.
                if (!visit_(n == "CAT" ? std::string() : std::string(n), {k, 0, 0, pageIndex}, page)) return false;
            }
            const int32_t subs = index->LevelCount(1, k, 0);
            for (int32_t l = 0; l < subs; ++l) {
                if (s_.SubcategoryNames && index->GetKey(1, k, l, 0, key)) {
                    const std::string_view n = key.GetName();
                    if (!visit_(n == "SUBCAT" ? std::string() : std::string(n), {k, l, 0, pageIndex}, page)) return false;
                }
                const int32_t entries = index->LevelCount(2, k, l);
                for (int32_t m = 0; m < entries; ++m) {
                    if (!index->GetKey(2, k, l, m, key)) continue;
                    const TSearchPos p{k, l, m, pageIndex};
                    if (s_.EntryNames && !visit_(std::string(key.GetName()), p, page)) return false;
                    // Without this reset the next entry would be given the columns of the row read
                    // before.
                    rowRead_ = false;
                    for (const auto& list : columns)
                        for (int c : list)
                            if (!VisitColumn(page, infos, key, c, p)) return false;
                }
            }
        }
        return true;
    }

private:
    // A column of the entry's row: a row on file is read once for all its
    // columns, through the walk's window of the record file.
    bool FieldOf(const TObjectManager& page, const TKeyEntry& key, int column, std::string& value) {
        // Both flags are needed for the direct way; rows in memory need neither the row cache nor
        // the window.
        if ((page.DBInfo.DbFlags & (kDbBound | kDbInMemory)) == (kDbBound | kDbInMemory))
            return GetFieldValue(page, key, column, value);
        if (!rowRead_) {
            rowOk_ = GetRecord(page, key, row_, &window_);
            rowRead_ = true;
        }
        // A failed read is remembered too, so a bad row is not tried again for each column. The
        // column counts the three leading ones: data columns 0 to 29 arrive as 3 to 32.
        if (!rowOk_ || column < 0 || column > 32) return false;
        value = row_.Columns[size_t(column)];
        return true;
    }

    bool VisitColumn(TObjectManager& page, const std::vector<TObjectInfo>* infos, const TKeyEntry& key, int c,
                     const TSearchPos& p) {
        std::string value;
        TObjectElement* bound = nullptr;
        int boundInfo = -1;
        // Stored object records mean a background page; without them the page is live and its
        // created object is asked.
        if (infos) boundInfo = FindColumnInfo(page, *infos, c);
        else bound = FindColumnObject(page, c);
        // An unbound column is passed on as stored, even when empty. A bound one is skipped when
        // empty, since there is nothing to resolve.
        if (!bound && boundInfo < 0) {
            if (!FieldOf(page, key, 3 + c, value)) return true;
            return visit_(value, p, page);
        }
        if (!FieldOf(page, key, 3 + c, value) || value.empty()) return true;
        int32_t from = -1, to = -1;
        const bool ok = bound ? bound->GetFileRange(0, value, from, to)
                              : GetSearchTextByKind((*infos)[size_t(boundInfo)].Header.Kind, 0, value, &from, &to);
        // An object that yields no text costs this one visit, not the walk.
        if (!ok) return true;
        return visit_(value, p, page);
    }

    const TWalkSettings& s_;
    const TSearchVisitor& visit_;
    TRecordWindow window_;
    TdbfMemoryKey row_;
    bool rowRead_ = false, rowOk_ = false;
};

}  // namespace

bool WalkBook(TBookStruct& book, const TWalkSettings& settings, const TSearchVisitor& visit,
              const TWalkProgress& progress) {
    TWalker walker(settings, visit);
    if (!settings.AllPages) {
        if (!book.PageManager) return true;
        // Positions from this branch carry page index 0, whichever page is shown, and the progress
        // is not called.
        return walker.WalkPage(*book.PageManager, nullptr, 0);
    }
    const int count = book.PageCount();
    bool completed = true;
    if (progress && count > 0) progress(0, settings.ProgressText);
    for (int n = 0; n < count && completed; ++n) {
        TBackgroundPage bg;
        if (LoadBackgroundPage(book, n, bg)) completed = walker.WalkPage(*bg.Page, &bg.Infos, n);
        // The page is released here, before the progress runs the queue.
        bg = {};
        // With three pages the calls report 0, 33 and 66. A false after the last page still makes
        // the result "stopped".
        if (completed && progress && !progress(n * 100 / count, settings.ProgressText)) completed = false;
    }
    // Sent after a stop as well, so whatever shows the progress gets its end; the result is
    // ignored.
    if (progress) progress(100, settings.ProgressText);
    return completed;
}
