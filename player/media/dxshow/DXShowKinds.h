#pragma once
// The DirectShow window (kind 17), registered once. The library's setup
// registers its name and our MPEG audio decoder for the library's
// sound-only elements.
#include "bookdesc/KindRegistration.h"

TKindLibrary DXShowKindLibrary();
// Registers the library (RegisterKindLibrary) with every part of its kind.
void RegisterDXShowKind();
