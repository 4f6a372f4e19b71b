#include "web/EngineLeftovers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

namespace plat {
namespace {

namespace fs = std::filesystem;

// Every file some process has open, as its descriptors name it.
std::set<std::string> OpenFiles() {
    std::set<std::string> open;
    std::error_code ec;
    for (const fs::directory_entry& proc : fs::directory_iterator("/proc", ec)) {
        const std::string pid = proc.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code fdError;
        for (const fs::directory_entry& fd : fs::directory_iterator(proc.path() / "fd", fdError)) {
            std::error_code linkError;
            const fs::path target = fs::read_symlink(fd.path(), linkError);
            if (!linkError) open.insert(target.string());
        }
    }
    return open;
}

// When this process started, in seconds since the epoch: the boot time and
// the start's clock ticks after it (the 22nd field of /proc/self/stat).
bool ProcessStart(long long& seconds) {
    std::ifstream stat("/proc/stat");
    std::string key;
    long long boot = -1;
    while (stat >> key)
        if (key == "btime") {
            stat >> boot;
            break;
        }
    std::ifstream self("/proc/self/stat");
    std::string line;
    std::getline(self, line);
    // "pid (name) state ...": the fields after the name's closing parenthesis, from the third on.
    const size_t close = line.rfind(')');
    if (boot < 0 || close == std::string::npos) return false;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int i = 3; i < 22; ++i) fields >> field;
    long long ticks = -1;
    if (!(fields >> ticks) || ticks < 0) return false;
    seconds = boot + ticks / sysconf(_SC_CLK_TCK);
    return true;
}

}  // namespace

void RemoveEngineLeftovers() {
    static const std::string kPrefix = ".org.chromium.Chromium.";
    long long started = 0;
    if (!ProcessStart(started)) return;
    std::error_code ec;
    std::set<std::string> candidates;
    for (const fs::directory_entry& e : fs::directory_iterator("/dev/shm", ec)) {
        if (e.path().filename().string().rfind(kPrefix, 0) != 0) continue;
        struct stat st {};
        if (lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid() || st.st_size != 0)
            continue;
        if (st.st_mtim.tv_sec < started) continue;
        candidates.insert(e.path().string());
    }
    if (candidates.empty()) return;
    const std::set<std::string> open = OpenFiles();
    for (const std::string& path : candidates)
        if (!open.count(path)) unlink(path.c_str());
}

}  // namespace plat
