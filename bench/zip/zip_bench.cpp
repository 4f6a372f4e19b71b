// Unpacking a 64 MiB archive (16 files of 4 MiB, made by Info-ZIP zip) with
// ExtractZipArchive against `unzip -qo` into a fresh folder, wall time.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "zip/ZipExtract.h"
#include "fs/Path.h"

extern char** environ;
namespace fsys = std::filesystem;

namespace {

constexpr int kFiles = 16;
constexpr size_t kFileSize = 4u << 20;

int Spawn(std::vector<std::string> args, const fsys::path& dir = {}) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Text-like lines with random words: compresses about 3:1, like documents.
const fsys::path& Archive() {
    static const fsys::path archive = [] {
        const fsys::path root = fsys::temp_directory_path() / "qmv_zip_bench";
        fsys::remove_all(root);
        fsys::create_directories(root / "daten");
        std::mt19937 rng(7);
        const char* words[] = {"Seite", "Bild", "Ton", "Archiv", "Kapitel", "Datei", "Ordner", "Text", "und", "der"};
        for (int f = 0; f < kFiles; ++f) {
            std::string data;
            data.reserve(kFileSize);
            while (data.size() < kFileSize) {
                data += words[rng() % 10];
                data += ' ';
                data += std::to_string(rng() % 100000);
                data += (rng() % 8 == 0) ? '\n' : ' ';
            }
            data.resize(kFileSize);
            std::ofstream(root / "daten" / ("datei" + std::to_string(f) + ".txt"), std::ios::binary) << data;
        }
        const fsys::path zip = root / "bench.zip";
        if (Spawn({"zip", "-qr", zip.string(), "daten"}, root) != 0) std::fprintf(stderr, "zip failed\n");
        fsys::remove_all(root / "daten");
        return zip;
    }();
    return archive;
}

// The archive and the targets go when the run ends.
struct Cleanup {
    ~Cleanup() {
        std::error_code ec;
        fsys::remove_all(fsys::temp_directory_path() / "qmv_zip_bench", ec);
    }
} cleanup;

fsys::path Target() { return fsys::temp_directory_path() / "qmv_zip_bench" / "ziel"; }

void BM_ExtractZipArchive(benchmark::State& state) {
    const std::string zip = plat::ToWindowsPath(Archive());
    for (auto _ : state) {
        state.PauseTiming();
        fsys::remove_all(Target());
        state.ResumeTiming();
        if (ExtractZipArchive(zip, plat::ToWindowsPath(Target()), true, true) != 0) state.SkipWithError("extraction failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}

void BM_InfoZipUnzip(benchmark::State& state) {
    const std::string zip = Archive().string();
    for (auto _ : state) {
        state.PauseTiming();
        fsys::remove_all(Target());
        state.ResumeTiming();
        if (Spawn({"unzip", "-qo", zip, "-d", Target().string()}) != 0) state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}

}  // namespace

BENCHMARK(BM_ExtractZipArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_InfoZipUnzip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_MAIN();
