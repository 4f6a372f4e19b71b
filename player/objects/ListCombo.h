#pragma once
// Object kinds 9 (list box) and 11 (drop-down combo box): names from the key
// index of the page's database or a fixed list of pages; choosing one moves
// the database or shows the page, and the lists follow every record move.
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Data.h"
#include "core/RecordFields.h"
#include "core/FileIO.h"
#include "core/ObjectElement.h"
#include "core/RecordView.h"
#include "database/RecordLists.h"
#include "gdi/FontObject.h"
#include "gdi/Gdi.h"

class TKeyEntryArrayManager;
class TObjectManager;

enum : uint32_t { IDS_LIST_OBJECT_NAME = 1030, IDS_COMBO_OBJECT_NAME = 1062 };

// Data flags of the list and combo records.
enum : int32_t {
    kListVScroll = 0x1,
    kListHScroll = 0x2,
    kListPages = 0x4,
    kListPageKeywords = 0x8,
    kListCategoryItems = kListCategories,
    kListSubcategoryItems = kListSubcategories,
    kListEntryItems = kListEntries,
    kListPagesNoJump = 0x80,
};
// Expiry of the messages a choice posts.
constexpr int32_t kListMessageLifeTime = 600000;

class TListItemData : public TData {
public:
    TListItemData();
    ~TListItemData() override;
    TData& SetDefaults() override;
    void FreeResources() override;
    void LoadResources() override;
    TData& Assign(const TData* other) override;
    void Read(TFile& file) override;
    void Write(TFile& file) override;

    // The stored fields in file order (core/RecordFields.h).
    template <class V>
    void Fields(V& v) {
        v.Int("BackColor", BackColor, plat::RGB(192, 192, 192));
        v.Font("Font", Font, 17, false, "Arial");
        v.Counted("PageIds", PageIds, PageIdCount);
        v.Raw("Reserved", Reserved);
    }

    std::unique_ptr<plat::COLORREF> Brush;
    plat::TFontObject FontObject;
    plat::COLORREF BackColor = plat::RGB(192, 192, 192);
    TFontData Font{};
    std::vector<int32_t> PageIds;
    int16_t PageIdCount = 0;
    uint8_t Reserved[16] = {};
};

// The same record for the combo box.
class TComboItemData : public TListItemData {};

// One run of items in the control: the level it lists (0..2) or -1 for the page list.
struct TListSection {
    int Level = -1;
    int32_t Start = 0;
    int32_t Count = 0;
};

// What the two twins share; the derived classes wrap the control.
class TKeyListObject : public TObjectElement, public TRecordView, public TKeyIndexList {
public:
    TKeyListObject(TObjectWindow* page, const TObjectInfo& info, TData* data, bool combo);
    ~TKeyListObject() override;

    QWidget* ChildWidget() const override { return control_.data(); }
    int ChildHeight(int h) const override;
    void SetData(TData* d) override;
    void CopyData(const TData* d) override;
    uintptr_t CtlColor(int controlType) override;
    void LButtonDown(uint32_t, TPoint) override {}
    void LButtonDblClk(uint32_t, TPoint) override {}

    TListItemData* GetData() const { return dynamic_cast<TListItemData*>(Data.get()); }
    bool SetupWindow();
    void ApplyStyle();
    void FillFromKeyIndex() override;
    void ApplyData();
    // The user chose row `row` of the control.
    void EvSelChange(int row);
    void UpdateRecordList(const int32_t position[3]) override;
    void RefillFromKeyIndex() override { FillFromKeyIndex(); }
    // The list step of the record update over the control's sections.
    uint8_t KeyIndexFlags() const override;
    int32_t SelectedItem(int level) const override;
    void SelectItem(int level, int32_t item) override;

    // Control access.
    virtual int ItemCount() const = 0;
    virtual std::string ItemText(int row) const = 0;
    // The selected row, -1 when none.
    virtual int SelectedRow() const = 0;
    // Selects by program: no notification.
    virtual void SelectRow(int row) = 0;

    const std::vector<TListSection>& Sections() const { return sections_; }

protected:
    virtual void ClearItems() = 0;
    virtual void AddItem(const std::string& text) = 0;
    virtual void ApplyScrollBars(bool horizontal, bool vertical) = 0;
    // The row of index i of a level's section; -1 when the control lists no such item.
    int RowOf(int level, int32_t i) const;

    QPointer<QWidget> control_;  // owned; the page window may have taken it down first
    std::vector<TListSection> sections_;
};

class TListItemObject : public TKeyListObject {
public:
    TListItemObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    int ItemCount() const override;
    std::string ItemText(int row) const override;
    int SelectedRow() const override;
    void SelectRow(int row) override;

protected:
    void ClearItems() override;
    void AddItem(const std::string& text) override;
    void ApplyScrollBars(bool horizontal, bool vertical) override;
};

class TComboItemObject : public TKeyListObject {
public:
    TComboItemObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    int ItemCount() const override;
    std::string ItemText(int row) const override;
    int SelectedRow() const override;
    void SelectRow(int row) override;

protected:
    void ClearItems() override;
    void AddItem(const std::string& text) override;
    void ApplyScrollBars(bool horizontal, bool vertical) override;
};

// The page the controls of the current book work on, and its key index (null when none).
TObjectManager* CurrentPageManager();
TKeyEntryArrayManager* CurrentKeyIndex();

TData* CreateListItemData();
TData* CreateComboItemData();
TObjectElement* CreateListItemObject(TObjectWindow* page, TObjectInfo& info, TData* data);
TObjectElement* CreateComboItemObject(TObjectWindow* page, TObjectInfo& info, TData* data);
// The texts of the kinds; ObjectKindLibrary registers them.
void RegisterListComboStrings();
