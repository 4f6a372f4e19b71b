#pragma once
// Object kind 14: the quick-search field. A value typed into a one-line field
// and Enter move the page's database to the record whose column holds exactly
// that value (case and surrounding blanks ignored).
#include <QFont>
#include <QLineEdit>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Data.h"
#include "core/RecordFields.h"
#include "core/FileIO.h"
#include "core/ObjectElement.h"
#include "gdi/FontObject.h"
#include "gdi/Gdi.h"

class TObjectManager;

enum : uint32_t { IDS_FASTSEARCH_NAME = 1065 };

class TFastSearchData : public TData {
public:
    TFastSearchData();
    ~TFastSearchData() override;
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
        v.Text("Text", Text, "");
        v.Text("ColumnName", ColumnName, "");
        v.Raw("Reserved", Reserved);
    }

    std::unique_ptr<plat::COLORREF> Brush;
    plat::TFontObject FontObject;
    plat::COLORREF BackColor = plat::RGB(192, 192, 192);
    std::string Text;
    std::string ColumnName;
    TFontData Font{};
    uint8_t Reserved[32] = {};
};

// One element of the lookup list: a record's key-index position and its column value in lower case.
struct TSearchTripelAndString {
    int32_t Category = 0, Subcategory = 0, Entry = 0;
    std::string Value;
};

// Inserts after the elements equal to it, keeping the list in ascending byte order of Value.
void InsertSorted(std::vector<TSearchTripelAndString>& list, TSearchTripelAndString item);
// The binary search over a sorted list: the index of an element equal to text, or -1.
int FindExact(const std::vector<TSearchTripelAndString>& list, const std::string& text);

class TFastSearchObject : public TObjectElement {
public:
    TFastSearchObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    ~TFastSearchObject() override;

    QWidget* ChildWidget() const override;
    void SetData(TData* d) override;
    void CopyData(const TData* d) override;
    uintptr_t CtlColor(int controlType) override;
    void LButtonDown(uint32_t, TPoint) override {}
    void LButtonDblClk(uint32_t, TPoint) override {}
    void SetContent(const std::string& text) override;
    int GetFileCount() override { return 0; }
    bool GetFile(int, bool& inFiles, std::string&) override {
        inFiles = false;
        return false;
    }
    bool GetFileRange(int, std::string&, int32_t& from, int32_t& to) override {
        from = to = -1;
        return false;
    }

    TFastSearchData* GetData() const { return dynamic_cast<TFastSearchData*>(Data.get()); }
    bool SetupWindow();
    void ApplyData();
    void RunQuickSearch();
    QLineEdit* Edit() const { return edit_.data(); }

    std::vector<TSearchTripelAndString> HitList;
    std::string HitListDatabase;
    std::string HitListColumn;  // the list is keyed on database and column
    bool HitListBuilt = false;

protected:
    // Fills HitList from the page's key index and data column `column` (3..32).
    virtual void BuildHitList(TObjectManager& page, int column);

private:
    QPointer<QLineEdit> edit_;  // owned; the page window may have taken it down first
};

TData* CreateFastSearchData();
TObjectElement* CreateFastSearchObject(TObjectWindow* page, TObjectInfo& info, TData* data);
// The texts of the kind; ObjectKindLibrary registers them.
void RegisterFastSearchStrings();
