#pragma once
// Running the event queue from inside long operations.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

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

enum class WaitMode {
    All,        // every event is delivered (a nested event loop)
    HoldInput,  // like a cancel poll: user input dropped, our own events held until the wait ends
};

// Runs the event loop until done() is true or timeoutMs have passed on the
// platform clock. With an auto-advancing FakeClock, idle waits jump to the
// next due timer. Returns done().
bool WaitUntil(const std::function<bool()>& done, uint64_t timeoutMs = UINT64_MAX,
               WaitMode mode = WaitMode::All);

}  // namespace plat
