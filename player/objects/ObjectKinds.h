#pragma once
// The object kinds of this library, each registered once: text 0, button 6,
// documents 8 and 15, list 9, combo box 11, tree 12 and quick search 14.
#include "bookdesc/KindRegistration.h"

TKindLibrary ObjectKindLibrary();
// Registers the library (RegisterKindLibrary) with every part of each kind.
void RegisterObjectKinds();
