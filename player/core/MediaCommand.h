#pragma once
// Commands of a page object's MediaCommand, sent by the page manager, the
// action executor and the media control bar.
#include <cstdint>

enum class TMediaCommand : int32_t {
    Play = 0,
    Stop = 1,
    Pause = 2,
    ToStart = 3,
    ToEnd = 4,
    Eject = 5,     // opens or closes the drive door
    Resume = 6,
    SeekPlay = 7,  // seek to the parameter, and play on when playing
};
