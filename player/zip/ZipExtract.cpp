#include "zip/ZipExtract.h"

#include <zlib.h>

#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include <cerrno>
#include <cstring>

#include "bytes/ByteReader.h"
#include "foundation/FailureText.h"
#include "foundation/TextHelpers.h"
#include "fs/StagedFile.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "text/Cp1252.h"

namespace fsys = std::filesystem;

namespace {

constexpr size_t kMaxEntryName = 259;
constexpr size_t kMaxArchivePath = 260;
constexpr size_t kCopyBuffer = 8192;
// Unix file-type bits of an entry's mode.
constexpr unsigned kModeTypeMask = 0170000, kModeLink = 0120000;

constexpr plat::ResString kStrings[] = {
    {2140, "Der Entpackvorgang wurde abgebrochen!"},
    {2141, "Der Entpackvorgang wurde ordnungsgem\xE4\xDF beendet!"},
    {2142, "ZIP-Archiv entpacken... (Abbruch mit ESC)."},
    {2144, "ZIP-Archiv %s entpacken nach:"},
    {2145, "W\xE4hrend des Entpackvorgangs ist ein Fehler aufgetreten!"},
    {2152, "Die zum Erstellen des Archivs genutzte ZIP-Kompressionsmethode wird nicht unterst\xFCtzt!"},
    {29305, "Das ZIP-Archiv enth\xE4lt den unzul\xE4ssigen Eintrag \x84%s\x93 und wurde nicht entpackt."},
};

constexpr const char* kDamaged = "Das ZIP-Archiv ist besch\xE4" "digt.";
constexpr const char* kNoArchive = "Die Datei ist kein ZIP-Archiv oder besch\xE4" "digt.";
constexpr const char* kEmpty = "Das ZIP-Archiv ist leer.";
constexpr const char* kEncrypted = "Das ZIP-Archiv enth\xE4lt den verschl\xFCsselten Eintrag \x84%s\x93.";
// Bit 0 of an entry's flags: its data are encrypted.
constexpr unsigned kFlagEncrypted = 0x1;
// The end record: its signature, its size without the comment.
constexpr char kEndSignature[] = "PK\x05\x06";
constexpr size_t kEndRecord = 22;

// Notes where and why the run failed (the first failure counts) and returns code.
int32_t Fail(TUnzipRun* run, int32_t code, const std::string& path, const std::string& cause) {
    if (run && run->FailedPath.empty()) {
        run->FailedPath = path;
        run->Cause = cause;
    }
    return code;
}

// Creates each missing folder that a backslash at position 3 or later closes,
// noting each folder made and the one that could not be.
bool MakeFoldersOf(const std::string& path, TUnzipRun* run) {
    for (size_t i = 3; i < path.size(); ++i) {
        if (path[i] != '\\') continue;
        const std::string folder = path.substr(0, i);
        if (plat::IsFolder(folder)) continue;
        errno = 0;
        if (!plat::MakeFolder(folder)) {
            Fail(run, kUnzipFailed, folder, CauseText(errno ? errno : ENOTDIR));
            return false;
        }
        if (run) run->MadeFolders.push_back(folder);
    }
    return true;
}

std::string Text(uint32_t id) {
    for (const plat::ResString& s : kStrings)
        if (s.id == id) return s.text;
    return {};
}

std::string WithoutTrailingSeparators(std::string s) {
    while (s.size() > 3 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
    if (s.size() <= 3) {
        while (!s.empty() && (s.back() == '\\' || s.back() == '/')) s.pop_back();
    }
    return s;
}

std::string ShortName(const std::string& name) {
    const size_t sep = name.find_last_of("/\\");
    return sep == std::string::npos ? name : name.substr(sep + 1);
}

// The name as the entry will be written: the short name, or the whole name.
std::string UsedName(const std::string& name, bool withoutPaths) {
    return withoutPaths ? ShortName(name) : name;
}

bool IsLinkEntry(const unz_file_info64& info) {
    const unsigned system = unsigned(info.version >> 8);
    const unsigned mode = unsigned(info.external_fa >> 16);
    return system == 3 && (mode & kModeTypeMask) == kModeLink;
}

// A name that could leave the target folder or cannot be written as given.
bool IsUnsafeName(const std::string& used) {
    if (used.empty()) return false;
    if (used.size() > kMaxEntryName) return true;
    if (used[0] == '/' || used[0] == '\\' || plat::HasDrivePrefix(used)) return true;
    size_t start = 0;
    while (start <= used.size()) {
        const size_t end = used.find_first_of("/\\", start);
        const std::string part = used.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// The Unicode path of an Info-ZIP 0x7075 extra field, when it belongs to rawName.
bool UnicodePathField(const std::vector<unsigned char>& extra, const std::string& rawName, std::string& out) {
    const plat::ByteReader r(extra.data(), extra.size());
    size_t i = 0;
    while (i + 4 <= extra.size()) {
        const unsigned id = r.U16At(i);
        const size_t len = r.U16At(i + 2);
        if (i + 4 + len > extra.size()) return false;
        if (id == 0x7075 && len >= 5 && extra[i + 4] == 1) {
            const uint32_t crc = r.U32At(i + 5);
            const uLong own = crc32(0L, reinterpret_cast<const Bytef*>(rawName.data()), uInt(rawName.size()));
            if (crc != uint32_t(own)) return false;
            out.assign(reinterpret_cast<const char*>(extra.data() + i + 9), len - 5);
            return true;
        }
        i += 4 + len;
    }
    return false;
}

int64_t DeclaredSize(const unz_file_info64& info) { return int64_t(info.uncompressed_size); }

// True when every existing component from the target down to the output's
// folder is a real folder (no link leads elsewhere).
bool FoldersStayInside(const std::string& target, const std::string& relative) {
    std::string path = target;
    size_t start = 0;
    for (;;) {
        const size_t sep = relative.find('\\', start);
        if (sep == std::string::npos) return true;
        path += '\\';
        path += relative.substr(start, sep - start);
        start = sep + 1;
        const fsys::path native = plat::ToNativePath(path);
        if (native.empty()) return false;
        const plat::EntryKind kind = plat::QueryPathNative(native, false).kind;
        if (kind == plat::EntryKind::Missing) return true;  // the rest is still to be made
        if (kind != plat::EntryKind::Folder) return false;
    }
}

// A whole archive of no entries: the end record alone (with its comment), which
// minizip does not open.
bool IsEmptyArchive(const fsys::path& native) {
    const plat::EntryInfo entry = plat::QueryPathNative(native, true);
    if (entry.kind != plat::EntryKind::File || entry.size < int64_t(kEndRecord) ||
        entry.size > int64_t(kEndRecord) + 0xFFFF)
        return false;
    plat::FileHandle f = plat::OpenNativeFile(native, plat::NativeAccess{});
    unsigned char end[kEndRecord];
    if (!f || f.ReadAt(0, end, kEndRecord) != int64_t(kEndRecord)) return false;
    const plat::ByteReader r(end, kEndRecord);
    if (std::memcmp(end, kEndSignature, 4) != 0) return false;
    // Disk numbers, entry counts, folder size and offset all 0; the comment fills the rest.
    for (size_t i = 4; i < 20; ++i)
        if (end[i] != 0) return false;
    return int64_t(r.U16At(20)) == entry.size - int64_t(kEndRecord);
}

bool IsBelow(const fsys::path& inner, const fsys::path& root) {
    auto i = inner.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++i) {
        if (r->empty()) continue;
        if (i == inner.end() || *i != *r) return false;
    }
    return true;
}

}  // namespace

bool CurrentZipEntryName(unzFile zip, std::string& name, unz_file_info64* infoOut) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    std::string raw(info.size_filename, '\0');
    std::vector<unsigned char> extra(info.size_file_extra);
    if (unzGetCurrentFileInfo64(zip, &info, raw.data(), uLong(raw.size()),
                                extra.empty() ? nullptr : extra.data(), uLong(extra.size()), nullptr, 0) != UNZ_OK)
        return false;
    if (infoOut) *infoOut = info;
    if (raw.find('\0') != std::string::npos) return false;
    std::string unicode;
    if (UnicodePathField(extra, raw, unicode)) {
        if (!plat::IsCp1252Representable(unicode)) return false;
        name = plat::Utf8ToCp1252(unicode);
    } else if (info.flag & 0x800) {
        if (!plat::IsCp1252Representable(raw)) return false;
        name = plat::Utf8ToCp1252(raw);
    } else {
        name = raw;
    }
    return true;
}

bool MakePathFolders(const std::string& path) { return MakeFoldersOf(path, nullptr); }

void SetFileTimeFromDos(const std::string& path, uint32_t dosDateTime) {
    plat::SetFileModifiedFromDos(path, dosDateTime);
}

int32_t ExtractCurrentZipEntry(unzFile zip, int64_t total, const std::string& target, bool withoutPaths,
                               bool overwrite, TUnzipRun* run) {
    unz_file_info64 info{};
    std::string name;
    if (!CurrentZipEntryName(zip, name, &info)) return kUnzipFailed;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBuffer]);
    if (!buffer) return kUnzipNoMemory;
    if (ShortName(name).empty()) return kUnzipOk;

    std::string relative;
    ReplaceChar(UsedName(name, withoutPaths), relative, '/', '\\');
    const std::string root = WithoutTrailingSeparators(target);
    const std::string output = root + "\\" + relative;
    if (!FoldersStayInside(root, relative)) {
        if (run) run->RejectedEntry = name;
        return kUnzipUnsafeEntry;
    }
    if (!MakeFoldersOf(output, run)) return kUnzipFailed;
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) return kUnzipBadMethod;
    // Without a password its data cannot be had; the cause names it (the archive is the path).
    if (info.flag & kFlagEncrypted) {
        if (run && run->FailedPath.empty() && run->Cause.empty()) {
            run->Cause = kEncrypted;
            run->Cause.replace(run->Cause.find("%s"), 2, name);
        }
        return kUnzipFailed;
    }
    if (const int r = unzOpenCurrentFile(zip); r != UNZ_OK) return r;

    const fsys::path native = plat::ToNativePath(output);
    const fsys::path realRoot = plat::ResolvedPathNative(plat::ToNativePath(root));
    const fsys::path realFolder = native.empty() ? fsys::path() : plat::ResolvedPathNative(native.parent_path());
    if (native.empty() || realRoot.empty() || realFolder.empty() || !IsBelow(realFolder, realRoot)) {
        unzCloseCurrentFile(zip);
        if (run) run->RejectedEntry = name;
        return kUnzipUnsafeEntry;
    }
    const plat::EntryKind present = plat::QueryPathNative(native, false).kind;
    if (!overwrite && present != plat::EntryKind::Missing) return unzCloseCurrentFile(zip);

    // Written beside the old file and renamed over it when whole; a link in its place is refused.
    plat::StagedFile out;
    if (present == plat::EntryKind::Link || !out.Open(native, nullptr, plat::SpecialTarget::WriteInPlace)) {
        const std::string cause = CauseText(present == plat::EntryKind::Link ? ELOOP : errno);
        unzCloseCurrentFile(zip);
        return Fail(run, kUnzipFailed, output, cause);
    }
    const int64_t declared = DeclaredSize(info);
    int64_t written = 0;
    for (;;) {
        const int n = unzReadCurrentFile(zip, buffer.get(), unsigned(kCopyBuffer));
        if (n < 0) {
            unzCloseCurrentFile(zip);
            return kUnzipFailed;
        }
        if (n == 0) break;
        if (written + n > declared) {
            unzCloseCurrentFile(zip);
            return kUnzipFailed;
        }
        if (!out.File().Write(buffer.get(), size_t(n))) {
            const std::string cause = CauseText(errno);
            unzCloseCurrentFile(zip);
            return Fail(run, kUnzipWriteShort, output, cause);
        }
        written += n;
        if (run && run->EscapeDown && run->EscapeDown()) {
            unzCloseCurrentFile(zip);
            out.Commit();
            return kUnzipCancelled;
        }
        if (run && run->Progress) run->Progress(total, n);
    }
    if (written != declared) {
        unzCloseCurrentFile(zip);
        return kUnzipFailed;
    }
    // Programs stay executable (Unix modes of the entry).
    if ((info.version >> 8) == 3 && ((info.external_fa >> 16) & 0111)) out.SetPermissions(0755);
    const int r = unzCloseCurrentFile(zip);
    if (r != UNZ_OK) return r;
    if (!out.Commit()) return Fail(run, kUnzipFailed, output, CauseText(errno));
    SetFileTimeFromDos(output, uint32_t(info.dosDate));
    return kUnzipOk;
}

int32_t ExtractAllZipEntries(unzFile zip, const std::string& target, bool withoutPaths, bool overwrite,
                             TUnzipRun* run) {
    unz_global_info64 global{};
    if (const int r = unzGetGlobalInfo64(zip, &global); r != UNZ_OK) return r;

    // The size walk: every name is checked before anything is written.
    int64_t total = 0;
    int r = unzGoToFirstFile(zip);
    if (r != UNZ_OK && r != UNZ_END_OF_LIST_OF_FILE) return r;
    for (; r == UNZ_OK; r = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        std::string name;
        if (!CurrentZipEntryName(zip, name, &info)) {
            if (run) run->RejectedEntry = name;
            return kUnzipUnsafeEntry;
        }
        const bool folder = ShortName(name).empty();
        if (IsLinkEntry(info) || (!folder && IsUnsafeName(UsedName(name, withoutPaths)))) {
            if (run) run->RejectedEntry = name;
            return kUnzipUnsafeEntry;
        }
        total += DeclaredSize(info);
    }
    if (r != UNZ_END_OF_LIST_OF_FILE) return r;

    r = unzGoToFirstFile(zip);
    if (r == UNZ_END_OF_LIST_OF_FILE) return kUnzipOk;
    if (r != UNZ_OK) return r;
    for (;;) {
        if (const int32_t e = ExtractCurrentZipEntry(zip, total, target, withoutPaths, overwrite, run); e != 0)
            return e;
        r = unzGoToNextFile(zip);
        if (r == UNZ_END_OF_LIST_OF_FILE) return kUnzipOk;
        if (r != UNZ_OK) return r;
    }
}

int32_t ExtractZipArchive(const std::string& archive, const std::string& target, bool keepPaths, bool overwrite,
                          TUnzipRun* given) {
    TUnzipRun own;
    TUnzipRun* run = given ? given : &own;
    if (archive.empty()) return Fail(run, kUnzipFailed, archive, CauseText(ENOENT));
    if (archive.size() > kMaxArchivePath) return Fail(run, kUnzipFailed, archive, CauseText(ENAMETOOLONG));
    const fsys::path native = plat::ToNativePath(archive);
    if (native.empty()) return Fail(run, kUnzipFailed, archive, "Der Pfad liegt auf keinem Laufwerk.");
    errno = 0;
    const plat::EntryKind kind = plat::QueryPathNative(native, true).kind;
    if (kind == plat::EntryKind::Missing) return Fail(run, kUnzipFailed, archive, CauseText(errno ? errno : ENOENT));
    if (kind == plat::EntryKind::Folder) return Fail(run, kUnzipFailed, archive, CauseText(EISDIR));
    unzFile zip = unzOpen64(native.c_str());
    if (!zip) return Fail(run, kUnzipFailed, archive, IsEmptyArchive(native) ? kEmpty : kNoArchive);
    std::string folder = target;
    if (folder.empty()) {
        const size_t sep = archive.find_last_of("\\/");
        folder = sep == std::string::npos ? std::string(".") : archive.substr(0, sep + 1);
    }
    if (run && run->Progress) run->Progress(-1, -1);
    const int32_t result = ExtractAllZipEntries(zip, folder, !keepPaths, overwrite, run);
    if (run && run->Progress) run->Progress(-2, -2);
    unzClose(zip);
    if (result != kUnzipOk && result != kUnzipCancelled) {
        // The text of an unsupported method or a rejected entry says why.
        // A cause noted without a path is the archive's.
        const bool told = result == kUnzipBadMethod || result == kUnzipUnsafeEntry;
        if (run->FailedPath.empty()) {
            run->FailedPath = archive;
            if (run->Cause.empty() && !told)
                run->Cause = result == kUnzipNoMemory ? std::string("Zu wenig Arbeitsspeicher.") : std::string(kDamaged);
        }
        for (auto f = run->MadeFolders.rbegin(); f != run->MadeFolders.rend(); ++f) plat::RemoveFolder(*f);
    }
    return result;
}

std::string UnzipResultMessage(int32_t result, const std::string& rejected) {
    switch (result) {
    case kUnzipOk: return Text(2141);
    case kUnzipCancelled: return Text(2140);
    case kUnzipBadMethod: return Text(2152);
    case kUnzipUnsafeEntry: {
        std::string text = Text(29305);
        text.replace(text.find("%s"), 2, rejected);
        return text;
    }
    default: return Text(2145);
    }
}

std::string UnzipText(uint32_t id) { return Text(id); }

std::span<const plat::ResString> UnzipStrings() { return kStrings; }
