// The sanitizer build's leak check with live threads holding thread-local blocks
// of a library opened at run time. Under the sanitizer heap such a block starts
// 16 bytes into a page, where the runtime's thread-local interceptor mistakes it
// for an old C-library block header and the leak check's tracer then reads a
// made-up range and dies ("Tracer caught signal 11"), ending the program with a
// fatal error instead of a leak report. The build's sanitizer options must keep
// that interceptor off; a leak must still be reported.
#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {
void* volatile lostBlock;

__attribute__((noinline)) void LoseABlock() {
    lostBlock = std::malloc(33);
    lostBlock = nullptr;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW);
    if (!module) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto touch = reinterpret_cast<char* (*)()>(dlsym(module, "qmv_touch_slot"));
    if (!touch) {
        std::fprintf(stderr, "%s: no qmv_touch_slot\n", argv[1]);
        return 2;
    }
    constexpr int kThreads = 64;
    constexpr std::uintptr_t kPage = 4096, kOldHeaderSize = 16;
    std::atomic<int> atOldHeaderOffset{0};
    std::barrier<> allAlive(kThreads + 1), checkDone(kThreads + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            if (reinterpret_cast<std::uintptr_t>(touch()) % kPage == kOldHeaderSize) ++atOldHeaderOffset;
            allAlive.arrive_and_wait();
            checkDone.arrive_and_wait();
        });
    allAlive.arrive_and_wait();
    std::printf("thread-local blocks 16 bytes into a page: %d of %d\n", atOldHeaderOffset.load(), kThreads);
    std::fflush(stdout);

    LoseABlock();
    const int leaks = __lsan_do_recoverable_leak_check();
    checkDone.arrive_and_wait();
    for (auto& t : threads) t.join();
    std::printf("leak check done: %s\n", leaks ? "the lost block reported" : "nothing reported");
    std::fflush(stdout);
    // The lost block is meant: the exit's own leak check is skipped.
    if (atOldHeaderOffset == 0) {
        std::printf("no block at the offset the fault needs; the case did not arise\n");
        std::fflush(stdout);
        std::_Exit(77);
    }
    std::_Exit(leaks ? 0 : 1);
}
