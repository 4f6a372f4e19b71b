#pragma once
// Object kind 12: the navigation tree. The page database's key index as a
// tree (categories, subcategories, entries as the record chooses); choosing a
// node moves the database there, and every other move selects its node.
#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

#include "TreeListData.h"
#include "TreeWindow.h"
#include "core/ObjectElement.h"
#include "core/RecordView.h"

class TDBSpecial;

enum : uint32_t { IDS_TREELIST_NAME = 1063 };

// One node's key-index position; X (-1 or 0) stands for the levels below a node.
struct TItemDbfInfo {
    int32_t Category = 0;
    int32_t Subcategory = 0;
    int32_t Entry = 0;
    uint8_t Level = 0;
    bool operator==(const TItemDbfInfo& o) const {
        return Category == o.Category && Subcategory == o.Subcategory && Entry == o.Entry;
    }
};

class TTreeDBFListItemObject;

// The tree window of the object: node pictures and fonts come from the
// object, and input goes on to the page after the window.
class TDbTreeWindow : public TUserTreeWindow {
public:
    TDbTreeWindow(TTreeDBFListItemObject* owner, QWidget* parent, TTreeListItemData* data, int id,
                  const plat::TRect& r);
    void UpdateBitmapWidth() override;
    const plat::TDib* GetClosedBitmap(TUserTreeLink* link, plat::COLORREF& key, bool& transparent,
                                      TFontData& font) override;
    const plat::TDib* GetOpenBitmap(TUserTreeLink* link, plat::COLORREF& key, bool& transparent,
                                    TFontData& font) override;
    void EvLButtonDown(QPoint p) override;
    void EvKeyDown(int qtKey) override;
    void EvSelChange() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    TTreeDBFListItemObject* owner_;
    int lastKeyModifiers_ = 0;
};

class TTreeDBFListItemObject : public TObjectElement, public TRecordView {
public:
    TTreeDBFListItemObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    ~TTreeDBFListItemObject() override;

    QWidget* ChildWidget() const override { return window_.data(); }
    void SetData(TData* d) override;
    void CopyData(const TData* d) override;
    uintptr_t CtlColor(int controlType) override;
    void LButtonDown(uint32_t, TPoint) override {}
    void LButtonDblClk(uint32_t, TPoint) override {}
    void Paint(const TObjectDrawInfo& info) override;
    int GetFileCount() override { return 2; }
    bool GetFile(int index, bool& flag, std::string& path) override;

    TTreeListItemData* GetData() const { return dynamic_cast<TTreeListItemData*>(Data.get()); }
    TDbTreeWindow* Window() const { return window_.data(); }
    bool SetupWindow();
    void Refresh();
    void ApplyDataSettings();
    void BuildFromKeyIndex();
    // The user selected a node.
    void EvSelChange();
    void SelectDbPosition(const int32_t position[3]) override;

    bool AutoSelectsFirst() const override;
    bool IsSubcategoryRooted() const override;
    bool IsEntryRooted() const override;
    // The page start: the first item becomes the selection (no notification).
    void SelectFirstItem() override;
    bool ShowsAllLevels() const;
    int32_t GetFirstNodeCategory() const;
    int32_t GetFirstNodeSubcategory() const;

    // Per-node looks from the database's kind-1 binding records.
    TDBSpecial* FindKeySpecial(int32_t category, int32_t subcategory, int32_t entry, int level) const;
    TDBSpecial* FindNodeSpecial(TUserTreeLink* link) const;
    const plat::TDib* GetSpecialBitmap(TUserTreeLink* link, int which, plat::COLORREF& color, bool& transparent,
                                       TFontData& font, bool& fontFound) const;
    TUserTreeLink* FindSharingSibling(TUserTreeLink* link) const;
    // Key-index look-ups made for node records so far.
    size_t KeyLooks() const { return keyLooks_; }
    const plat::TDib* GetNodeBitmap(TUserTreeLink* link, int which, plat::COLORREF& key, bool& transparent,
                                    TFontData& font) const;
    void UpdateBitmapWidth();

    std::vector<TItemDbfInfo> Nodes;

private:
    // Per node, found once for each build: its binding record and the sibling
    // that lends it one (a whole branch in one pass). Valid for one page's
    // key index and binding list.
    struct TNodeLooks {
        const void* Page = nullptr;
        const void* Index = nullptr;
        size_t Specials = 0;
        std::vector<TDBSpecial*> Special;
        std::vector<TUserTreeLink*> Sharing;
        std::vector<uint8_t> Known;  // bit 1 the record, bit 2 the sharing sibling
    };
    TNodeLooks& Looks() const;
    // The node record's index of a link; -1 for none.
    int64_t NodeOf(const TUserTreeLink* link) const;

    QPointer<TDbTreeWindow> window_;
    mutable TNodeLooks looks_;
    mutable size_t keyLooks_ = 0;
};

TObjectElement* CreateTreeDBFListItemObject(TObjectWindow* page, TObjectInfo& info, TData* data);
// The texts of the kind; ObjectKindLibrary registers them.
void RegisterTreeListStrings();
