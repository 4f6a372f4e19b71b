#pragma once
// While a page object runs a modal window on its own data (a dialog, a menu,
// a show, a viewer), page changes, runtime-file switches and quit requests
// would delete the object under it. They are held instead (plat::ModalHold,
// which every message box, dialog and menu takes); the last one requested
// runs from the event loop when the outermost hold has ended.
#include <cstdint>
#include <functional>
#include <optional>

#include "sys/EventLoop.h"

using TPageChangeHold = plat::ModalHold;

// True while a hold exists.
inline bool PageChangesHeld() { return plat::ModalHoldActive(); }
// Keeps request for the end of the hold, replacing any earlier one; false
// (nothing kept) when no hold exists and the caller goes on at once.
inline bool HoldPageRequest(std::function<void()> request) { return plat::HoldModalRequest(std::move(request)); }

// While the objects of the page are taken apart or built: page changes are
// held, the page window neither paints the page nor takes input (keys and
// closes of windows wait for the end, the mouse is dropped), and the book's
// clock waits. The page is painted whole afterwards.
class TPageRebuild {
public:
    TPageRebuild();
    ~TPageRebuild();
    TPageRebuild(const TPageRebuild&) = delete;
    TPageRebuild& operator=(const TPageRebuild&) = delete;

private:
    TPageChangeHold hold_;
    plat::InputHold input_;
};

// True while a TPageRebuild exists.
bool PageBeingRebuilt();
// When the outermost TPageRebuild began (the platform clock), none outside one.
std::optional<uint64_t> PageRebuildStart();
