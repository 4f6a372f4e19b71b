#pragma once
// The slide window (kind 16), registered once. The library's setup registers
// its texts and the action codes 47 to 52.
#include "bookdesc/KindRegistration.h"

TKindLibrary SlideShowKindLibrary();
// Registers the library (RegisterKindLibrary) with every part of its kind.
void RegisterSlideShowKind();
// The player's thumbnail cache: InitSlideModule now, ExitSlideModule when the
// application ends. The player calls it once at start.
void StartSlideModule();
