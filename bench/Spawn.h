// What the benchmarks share: a peer program started and waited for, and the
// run's scratch folder.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

// One core for the benchmark and the programs it starts (taskset -c 0).
inline void RunOnOneCore() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) std::perror("sched_setaffinity");
}

// The command line with REPS repetitions of each benchmark (their aggregates
// reported, interleaved when asked) unless it gives a number itself.
inline std::vector<char*> WithRepetitions(int argc, char** argv, int reps, bool interleave) {
    static std::string count, mix = "--benchmark_enable_random_interleaving=true",
                              aggregates = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args(argv, argv + argc);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0) return args;
    count = "--benchmark_repetitions=" + std::to_string(reps);
    args.insert(args.begin() + 1, {count.data(), aggregates.data()});
    if (interleave) args.insert(args.begin() + 1, mix.data());
    return args;
}

// Starts a peer program: its output thrown away, in DIR when given, waited
// for. Gives its exit code, or -1 when it could not run or died.
inline int SpawnQuiet(std::vector<std::string> args, const std::filesystem::path& dir = {}) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The run's scratch folder under the temporary folder (NAME.PID), removed with
// everything in it when the program ends.
inline const std::filesystem::path& ScratchRoot(const std::string& name) {
    struct Root {
        std::filesystem::path path;
        ~Root() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Root root{std::filesystem::temp_directory_path() / (name + "." + std::to_string(::getpid()))};
    return root.path;
}
