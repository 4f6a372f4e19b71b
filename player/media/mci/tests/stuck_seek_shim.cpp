// Preloaded into the player by the media checks: the first seek of a media
// pipeline from outside its own threads (the one a new source makes) never
// comes back, as when it meets a streaming thread that waits for it in turn.
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

// GStreamer names its streaming threads "element:pad".
bool StreamingThread() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return std::strchr(name, ':') != nullptr;
}

}  // namespace

extern "C" int gst_element_seek(void* element, double rate, int format, int flags, int startType, int64_t start,
                                int stopType, int64_t stop) {
    static std::atomic<bool> first{true};
    if (!StreamingThread() && first.exchange(false)) {
        for (;;) pause();
    }
    // The library comes with the media plugin, outside the global scope.
    static void* lib = dlopen("libgstreamer-1.0.so.0", RTLD_LAZY);
    using Seek = int (*)(void*, double, int, int, int, int64_t, int, int64_t);
    return reinterpret_cast<Seek>(dlsym(lib, "gst_element_seek"))(element, rate, format, flags, startType, start,
                                                                  stopType, stop);
}
