// Unpacking two archives made by Info-ZIP zip into a fresh folder: many small
// entries (5,000 of 2 KB in 50 folders) and few large ones (64 of 1 MiB), each
// by the qmvunzip program and by `unzip -qo`, both started as processes, wall
// time, on one core. The runs of all four interleave in random order.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Spawn.h"
#include "TextBytes.h"

namespace fsys = std::filesystem;

namespace {

struct Shape {
    const char* name;
    int files;
    size_t size;
    int folders;
};
constexpr Shape kShapes[] = {{"small", 5000, 2048, 50}, {"large", 64, 1u << 20, 1}};

// The run's files go when it ends.
const fsys::path& Root() { return ScratchRoot("qmv_zip_bench"); }


const fsys::path& Archive(const Shape& shape) {
    static fsys::path made[std::size(kShapes)];
    fsys::path& zip = made[&shape - kShapes];
    if (!zip.empty()) return zip;
    const fsys::path tree = Root() / (std::string(shape.name) + ".tree");
    std::mt19937 rng(7);
    for (int f = 0; f < shape.files; ++f) {
        const fsys::path folder = tree / "daten" / ("ordner" + std::to_string(f % shape.folders));
        fsys::create_directories(folder);
        std::ofstream(folder / ("datei" + std::to_string(f) + ".txt"), std::ios::binary) << TextBytes(rng, shape.size);
    }
    zip = Root() / (std::string(shape.name) + ".zip");
    if (SpawnQuiet({"zip", "-qr", zip.string(), "daten"}, tree) != 0) std::fprintf(stderr, "zip failed\n");
    fsys::remove_all(tree);
    return zip;
}


std::string Qmvunzip() {
    // Beside the benchmarks: build/bench/zip_bench -> build/bin/qmvunzip/qmvunzip.
    std::error_code ec;
    const fsys::path self = fsys::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "bin" / "qmvunzip" / "qmvunzip").string();
}

void Unpack(benchmark::State& state, bool ours) {
    const Shape& shape = kShapes[state.range(0)];
    const std::string zip = Archive(shape).string();
    const fsys::path target = Root() / "ziel";
    const std::string program = ours ? Qmvunzip() : std::string("unzip");
    for (auto _ : state) {
        state.PauseTiming();
        fsys::remove_all(target);
        ::sync();  // the last run's files do not reach the disk during this one
        state.ResumeTiming();
        const int code = ours ? SpawnQuiet({program, zip, target.string()})
                              : SpawnQuiet({program, "-qo", zip, "-d", target.string()});
        if (code != 0) state.SkipWithError("extraction failed");
    }
    state.SetLabel(std::to_string(shape.files) + " x " + std::to_string(shape.size) + " B");
    state.SetBytesProcessed(int64_t(state.iterations()) * shape.files * int64_t(shape.size));
}

void BM_Qmvunzip(benchmark::State& state) { Unpack(state, true); }
void BM_InfoZipUnzip(benchmark::State& state) { Unpack(state, false); }

}  // namespace

BENCHMARK(BM_Qmvunzip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_InfoZipUnzip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

int main(int argc, char** argv) {
    RunOnOneCore();
    // Five repetitions of each, interleaved, unless the command line says otherwise.
    std::vector<char*> args = WithRepetitions(argc, argv, 5, true);
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
