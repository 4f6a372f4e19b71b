#pragma once
// Running the event queue from inside long operations.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

class QEvent;
class QObject;
class QWidget;

namespace plat {

// Delivers every event waiting in the UI thread's queue, then returns.
void PumpMessages();

struct PollResult {
    bool hadEvents = false;   // something was waiting
    bool keyPressed = false;  // one of the watched keys went down
    int key = 0;              // the first watched key that went down (Qt::Key)
};

// A cancel poll: runs the waiting events once, like PumpMessages, except that
// - our own posted events and timer firings are held and queued again, in
//   order, when the poll ends (nothing of ours is lost);
// - paint and other window-system events are delivered;
// - user input (keys, mouse, wheel, touch, shortcuts) is dropped; the result
//   tells whether one of the watched keys (Qt::Key values) went down.
PollResult PollInput(const std::vector<int>& keys);
// PollInput watching Escape only.
PollResult PollInput();

// True while a PollInput runs.
bool InPoll();
// The program's main window (null: none). Its close from the frame during a
// cancel poll is not dropped: it is the program's close, as a signal is
// (CloseAsked() in CloseSignals.h is true at once, the running polls report
// Escape) and comes to the window once the polls have ended.
void SetMainWindow(QWidget* window);
// Every cancel poll running reports Escape (watched there) as if it went
// down: the program is asked to end.
void CancelRunningPolls();

enum class WaitMode {
    All,        // every event is delivered (a nested event loop)
    HoldInput,  // like a cancel poll: user input dropped, our own events held until the wait ends
    // A short wait of the player (media opened, closed, played to the end,
    // decoded): our own events, keys (and the hot keys they make) and closes
    // of windows from their frames are held and come after the wait, in the
    // order they came; keys go to what has the focus of their window then.
    // Mouse input is dropped.
    KeepInput,
};

// Runs the event loop until done() is true or timeoutMs have passed on the
// platform clock. With an auto-advancing FakeClock, idle waits jump to the
// next due timer. Returns done().
bool WaitUntil(const std::function<bool()>& done, uint64_t timeoutMs = UINT64_MAX,
               WaitMode mode = WaitMode::All);

// While one exists (a page being rebuilt), the keys and closes that short
// waits keep wait for the end of the last one, then come in order.
class InputHold {
public:
    InputHold();
    ~InputHold();
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;
};
// Keeps a copy of a key event aimed at receiver for the end of the input
// holds, like a short wait does; false (nothing kept) when no hold exists.
bool KeepInputEvent(QObject* receiver, const QEvent* e);

// While a modal loop runs (a message box, a dialog, a menu, a wait) or work
// that must not be cut into (a page being rebuilt), requests that would
// delete what it works on (page changes, file switches, quitting) are held.
// The last request held runs from the event loop once the outermost hold has
// ended, never inside the code that held it; a cancel poll delays it too.
bool HoldModalRequest(std::function<void()> request);

class ModalHold {
public:
    ModalHold();
    // closer ends the hold's loop early when a request is held (a menu closes).
    explicit ModalHold(std::function<void()> closer);
    ~ModalHold();
    ModalHold(const ModalHold&) = delete;
    ModalHold& operator=(const ModalHold&) = delete;

private:
    friend bool HoldModalRequest(std::function<void()> request);
    std::function<void()> closer_;
};

// True while a hold exists.
bool ModalHoldActive();
// Keeps request for the end of the holds, replacing any earlier one, and asks
// the holds with a closer to end; false (nothing kept) when no hold exists and
// the caller goes on at once.
bool HoldModalRequest(std::function<void()> request);
// Forgets the request held, if any (what it works on goes away).
void DropModalRequest();

}  // namespace plat
