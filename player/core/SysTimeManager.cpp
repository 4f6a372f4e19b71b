/*
 * Keeps timed messages in two sorted queues and hands them to their receivers when a periodic
 * timer asks for it. Post fills the incoming queue and PostNow the active one; Tick walks the
 * active queue, delivers what is due and then merges the incoming messages. The timer callback
 * only posts a window message, so a tick starts from that message's handler and not from the
 * callback itself. Receivers may post and remove messages while a tick runs, which is why Tick
 * works from a snapshot and looks each message up again.
 */
#include "core/SysTimeManager.h"

#include <algorithm>

#include "core/ModalHold.h"
#include "sys/Clock.h"
#include "sys/MessageBox.h"
#include "sys/PostedEvent.h"
#include "sys/Timer.h"

bool operator<(const TSysTimeManagerMsg& a, const TSysTimeManagerMsg& b) {
    if (a.Priority != b.Priority) return a.Priority < b.Priority;
    return int32_t(a.TimeStamp) < int32_t(b.TimeStamp);
}

// A receiver that sets RemoveOnDestroy takes its messages out of both queues here, since these
// hold plain pointers to it. Manager is filled in by Post and PostNow.
TTimersFriend::~TTimersFriend() {
    if (RemoveOnDestroy && Manager) Manager->RemoveReceiver(this);
}

TSysTimeManager::TSysTimeManager() {
    active_.reserve(11);
    incoming_.reserve(11);
}

TSysTimeManager::~TSysTimeManager() {
    enabled_ = 0;
    DropAll();
}

void TSysTimeManager::Insert(Queue& q, const TSysTimeManagerMsg& msg) {
    // Behind every message that does not come after it: equal keys keep posting order.
    auto pos = std::upper_bound(q.begin(), q.end(), msg,
                                [](const TSysTimeManagerMsg& m, const std::unique_ptr<TSysTimeManagerMsg>& e) {
                                    return m < *e;
                                });
    q.insert(pos, std::make_unique<TSysTimeManagerMsg>(msg));
}

// Stamps the caller's own struct and then queues a copy, so later changes to the struct do not
// reach the queue.
int TSysTimeManager::Post(TSysTimeManagerMsg& msg) {
    if (msg.Receiver) msg.Receiver->Manager = this;
    msg.TimeStamp = plat::timeGetTime();
    Insert(incoming_, msg);
    return 1;
}

int TSysTimeManager::PostNow(TSysTimeManagerMsg& msg) {
    if (msg.Receiver) msg.Receiver->Manager = this;
    msg.TimeStamp = plat::timeGetTime();
    Insert(active_, msg);
    return 1;
}

void TSysTimeManager::DropAll() {
    active_.clear();
    incoming_.clear();
}

// The cleared flag turns a nested Tick into a no-op while a handler runs. Messages a handler adds
// with PostNow are not in the snapshot and wait for the next tick.
void TSysTimeManager::Tick() {
    const uint32_t now = plat::timeGetTime();
    if (!enabled_) return;
    enabled_ = 0;

    // Snapshot of the messages queued when the tick began; each is visited once,
    // and only while it is still queued.
    std::vector<TSysTimeManagerMsg*> walk;
    walk.reserve(active_.size());
    for (auto& m : active_) walk.push_back(m.get());

    auto indexOf = [this](const TSysTimeManagerMsg* p) {
        for (size_t i = 0; i < active_.size(); ++i)
            if (active_[i].get() == p) return i;
        return active_.size();
    };

    for (TSysTimeManagerMsg* p : walk) {
        size_t i = indexOf(p);
        if (i == active_.size()) continue;
        // The unsigned subtraction stays right when the clock wraps: now 5 and stamp 0xFFFFFFFB
        // give 10.
        const int32_t elapsed = int32_t(now - p->TimeStamp);
        if (elapsed < p->Delay) continue;
        // Expiry is tested before delivery, so a message first seen past its LifeTime is dropped
        // unheard. With Delay 500 and LifeTime 600, a tick at 450 skips it, one at 550 delivers it
        // and one at 600 erases it.
        if (elapsed >= p->LifeTime) {
            active_.erase(active_.begin() + ptrdiff_t(i));
            continue;
        }
        int answer = kMsgDone;
        if (p->Receiver) {
            // The handler gets a copy because it may remove the queued message, which frees *p.
            const TSysTimeManagerMsg copy = *p;
            answer = p->Receiver->HandleMessage(this, copy);
        }
        if (answer == kMsgStop) {
            DropAll();
            enabled_ = 1;
            return;
        }
        if (answer != kMsgKeep) {
            // The handler may have shifted or erased entries, so the old index no longer counts. A
            // kept message retains its stamp and is delivered again on the next tick.
            i = indexOf(p);
            if (i != active_.size()) active_.erase(active_.begin() + ptrdiff_t(i));
        }
    }

    // Stamps are copied unchanged, so a delay counts from the Post call and not from this merge.
    for (auto& m : incoming_) Insert(active_, *m);
    incoming_.clear();
    enabled_ = 1;
}

template <class Pred>
void TSysTimeManager::RemoveIf(Pred pred) {
    const uint8_t saved = enabled_;
    enabled_ = 0;
    std::erase_if(active_, [&](const std::unique_ptr<TSysTimeManagerMsg>& m) { return pred(*m); });
    enabled_ = saved;
}

bool TSysTimeManager::HasKind(int32_t kind) const {
    for (const Queue* q : {&active_, &incoming_})
        for (const auto& m : *q)
            if (m->Kind == kind) return true;
    return false;
}

void TSysTimeManager::RemoveReceiver(TTimersFriend* receiver) {
    RemoveIf([receiver](const TSysTimeManagerMsg& m) { return m.Receiver == receiver; });
    std::erase_if(incoming_, [receiver](const std::unique_ptr<TSysTimeManagerMsg>& m) { return m->Receiver == receiver; });
}

void TSysTimeManager::RemoveKind(int32_t kind) {
    RemoveIf([kind](const TSysTimeManagerMsg& m) { return m.Kind == kind; });
}

void TSysTimeManager::RemoveAllExceptKind(int32_t kind) {
    RemoveIf([kind](const TSysTimeManagerMsg& m) { return m.Kind != kind; });
}

void TSysTimeManager::RemoveObjectMsgs(uint32_t object) {
    RemoveIf([object](const TSysTimeManagerMsg& m) { return m.Param1 == object; });
    // A message the object posted earlier in this tick would otherwise outlive a stop or pause.
    std::erase_if(incoming_, [object](const std::unique_ptr<TSysTimeManagerMsg>& m) { return m->Param1 == object; });
}

// To visit all matches, pass the same start again: it moves one past each hit and is unchanged on
// a miss. It indexes the active queue, so insertions or removals between calls shift its meaning.
bool TSysTimeManager::FindNext(int32_t kind, int& start, TSysTimeManagerMsg& found) {
    const uint8_t saved = enabled_;
    enabled_ = 0;
    bool hit = false;
    for (size_t i = start > 0 ? size_t(start) : 0; i < active_.size(); ++i) {
        if (active_[i]->Kind == kind) {
            found = *active_[i];
            start = int(i) + 1;
            hit = true;
            break;
        }
    }
    enabled_ = saved;
    return hit;
}

namespace {
constexpr uint32_t kTickMessage = plat::WM_USER + 1;
}

TSystemTimer::TSystemTimer(uint32_t periodMs, TSysTimeManager* manager, bool ownsManager)
    : period_(periodMs), manager_(manager), ownsManager_(ownsManager ? 1 : 0) {
    window_ = std::make_unique<plat::MessageTarget>([this](uint32_t message, uintptr_t, intptr_t) {
        if (message == kTickMessage) OnTickMessage();
    });
    window_->setObjectName("TSystemTimerWindow");
    if (manager_) manager_->Timer = this;
    timer_ = std::make_unique<plat::Timer>([this] { TimerProc(); });
}

TSystemTimer::~TSystemTimer() {
    if (ownsManager_) {
        delete manager_;
        manager_ = nullptr;
    }
    Stop();
}

bool TSystemTimer::Start() {
    if (!usable_) return false;
    timer_->Start(period_);
    return true;
}

void TSystemTimer::Stop() {
    if (timer_) timer_->Stop();
}

bool TSystemTimer::Running() const { return timer_ && timer_->IsActive(); }

void TSystemTimer::TimerProc() {
    if (!inTick_) plat::PostAppMessage(window_.get(), kTickMessage);
}

// A tick refused here is not made up for; the next timer period asks again. Message ages go on
// growing meanwhile, so some may expire during the wait.
void TSystemTimer::OnTickMessage() {
    // While a message box is open the book waits: a page change would delete
    // the object that opened it, under the box's feet. Boxes opened inside a
    // tick hold the engine the same way.
    if (plat::OpenMessageBoxCount() > 0) return;
    // Nor does it run into a page being taken apart or built.
    if (PageBeingRebuilt()) return;
    inTick_ = 1;
    if (manager_) manager_->Tick();
    inTick_ = 0;
}
