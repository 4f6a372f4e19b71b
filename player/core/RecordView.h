#pragma once
// The record update after a move of the page's database position: page objects
// that follow the position implement this (buttons, lists, combo boxes, trees).
// position: current category, subcategory and entry.
#include <cstdint>

class TRecordView {
public:
    virtual ~TRecordView() = default;
    // Lists and combo boxes: refill where their level changed, select the current item.
    virtual void UpdateRecordList(const int32_t position[3]) { (void)position; }
    // Lists: fill anew from the key index's current position.
    virtual void RefillFromKeyIndex() {}
    // Buttons bound to a level and index: drawn pressed while the position stands there.
    virtual void UpdateDbState(const int32_t position[3]) { (void)position; }
    // Navigation trees: select the node of the position.
    virtual void SelectDbPosition(const int32_t position[3]) { (void)position; }
    // Navigation trees that take the database to their first node when the
    // page is shown, and from which level they start.
    virtual bool AutoSelectsFirst() const { return false; }
    virtual bool IsSubcategoryRooted() const { return false; }
    virtual bool IsEntryRooted() const { return false; }
    virtual void SelectFirstItem() {}
};
