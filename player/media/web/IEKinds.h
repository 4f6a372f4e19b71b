#pragma once
// The HTML window (kind 18), registered once. The library's setup registers
// its name and the browser action codes 59-70; the player loads the browser
// library from its program folder itself (InstallIELoader, IELoader.h).
#include "bookdesc/KindRegistration.h"

TKindLibrary IEKindLibrary();
// Registers the library (RegisterKindLibrary) with every part of its kind.
void RegisterIEKind();
// The browser command of an action code 59-70 on an HTML window; false for other codes.
bool RunIECommand(class TIEObject& o, int code);
