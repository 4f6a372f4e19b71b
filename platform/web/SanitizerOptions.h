#pragma once
// For the main file of a program that runs the web engine. The sanitizer build:
// Qt WebEngine frees one of its own objects with a size that differs from the
// one it allocated (WebContentsAdapter teardown, every frame in the engine), so
// every page would end the program. That one report is off. The thread-local
// interceptor is off too: it takes some heap blocks of the libraries opened at
// run time (GL, the web engine) for an old block header, and the exit's leak
// check then dies reading a made-up range. The environment's ASAN_OPTIONS still
// add to these.
#if defined(__SANITIZE_ADDRESS__)
#define QMV_WEB_SANITIZER_OPTIONS                                                                        \
    extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {            \
        return "new_delete_type_mismatch=0:intercept_tls_get_addr=0";                                    \
    }
#else
#define QMV_WEB_SANITIZER_OPTIONS
#endif
