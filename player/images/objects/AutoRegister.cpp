// Compiled into every program that links the picture objects: the kinds of
// both object libraries register in the core's tables when the program starts.
#include "images/objects/PictureKinds.h"
#include "objects/ObjectKinds.h"

namespace {
const bool registered = (RegisterObjectKinds(), RegisterPictureKinds(), true);
}  // namespace
