/*
 * Gives the test process one temporary folder and points its environment there. Root() creates the
 * folder on first use, and the other functions build their paths on it. Install() has to run
 * before anything reads the variables it sets.
 */
#include "TestEnv.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace testenv {
namespace {
std::filesystem::path g_root;

void Cleanup() {
    // With an error code passed in, a failed removal at exit does not throw.
    std::error_code ec;
    if (!g_root.empty()) std::filesystem::remove_all(g_root, ec);
}
}  // namespace

const std::filesystem::path& Root() {
    if (g_root.empty()) {
        // mkdtemp replaces the six X in place, so it needs a writable string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "qmvtest-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        g_root = tmpl;
        std::atexit(Cleanup);
    }
    return g_root;
}

std::filesystem::path MakeDir(const std::string& name) {
    auto p = Root() / name;
    // Has to stay below Root(): an absolute name would replace it in the join and be deleted here.
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

std::filesystem::path WriteFile(const std::string& relPath, const std::string& bytes) {
    auto p = Root() / relPath;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

void Install() {
    auto home = Root() / "home";
    std::filesystem::create_directories(home / ".config");
    std::filesystem::create_directories(home / ".local/share");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    // The 0 keeps a platform the caller has already chosen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}
}  // namespace testenv
