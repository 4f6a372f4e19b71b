#pragma once
// What the picture action codes ask of a slide window (kind 16): the picture
// and path of its caret item. Callers reach it by dynamic_cast from the
// page object.
#include <memory>
#include <string>

#include "dib/Dib.h"

class TSlideWindowSource {
public:
    virtual ~TSlideWindowSource() = default;
    // The caret item's picture, or null (no caret, nothing selected, load failed).
    virtual std::unique_ptr<plat::TDib> GetCurrentDib() = 0;
    // The caret item's path; empty when GetCurrentDib would give none for lack of an item.
    virtual std::string GetCurrentFileName() = 0;
};
