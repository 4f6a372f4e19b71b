#include "DbControlsDescribe.h"

#include <QJsonArray>

#include "core/ObjectKind.h"
#include "FastSearch.h"
#include "KindDescribe.h"
#include "ListCombo.h"
#include "TreeListData.h"
#include "bookdesc/BookDescription.h"
#include "bookdesc/RecordJson.h"
#include "core/ObjectFactory.h"
#include "controls/DrawHelpers.h"

bool DescribeListItem(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TListItemData*>(&record);
    if (!r) {
        error = "list record expected";
        return false;
    }
    if (!fields::Describe(d, *r, error)) return false;
    r->LoadResources();
    return true;
}

bool DescribeFastSearch(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TFastSearchData*>(&record);
    if (!r) {
        error = "quick-search record expected";
        return false;
    }
    if (!fields::Describe(d, *r, error)) return false;
    r->LoadResources();
    return true;
}

namespace {

// A stored picture from a BMP file; an empty name stores none.
bool BmpField(const QJsonObject& d, const char* key, std::unique_ptr<plat::TDib>& bitmap, std::string& error) {
    if (d[key].isString() && d[key].toString().isEmpty()) {
        bitmap.reset();
        return true;
    }
    return DescBitmapField(d, key, "", bitmap, error);
}

const std::vector<std::string> kTreeDescKeys = {
    "BackColor",   "LineColor",   "Font",          "ClosedTransparent", "OpenTransparent", "ClosedKeyColor",
    "OpenKeyColor", "TransparentBack", "Option",   "BoxColor",          "BoxHollow",       "BoxFillColor",
    "ExtraIndent", "ExtraHeight", "ClosedBitmapFile", "OpenBitmapFile", "ClosedBmp",       "OpenBmp",
    "TextGap"};

}  // namespace

bool DescribeTreeList(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TTreeListItemData*>(&record);
    if (!r) {
        error = "tree record expected";
        return false;
    }
    if (!DescIntField(d, "BackColor", r->BackColor, error) || !DescIntField(d, "LineColor", r->LineColor, error) ||
        !FontField(d, r->Font, error) || !DescIntField(d, "ClosedTransparent", r->ClosedTransparent, error) ||
        !DescIntField(d, "OpenTransparent", r->OpenTransparent, error) ||
        !DescIntField(d, "ClosedKeyColor", r->ClosedKeyColor, error) ||
        !DescIntField(d, "OpenKeyColor", r->OpenKeyColor, error) ||
        !DescIntField(d, "TransparentBack", r->TransparentBack, error) ||
        !DescIntField(d, "Option", r->OptionByte, error) || !DescIntField(d, "BoxColor", r->BoxColor, error) ||
        !DescIntField(d, "BoxHollow", r->BoxHollow, error) ||
        !DescIntField(d, "BoxFillColor", r->BoxFillColor, error) ||
        !DescIntField(d, "ExtraIndent", r->ExtraIndent, error) ||
        !DescIntField(d, "ExtraHeight", r->ExtraHeight, error) || !DescIntField(d, "TextGap", r->TextGap, error) ||
        !BmpField(d, "ClosedBmp", r->ClosedBitmap, error) || !BmpField(d, "OpenBmp", r->OpenBitmap, error))
        return false;
    r->StoredTextGap = r->TextGap;
    if (!DescTextField(d, "ClosedBitmapFile", r->ClosedBitmapFile, error)) return false;
    if (!DescTextField(d, "OpenBitmapFile", r->OpenBitmapFile, error)) return false;
    MakeFontFromData(r->FontObject, r->Font);
    r->Brush = std::make_unique<plat::COLORREF>(r->BackColor);
    return true;
}

void RegisterDbControlDescribers() {
    RegisterDataFactory(ObjectKind::NaviTree, CreateTreeListItemData);
    RegisterDataDescriber(ObjectKind::NaviTree, DescribeTreeList, kTreeDescKeys);
    RegisterDataFactory(ObjectKind::ListBox, CreateListItemData);
    RegisterDataFactory(ObjectKind::ComboBox, CreateComboItemData);
    RegisterDataFactory(ObjectKind::FastSearch, CreateFastSearchData);
    RegisterDataDescriber(ObjectKind::ListBox, DescribeListItem, fields::Keys<TListItemData>());
    RegisterDataDescriber(ObjectKind::ComboBox, DescribeListItem, fields::Keys<TListItemData>());
    fields::RegisterDataDumper(ObjectKind::ListBox, fields::DumpAs<TListItemData>);
    fields::RegisterDataDumper(ObjectKind::ComboBox, fields::DumpAs<TListItemData>);
    RegisterDataDescriber(ObjectKind::FastSearch, DescribeFastSearch, fields::Keys<TFastSearchData>());
    fields::RegisterDataDumper(ObjectKind::FastSearch, fields::DumpAs<TFastSearchData>);
}
