#include "sys/EventLoop.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <optional>

#include "sys/Clock.h"
#include "sys/CloseSignals.h"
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

void DeliverInput(QEvent* e);

class CallTarget : public QObject {
protected:
    void customEvent(QEvent* e) override {
        if (e->type() == CallEvent::Type()) static_cast<CallEvent*>(e)->fn();
        else DeliverInput(e);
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
    QPointer<QObject> receiver;  // PostedEvent or kept input receiver, or null for a call
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    std::function<void()> call;
    std::unique_ptr<QEvent> input;  // a kept key or shortcut
    QPointer<QWidget> closed;       // a window closed from its frame
    bool IsInput() const { return input || closed; }
};

bool HasWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// A key goes to the window of its widget, which hands it to what has the
// focus when it comes: the widget may be gone by then (a page rebuilt), and
// the window may have a new native window (a web view's first page makes
// one): the top-level widget is kept, its window looked up when the key comes.
QObject* KeyTarget(QObject* receiver) {
    if (receiver->isWidgetType()) return static_cast<QWidget*>(receiver)->window();
    if (receiver->isWindowType() && HasWidgets())
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == receiver) return top;
    return receiver;
}

// Kept input on its way: a key to its top-level widget's window, a close to
// its window, another kept event to its receiver. Caught by a wait, it is
// input again (kept or dropped as the wait does with input); delivered while
// an input hold exists, it waits for the hold's end again.
class InputDelivery : public QEvent {
public:
    explicit InputDelivery(Held h) : QEvent(Type()), held(std::move(h)) {}
    static QEvent::Type Type() {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    Held held;
};

Held KeptInput(QObject* receiver, const QEvent* e) {
    Held h;
    const bool key = e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
    h.receiver = key ? KeyTarget(receiver) : receiver;
    h.input.reset(e->clone());
    return h;
}

int g_inputHolds = 0;
std::vector<Held> g_keptInput;  // for the end of the input holds

// Kept input goes before our own events, in its order: otherwise each of
// those that starts another wait would hold it again, without end.
void Deliver(Held& h) {
    QCoreApplication::postEvent(Caller(), new InputDelivery(std::move(h)), Qt::HighEventPriority);
}

void DeliverInput(QEvent* e) {
    if (e->type() != InputDelivery::Type()) return;
    Held& h = static_cast<InputDelivery*>(e)->held;
    if (g_inputHolds > 0) {
        g_keptInput.push_back(std::move(h));
        return;
    }
    if (h.closed) {
        // Like the frame's close: the window asks its widget, which may refuse.
        if (QWindow* w = h.closed->windowHandle()) {
            QCloseEvent close;
            QCoreApplication::sendEvent(w, &close);
        }
    } else if (h.input && h.receiver && h.receiver->isWidgetType()) {
        if (QWindow* w = static_cast<QWidget*>(h.receiver.data())->windowHandle())
            QCoreApplication::sendEvent(w, h.input.get());
    } else if (h.input && h.receiver) {
        QCoreApplication::sendEvent(h.receiver, h.input.get());
    }
}

// Keys and what they make; a short wait keeps them.
bool IsKeyInput(QEvent::Type t) {
    return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::Shortcut;
}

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

// One poll or wait; the innermost decides what becomes of user input.
struct HoldLevel {
    bool keepInput = false;
    std::vector<int> keys;
    PollResult result;
    int seen = 0;
    QPointer<QWidget> modal;  // the modal window when the level began
};

// A modal window opened during the level (a message box from a queued call)
// runs a loop of its own: its input is its own, whatever the level does.
bool ForModalOpenedSince(QObject* obj, const HoldLevel& level) {
    QWidget* modal = HasWidgets() ? QApplication::activeModalWidget() : nullptr;
    if (!modal || modal == level.modal) return false;
    if (obj->isWidgetType()) return static_cast<QWidget*>(obj)->window() == modal;
    return obj->isWindowType() && obj == modal->windowHandle();
}

// The first watched key that went down during the level.
void NoteWatchedKey(HoldLevel& level, int key) {
    if (level.result.keyPressed || std::find(level.keys.begin(), level.keys.end(), key) == level.keys.end()) return;
    level.result.keyPressed = true;
    level.result.key = key;
}

QPointer<QWidget> g_mainWindow;

// The main window closed from its frame during a poll that drops input: the
// program's close, as a signal is. The close waits for the polls' end, and the
// work stops at its next step.
bool TookMainWindowClose(std::vector<Held>& held, QWidget* window) {
    if (!window || window != g_mainWindow) return false;
    Held h;
    h.closed = window;
    held.push_back(std::move(h));
    NoteCloseAsked();
    return true;
}

// Installed on the application while polls run.
class PollFilter : public QObject {
public:
    std::vector<Held> held;
    std::vector<HoldLevel> levels;

    bool eventFilter(QObject* obj, QEvent* e) override {
        const auto type = e->type();
        HoldLevel& level = levels.back();
        ++level.seen;
        if (type == PostedEvent::EventType()) {
            auto* pe = static_cast<PostedEvent*>(e);
            held.push_back({obj, pe->message, pe->wParam, pe->lParam, {}, {}, {}});
            return true;
        }
        if (type == CallEvent::Type()) {
            held.push_back({nullptr, 0, 0, 0, static_cast<CallEvent*>(e)->fn, {}, {}});
            return true;
        }
        if (type == InputDelivery::Type()) {
            Held& h = static_cast<InputDelivery*>(e)->held;
            if (level.keepInput) held.push_back(std::move(h));
            else if (!TookMainWindowClose(held, h.closed) && h.input && h.input->type() == QEvent::KeyPress)
                NoteWatchedKey(level, static_cast<QKeyEvent*>(h.input.get())->key());
            return true;
        }
        if (ForModalOpenedSince(obj, level)) return false;
        if (level.keepInput) {
            if (IsKeyInput(type)) {
                held.push_back(KeptInput(obj, e));
                return true;
            }
            // Only asks the focus whether a key is its own: a shortcut or
            // the key follows, and that is kept.
            if (type == QEvent::ShortcutOverride) return false;
        }
        if (IsUserInput(type)) {
            if (type == QEvent::KeyPress) NoteWatchedKey(level, static_cast<QKeyEvent*>(e)->key());
            return true;
        }
        // A window closed from its frame is user input too. (Its window
        // hands the close on; a close by the program reaches the widget
        // not spontaneous and goes through.)
        if (type == QEvent::Close && e->spontaneous() && obj->isWidgetType() &&
            static_cast<QWidget*>(obj)->isWindow()) {
            e->ignore();
            if (level.keepInput) {
                Held h;
                h.closed = static_cast<QWidget*>(obj);
                held.push_back(std::move(h));
            } else {
                TookMainWindowClose(held, static_cast<QWidget*>(obj));
            }
            return true;
        }
        return false;
    }
};

int g_depth = 0;
PollFilter* g_filter = nullptr;

void BeginHold(const std::vector<int>& keys, bool keepInput) {
    if (g_depth++ == 0) {
        g_filter = new PollFilter;
        if (auto* app = QCoreApplication::instance()) app->installEventFilter(g_filter);
    }
    g_filter->levels.push_back({keepInput, keys, {}, 0, HasWidgets() ? QApplication::activeModalWidget() : nullptr});
}

PollResult EndHold() {
    PollResult r = g_filter->levels.back().result;
    r.hadEvents = g_filter->levels.back().seen > 0;
    g_filter->levels.pop_back();
    if (--g_depth == 0) {
        auto* f = g_filter;
        g_filter = nullptr;
        if (auto* app = QCoreApplication::instance()) app->removeEventFilter(f);
        // Queue the held events again, in the order they came; kept input
        // waits for the input holds.
        for (auto& h : f->held) {
            if (h.call)
                QCoreApplication::postEvent(Caller(), new CallEvent(std::move(h.call)));
            else if (h.IsInput() && g_inputHolds > 0)
                g_keptInput.push_back(std::move(h));
            else if (h.IsInput())
                Deliver(h);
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
    g_filter->held.push_back({nullptr, 0, 0, 0, std::move(call), {}, {}});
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

InputHold::InputHold() { ++g_inputHolds; }

InputHold::~InputHold() {
    if (--g_inputHolds > 0) return;
    std::vector<Held> kept = std::move(g_keptInput);
    g_keptInput.clear();
    for (auto& h : kept) Deliver(h);
}

bool KeepInputEvent(QObject* receiver, const QEvent* e) {
    if (g_inputHolds <= 0 || !receiver) return false;
    g_keptInput.push_back(KeptInput(receiver, e));
    return true;
}

PollResult PollInput(const std::vector<int>& keys) {
    BeginHold(keys, false);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return EndHold();
}

PollResult PollInput() { return PollInput({Qt::Key_Escape}); }

bool InPoll() { return g_depth > 0; }

void SetMainWindow(QWidget* window) { g_mainWindow = window; }

void CancelRunningPolls() {
    if (!g_filter) return;
    for (HoldLevel& level : g_filter->levels) NoteWatchedKey(level, Qt::Key_Escape);
}

bool WaitUntil(const std::function<bool()>& done, uint64_t timeoutMs, WaitMode mode) {
    const uint64_t start = NowMs();
    const uint64_t limit = timeoutMs == UINT64_MAX ? UINT64_MAX : start + timeoutMs;
    const bool hold = mode != WaitMode::All;
    std::optional<ModalHold> requests;
    if (hold) requests.emplace();
    if (hold) BeginHold({}, mode == WaitMode::KeepInput);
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
