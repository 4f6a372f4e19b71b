// QMVRUN's start through its own path: the shipped program exec'd on a book
// until its frame has shown the first page (the "frame shown" row of its
// QMV_TRACE), against a plain Qt Widgets window showing the same: a one-page
// book of a text and a button (0), the same page with an HTML window of a
// local page (1), whose peer has a web view of that page, and a book of 2,000
// such pages without the HTML window (2), whose start should be the first's.
// Each row: the time from exec to shown, and the resident memory then, the
// process's own and with its children (the web engine's processes). On one
// core, on the display of DISPLAY or else on an Xvfb screen of its own.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Spawn.h"

namespace fsys = std::filesystem;

namespace {

constexpr int kRuns = 5;
constexpr int kManyPages = 2000;

const fsys::path& Root() { return ScratchRoot("qmv_start_bench"); }

double MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// VmRSS of a process in MB (0 when it is gone).
double ResidentMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long kb = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> kb;
            break;
        }
        in.ignore(4096, '\n');
    }
    return double(kb) / 1024.0;
}

// The processor time a process has used so far (user and system), in ms.
double ProcessorMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line) || line.rfind(')') == std::string::npos) return 0;
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    // fields 3 to 13, then utime and stime
    for (int i = 3; i <= 13; ++i) rest >> field;
    rest >> user >> system;
    return double(user + system) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

// Every process below pid, children's children included.
std::vector<pid_t> Descendants(pid_t pid) {
    std::multimap<pid_t, pid_t> children;
    for (const auto& e : fsys::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        children.emplace(parent, pid_t(std::stol(name)));
    }
    std::vector<pid_t> out, todo{pid};
    while (!todo.empty()) {
        const pid_t p = todo.back();
        todo.pop_back();
        for (auto [it, end] = children.equal_range(p); it != end; ++it) {
            out.push_back(it->second);
            todo.push_back(it->second);
        }
    }
    return out;
}

// The files the rows start on, written once: the three books, the page of the
// HTML window.
struct TFiles {
    fsys::path text, web, many, page;
};
const TFiles& Files() {
    static const TFiles files = [] {
        TFiles f;
        fsys::create_directories(Root());
        f.page = Root() / "seite.html";
        std::ofstream(f.page) << "<html><body style='background:#4080C0'><p>Eine Seite im HTML-Fenster</p></body></html>\n";
        auto book = [](const std::string& name, const std::string& extra, int pages = 1) {
            const fsys::path json = Root() / (name + ".json"), zqv = Root() / (name + ".zqv");
            std::ofstream out(json);
            out << "{\"options\": {\"Title\": \"Start\", \"Flags\": \"0x100A\", \"Rect\": [0, 0, 640, 480]},\n \"pages\": [";
            for (int id = 1; id <= pages; ++id)
                out << (id > 1 ? ",\n" : "") << "{\"PageId\": " << id
                    << ", \"background\": {\"Kind\": 2, \"Color1\": \"0xC0C0C0\"}, \"objects\": [\n"
                       "  {\"Kind\": \"Text\", \"Id\": 10, \"Rect\": [20, 20, 300, 50], \"data\": {\"Text\": \"Ein Text auf der Seite\"}},\n"
                       "  {\"Kind\": \"Schalter\", \"Id\": 11, \"Rect\": [20, 300, 140, 336], \"data\": {\"Caption\": \"&Weiter\"}}"
                    << extra << "]}";
            out << "]}\n";
            out.close();
            if (SpawnQuiet({QMV_ZQVMAKE, json.string(), zqv.string()}) != 0)
                std::fprintf(stderr, "start_bench: zqvmake failed on %s\n", json.c_str());
            return zqv;
        };
        f.text = book("text", "");
        f.web = book("web", ",\n  {\"Kind\": \"HTML-Fenster\", \"Id\": 12, \"Rect\": [320, 20, 620, 220], \"data\": {\"Address\": \"E:\\\\seite.html\"}}");
        f.many = book("many", "", kManyPages);
        return f;
    }();
    return files;
}

// The build's QMVRUN, or the one START_BENCH_QMVRUN names (another build's, to compare).
std::string Player() {
    const char* other = std::getenv("START_BENCH_QMVRUN");
    return other && *other ? other : QMV_QMVRUN;
}

struct TStart {
    double ms = 0, cpuMs = 0, ownMb = 0, treeMb = 0;
};

// One start of args[0] with QMV_TRACE: until its trace says "frame shown";
// then the memory is read and the program ended (with every process of its own).
std::optional<TStart> StartOnce(std::vector<std::string> args) {
    const fsys::path trace = Root() / "trace";
    fsys::remove(trace);
    setenv("QMV_TRACE", trace.c_str(), 1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, Root().c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const double t0 = MonotonicMs();
    const int r = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) return std::nullopt;
    std::optional<TStart> got;
    for (const double end = t0 + 60000; MonotonicMs() < end;) {
        std::ifstream in(trace);
        std::string line;
        while (std::getline(in, line))
            if (line.ends_with(" frame shown")) got = TStart{std::stod(line) - t0};
        if (got || waitpid(pid, nullptr, WNOHANG) == pid) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::vector<pid_t> below;
    if (got) {
        got->cpuMs = ProcessorMs(pid);
        got->ownMb = got->treeMb = ResidentMb(pid);
        below = Descendants(pid);
        for (pid_t p : below) got->treeMb += ResidentMb(p);
    }
    kill(pid, SIGTERM);
    for (int i = 0; i < 500 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (kill(pid, 0) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // The engine's processes end with their parent; the next start waits for that.
    for (int i = 0; i < 500; ++i) {
        if (std::none_of(below.begin(), below.end(), [](pid_t p) { return kill(p, 0) == 0; })) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (pid_t p : below) kill(p, SIGKILL);
    return got;
}

std::map<std::string, std::vector<TStart>>& Samples() {
    static std::map<std::string, std::vector<TStart>> s;
    return s;
}

void Start(benchmark::State& state, bool player) {
    const TFiles& f = Files();
    const bool web = state.range(0) == 1, many = state.range(0) == 2;
    std::vector<std::string> args;
    if (player)
        args = {Player(), (web ? f.web : many ? f.many : f.text).string()};
    else {
        args = {web ? QMV_PEER_WEB : QMV_PEER};
        if (web) args.push_back("file://" + f.page.string());
    }
    StartOnce(args);  // caches and fonts warm for every row alike
    const char* size = web ? "/web" : many ? "/2000" : "/text";
    std::vector<TStart>& samples = Samples()[std::string(player ? "QMVRUN" : "Qt window") + size];
    double own = 0, tree = 0, cpu = 0;
    for (auto _ : state) {
        const std::optional<TStart> s = StartOnce(args);
        if (!s) {
            state.SkipWithError("no frame shown");
            break;
        }
        samples.push_back(*s);
        state.SetIterationTime(s->ms / 1e3);
        own += s->ownMb;
        cpu += s->cpuMs;
        tree += s->treeMb;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["own_MB"] = benchmark::Counter(own, benchmark::Counter::kAvgIterations);
    state.counters["tree_MB"] = benchmark::Counter(tree, benchmark::Counter::kAvgIterations);
    state.SetLabel(web ? "page with an HTML window" : many ? "2,000 pages, text and button" : "one page, text and button");
}

BENCHMARK_CAPTURE(Start, qmvrun, true)->Arg(0)->Arg(1)->Arg(2)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Start, qt_window, false)->Arg(0)->Arg(1)->Arg(2)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Medians of the runs, and QMVRUN's to the Qt window's at each size.
void Summary() {
    auto median = [](const std::string& row, double TStart::*field) {
        std::vector<double> v;
        for (const TStart& s : Samples()[row]) v.push_back(s.*field);
        return Median(v);
    };
    std::printf("\nmedians: time from exec to shown, the program's processor time until then, its memory then\n");
    std::printf("%-5s %-9s %9s %9s %8s %8s\n", "size", "side", "time", "cpu", "own", "+children");
    for (const char* size : {"text", "2000", "web"}) {
        const std::string ours = std::string("QMVRUN/") + size, peer = std::string("Qt window/") + size;
        for (const std::string& row : {ours, peer})
            std::printf("%-5s %-9s %6.0f ms %6.0f ms %5.0f MB %5.0f MB\n", size, row.substr(0, row.find('/')).c_str(),
                        median(row, &TStart::ms), median(row, &TStart::cpuMs), median(row, &TStart::ownMb),
                        median(row, &TStart::treeMb));
        auto ratio = [&](double TStart::*field) {
            const double p = median(peer, field);
            return p > 0 ? median(ours, field) / p : 0.0;
        };
        std::printf("%-5s %-9s %8.2fx %8.2fx %7.2fx %7.2fx\n", size, "ratio", ratio(&TStart::ms), ratio(&TStart::cpuMs),
                    ratio(&TStart::ownMb), ratio(&TStart::treeMb));
    }
    std::fflush(stdout);
}

// An Xvfb screen of its own when no display is given; ended at exit.
pid_t StartXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return 0;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int r = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char number[16] = {};
    const ssize_t n = r == 0 ? read(fds[0], number, sizeof number - 1) : -1;
    close(fds[0]);
    if (n <= 0) return 0;
    setenv("DISPLAY", (":" + std::string(number, size_t(n)).substr(0, std::string(number).find('\n'))).c_str(), 1);
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    pid_t xvfb = 0;
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        xvfb = StartXvfb();
        if (!xvfb) {
            std::fprintf(stderr, "start_bench: no display and no Xvfb\n");
            return 1;
        }
    }
    // Both sides on one core, in a home of their own, without sound.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set)) {
                CPU_ZERO(&set);
                CPU_SET(cpu, &set);
                sched_setaffinity(0, sizeof set, &set);
                break;
            }
    for (const char* folder : {"home", "config", "data"}) fsys::create_directories(Root() / folder);
    setenv("HOME", (Root() / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Root() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (Root() / "data").c_str(), 1);
    setenv("QMV_AUDIO", "null", 1);
    fsys::create_directories(Root() / "run");
    fsys::permissions(Root() / "run", fsys::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (Root() / "run").c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Summary();
    if (xvfb) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    return 0;
}
