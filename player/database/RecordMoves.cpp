/*
 * Moves a page to another database record and brings its objects in line with it. GoToDBRecord
 * takes an absolute position and NavigateDBRecord a set or step message; both store the new
 * position in the key index, load the row with GetRecord and copy its 30 data columns into the
 * bound objects. UpdatePage then refreshes lists, buttons and, when asked, trees, and queues the
 * record's actions. The position must be stored before that, because lists refill from the index's
 * current position and not from the one passed in.
 */
#include "RecordMoves.h"

#include "core/BookEvent.h"
#include "Database.h"
#include "core/BookStruct.h"
#include "core/RecordView.h"
#include "text/Collate.h"

// Compares at most 10 characters, ignoring case, and strnlen keeps a name that fills its field
// without a terminator from being read past. An empty data field name binds to nothing, so unbound
// objects are skipped.
bool IsBoundTo(const TObjectManager& page, const char* dataFieldName, int column) {
    if (column < 0 || column > 32 || !dataFieldName || !*dataFieldName) return false;
    const std::string_view name(dataFieldName, strnlen(dataFieldName, 10));
    const char* col = page.DBInfo.Columns[column];
    return plat::CompareGermanNoCase(name, std::string_view(col, strnlen(col, 10))) == 0;
}

// Data column n is settings column 3 + n, since 0 to 2 are the key columns; n = 29 reaches the
// last one, 32. Several objects may show the same column, so the loop does not stop at the first
// match.
void SetFieldValue(TObjectManager& page, int n, const std::string& value) {
    if (n < 0 || n > 29 || !(page.DBInfo.DbFlags & kDbBound)) return;
    for (size_t i = 0; i < page.Objects.size(); ++i) {
        TObjectElement* o = page.Objects[i].get();
        if (o && IsBoundTo(page, o->Info.Style.DataFieldName, 3 + n)) o->SetContent(value);
    }
}

TObjectElement* FindColumnObject(TObjectManager& page, int n) {
    if (n < 0 || n > 29 || !(page.DBInfo.DbFlags & kDbBound)) return nullptr;
    for (const auto& o : page.Objects)
        if (o && IsBoundTo(page, o->Info.Style.DataFieldName, 3 + n)) return o.get();
    return nullptr;
}

int FindColumnInfo(const TObjectManager& page, const std::vector<TObjectInfo>& infos, int n) {
    if (n < 0 || n > 29 || !(page.DBInfo.DbFlags & kDbBound)) return -1;
    for (size_t i = 0; i < infos.size(); ++i)
        if (IsBoundTo(page, infos[i].Style.DataFieldName, 3 + n)) return int(i);
    return -1;
}

namespace {
// The cast gives null for an empty slot as well as for an object that is no TRecordView, so both
// are passed over.
template <class F>
void ForEachView(TObjectManager& page, F f) {
    // By position: an update may change the list it walks.
    for (size_t i = 0; i < page.Objects.size(); ++i)
        if (auto* v = dynamic_cast<TRecordView*>(page.Objects[i].get())) f(*v);
}

void ClearFields(TObjectManager& page) {
    for (int n = 0; n < 30; ++n) SetFieldValue(page, n, std::string());
}

void ShowRow(TObjectManager& page, const TdbfMemoryKey& row) {
    for (int n = 0; n < 30; ++n) SetFieldValue(page, n, row.Columns[size_t(3 + n)]);
}

// pos is the position to display, with 0 for levels that were not chosen. sub and entry are passed
// separately because they may still be -1, which tells RunRecordActions to take the category's or
// subcategory's own key.
void UpdatePage(TBookStruct& book, TObjectManager& page, const int32_t pos[3], bool trees, int32_t sub,
                int32_t entry) {
    UpdateRecordLists(page, pos[0], pos[1], pos[2]);
    UpdateRecordButtons(page, pos[0], pos[1], pos[2]);
    if (trees) UpdateRecordTrees(page, pos[0], pos[1], pos[2]);
    RunRecordActions(book, page, pos[0], sub, entry);
}
}  // namespace

void UpdateRecordLists(TObjectManager& page, int32_t cat, int32_t sub, int32_t entry) {
    const int32_t pos[3] = {cat, sub, entry};
    ForEachView(page, [&](TRecordView& v) { v.UpdateRecordList(pos); });
}

void UpdateRecordButtons(TObjectManager& page, int32_t cat, int32_t sub, int32_t entry) {
    const int32_t pos[3] = {cat, sub, entry};
    ForEachView(page, [&](TRecordView& v) { v.UpdateDbState(pos); });
}

void UpdateRecordTrees(TObjectManager& page, int32_t cat, int32_t sub, int32_t entry) {
    const int32_t pos[3] = {cat, sub, entry};
    ForEachView(page, [&](TRecordView& v) { v.SelectDbPosition(pos); });
}

// The -1 values pick whose key counts: (2, -1, -1) the category's, (2, 1, -1) the subcategory's,
// (2, 1, 4) the entry's. A position outside the index returns before anything is queued.
void RunRecordActions(TBookStruct& book, TObjectManager& page, int32_t cat, int32_t sub, int32_t entry) {
    const TKeyEntryArrayManager* index = KeyIndexOf(page);
    TKeyEntry key;
    if (cat != -1 && sub != -1 && entry != -1) {
        if (!index || !index->GetKey(2, cat, sub, entry, key)) return;
    } else if (cat != -1 && sub == -1 && entry == -1) {
        if (!index || !index->GetKey(0, cat, 0, 0, key)) return;
    } else if (cat != -1 && sub != -1 && entry == -1) {
        if (!index || !index->GetKey(1, cat, sub, 0, key)) return;
    }
    const TDBSpecial* binding = FindDBSpecial(page, int32_t(key.Id), kBindingActions);
    if (binding) book.QueueActions(binding->Actions);
}

// Returns true only when a key was found and its row could be loaded. Without a key the fields are
// cleared and the current position stays as it was.
bool GoToDBRecord(TBookStruct& book, int32_t category, int32_t subcategory, int32_t entry, bool levelOnly) {
    if (!book.PageManager) return false;
    TObjectManager& page = *book.PageManager;
    TKeyEntryArrayManager* index = KeyIndexOf(page);
    TKeyEntry key;
    int32_t pos[3] = {category, subcategory, entry};
    bool found = false;
    // With levelOnly, a -1 selects the level whose own key record is loaded, and the position
    // below it becomes 0: (2, -1, -1) loads category 2's record and stores (2, 0, 0). Without
    // levelOnly a -1 fails in GetKey.
    if (index && levelOnly && (subcategory == -1 || entry == -1)) {
        if (subcategory == -1 && entry == -1) {
            found = index->GetKey(0, category, 0, 0, key);
            pos[1] = pos[2] = 0;
        } else if (entry == -1) {
            found = index->GetKey(1, category, subcategory, 0, key);
            pos[2] = 0;
        }
    } else if (index) {
        found = index->GetKey(2, category, subcategory, entry, key);
    }
    if (!found) {
        ClearFields(page);
        return false;
    }
    index->CurrentCategory = pos[0];
    index->CurrentSubcategory = pos[1];
    index->CurrentEntry = pos[2];
    TdbfMemoryKey row;
    const bool hasRow = GetRecord(page, key, row);
    if (hasRow) ShowRow(page, row);
    // The original subcategory and entry go along here, not pos, so that a level move runs the
    // actions of the level's key and not those of entry 0.
    UpdatePage(book, page, pos, !levelOnly, subcategory, entry);
    // The key exists but its row does not: the move stands and the views follow it, while the
    // bound objects are emptied.
    if (!hasRow) ClearFields(page);
    return hasRow;
}

namespace {
// Kinds 17, 18 and 19 without carry: the new index, or false when nothing happens.
bool Step(int32_t& index, int32_t p1, int32_t count, bool wrap) {
    // Sums are taken in 64 bits so a large step cannot overflow. Wrapping goes to the end or the
    // start, not round by the remainder: with 5 items, 1 - 3 gives 4 and 3 + 4 gives 0. When false
    // is returned, index is unchanged.
    if (index + int64_t(p1) < 0) {
        if (!wrap) return false;
        p1 = count - 1 < 0 ? 0 : count - 1;
        index = 0;
    }
    if (index + int64_t(p1) >= count) {
        if (!wrap) return false;
        p1 = 0;
        index = 0;
    }
    index += p1;
    return true;
}
}  // namespace

void NavigateDBRecord(TBookStruct& book, const TSysTimeManagerMsg& msg) {
    if (msg.Kind < BookEvent::SetCategory || msg.Kind > BookEvent::StepEntry || !book.PageManager) return;
    TObjectManager& page = *book.PageManager;
    TKeyEntryArrayManager* index = KeyIndexOf(page);
    if (!(page.DBInfo.DbFlags & kDbBound) || !index) return;
    int32_t cat = index->CurrentCategory < 0 ? 0 : index->CurrentCategory;
    int32_t sub = index->CurrentSubcategory < 0 ? 0 : index->CurrentSubcategory;
    int32_t entry = index->CurrentEntry < 0 ? 0 : index->CurrentEntry;
    const int32_t p1 = int32_t(msg.Param1);
    const int32_t p2 = int32_t(msg.Param2);
    const bool wrap = p2 > 0, carry = p2 == 2;
    // The counts belong to the position before the move, which is why the set and step cases check
    // against them before changing a level.
    const int32_t cats = index->LevelCount(0, 0, 0);
    const int32_t subs = index->LevelCount(1, cat, 0);
    const int32_t entries = index->LevelCount(2, cat, sub);
    switch (msg.Kind) {
    case BookEvent::SetCategory:
        if (p1 < 0 || p1 >= cats) return;
        cat = p1, sub = entry = 0;
        break;
    case BookEvent::StepCategory:
        if (!Step(cat, p1, cats, wrap)) return;
        sub = entry = 0;
        break;
    case BookEvent::SetSubcategory:
        if (p1 < 0 || p1 >= subs) return;
        sub = p1, entry = 0;
        break;
    case BookEvent::StepSubcategory:
        if (!Step(sub, p1, subs, wrap)) return;
        entry = 0;
        break;
    case BookEvent::SetEntry:
        if (p1 < 0 || p1 >= entries) return;
        entry = p1;
        break;
    case BookEvent::StepEntry: {
        int32_t step = p1;
        if (entry + int64_t(step) < 0) {
            if (!wrap) return;
            step = entries - 1 < 0 ? 0 : entries - 1;
            entry = 0;
        }
        if (entry + int64_t(step) >= entries) {
            if (!wrap) return;
            step = 0;
            entry = 0;
            // Carry applies to steps past the last entry; a step below 0 wraps within its
            // subcategory. With 2 subcategories and 3 categories, stepping on from the last entry
            // of (0, 1) leads to (1, 0, 0), and from the last entry of (2, 1) back to (0, 0, 0).
            if (carry) {
                if (sub + 1 < subs) {
                    ++sub;
                } else {
                    sub = 0;
                    cat = cat + 1 < cats ? cat + 1 : 0;
                }
            }
        }
        entry += step;
        break;
    }
    default:
        return;
    }
    // Stored ahead of UpdatePage, whose lists fill from these fields. If the key or row cannot be
    // loaded below, the function returns with the fields on the page untouched, where GoToDBRecord
    // would clear them.
    index->CurrentCategory = cat;
    index->CurrentSubcategory = sub;
    index->CurrentEntry = entry;
    TKeyEntry key;
    if (!index->GetKey(2, cat, sub, entry, key)) return;
    TdbfMemoryKey row;
    if (!GetRecord(page, key, row)) return;
    ShowRow(page, row);
    const int32_t pos[3] = {cat, sub, entry};
    UpdatePage(book, page, pos, true, sub, entry);
}

void RegisterDatabase() {
    SetDatabaseLoader(LoadPageDatabase);
    TDatabaseServices& s = DatabaseServices();
    s.NewKeyIndex = [] {
        // Each call builds a separate index, so page managers do not share a position or rows.
        auto index = std::make_shared<TKeyEntryArrayManager>();
        index->AddDefaultKeyEntry();
        return index;
    };
    s.GoToRecord = [](TBookStruct& book, int32_t c, int32_t sc, int32_t e, bool levelOnly) {
        return GoToDBRecord(book, c, sc, e, levelOnly);
    };
    s.Navigate = [](TBookStruct& book, const TSysTimeManagerMsg& msg) { NavigateDBRecord(book, msg); };
}
