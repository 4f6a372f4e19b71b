/*
 * Finds the temporary folder and creates new files under unused names. A request comes with a
 * folder in Windows form, is translated to a native template, and mkostemps picks the name and
 * creates the file in one step; the name then goes back in Windows form. MakeTempFile runs the
 * same path on TempFolder() and closes the file before handing out its name.
 */
#include "fs/TempFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "fs/Path.h"

namespace plat {
namespace fsys = std::filesystem;

fsys::path TempFolderNative() {
    const char* t = std::getenv("TMPDIR");
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing, so it ends in
    // /tmp.
    if (t && *t == '/' && fsys::is_directory(t, ec)) return t;
    return "/tmp";
}

std::string TempFolder() { return ToWindowsPath(TempFolderNative()); }

FileHandle CreateTempFileIn(std::string_view winFolder, std::string_view prefix,
                            std::string_view suffix, std::string* outName) {
    // A separator could lead out of the folder, and a NUL would cut the name short in the C call.
    // The length 4 is given because the set itself holds a NUL, at which a plain literal would
    // end.
    auto bad = [](std::string_view s) {
        return s.find_first_of(std::string_view("\\/\0:", 4)) != std::string_view::npos;
    };
    if (bad(prefix) || bad(suffix)) return {};
    const fsys::path folder = ToNativePath(winFolder);
    if (folder.empty()) return {};
    const std::string nativePrefix = NameFrom1252(prefix);
    const std::string nativeSuffix = NameFrom1252(suffix);
    std::string tmpl = (folder / (nativePrefix + "XXXXXX" + nativeSuffix)).string();
    // The six X before the suffix are overwritten in tmpl itself, so tmpl holds the real name from
    // here on. The suffix length is that of the converted text, which may differ in bytes from the
    // one passed in.
    const int fd = ::mkostemps(tmpl.data(), int(nativeSuffix.size()), O_CLOEXEC);
    if (fd < 0) return {};
    if (outName) {
        std::string name(winFolder);
        // "K:" gets a backslash and "K:\" does not get a second one.
        if (!name.empty() && name.back() != '\\' && name.back() != '/') name += '\\';
        name += NativeNameTo1252(fsys::path(tmpl).filename().string());
        *outName = ToBackslashes(name);
    }
    return FileHandle(fd);
}

std::string MakeTempFile(std::string_view prefix, std::string_view suffix) {
    std::string name;
    FileHandle f = CreateTempFileIn(TempFolder(), prefix, suffix, &name);
    // name is filled in only after the file exists, so a failure gives an empty string.
    return f ? name : std::string();
}

}  // namespace plat
