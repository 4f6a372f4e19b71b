/*
 * Keeps a list's items and selection in step with a position in the key index, and collects the
 * names of one index level through GetKey.
 */
#include "RecordLists.h"

#include "KeyIndex.h"

void UpdateKeyIndexList(TKeyIndexList& list, const int32_t position[3]) {
    const uint8_t flags = list.KeyIndexFlags();
    const int32_t cat = position[0], sub = position[1], entry = position[2];
    if (flags & kListCategories) {
        if (list.SelectedItem(0) != cat) list.SelectItem(0, cat);
    }
    if (flags & kListSubcategories) {
        if (list.FilledCategory != cat) list.FillFromKeyIndex();
        if (list.SelectedItem(1) != sub) list.SelectItem(1, sub);
    }
    if (flags & kListEntries) {
        if (list.FilledCategory != cat) list.FillFromKeyIndex();
        // A fill at the category check above sets both Filled fields, so a change of both levels
        // normally fills just once.
        if (list.FilledSubcategory != sub) list.FillFromKeyIndex();
        if (list.SelectedItem(2) != entry) list.SelectItem(2, entry);
    }
}

std::vector<std::string> KeyIndexNames(const TKeyEntryArrayManager& index, int level, int32_t cat, int32_t sub) {
    std::vector<std::string> names;
    const int32_t n = index.LevelCount(level, cat, sub);
    for (int32_t i = 0; i < n; ++i) {
        TKeyEntry key;
        // The counter replaces the index of the listed level, while the levels above it stay
        // fixed.
        if (!index.GetKey(level, level == 0 ? i : cat, level == 1 ? i : sub, i, key)) break;
        names.emplace_back(key.GetName());
    }
    return names;
}
