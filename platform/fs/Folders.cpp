/*
 * Works out where the program, its per-user data and its configuration live, and returns each
 * place as a native or a Windows-form path. The program's folder and name come from the running
 * executable unless a setter has stored an override in the state behind Known(). The data folders
 * hang off DataHome() and ProgramName(), so a name set later moves them: call SetProgramName
 * before the first file is looked up. Reads prefer the user's copy over the one beside the
 * program, while writes go to the user's folder.
 */
#include "fs/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "fs/Drives.h"
#include "fs/FileOps.h"
#include "fs/Path.h"

namespace plat {
namespace fsys = std::filesystem;
namespace {

// An empty optional means no override, so the value is derived from Exe(). The mutex is not
// recursive: a function holding it must not call ProgramName() or ProgramFolderNative().
struct FolderState {
    std::mutex lock;
    std::optional<fsys::path> programFolder;
    std::optional<std::string> programName;
};

FolderState& Known() {
    static FolderState s;
    return s;
}

// Read once: a program file replaced while it runs (an update) reads back as
// "NAME (deleted)", which would move the program's folder and its data folder.
fsys::path Exe() {
    static const fsys::path exe = [] {
        std::error_code ec;
        fsys::path p = fsys::read_symlink("/proc/self/exe", ec);
        return ec ? fsys::path() : p;
    }();
    return exe;
}

// The home of the account entry of this process's user, or "".
std::string AccountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the entry did not fit, so the buffer doubles, from 16384 to 32768 and so on,
    // until it reaches 1 MiB.
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    // The string is copied because pw_dir points into the local buffer.
    return found && found->pw_dir ? std::string(found->pw_dir) : std::string();
}

fsys::path XdgOr(const char* var, const fsys::path& fallback) {
    const char* v = std::getenv(var);
    // The XDG rules ignore relative values.
    return (v && *v == '/') ? fsys::path(v) : fallback;
}

// A failure to create is dropped and the path returned regardless; the caller notices when it uses
// the folder.
fsys::path Created(const fsys::path& p) {
    std::error_code ec;
    fsys::create_directories(p, ec);
    return p;
}

// Leading separators of the name are stripped, so "C:\data" and "\a.txt" give "C:\data\a.txt".
std::string Join(std::string folder, std::string_view name) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    while (!name.empty() && (name.front() == '\\' || name.front() == '/')) name.remove_prefix(1);
    return folder + ToBackslashes(name);
}

}  // namespace

fsys::path ProgramFileNative() { return Exe(); }

fsys::path ProgramFolderNative() {
    std::lock_guard g(Known().lock);
    if (Known().programFolder) return *Known().programFolder;
    return Exe().parent_path();
}

std::string ProgramFolder() { return ToWindowsPath(ProgramFolderNative()); }

void SetProgramFolder(const fsys::path& native) {
    std::lock_guard g(Known().lock);
    Known().programFolder = native;
}

void SetProgramName(std::string_view name) {
    std::lock_guard g(Known().lock);
    Known().programName = std::string(name);
}

std::string ProgramName() {
    std::lock_guard g(Known().lock);
    if (Known().programName) return *Known().programName;
    const std::string n = Exe().filename().string();
    return n.empty() ? std::string("qmv") : n;
}

fsys::path HomeFolder() {
    const char* h = std::getenv("HOME");
    if (h && *h == '/') return h;
    const std::string account = AccountHome();
    return !account.empty() && account[0] == '/' ? fsys::path(account) : fsys::path("/");
}

// setenv is not safe beside getenv in other threads, so call this before any start.
void TakeHomeFromAccount() {
    const char* h = std::getenv("HOME");
    if (h && *h) return;
    const std::string account = AccountHome();
    if (!account.empty() && account[0] == '/') ::setenv("HOME", account.c_str(), 1);
}

fsys::path ConfigHome() { return XdgOr("XDG_CONFIG_HOME", HomeFolder() / ".config"); }
fsys::path DataHome() { return XdgOr("XDG_DATA_HOME", HomeFolder() / ".local/share"); }

fsys::path UserDataFolderNative() { return Created(DataHome() / "qmv" / ProgramName()); }
std::string UserDataFolder() { return ToWindowsPath(UserDataFolderNative()); }

// Creates no folder, and the returned path may name a missing file.
std::string ProgramFileForRead(std::string_view name) {
    const std::string mine = Join(ToWindowsPath(DataHome() / "qmv" / ProgramName()), name);
    if (PathExists(mine)) return mine;
    return Join(ProgramFolder(), name);
}

std::string ProgramFileForWrite(std::string_view name) {
    const std::string path = Join(UserDataFolder(), name);
    const size_t cut = path.find_last_of('\\');
    // For "sub\a.txt" this makes "sub" under the data folder.
    if (cut != std::string::npos) MakeFolderPath(path.substr(0, cut));
    return path;
}

fsys::path WindowsFolderNative() { return Created(DataHome() / "qmv" / "windows"); }
std::string WindowsFolder() { return ToWindowsPath(WindowsFolderNative()); }
fsys::path SystemFolderNative() { return Created(DataHome() / "qmv" / "windows" / "system"); }
std::string SystemFolder() { return ToWindowsPath(SystemFolderNative()); }

}  // namespace plat
