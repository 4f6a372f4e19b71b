#include "sys/Clock.h"
namespace plat {
uint64_t NowMs() { return 0; }
uint32_t GetTickCount() { return uint32_t(NowMs()); }
FakeClock* ActiveFakeClock() { return nullptr; }
FakeClock::FakeClock(uint64_t startMs) : now_(startMs) {}
FakeClock::~FakeClock() = default;
void FakeClock::Advance(uint64_t ms) { now_ += ms; }
void FakeClock::AdvanceTo(uint64_t ms) { if (ms > now_) now_ = ms; }
bool FakeClock::AdvanceToNextTimer() { return false; }
uint64_t FakeClock::NextDue() const { return UINT64_MAX; }
}  // namespace plat
