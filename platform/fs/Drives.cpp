/*
 * Keeps one process-wide table from drive letters to native folders behind a mutex. The table
 * fills itself on first use, and each access takes the lock before it goes through Ready.
 * Functions whose names end in Locked, and Ready itself, expect the caller to hold that lock,
 * which is not recursive. DriveRoot asks the environment before the table, on every call, so a
 * variable overrides whatever was set.
 */
#include "fs/Drives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "fs/Folders.h"

namespace plat {
namespace fsys = std::filesystem;

fsys::path NormalPath(const fsys::path& p) {
    std::error_code ec;
    fsys::path a = fsys::absolute(p, ec);
    if (ec) a = p;
    // Lexical only: "." and ".." go away without a look at the disk, so links stay unresolved.
    a = a.lexically_normal();
    // "/x/" and "/x" name one folder.
    if (a.has_relative_path() && !a.has_filename()) a = a.parent_path();
    return a;
}

namespace {

struct State {
    std::mutex lock;
    bool ready = false;
    std::array<std::optional<fsys::path>, 26> table;
    std::vector<fsys::path> prefixes;
};

State& S() {
    static State s;
    return s;
}

std::vector<fsys::path> DefaultPrefixes() { return {"/media", "/run/media", "/mnt"}; }

// Compares whole names, so /media2 is not under /media. A path counts as under itself.
bool IsUnder(const fsys::path& p, const fsys::path& base) {
    auto pi = p.begin();
    for (auto bi = base.begin(); bi != base.end(); ++bi, ++pi) {
        if (bi->empty()) continue;
        if (pi == p.end() || *pi != *bi) return false;
    }
    return true;
}

fsys::path MediumRootLocked(const State& s, const fsys::path& file) {
    const fsys::path f = NormalPath(file);
    const fsys::path folder = f.parent_path();
    for (const auto& raw : s.prefixes) {
        const fsys::path prefix = NormalPath(raw);
        // A file lying directly in a prefix belongs to no medium there; unless another prefix
        // matches, its own folder is the answer.
        if (!IsUnder(folder, prefix) || folder == prefix) continue;
        // The mount point is the folder where the device changes; below a
        // prefix without a device boundary, the first folder below the prefix.
        fsys::path cur = folder;
        struct stat st{}, up{};
        // Climbs from the file, so the innermost mount wins. For /media/user/DISK/app/run with a
        // device change at DISK the result is /media/user/DISK; without any change it is
        // /media/user.
        while (cur != prefix && cur.has_relative_path()) {
            const fsys::path parent = cur.parent_path();
            if (::stat(cur.c_str(), &st) == 0 && ::stat(parent.c_str(), &up) == 0 && st.st_dev != up.st_dev)
                return cur;
            cur = parent;
        }
        fsys::path first = prefix;
        auto it = folder.begin();
        for (auto pi = prefix.begin(); pi != prefix.end(); ++pi)
            if (!pi->empty()) ++it;
        while (it != folder.end() && it->empty()) ++it;
        if (it != folder.end()) first /= *it;
        return first;
    }
    return folder;
}

void InitLocked(State& s) {
    s.table = {};
    // The prefixes must stand before the D: entry is worked out, which reads them.
    s.prefixes = DefaultPrefixes();
    s.table['C' - 'A'] = HomeFolder();
    std::error_code ec;
    const fsys::path exe = fsys::read_symlink("/proc/self/exe", ec);
    if (!ec) s.table['D' - 'A'] = MediumRootLocked(s, exe);
    s.table['Z' - 'A'] = fsys::path("/");
    s.ready = true;
}

// Filling the table before a setter or clear acts on it keeps the later first use from overwriting
// that change.
State& Ready() {
    State& s = S();
    if (!s.ready) InitLocked(s);
    return s;
}

int Index(char letter) {
    // The cast keeps a negative char out of toupper, which is undefined for it.
    const int c = std::toupper(static_cast<unsigned char>(letter));
    return (c >= 'A' && c <= 'Z') ? c - 'A' : -1;
}

}  // namespace

std::optional<fsys::path> DriveRoot(char letter) {
    const int i = Index(letter);
    if (i < 0) return std::nullopt;
    const std::string var = std::string("QMV_DRIVE_") + char('A' + i);
    if (const char* v = std::getenv(var.c_str()); v && *v) return NormalPath(v);
    std::lock_guard g(S().lock);
    return Ready().table[i];
}

void SetDriveRoot(char letter, const fsys::path& root) {
    const int i = Index(letter);
    if (i < 0) return;
    std::lock_guard g(S().lock);
    Ready().table[i] = NormalPath(root);
}

void ClearDriveRoot(char letter) {
    const int i = Index(letter);
    if (i < 0) return;
    std::lock_guard g(S().lock);
    Ready().table[i].reset();
}

void SetProgramMedium(const fsys::path& programFile) {
    std::lock_guard g(S().lock);
    State& s = Ready();
    s.table['D' - 'A'] = MediumRootLocked(s, programFile);
}

void SetRuntimeMedium(const fsys::path& runtimeFile) {
    std::lock_guard g(S().lock);
    State& s = Ready();
    s.table['E' - 'A'] = MediumRootLocked(s, runtimeFile);
}

fsys::path MediumRootOf(const fsys::path& file) {
    std::lock_guard g(S().lock);
    return MediumRootLocked(Ready(), file);
}

void SetMountPrefixes(std::vector<fsys::path> prefixes) {
    std::lock_guard g(S().lock);
    // Affects later look-ups; the D: and E: entries already worked out stay as they are.
    Ready().prefixes = std::move(prefixes);
}

std::vector<fsys::path> MountPrefixes() {
    std::lock_guard g(S().lock);
    return Ready().prefixes;
}

void ResetDrives() {
    std::lock_guard g(S().lock);
    // Calls InitLocked directly, as Ready would fill a fresh table a first time for nothing.
    InitLocked(S());
}

}  // namespace plat
