#pragma once
// The General MIDI sound font the sequencer plays with.
#include <string>

namespace plat {

// QMV_SOUNDFONT when set, else Debian's General MIDI font; empty when it is no
// regular file that opens for reading (a FIFO or device is refused unopened).
std::string SoundFontPath();
// True when the sequencer can play: a synthesizer with a loaded font.
bool HasMidiSynth();

}  // namespace plat
