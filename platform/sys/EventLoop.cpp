#include "sys/EventLoop.h"
namespace plat {
void PumpMessages() {}
PollResult PollInput(const std::vector<int>&) { return {}; }
PollResult PollInput() { return {}; }
bool InPoll() { return false; }
bool WaitUntil(const std::function<bool()>& done, uint64_t) { return done(); }
}  // namespace plat
