#pragma once
// The object kinds of this library, each registered once: picture 1,
// animation 3, animated bitmap 10 and slide overview 13.
#include "bookdesc/KindRegistration.h"

TKindLibrary PictureKindLibrary();
// Registers the library (RegisterKindLibrary) with every part of each kind.
void RegisterPictureKinds();
