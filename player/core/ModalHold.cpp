/*
 * Counts nested page rebuilds and remembers when the outermost one began.
 */
#include "core/ModalHold.h"

#include "sys/Clock.h"

namespace {
int& RebuildDepth() {
    static int depth = 0;
    return depth;
}
uint64_t& RebuildStart() {
    static uint64_t start = 0;
    return start;
}
}  // namespace

TPageRebuild::TPageRebuild() {
    // Only the step from 0 to 1 takes the time, so nested rebuilds keep the outer start.
    if (RebuildDepth()++ == 0) RebuildStart() = plat::NowMs();
}

TPageRebuild::~TPageRebuild() { --RebuildDepth(); }

bool PageBeingRebuilt() { return RebuildDepth() > 0; }

std::optional<uint64_t> PageRebuildStart() {
    if (!PageBeingRebuilt()) return std::nullopt;
    return RebuildStart();
}
