#pragma once
// The media kinds of this library, each registered once: video 2, sound 4,
// CD audio 5 and the control bar 7. The library's setup registers their
// texts and pictures, the animation device and the book's media-bar update.
#include "bookdesc/KindRegistration.h"

TKindLibrary MediaKindLibrary();
// Registers the library (RegisterKindLibrary) with every part of each kind.
void RegisterMediaKinds();
