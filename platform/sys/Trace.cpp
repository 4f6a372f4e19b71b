#include "sys/Trace.h"

#include <cstdio>
#include <cstdlib>

#include "sys/Clock.h"

namespace plat {
namespace {
std::FILE* TraceFile() {
    static std::FILE* const file = [] {
        const char* path = std::getenv("QMV_TRACE");
        return path && *path ? std::fopen(path, "ae") : nullptr;
    }();
    return file;
}
}  // namespace

bool TraceOn() { return TraceFile() != nullptr; }

void Trace(std::string_view line) {
    std::FILE* f = TraceFile();
    if (!f) return;
    // One write per line, so that the reader never sees half of one.
    std::fprintf(f, "%llu %.*s\n", static_cast<unsigned long long>(NowMs()), int(line.size()), line.data());
    std::fflush(f);
}
}  // namespace plat
