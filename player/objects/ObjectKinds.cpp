/*
 * Builds the table that ties each object kind to its record and object factories, its search mode
 * and its describe, key and dump functions, and hands that table to the kind registry. Most rows
 * take the generic templates from fields, which work from a record's own field list. Buttons, text
 * documents and the tree have functions of their own; for the first two these wrap the generic
 * result and adjust it. Describe, keys and dump of one kind belong together: a key added to one of
 * them has to be added to the others.
 */
#include "ObjectKinds.h"

#include "Button.h"
#include "DbControlsDescribe.h"
#include "FastSearch.h"
#include "ListCombo.h"
#include "RichText.h"
#include "TextDoc.h"
#include "TextObject.h"
#include "TreeList.h"
#include "TreeListData.h"
#include "core/ObjectKind.h"

namespace {
// The two document kinds share one call, and so do list and combo box, so six calls cover the
// eight kinds. The function is handed over as part of the library and is not run here.
void RegisterObjectStrings() {
    RegisterTextStrings();
    RegisterButtonStrings();
    RegisterTextDocStrings();
    RegisterListComboStrings();
    RegisterFastSearchStrings();
    RegisterTreeListStrings();
}

// A document's flags as stored: the file-based flag that reading an old
// record sets is the reader's, and that record stores its text, so the dump
// given to zqvmake writes the record again.
QJsonObject DumpTextDoc(TData& data) {
    // The generic dump writes all fields first; only the Flags entry of a converted record is then
    // replaced, with the other flag bits kept.
    QJsonObject o = fields::DumpAs<TTextDocData>(data);
    if (const auto* doc = dynamic_cast<const TTextDocData*>(&data); doc && doc->Converted)
        o["Flags"] = qint64(doc->Flags & ~kDocFileBased);
    return o;
}
// A button's pictures kept in the record (without kButtonPicturesInFiles)
// as zqvdump prints them: the bitmaps' bytes.
const char* const kButtonPictureHex[] = {"Picture1Hex", "Picture2Hex", "Picture3Hex"};

// Fills the ordinary fields first, then the three pictures. The first failure ends it with the
// error text set, and fields already written to the record stay written. The cast relies on the
// record coming from CreateButtonData.
bool DescribeButton(const QJsonObject& d, TData& data, std::string& error) {
    if (!fields::DescribeAs<TButtonData>(d, data, error)) return false;
    auto& r = static_cast<TButtonData&>(data);
    // Pictures count from 1 and the key table from 0, so picture 2 is read from "Picture2Hex" at
    // index 1.
    for (int k = 1; k <= 3; ++k)
        if (!fields::DescribeDib(d, kButtonPictureHex[k - 1], r.Picture(k), error)) return false;
    return true;
}

// The picture keys are appended by hand because DescribeButton and DumpButton handle them outside
// the generic field functions.
std::vector<std::string> ButtonKeys() {
    std::vector<std::string> keys = fields::Keys<TButtonData>();
    keys.insert(keys.end(), std::begin(kButtonPictureHex), std::end(kButtonPictureHex));
    return keys;
}

QJsonObject DumpButton(TData& data) {
    QJsonObject o = fields::DumpAs<TButtonData>(data);
    auto* r = dynamic_cast<TButtonData*>(&data);
    // Pictures are dumped only when the record itself keeps them; one without a bitmap block gets
    // no key at all rather than an empty value.
    if (r && !(r->Flags & kButtonPicturesInFiles))
        for (int k = 1; k <= 3; ++k)
            if (r->Picture(k) && r->Picture(k)->HasBlock()) o[kButtonPictureHex[k - 1]] = fields::DumpDib(r->Picture(k).get());
    return o;
}
}  // namespace

TKindLibrary ObjectKindLibrary() {
    using namespace ObjectKind;
    using fields::DescribeAs;
    using fields::DumpAs;
    using fields::Keys;
    // Each row gives the kind, record factory, object factory, search mode, describe function,
    // keys and dump function, in that order. Both document kinds use the same record and differ in
    // the object created. The combo box goes through the TListItemData templates because its
    // record class adds no fields.
    return {"objects",
            RegisterObjectStrings,
            {
                {Text, CreateTextData, CreateTextObject, TSearchText::Stored, DescribeAs<TTextData>, Keys<TTextData>(),
                 DumpAs<TTextData>},
                {Button, CreateButtonData, CreateButtonItem, TSearchText::MediaFile, DescribeButton, ButtonKeys(),
                 DumpButton},
                {Document, CreateTextDocData, CreateTextDocObject, TSearchText::Document, DescribeAs<TTextDocData>,
                 Keys<TTextDocData>(), DumpTextDoc},
                {TranspDocument, CreateTextDocData, CreateTranspTextDocObject, TSearchText::Document,
                 DescribeAs<TTextDocData>, Keys<TTextDocData>(), DumpTextDoc},
                {ListBox, CreateListItemData, CreateListItemObject, TSearchText::Stored, DescribeAs<TListItemData>,
                 Keys<TListItemData>(), DumpAs<TListItemData>},
                {ComboBox, CreateComboItemData, CreateComboItemObject, TSearchText::Stored, DescribeAs<TListItemData>,
                 Keys<TListItemData>(), DumpAs<TListItemData>},
                {NaviTree, CreateTreeListItemData, CreateTreeDBFListItemObject, TSearchText::Stored, DescribeTreeList,
                 TreeListKeys(), DumpTreeList},
                {FastSearch, CreateFastSearchData, CreateFastSearchObject, TSearchText::Stored,
                 DescribeAs<TFastSearchData>, Keys<TFastSearchData>(), DumpAs<TFastSearchData>},
            }};
}

void RegisterObjectKinds() { RegisterKindLibrary(ObjectKindLibrary()); }
