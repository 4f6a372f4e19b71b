// A library opened at run time with a thread-local block of its own: each thread
// that touches it gets a block the C library allocates on the heap.
#include <cstdint>

namespace {
thread_local char slot[40];
}

extern "C" __attribute__((visibility("default"))) char* qmv_touch_slot() {
    slot[0] = 1;
    return slot;
}
