/*
 * Turns a JSON description into a navigation tree record and back. The plain fields go through the
 * shared field list in both directions; the two stored bitmaps are handled here, since they may
 * come from a BMP file or from hex text. Reading also rebuilds the values derived from the stored
 * fields, so it has to fill the fields first.
 */
#include "DbControlsDescribe.h"

#include <QJsonArray>

#include "core/ObjectKind.h"
#include "FastSearch.h"
#include "ListCombo.h"
#include "TreeListData.h"
#include "bookdesc/BookDescription.h"
#include "bookdesc/RecordJson.h"
#include "controls/DrawHelpers.h"

namespace {

// A stored picture from a BMP file; an empty name stores none.
bool BmpField(const QJsonObject& d, const char* key, std::unique_ptr<plat::TDib>& bitmap, std::string& error) {
    // A missing key is not a string, so it goes on to DescBitmapField; only an explicit "" clears
    // the bitmap here.
    if (d[key].isString() && d[key].toString().isEmpty()) {
        bitmap.reset();
        return true;
    }
    return DescBitmapField(d, key, "", bitmap, error);
}

}  // namespace

// On false, error tells why, but the record may already be partly changed, for instance when
// ClosedBmp was taken and OpenBmp failed.
bool DescribeTreeList(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TTreeListItemData*>(&record);
    if (!r) {
        error = "tree record expected";
        return false;
    }
    // The fields come first because the check below needs Flags. The hex keys work on the same two
    // bitmaps as the BMP keys and are handled after them.
    if (!fields::Describe(d, *r, error) || !BmpField(d, "ClosedBmp", r->ClosedBitmap, error) ||
        !BmpField(d, "OpenBmp", r->OpenBitmap, error) ||
        !fields::DescribeDib(d, "ClosedBmpHex", r->ClosedBitmap, error) ||
        !fields::DescribeDib(d, "OpenBmpHex", r->OpenBitmap, error))
        return false;
    // The record stores its pictures only when neither the built-in pictures
    // nor picture files are drawn; a picture given otherwise would be lost.
    if (r->Flags & (kTreeBuiltInBitmaps | kTreeBitmapFiles))
        for (const char* key : {"ClosedBmp", "OpenBmp", "ClosedBmpHex", "OpenBmpHex"})
            if (d.contains(key) && !(d[key].isString() && d[key].toString().isEmpty())) {
                // An empty string passes the check even with these flags, because it stores no
                // picture that could be lost.
                error = std::string(key) + ": a stored picture needs Flags without 0x100 (built-in pictures) and 0x1000 (picture files)";
                return false;
            }
    // The working gap, the font object and the brush are derived from stored fields, so a change
    // to those fields must be followed by these steps.
    r->TextGap = r->StoredTextGap;
    MakeFontFromData(r->FontObject, r->Font);
    r->Brush = std::make_unique<plat::COLORREF>(r->BackColor);
    return true;
}

std::vector<std::string> TreeListKeys() {
    std::vector<std::string> keys = fields::Keys<TTreeListItemData>();
    // These keys are outside the record's field list; a new picture key must be added here and in
    // the flag check of DescribeTreeList.
    keys.insert(keys.end(), {"ClosedBmp", "OpenBmp", "ClosedBmpHex", "OpenBmpHex"});
    return keys;
}

QJsonObject DumpTreeList(TData& data) {
    QJsonObject json = fields::DumpAs<TTreeListItemData>(data);
    const auto* r = dynamic_cast<TTreeListItemData*>(&data);
    if (r && !(r->Flags & (kTreeBuiltInBitmaps | kTreeBitmapFiles))) {
        // Pictures are dumped as hex only, so the description needs no separate BMP file. The flag
        // test matches the one in DescribeTreeList, which would refuse these keys otherwise.
        if (r->ClosedBitmap && r->ClosedBitmap->HasBlock()) json["ClosedBmpHex"] = fields::DumpDib(r->ClosedBitmap.get());
        if (r->OpenBitmap && r->OpenBitmap->HasBlock()) json["OpenBmpHex"] = fields::DumpDib(r->OpenBitmap.get());
    }
    return json;
}
