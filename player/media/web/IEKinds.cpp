/*
 * Describes the HTML window kind to the player and turns browser actions into calls on a window.
 * The library record carries the setup function and the kind's factories; setup registers the
 * display name and one handler per action code, and each handler finds its target and ends in
 * RunIECommand.
 */
#include "IEKinds.h"

#include "core/ActionCode.h"
#include "core/ObjectKind.h"
#include "IEData.h"
#include "IEObject.h"
#include "actions/ActionExecutor.h"
#include "sys/StringTable.h"

bool RunIECommand(TIEObject& o, int code) {
    switch (code) {
    case ActionCode::HtmlForward: return o.GoForward();
    case ActionCode::HtmlStop: return o.Stop();
    case ActionCode::HtmlRefresh: return o.Refresh();
    case ActionCode::HtmlHome: return o.GoHome();
    // The null goes on to the library's entry as it is; the record's address is not looked up
    // here.
    case ActionCode::HtmlNavigate: return o.Navigate(nullptr);
    case ActionCode::HtmlFontsLargest: return o.ViewFontsLargest();
    case ActionCode::HtmlFontsLarge: return o.ViewFontsLarge();
    case ActionCode::HtmlFontsMedium: return o.ViewFontsMedium();
    case ActionCode::HtmlFontsSmall: return o.ViewFontsSmall();
    case ActionCode::HtmlFontsSmallest: return o.ViewFontsSmallest();
    case ActionCode::HtmlPrint: return o.Print();
    case ActionCode::HtmlBack: return o.GoBack();
    default: return false;
    }
}

namespace {
void SetUpIE() {
    static const plat::ResString kStrings[] = {{IDS_IE_OBJECT, "HTML-Fenster"}};
    plat::RegisterStrings(kStrings);
    // Codes 59 to 70 give twelve handlers, matching the twelve cases of RunIECommand; a command
    // numbered outside this range would get none.
    for (int16_t code = ActionCode::HtmlForward; code <= ActionCode::HtmlBack; ++code) {
        // The code is captured by value, since the loop variable is gone when the action runs.
        RegisterActionCode(code, [code](TActionHost& host, TActionStruct& a, int32_t, bool&) {
            TActionObject* t = host.FindObject(a.TargetId);
            if (!t || t->Kind() != ObjectKind::HTMLWindow) return;
            // The cast also gives null for a target without an element, so the action then does
            // nothing.
            if (auto* ie = dynamic_cast<TIEObject*>(t->Element())) RunIECommand(*ie, code);
        });
    }
}
}  // namespace

TKindLibrary IEKindLibrary() {
    return {"web",
            SetUpIE,
            {
                {ObjectKind::HTMLWindow, CreateIEData, CreateIEObject, TSearchText::WebAddress,
                 fields::DescribeAs<TIEData>, fields::Keys<TIEData>(), fields::DumpAs<TIEData>},
            }};
}

void RegisterIEKind() { RegisterKindLibrary(IEKindLibrary()); }
