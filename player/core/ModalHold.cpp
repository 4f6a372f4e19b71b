#include "core/ModalHold.h"

namespace {
int& Depth() {
    static int depth = 0;
    return depth;
}
std::function<void()>& Pending() {
    static std::function<void()> pending;
    return pending;
}
}  // namespace

TPageChangeHold::TPageChangeHold() { ++Depth(); }

TPageChangeHold::~TPageChangeHold() {
    if (--Depth() > 0) return;
    std::function<void()> run = std::move(Pending());
    Pending() = nullptr;
    if (run) run();
}

bool PageChangesHeld() { return Depth() > 0; }

bool HoldPageRequest(std::function<void()> request) {
    if (Depth() <= 0) return false;
    Pending() = std::move(request);
    return true;
}
