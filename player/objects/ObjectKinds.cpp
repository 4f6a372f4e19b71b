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
    QJsonObject o = fields::DumpAs<TTextDocData>(data);
    if (const auto* doc = dynamic_cast<const TTextDocData*>(&data); doc && doc->Converted)
        o["Flags"] = qint64(doc->Flags & ~kDocFileBased);
    return o;
}
}  // namespace

TKindLibrary ObjectKindLibrary() {
    using namespace ObjectKind;
    using fields::DescribeAs;
    using fields::DumpAs;
    using fields::Keys;
    return {"objects",
            RegisterObjectStrings,
            {
                {Text, CreateTextData, CreateTextObject, TSearchText::Stored, DescribeAs<TTextData>, Keys<TTextData>(),
                 DumpAs<TTextData>},
                {Button, CreateButtonData, CreateButtonItem, TSearchText::MediaFile, DescribeAs<TButtonData>,
                 Keys<TButtonData>(), DumpAs<TButtonData>},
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
