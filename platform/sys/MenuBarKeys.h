#pragma once
// A window's menu bar worked by the keys of Windows: F10 or Alt pressed and
// released alone selects the bar (its first title lit; arrows, Enter, a
// title's letter and Esc work it, Esc or the same key again leaves it), and
// Alt with a title's underlined letter opens that title's popup.
class QMenuBar;

namespace plat {

// takesF10: the program uses F10 for itself, so it never selects the bar.
void GiveMenuBarWindowsKeys(QMenuBar* bar, bool takesF10 = false);

}  // namespace plat
