/*
 * Refuses to replace a settings file that is write-protected, then hands the bytes to the atomic
 * write; a path with no file yet passes the check and is written as new.
 */
#include "store/SettingsFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "fs/FileOps.h"

namespace plat {

bool ReplaceSettingsFile(const std::filesystem::path& native, std::string_view bytes) {
    if (native.empty()) {
        errno = ENOENT;
        return false;
    }
    // stat follows links, so a link is judged by its target. The owner bit is tested besides
    // access(), which passes for root on a mode 444 file.
    struct stat st{};
    // the rename would replace it regardless of its permissions
    if (::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ((st.st_mode & S_IWUSR) == 0 || ::access(native.c_str(), W_OK) != 0)) {
        errno = EACCES;
        return false;
    }
    return WriteFileAtomicNative(native, bytes);
}

}  // namespace plat
