#pragma once
// A server's key repeat sends a release and a press of the held key at one
// moment; Qt marks the pair as a repeat only when it sees both at once. A
// KeyReleaseHold holds each release until it knows: a press of its key at its
// own time drops it (the key stays down), else its action runs once, at the
// real release.
#include <functional>

#include "sys/Timer.h"

namespace plat {

class KeyReleaseHold {
public:
    KeyReleaseHold();
    KeyReleaseHold(const KeyReleaseHold&) = delete;
    KeyReleaseHold& operator=(const KeyReleaseHold&) = delete;

    // A press of key (its event's time in milliseconds): true when it is the
    // repeat of the release held, which is dropped; a release held of
    // another key, or of this key earlier, acts first.
    bool Press(int key, unsigned long time);
    // A release of key: up runs once no press of the key follows at its time
    // (a release held before acts first).
    void Release(int key, unsigned long time, std::function<void()> up);
    // The release held acts now (the window loses the keys).
    void Flush();

private:
    Timer timer_;
    int key_ = 0;  // 0: none held
    unsigned long time_ = 0;
    std::function<void()> up_;
};

}  // namespace plat
