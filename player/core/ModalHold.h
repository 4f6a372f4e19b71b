#pragma once
// While a page object runs a modal window on its own data (a dialog, a show,
// a viewer), page changes, runtime-file switches and quit requests would
// delete the object under it. They are held instead; the last one requested
// runs when the outermost hold ends.
#include <functional>

class TPageChangeHold {
public:
    TPageChangeHold();
    ~TPageChangeHold();
    TPageChangeHold(const TPageChangeHold&) = delete;
    TPageChangeHold& operator=(const TPageChangeHold&) = delete;
};

// True while a hold exists.
bool PageChangesHeld();
// Keeps request for the end of the hold, replacing any earlier one; false
// (nothing kept) when no hold exists and the caller goes on at once.
bool HoldPageRequest(std::function<void()> request);
