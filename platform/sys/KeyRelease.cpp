#include "sys/KeyRelease.h"

#include <utility>

namespace plat {

namespace {
// The press of a repeat pair comes at the release's time; the wait covers its delivery.
constexpr unsigned long kRepeatPairMs = 2;
constexpr uint32_t kRepeatWaitMs = 30;
}  // namespace

KeyReleaseHold::KeyReleaseHold() { timer_.SetCallback([this] { Flush(); }); }

void KeyReleaseHold::Flush() {
    timer_.Stop();
    std::function<void()> up = std::move(up_);
    up_ = nullptr;
    key_ = 0;
    if (up) up();
}

bool KeyReleaseHold::Press(int key, unsigned long time) {
    if (!key_) return false;
    if (key == key_ && time - time_ <= kRepeatPairMs) {
        timer_.Stop();
        up_ = nullptr;
        key_ = 0;
        return true;
    }
    Flush();
    return false;
}

void KeyReleaseHold::Release(int key, unsigned long time, std::function<void()> up) {
    if (key_) Flush();
    key_ = key;
    time_ = time;
    up_ = std::move(up);
    timer_.Start(kRepeatWaitMs, true);
}

}  // namespace plat
