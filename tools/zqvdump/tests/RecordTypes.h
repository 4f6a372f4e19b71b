#pragma once
// The records that list their fields (core/RecordFields.h): the shared parts
// of books and pages and every kind's data record.
#include <tuple>

#include "core/Background.h"
#include "core/BookOptions.h"
#include "core/DBaseInfo.h"
#include "core/MenuData.h"
#include "core/ObjectInfo.h"
#include "core/PrintOutInfo.h"
#include "core/RecordFields.h"
#include "media/dxshow/DXShowData.h"
#include "media/mci/MCIBar.h"
#include "media/mci/MCIData.h"
#include "media/web/IEData.h"
#include "objects/Button.h"
#include "objects/FastSearch.h"
#include "objects/ListCombo.h"
#include "objects/TextDoc.h"
#include "objects/TextObject.h"
#include "objects/TreeListData.h"
#include "pictures/AnimationObjects.h"
#include "pictures/PictureObject.h"
#include "pictures/SlideOverview.h"
#include "slideshow/DiaData.h"

// Every kind's data record type, with its name in the checks' messages. The
// checks that walk the kinds' records take them from here, and a registered
// kind whose record is none of these fails by its name.
template <class R>
struct TKindRecordType {
    using Type = R;
    const char* Name;
};

inline auto KindRecordTypes() {
    return std::tuple{
        TKindRecordType<TTextData>{"text"},
        TKindRecordType<TPictureData>{"picture"},
        TKindRecordType<TMCIData>{"media"},
        TKindRecordType<TFLXData>{"FLX animation"},
        TKindRecordType<TButtonData>{"button"},
        TKindRecordType<TMCIBarData>{"control bar"},
        TKindRecordType<TTextDocData>{"document"},
        TKindRecordType<TListItemData>{"list"},
        TKindRecordType<TComboItemData>{"combo box"},
        TKindRecordType<TABPData>{"ABP animation"},
        TKindRecordType<TTreeListItemData>{"tree"},
        TKindRecordType<TBmpContData>{"slide overview"},
        TKindRecordType<TFastSearchData>{"fast search"},
        TKindRecordType<TDiaWindowData>{"slide window"},
        TKindRecordType<TDXShowData>{"DirectShow window"},
        TKindRecordType<TIEData>{"HTML window"},
    };
}

// Calls f.template operator()<R>(name) for each kind's record type.
template <class F>
void ForEachKindRecordType(F&& f) {
    std::apply([&](auto... type) { (f.template operator()<typename decltype(type)::Type>(type.Name), ...); },
               KindRecordTypes());
}
