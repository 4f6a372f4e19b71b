#include "IEKinds.h"

#include "IEData.h"
#include "IELoader.h"
#include "IEObject.h"
#include "actions/ActionExecutor.h"
#include "core/ObjectFactory.h"
#include "sys/StringTable.h"

bool RunIECommand(TIEObject& o, int code) {
    switch (code) {
    case 59: return o.GoForward();
    case 60: return o.Stop();
    case 61: return o.Refresh();
    case 62: return o.GoHome();
    case 63: return o.Navigate(nullptr);
    case 64: return o.ViewFontsLargest();
    case 65: return o.ViewFontsLarge();
    case 66: return o.ViewFontsMedium();
    case 67: return o.ViewFontsSmall();
    case 68: return o.ViewFontsSmallest();
    case 69: return o.Print();
    case 70: return o.GoBack();
    default: return false;
    }
}

void RegisterIEKind(const std::string& programFolder) {
    static const plat::ResString kStrings[] = {{IDS_IE_OBJECT, "HTML-Fenster"}};
    plat::RegisterStrings(kStrings);
    RegisterDataFactory(18, CreateIEData);
    RegisterObjectFactory(18, CreateIEObject);
    for (int16_t code = 59; code <= 70; ++code) {
        RegisterActionCode(code, [code](TActionHost& host, TActionStruct& a, int32_t, bool&) {
            TActionObject* t = host.FindObject(a.TargetId);
            if (!t || t->Kind() != ObjectKind::HTMLWindow) return;
            if (auto* ie = dynamic_cast<TIEObject*>(t->Element())) RunIECommand(*ie, code);
        });
    }
    if (!programFolder.empty()) InstallIELoader(programFolder);
}
