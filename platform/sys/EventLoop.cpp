#include "sys/EventLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

#include "sys/Clock.h"
#include "sys/PostedEvent.h"
#include "sys/TimerQueue.h"

namespace plat {
namespace {

// Runs a held function when delivered after a poll.
class CallEvent : public QEvent {
public:
    explicit CallEvent(std::function<void()> f) : QEvent(Type()), fn(std::move(f)) {}
    static QEvent::Type Type() {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    std::function<void()> fn;
};

class CallTarget : public QObject {
protected:
    void customEvent(QEvent* e) override {
        if (e->type() == CallEvent::Type()) static_cast<CallEvent*>(e)->fn();
    }
};

QObject* Caller() {
    static CallTarget* target = nullptr;
    if (!target) {
        target = new CallTarget;
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QObject::destroyed, [] { delete target; target = nullptr; });
    }
    return target;
}

struct Held {
    QPointer<QObject> receiver;  // PostedEvent receiver, or null for a call
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    std::function<void()> call;
};

bool IsUserInput(QEvent::Type t) {
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Installed on the application while polls run.
class PollFilter : public QObject {
public:
    std::vector<Held> held;
    std::vector<int> keys;
    PollResult result;
    int seen = 0;

    bool eventFilter(QObject* obj, QEvent* e) override {
        const auto type = e->type();
        ++seen;
        if (type == PostedEvent::EventType()) {
            auto* pe = static_cast<PostedEvent*>(e);
            held.push_back({obj, pe->message, pe->wParam, pe->lParam, {}});
            return true;
        }
        if (type == CallEvent::Type()) {
            held.push_back({nullptr, 0, 0, 0, static_cast<CallEvent*>(e)->fn});
            return true;
        }
        if (IsUserInput(type)) {
            if (type == QEvent::KeyPress && !result.keyPressed) {
                int key = static_cast<QKeyEvent*>(e)->key();
                if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
                    result.keyPressed = true;
                    result.key = key;
                }
            }
            return true;
        }
        // A window closed from its frame is user input too.
        if (type == QEvent::Close && e->spontaneous()) {
            e->ignore();
            return true;
        }
        return false;
    }
};

int g_depth = 0;
PollFilter* g_filter = nullptr;

void BeginHold(const std::vector<int>& keys) {
    if (g_depth++ == 0) {
        g_filter = new PollFilter;
        if (auto* app = QCoreApplication::instance()) app->installEventFilter(g_filter);
    }
    g_filter->keys = keys;
    g_filter->result = {};
    g_filter->seen = 0;
}

PollResult EndHold() {
    PollResult r = g_filter->result;
    r.hadEvents = g_filter->seen > 0;
    if (--g_depth == 0) {
        auto* f = g_filter;
        g_filter = nullptr;
        if (auto* app = QCoreApplication::instance()) app->removeEventFilter(f);
        // Queue the held events again, in the order they came.
        for (auto& h : f->held) {
            if (h.call)
                QCoreApplication::postEvent(Caller(), new CallEvent(std::move(h.call)));
            else if (h.receiver)
                QCoreApplication::postEvent(h.receiver, new PostedEvent(h.message, h.wParam, h.lParam));
        }
        delete f;
    }
    return r;
}
}  // namespace

namespace detail {
bool HoldDuringPoll(std::function<void()> call) {
    if (!g_filter) return false;
    g_filter->held.push_back({nullptr, 0, 0, 0, std::move(call)});
    return true;
}
}  // namespace detail

void PumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

namespace {
int g_holds = 0;
std::vector<ModalHold*> g_closers;
std::function<void()> g_pending;
bool g_runPosted = false;

void RunPending() {
    g_runPosted = false;
    // A hold begun since: its end posts the run again.
    if (g_holds > 0 || !g_pending) return;
    std::function<void()> run = std::move(g_pending);
    g_pending = nullptr;
    run();
}
}  // namespace

ModalHold::ModalHold() { ++g_holds; }

ModalHold::ModalHold(std::function<void()> closer) : closer_(std::move(closer)) {
    ++g_holds;
    if (closer_) g_closers.push_back(this);
}

ModalHold::~ModalHold() {
    if (closer_) std::erase(g_closers, this);
    if (--g_holds > 0 || !g_pending || g_runPosted) return;
    if (!QCoreApplication::instance()) {
        RunPending();
        return;
    }
    g_runPosted = true;
    QCoreApplication::postEvent(Caller(), new CallEvent(RunPending));
}

bool ModalHoldActive() { return g_holds > 0; }

void DropModalRequest() { g_pending = nullptr; }

bool HoldModalRequest(std::function<void()> request) {
    if (g_holds <= 0) return false;
    g_pending = std::move(request);
    // Innermost first; a closer only asks its loop to end.
    std::vector<ModalHold*> closers = g_closers;
    for (auto it = closers.rbegin(); it != closers.rend(); ++it)
        if (std::find(g_closers.begin(), g_closers.end(), *it) != g_closers.end()) (*it)->closer_();
    return true;
}

PollResult PollInput(const std::vector<int>& keys) {
    BeginHold(keys);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return EndHold();
}

PollResult PollInput() { return PollInput({Qt::Key_Escape}); }

bool InPoll() { return g_depth > 0; }

bool WaitUntil(const std::function<bool()>& done, uint64_t timeoutMs, WaitMode mode) {
    const uint64_t start = NowMs();
    const uint64_t limit = timeoutMs == UINT64_MAX ? UINT64_MAX : start + timeoutMs;
    const bool hold = mode == WaitMode::HoldInput;
    std::optional<ModalHold> requests;
    if (hold) requests.emplace();
    if (hold) BeginHold({});
    // Wakes a blocked loop so the clock and done() are looked at again.
    QTimer waker;
    waker.setTimerType(Qt::PreciseTimer);
    waker.start(5);
    bool ok = done();
    while (!ok) {
        if (NowMs() >= limit) break;
        FakeClock* fake = ActiveFakeClock();
        if (fake && fake->AutoAdvance()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if ((ok = done())) break;
            uint64_t next = fake->NextDue();
            if (next == UINT64_MAX && limit == UINT64_MAX) {
                // Nothing can ever end this wait on a frozen clock.
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            } else {
                fake->AdvanceTo(std::min(next, limit));
            }
        } else {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        ok = done();
    }
    if (hold) EndHold();
    return ok;
}

}  // namespace plat
