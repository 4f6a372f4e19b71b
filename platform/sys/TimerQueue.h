#pragma once
// Internal: the fake clock's timer queue and the poll's hold queue.
#include <cstdint>
#include <functional>
#include <memory>

namespace plat::detail {

// Earliest due time of the timers on the fake clock, or UINT64_MAX.
uint64_t FakeNextDue();
// Fires the earliest timer due at or before now; false when none is due.
bool FakeFireOneDue(uint64_t now);
// Stops every timer that runs on the fake clock (the clock goes away).
void FakeDetachAll();

// During a poll, queues call for delivery after it and returns true;
// otherwise returns false and the caller runs it now.
bool HoldDuringPoll(std::function<void()> call);

}  // namespace plat::detail
