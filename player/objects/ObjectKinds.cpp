#include "ObjectKinds.h"

#include "Button.h"
#include "FastSearch.h"
#include "ListCombo.h"
#include "TextDoc.h"
#include "TreeList.h"
#include "TextObject.h"

void RegisterObjectKinds() {
    RegisterTextKinds();
    RegisterButtonKinds();
    RegisterTextDocKinds();
    RegisterListComboKinds();
    RegisterFastSearchKind();
    RegisterTreeListKind();
}
