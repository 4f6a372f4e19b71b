#include "core/ModalHold.h"

namespace {
int& RebuildDepth() {
    static int depth = 0;
    return depth;
}
}  // namespace

TPageRebuild::TPageRebuild() { ++RebuildDepth(); }

TPageRebuild::~TPageRebuild() { --RebuildDepth(); }

bool PageBeingRebuilt() { return RebuildDepth() > 0; }
