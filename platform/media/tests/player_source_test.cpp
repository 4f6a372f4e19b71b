#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "media/PlayerSource.h"

using namespace plat;

// The caller gets back what finished in time, and its thread back from what
// did not; the work that was given up on still ends on its own.
TEST(PlayerSource, RunAsideWaitsForTheWorkOrGivesItUp) {
    bool ran = false;
    EXPECT_TRUE(RunAside([&] { ran = true; }, 60000));
    EXPECT_TRUE(ran);

    auto gate = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
    auto open = std::make_shared<bool>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    EXPECT_FALSE(RunAside(
        [gate, open, ended] {
            std::unique_lock<std::mutex> l(gate->first);
            gate->second.wait(l, [&] { return *open; });
            *ended = true;
        },
        50));
    EXPECT_FALSE(*ended);
    {
        std::lock_guard<std::mutex> l(gate->first);
        *open = true;
    }
    gate->second.notify_all();
    while (!*ended) std::this_thread::yield();
}
