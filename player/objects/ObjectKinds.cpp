#include "ObjectKinds.h"

#include "TextDoc.h"

void RegisterObjectKinds() { RegisterTextDocKinds(); }
