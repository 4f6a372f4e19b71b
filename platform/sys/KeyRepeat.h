#pragma once
// The X server's key repeat: which keys it repeats and at what pace. Modifier
// keys such as Ctrl are not repeated by X, where a Windows keyboard repeats
// every key; a window that acts on each key-down can repeat those itself.

namespace plat {

struct KeyRepeat {
    bool unrepeated = false;  // repeat is on, but the server does not repeat this key
    int delayMs = 500;
    int intervalMs = 33;
};

// For a key by its X keycode (QKeyEvent::nativeScanCode); nothing without X.
KeyRepeat ServerKeyRepeat(unsigned keycode);

}  // namespace plat
