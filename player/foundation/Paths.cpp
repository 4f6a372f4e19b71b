/*
 * Takes paths apart and rebuilds them, tests names, finds and creates files and folders, and
 * registers file types. Split is the base of the Extract functions and ReplaceExtension, which
 * join its parts in different ways. AddTrailingBackslash brings folders into one form before names
 * are appended to them. Most functions report failure by returning false, and some leave their out
 * string as it was, so callers have to test the result before using it. RegisterFileType and
 * FindAssociatedApp write and read the same layout of registry keys.
 */
#include "foundation/Paths.h"
#include "foundation/TextHelpers.h"

#include <algorithm>

#include <QCoreApplication>

#include "fs/CopyEngine.h"
#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "fs/TempFile.h"
#include "sys/StringTable.h"
#include "text/CaseMap.h"

namespace {
// Splitting and MakeDirectoryPath accept both slashes; AddTrailingBackslash and MakeRelativeDir
// look at backslashes only.
bool IsSep(char c) { return c == '\\' || c == '/'; }

// The C library's split of a path into drive, folder, name and extension.
struct SplitPath {
    // dir keeps its closing separator and ext its dot, so drive + dir + name + ext gives the path
    // back unchanged.
    std::string drive, dir, name, ext;
};

// The dot is searched only after the last separator, so dots in folder names don't count.
// "C:\a.b\song.tar.gz" gives "C:", "\a.b\", "song.tar" and ".gz". A name such as ".txt" has an
// empty name part and is all extension.
SplitPath Split(const std::string& path) {
    SplitPath s;
    size_t pos = 0;
    if (path.size() >= 2 && path[1] == ':') {
        s.drive = path.substr(0, 2);
        pos = 2;
    }
    size_t lastSep = std::string::npos;
    for (size_t i = pos; i < path.size(); ++i)
        if (IsSep(path[i])) lastSep = i;
    if (lastSep != std::string::npos) {
        s.dir = path.substr(pos, lastSep + 1 - pos);
        pos = lastSep + 1;
    }
    const std::string rest = path.substr(pos);
    const size_t dot = rest.rfind('.');
    if (dot == std::string::npos) {
        s.name = rest;
    } else {
        s.name = rest.substr(0, dot);
        s.ext = rest.substr(dot);
    }
    return s;
}


// "C:\data" gives 67 - 65 + 1 = 3. The result is a drive number only if the folder starts with a
// drive letter; an empty folder counts as C:.
int32_t DriveNumber(const std::string& folder) {
    if (folder.empty()) return 3;
    return plat::ToUpper1252(folder[0]) - 'A' + 1;
}

// Removes every quote in the text, not just an outer pair.
void RemoveQuotes(std::string& s) { s.erase(std::remove(s.begin(), s.end(), '"'), s.end()); }
}  // namespace

// A given restore folder replaces the current one as the place to return to, and SavedDrive
// follows it.
TChangeToPath::TChangeToPath(const char* restore, const std::string& target) {
    SavedFolder = plat::CurrentFolder();
    if (!SavedFolder.empty()) SavedDrive = DriveNumber(SavedFolder);
    if (restore) {
        SavedFolder = restore;
        SavedDrive = DriveNumber(SavedFolder);
    }
    std::string folder = target;
    // Brings the target to one closing backslash first, so that the next step has at most one to
    // remove: "C:\data\\" ends as "C:\data", and "C:" becomes the root "C:\".
    AddTrailingBackslash(folder);
    // A bare drive root stays a root; any other folder loses its backslash.
    if (!(folder.size() == 3 && folder[1] == ':') && folder.size() > 1) folder.pop_back();
    plat::SetCurrentFolder(folder);
}

TChangeToPath::~TChangeToPath() { plat::SetCurrentFolder(SavedFolder); }

// Leaves out unchanged on failure. "C:\data\" fails, and so does "C:\data\.txt", since its name
// part is empty.
bool ExtractFileName(const std::string& path, std::string& out) {
    if (path.empty()) return false;
    const SplitPath s = Split(path);
    if (s.name.empty()) return false;
    out = s.name + s.ext;
    return true;
}

// A folder alone is not enough: "\data\x.txt" fails for lack of a drive, while "C:x.txt" gives
// "C:".
bool ExtractFilePath(const std::string& path, std::string& out) {
    if (path.empty()) return false;
    const SplitPath s = Split(path);
    if (s.drive.empty()) return false;
    out = s.drive + s.dir;
    return true;
}

bool ExtractPathWithoutExtension(const std::string& path, std::string& out) {
    if (path.empty()) return false;
    const SplitPath s = Split(path);
    if (s.drive.empty()) return false;
    out = s.drive + s.dir + s.name;
    return true;
}

void ReplaceExtension(const std::string& path, std::string& out, const std::string& extension) {
    if (path.empty() || extension.empty()) return;
    const SplitPath s = Split(path);
    std::string r = s.drive + s.dir;
    if (!s.dir.empty() && !IsSep(r.back())) r += '\\';
    r += s.name;
    if (extension[0] != '.') r += '.';
    // out is written only here, after path has been used, so both may be the same string.
    // "C:\a\x.old" with "new" becomes "C:\a\x.new".
    out = r + extension;
}

// An empty folder becomes "\", which names a root; callers that can get an empty folder have to
// test for it first.
void AddTrailingBackslash(std::string& folder) {
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    folder += '\\';
}

bool MakeRelativeDir(std::string& folder) {
    folder = TrimBlanks(folder);
    if (folder.empty()) return false;
    if (folder.back() != '\\') folder += '\\';
    // Drops a single leading backslash. A folder of just "\" becomes empty here and still returns
    // true.
    if (folder[0] == '\\') folder.erase(0, 1);
    return true;
}

bool ContainsNoCase(const std::string& text, const std::string& part) {
    return plat::ToUpper1252(text).find(plat::ToUpper1252(part)) != std::string::npos;
}

// The match may lie inside the name, so "a.comments.txt" counts as executable because of ".com".
bool IsExecutableName(const std::string& name) {
    for (const char* ext : {".exe", ".pif", ".bat", ".com"})
        if (ContainsNoCase(name, ext)) return true;
    return false;
}

bool IsUrlOrRelativePath(const std::string& text) {
    if (text.find("://") != std::string::npos) return true;
    // Only ":\" marks an absolute path, so "C:/x" and "\\server\share" both return true.
    return text.find(":\\") == std::string::npos;
}

// The extension must include its dot and match as a whole; ".jpeg" is not in the list.
bool IsPictureExtension(const std::string& extension) {
    for (const char* ext : {".bmp", ".gif", ".pcd", ".pcx", ".tga", ".tif", ".jpg", ".wmf"})
        if (plat::EqualsNoCase1252(extension, ext)) return true;
    return false;
}

bool IsTextExtension(const std::string& extension) { return plat::EqualsNoCase1252(extension, ".txt"); }

bool FileExists(const char* path) {
    // A std::string must not be built from a null pointer, so this test comes first.
    if (!path) return false;
    const std::string p(path);
    if (p.empty() || p.size() > kMaxPath) return false;
    return plat::PathExists(p);
}

bool FileExists(const std::string& path) { return FileExists(path.c_str()); }

bool MakeDirectoryPath(const char* path) {
    if (!path) return false;
    const std::string p(path);
    if (p.size() > kMaxPath) return false;
    // Starts at 3 to step over "C:\". For "C:\a\b\x.txt" the separators at 4 and 6 make "C:\a" and
    // then "C:\a\b", parents before children. Folders made before a failure remain.
    for (size_t i = 3; i < p.size(); ++i) {
        if (!IsSep(p[i])) continue;
        const std::string folder = p.substr(0, i);
        if (!plat::IsFolder(folder) && !plat::MakeFolder(folder)) return false;
    }
    return true;
}

bool CopyFileTo(const char* source, const char* target, int, bool archive) {
    if (!source || !target) return false;
    // Tested before the copy, so that a file is never copied over itself. This early return also
    // skips the archive step.
    if (plat::SameFile(source, target)) return true;
    const bool ok = plat::CopyFileBytes(source, target, true);
    // Runs even after a failed copy if the target is a file; the result still tells only about the
    // copy.
    if (archive && plat::IsFile(target)) plat::MakeWritable(target);
    return ok;
}

bool CopyFileBytes(int source, int target, int64_t count) {
    if (count < 0) return false;
    static constexpr size_t kPiece = 65534;
    // The handles stay open: they belong to the caller.
    plat::FileHandle in(source), out(target);
    // Declared after in and out, so it is destroyed before them on every return and releases both
    // descriptors before the handles' own destructors run.
    struct Borrowed {
        plat::FileHandle& a;
        plat::FileHandle& b;
        ~Borrowed() { a.Release(); b.Release(); }
    } borrowed{in, out};
    std::vector<char> buffer(65535);
    while (count > 0) {
        // A count of 150000 is copied as 65534, 65534 and 18932 bytes. A short read ends the copy
        // with false, and the pieces already written stay in the target.
        const size_t want = size_t(std::min<int64_t>(count, kPiece));
        if (in.Read(buffer.data(), want) != int64_t(want)) return false;
        if (!out.Write(buffer.data(), want)) return false;
        count -= int64_t(want);
    }
    return true;
}

std::string GetProgramDir() {
    std::string folder = plat::ProgramFolder();
    // An empty folder must stay empty; AddTrailingBackslash would turn it into "\".
    if (folder.empty()) return folder;
    AddTrailingBackslash(folder);
    return folder;
}

// With UNBEN0.QMV and UNBEN1.QMV present, the result is UNBEN2.QMV. No file is created, so a
// second call made before the name is used returns the same name.
bool MakeUniqueFileName(std::string& out, const std::string& prefix, const std::string& extension) {
    std::string folder = plat::UserDataFolder();
    AddTrailingBackslash(folder);
    for (int counter = 0; counter <= 32766; ++counter) {
        std::string name = folder + prefix + std::to_string(counter) + extension;
        if (!plat::PathExists(name)) {
            out = std::move(name);
            return true;
        }
    }
    out.clear();
    return false;
}

bool MakeDefaultProjectName(std::string& out) {
    std::string prefix = plat::LoadResString(1018);
    if (prefix.empty()) prefix = "UNBEN";
    return MakeUniqueFileName(out, prefix, ".QMV");
}

bool MakeTempFileName(std::string& out, const std::string& prefix) {
    out = plat::MakeTempFile(prefix.substr(0, 3), ".tmp");
    return !out.empty();
}

bool MakeProjectTempFileName(std::string& out) { return MakeTempFileName(out, "QMV"); }

void GetTempFolder(std::string& out) {
    out = plat::TempFolder();
    AddTrailingBackslash(out);
}

// Joins the arguments because an unquoted path with blanks arrives in pieces: "C:\My" and
// "Files\a.qmv" become "C:\My Files\a.qmv". When the file does not exist, the result is false but
// out still holds the path.
bool GetCommandLineFile(const std::vector<std::string>& nativeArgs, std::string& out) {
    out.clear();
    if (nativeArgs.size() < 2) return false;
    std::string rest;
    for (size_t i = 1; i < nativeArgs.size(); ++i) {
        if (i > 1) rest += ' ';
        rest += nativeArgs[i];
    }
    rest.erase(0, std::min(rest.find_first_not_of(' '), rest.size()));
    RemoveQuotes(rest);
    if (rest.empty()) return false;
    out = plat::ToWindowsPath(std::filesystem::path(rest));
    return !out.empty() && FileExists(out);
}

bool GetCommandLineFile(std::string& out) {
    std::vector<std::string> args;
    // Without an application object args stays empty, and the call below clears out and returns
    // false.
    if (QCoreApplication::instance())
        for (const QString& a : QCoreApplication::arguments()) args.push_back(a.toStdString());
    return GetCommandLineFile(args, out);
}

// Takes the extension without its dot: "qmv" writes the keys ".qmv" and "qmv_auto_file". The first
// failure ends the work, and keys written before it remain.
bool RegisterFileType(const std::string& extension, const char* description, const std::string& command) {
    // The extension names one registry key: no empty name, no key path.
    if (extension.empty() || extension.find_first_of("\\/") != std::string::npos) return false;
    plat::Registry& reg = plat::Registry::Default();
    const std::string type = extension + "_auto_file";
    if (!reg.SetString(plat::HKey::ClassesRoot, "." + extension, "", type)) return false;
    if (!reg.CreateKey(plat::HKey::ClassesRoot, type)) return false;
    if (description && !reg.SetString(plat::HKey::ClassesRoot, type, "", description)) return false;
    // A path with blanks can reach the program as several arguments, which GetCommandLineFile
    // joins again.
    return reg.SetString(plat::HKey::ClassesRoot, type + "\\shell\\open\\command", "", command + " %1");
}

bool UnregisterFileType(const std::string& extension) {
    plat::Registry& reg = plat::Registry::Default();
    reg.DeleteKey(plat::HKey::ClassesRoot, "." + extension);
    // The type key has the subkeys shell\open\command, so it is deleted as a tree. The results of
    // both deletions are ignored.
    reg.DeleteKeyTree(plat::HKey::ClassesRoot, extension + "_auto_file");
    return true;
}

int32_t DeleteRegistryTree(plat::HKey root, const std::string& name) {
    if (name.empty()) return kRegBadKey;
    plat::Registry& reg = plat::Registry::Default();
    // Asked first so that a missing key gives kRegNotFound and not the code of a failed deletion.
    if (!reg.KeyExists(root, name)) return kRegNotFound;
    return reg.DeleteKeyTree(root, name) ? kRegOk : kRegWriteFault;
}

// Goes from the extension key, such as ".qmv", to its type name and from there to the type's open
// command.
bool FindAssociatedApp(const std::string& extensionKey, std::string& out) {
    out.clear();
    const plat::Registry& reg = plat::Registry::Default();
    const auto type = reg.GetString(plat::HKey::ClassesRoot, extensionKey, "");
    if (!type || type->empty()) return false;
    const auto command = reg.GetString(plat::HKey::ClassesRoot, *type + "\\shell\\open\\command", "");
    if (!command) return false;
    std::string cmd = command->substr(0, 256);
    // The patterns are tried in turn and only the first one found cuts the text. "C:\P\app.exe"
    // "%1" loses its last part here and its quotes below, leaving C:\P\app.exe.
    size_t cut = cmd.rfind(" \"%1\"");
    if (cut == std::string::npos) cut = cmd.rfind(" /dde");
    if (cut == std::string::npos) cut = cmd.rfind("%1");
    if (cut != std::string::npos) cmd.resize(cut);
    RemoveQuotes(cmd);
    out = cmd;
    return true;
}
