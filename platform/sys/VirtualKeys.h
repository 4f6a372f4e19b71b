#pragma once
// Qt key events to Windows virtual-key codes, one table for every program.
#include <cstdint>

namespace plat {

// The virtual-key code of a Qt key (Qt::Key value); keypad digits and operators
// give the numpad codes when keypad is set. 0 for keys without a code.
uint16_t VirtualKeyFromQt(int qtKey, bool keypad = false);

}  // namespace plat
