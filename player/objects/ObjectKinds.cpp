#include "ObjectKinds.h"

#include "Button.h"
#include "TextDoc.h"
#include "TextObject.h"

void RegisterObjectKinds() {
    RegisterTextKinds();
    RegisterButtonKinds();
    RegisterTextDocKinds();
}
