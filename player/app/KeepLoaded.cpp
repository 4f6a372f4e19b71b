// Compiled into the sanitized build's QMVRUN only (QMV_SANITIZE): dlclose()
// leaves every library loaded. LeakSanitizer checks at exit, after Qt has closed
// the X display and Mesa has unloaded its driver with it; memory the driver's
// globals still held would be reported as leaked, under a frame it cannot name.
// Kept loaded, the driver's globals are still seen and its frames keep their names.
extern "C" int dlclose(void*) { return 0; }
