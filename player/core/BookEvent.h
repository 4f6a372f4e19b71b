#pragma once
// Kinds of the timed messages addressed to the book, as its dispatcher
// (TBookStruct::HandleMessage) understands them.
#include <cstdint>

namespace BookEvent {
enum : int32_t {
    Tick = 0,             // periodic book tick; posts the next one
    EndPresentation = 2,  // p1: page that posted it
    AutoAdvance = 3,      // p1: next page, p2: page that posted it
    TransitionStart = 4,
    TransitionStep = 5,
    BuildPage = 6,        // after the last transition step
    ShowObject = 7,       // object: object identifier
    HideObject = 8,       // object: object identifier
    ABPFrame = 9,         // sender: the animated bitmap
    ActionDue = 10,       // p1: action key number
    GoToPage = 11,        // p1: page number
    FLXFrame = 12,        // sender: the FLI/FLC animation
    PlayEnded = 13,       // sender: identifier of the object whose media ended
    SetCategory = 14,     // p1: index, p2: wrap mode
    SetSubcategory = 15,
    SetEntry = 16,
    StepCategory = 17,    // p1: step, p2: wrap mode
    StepSubcategory = 18,
    StepEntry = 19,
    Refresh = 20,         // window restored
    RecordJump = 21,      // p1: subcategory, p2: entry of a newly built page
};
}  // namespace BookEvent
