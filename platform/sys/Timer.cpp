/*
 * Runs each timer on one of two sources, chosen at Start: a QTimer or, while a fake clock is
 * active, a shared list that FakeNextDue and FakeFireOneDue work through. Both lead to Impl::Fire,
 * which puts the firing into the poll's hold queue or goes straight to Deliver, where the callback
 * runs.
 */
#include "sys/Timer.h"

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "sys/Clock.h"
#include "sys/TimerQueue.h"

namespace plat {

struct Timer::Impl {
    Callback cb;
    uint32_t interval = 0;
    bool singleShot = false;
    bool active = false;
    bool heldDuringPolls = true;
    bool holdPending = false;   // a held firing waits for the poll to end
    uint64_t generation = 0;    // bumped by Start and Stop; held firings of older runs are dropped
    std::shared_ptr<Impl*> self = std::make_shared<Impl*>(this);  // cleared when destroyed
    // Real clock
    std::unique_ptr<QTimer> qtimer;
    // Fake clock
    bool onFake = false;
    uint64_t due = 0;
    // Breaks ties: of timers due at the same time, the one scheduled first fires first.
    uint64_t seq = 0;

    void Fire();
    void Deliver(uint64_t gen);
};

namespace {
std::vector<Timer::Impl*> g_fakeTimers;
uint64_t g_seq = 0;

void Unlist(Timer::Impl* t) {
    g_fakeTimers.erase(std::remove(g_fakeTimers.begin(), g_fakeTimers.end(), t), g_fakeTimers.end());
}

Timer::Impl* EarliestFake() {
    Timer::Impl* best = nullptr;
    for (auto* t : g_fakeTimers)
        if (!best || t->due < best->due || (t->due == best->due && t->seq < best->seq)) best = t;
    return best;
}
}  // namespace

void Timer::Impl::Fire() {
    // Ended before the callback runs, so that the callback sees an inactive timer and can Start it
    // again. The generation stays, so a held single shot still counts.
    if (singleShot) {
        active = false;
        if (onFake) Unlist(this);
        onFake = false;
    }
    if (heldDuringPolls) {
        if (holdPending) return;  // already waiting for the poll's end
        uint64_t gen = generation;
        // The queued call can outlive the timer; lock() then yields nothing and the firing is
        // dropped.
        std::weak_ptr<Impl*> weak = self;
        if (detail::HoldDuringPoll([weak, gen] {
                if (auto p = weak.lock()) (*p)->Deliver(gen);
            })) {
            holdPending = true;
            return;
        }
    }
    Deliver(generation);
}

void Timer::Impl::Deliver(uint64_t gen) {
    holdPending = false;
    if (gen != generation || !cb) return;
    auto keep = cb;  // the callback may replace itself or destroy the timer
    keep();
}

namespace detail {
uint64_t FakeNextDue() {
    auto* t = EarliestFake();
    return t ? t->due : UINT64_MAX;
}

bool FakeFireOneDue(uint64_t now) {
    auto* t = EarliestFake();
    if (!t || t->due > now) return false;
    // Rescheduled before firing, so a Stop or Start in the callback has the last word. The step
    // counts from the due time, not from now: due 100 with interval 40 becomes 140 even when now
    // is 150, and the next call fires it again.
    if (!t->singleShot) {
        t->due += std::max<uint32_t>(t->interval, 1);
        t->seq = ++g_seq;
    }
    t->Fire();
    return true;
}

void FakeDetachAll() {
    for (auto* t : g_fakeTimers) {
        t->active = false;
        t->onFake = false;
        ++t->generation;
    }
    g_fakeTimers.clear();
}
}  // namespace detail

Timer::Timer() : impl_(std::make_unique<Impl>()) {}

Timer::Timer(Callback cb) : Timer() { impl_->cb = std::move(cb); }

Timer::~Timer() {
    Stop();
    *impl_->self = nullptr;
}

void Timer::SetCallback(Callback cb) { impl_->cb = std::move(cb); }

void Timer::SetHeldDuringPolls(bool held) { impl_->heldDuringPolls = held; }

void Timer::Start(uint32_t intervalMs, bool singleShot) {
    // Leaves the old source first, so a restart can change clocks and is never listed twice.
    Stop();
    auto& d = *impl_;
    d.interval = intervalMs;
    d.singleShot = singleShot;
    d.active = true;
    ++d.generation;
    if (auto* fake = ActiveFakeClock()) {
        d.onFake = true;
        d.due = fake->NowMs() + std::max<uint32_t>(intervalMs, 1);
        d.seq = ++g_seq;
        g_fakeTimers.push_back(&d);
        return;
    }
    if (!d.qtimer) {
        d.qtimer = std::make_unique<QTimer>();
        d.qtimer->setTimerType(Qt::PreciseTimer);
        Impl* raw = &d;
        QObject::connect(d.qtimer.get(), &QTimer::timeout, [raw] { raw->Fire(); });
    }
    d.qtimer->setSingleShot(singleShot);
    // QTimer takes an int, so longer intervals are cut to 0x7FFFFFFF ms, about 24.8 days.
    d.qtimer->start(int(std::min<uint32_t>(intervalMs, 0x7FFFFFFF)));
}

void Timer::Stop() {
    auto& d = *impl_;
    if (d.onFake) Unlist(&d);
    d.onFake = false;
    if (d.qtimer) d.qtimer->stop();
    d.active = false;
    ++d.generation;
}

bool Timer::IsActive() const { return impl_->active; }

uint32_t Timer::Interval() const { return impl_->interval; }

}  // namespace plat
