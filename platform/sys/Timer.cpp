#include "sys/Timer.h"
namespace plat {
struct Timer::Impl { Callback cb; uint32_t interval = 0; bool active = false; };
Timer::Timer() : impl_(std::make_unique<Impl>()) {}
Timer::Timer(Callback cb) : Timer() { impl_->cb = std::move(cb); }
Timer::~Timer() = default;
void Timer::SetCallback(Callback cb) { impl_->cb = std::move(cb); }
void Timer::Start(uint32_t intervalMs, bool) { impl_->interval = intervalMs; impl_->active = true; }
void Timer::Stop() { impl_->active = false; }
bool Timer::IsActive() const { return impl_->active; }
uint32_t Timer::Interval() const { return impl_->interval; }
}  // namespace plat
