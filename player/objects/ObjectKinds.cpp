#include "ObjectKinds.h"

#include "Button.h"
#include "DbControlsDescribe.h"
#include "FastSearch.h"
#include "KindDescribe.h"
#include "ListCombo.h"
#include "RichText.h"
#include "TextDoc.h"
#include "TextDocDescribe.h"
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
    using fields::DumpAs;
    using fields::Keys;
    return {"objects",
            RegisterObjectStrings,
            {
                {Text, CreateTextData, CreateTextObject, TSearchText::Stored, DescribeText, Keys<TTextData>(),
                 DumpAs<TTextData>},
                {Button, CreateButtonData, CreateButtonItem, TSearchText::MediaFile, DescribeButton, Keys<TButtonData>(),
                 DumpAs<TButtonData>},
                {Document, CreateTextDocData, CreateTextDocObject, TSearchText::Document, DescribeTextDoc,
                 Keys<TTextDocData>(), DumpTextDoc},
                {TranspDocument, CreateTextDocData, CreateTranspTextDocObject, TSearchText::Document, DescribeTextDoc,
                 Keys<TTextDocData>(), DumpTextDoc},
                {ListBox, CreateListItemData, CreateListItemObject, TSearchText::Stored, DescribeListItem,
                 Keys<TListItemData>(), DumpAs<TListItemData>},
                {ComboBox, CreateComboItemData, CreateComboItemObject, TSearchText::Stored, DescribeListItem,
                 Keys<TListItemData>(), DumpAs<TListItemData>},
                {NaviTree, CreateTreeListItemData, CreateTreeDBFListItemObject, TSearchText::Stored, DescribeTreeList,
                 TreeListKeys(), DumpTreeList},
                {FastSearch, CreateFastSearchData, CreateFastSearchObject, TSearchText::Stored, DescribeFastSearch,
                 Keys<TFastSearchData>(), DumpAs<TFastSearchData>},
            }};
}

void RegisterObjectKinds() { RegisterKindLibrary(ObjectKindLibrary()); }
