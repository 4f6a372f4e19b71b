#pragma once
// A check run where allocations fail as under `ulimit -v`: in a child process
// whose address space is capped at what it maps now plus some room.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

namespace testenv {

// Runs check in a child process with room bytes of address space left; what
// failed (the check's report, or the signal the child died of), empty when
// everything held. Whatever the check allocates or changes stays in the child.
inline std::string WithAddressRoom(unsigned long long room, const std::function<std::string()>& check) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) return "no child";
    if (child == 0) {
        close(fds[0]);
        unsigned long long inUse = 0;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0) inUse = std::stoull(line.substr(7)) * 1024;
        const rlimit cap{rlim_t(inUse + room), rlim_t(inUse + room)};
        const std::string failed = inUse && setrlimit(RLIMIT_AS, &cap) == 0 ? check() : "no cap";
        if (!failed.empty() && write(fds[1], failed.data(), failed.size()) < 0) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    std::string report;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return "child lost";
    if (WIFSIGNALED(status)) report += " died of signal " + std::to_string(WTERMSIG(status));
    return report;
}

}  // namespace testenv
