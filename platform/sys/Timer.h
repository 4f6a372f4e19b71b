#pragma once
// Timers on the UI thread: QTimer on the real clock, driven by FakeClock in tests.
#include <cstdint>
#include <functional>
#include <memory>

namespace plat {

class Timer {
public:
    using Callback = std::function<void()>;

    Timer();
    explicit Timer(Callback cb);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void SetCallback(Callback cb);
    // (Re)starts the timer; the first firing is intervalMs after now.
    void Start(uint32_t intervalMs, bool singleShot = false);
    void Stop();
    bool IsActive() const;
    uint32_t Interval() const;
    // By default a firing that falls inside a cancel poll is held and delivered
    // after it (several firings of one timer count once). Platform internals
    // that must keep running (sound sinks) turn this off.
    void SetHeldDuringPolls(bool held);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
