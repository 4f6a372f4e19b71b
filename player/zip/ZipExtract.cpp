#include "zip/ZipExtract.h"

#include "zip/ZipEntryPaths.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <cerrno>
#include <cstring>

#include "bytes/ByteReader.h"
#include "foundation/FailureText.h"
#include "foundation/TextHelpers.h"
#include "fs/NewFile.h"
#include "fs/SignalCleanup.h"
#include "fs/StagedFile.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "text/CaseMap.h"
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
// The largest entry unpacked: 2 GiB - 1.
constexpr uint64_t kMaxEntrySize = 0x7FFFFFFF;
constexpr const char* kTooLarge = "Der Eintrag ist zu gro\xDF (2 GiB oder mehr).";
constexpr const char* kNotRegular = "Die Datei ist keine gew\xF6hnliche Datei.";
constexpr const char* kReplacesArchive = "Der Eintrag w\xFCrde das ZIP-Archiv selbst ersetzen.";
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
        plat::NoteMadeFolder(plat::ToNativePath(folder).string());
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

bool IsLinkEntry(const TZipEntryInfo& info) {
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
    const auto field = ZipExtraField(extra, 0x7075);
    if (!field || field->Size() < 5 || field->U8At(0) != 1) return false;
    const uLong own = crc32(0L, reinterpret_cast<const Bytef*>(rawName.data()), uInt(rawName.size()));
    if (field->U32At(1) != uint32_t(own)) return false;
    out.assign(reinterpret_cast<const char*>(field->Data() + 5), field->Size() - 5);
    return true;
}

int64_t DeclaredSize(const TZipEntryInfo& info) { return int64_t(info.uncompressed_size); }

// A whole archive of no entries: the end record alone (with its comment), which
// is not opened as an archive.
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

}  // namespace

// What a run keeps from one entry to the next.
struct TUnzipState {
    std::string root;  // the target, without trailing separators
    bool rootReady = false;
    fsys::path rootNative;
    plat::NativeNameIndex names;
    // Folders below the target found to be real folders (or made), by their
    // path relative to it as the entries spell it: each is checked once a run.
    std::unordered_map<std::string, fsys::path> folders;
    // The last entry time converted (entries of one archive mostly share a few).
    uint32_t dosDate = 0;
    int64_t modified = -1;
    // While ExtractAllZipEntries runs, files that replace older ones wait here,
    // written whole, for one sync before they are renamed over them.
    bool batch = false;
    std::vector<std::unique_ptr<plat::StagedFile>> replacing;
    std::vector<std::string> replacingOutputs;
    // The names placed in each folder (native), whose leftovers of earlier
    // runs are removed when the run ends: one listing per folder.
    std::unordered_map<std::string, std::unordered_set<std::string>> placed;
    void Placed(const fsys::path& native) { placed[native.parent_path().string()].insert(native.filename().string()); }
};

namespace {

TUnzipState& StateOf(TUnzipRun* run, TUnzipState& local, const std::string& root) {
    TUnzipState* state = &local;
    if (run) {
        if (!run->State) run->State = std::make_shared<TUnzipState>();
        state = run->State.get();
    }
    if (state->root != root || !state->rootReady) {
        state->root = root;
        state->rootReady = false;
        state->folders.clear();
        state->names = plat::NativeNameIndex();
    }
    return *state;
}

// Makes the target's missing folders and notes its native path.
int32_t PrepareRoot(TUnzipState& state, TUnzipRun* run) {
    if (state.rootReady) return kUnzipOk;
    if (!MakeFoldersOf(state.root + "\\", run)) return kUnzipFailed;
    state.rootNative = plat::ToNativePath(state.root);
    if (state.rootNative.empty()) return Fail(run, kUnzipFailed, state.root, CauseText(ENOENT));
    state.rootReady = true;
    return kUnzipOk;
}

// The native folder of relative (backslashes; "" is the target). Every
// existing component must be a real folder (a link or a file there makes the
// entry unsafe: -202); missing ones are made and noted.
int32_t FolderOf(TUnzipState& state, const std::string& relative, TUnzipRun* run, fsys::path& out) {
    if (relative.empty()) {
        out = state.rootNative;
        return kUnzipOk;
    }
    if (const auto known = state.folders.find(relative); known != state.folders.end()) {
        out = known->second;
        return kUnzipOk;
    }
    const size_t sep = relative.rfind('\\');
    fsys::path parent;
    if (const int32_t r = FolderOf(state, sep == std::string::npos ? std::string() : relative.substr(0, sep), run, parent);
        r != kUnzipOk)
        return r;
    const std::string_view name = std::string_view(relative).substr(sep == std::string::npos ? 0 : sep + 1);
    if (name == "..") return kUnzipUnsafeEntry;
    if (name.empty() || name == ".") {
        out = parent;
    } else {
        out = state.names.Child(parent, name, false);
        errno = 0;
        const plat::EntryKind kind = plat::QueryPathNative(out, false).kind;
        if (kind == plat::EntryKind::Missing) {
            const std::string folder = state.root + "\\" + relative;
            std::string cause;
            if (errno != ENOENT || !plat::MakeFolderPathNative(out, &cause))
                return Fail(run, kUnzipFailed, folder, CauseText(errno ? errno : ENOTDIR));
            if (run) run->MadeFolders.push_back(folder);
            plat::NoteMadeFolder(out.string());
            state.names.Added(out, true);
        } else if (kind != plat::EntryKind::Folder) {
            return kUnzipUnsafeEntry;
        }
    }
    state.folders.emplace(relative, out);
    return kUnzipOk;
}

// Syncs the waiting replacements once and renames each over its old file, in
// the order written; gives result, or the first failure of these steps when
// result is 0. When one rename fails, every old file is as it was.
int32_t PlaceReplacements(TUnzipRun& run, int32_t result) {
    TUnzipState& state = *run.State;
    state.batch = false;
    int32_t placed = kUnzipOk;
    if (!state.replacing.empty()) {
        std::vector<fsys::path> folders;
        for (const auto& f : state.replacing) folders.push_back(f->Target().parent_path());
        std::string cause;
        if (!plat::SyncFileSystems(folders, &cause)) {
            placed = Fail(&run, kUnzipFailed, state.replacingOutputs.front(), CauseText(errno));
        } else {
            // A signal stops the run before the renames or after them, never
            // amid them; a run replacing files of these folders at once
            // renames its group before or after this one.
            plat::GroupLock lock;
            std::vector<fsys::path> targets;
            for (const auto& f : state.replacing) targets.push_back(f->Target());
            lock.Take(targets);
            plat::SignalsHeld held;
            // All or none: a rename that fails puts back the files replaced before it.
            std::vector<plat::StagedFile*> group;
            for (const auto& f : state.replacing) group.push_back(f.get());
            size_t failed = 0;
            if (!plat::CommitTogether(group, failed, nullptr)) {
                placed = Fail(&run, kUnzipFailed, state.replacingOutputs[failed], CauseText(errno));
            } else {
                for (const auto& f : state.replacing) state.Placed(f->Target());
            }
        }
    }
    state.replacing.clear();
    state.replacingOutputs.clear();
    for (const auto& [folder, names] : state.placed) plat::RemoveStaleTempsIn(folder, names);
    state.placed.clear();
    return result != kUnzipOk ? result : placed;
}

}  // namespace

bool CurrentZipEntryName(const TZipArchive& zip, std::string& name, TZipEntryInfo* infoOut) {
    const TZipEntryInfo& info = zip.Current();
    if (infoOut) *infoOut = info;
    const std::string& raw = info.rawName;
    if (raw.find('\0') != std::string::npos) return false;
    std::string unicode;
    // A name 1252 cannot hold is refused, shown with '?' for what it lacks.
    if (UnicodePathField(info.extra, raw, unicode)) {
        name = plat::Utf8ToCp1252(unicode);
        if (!plat::IsCp1252Representable(unicode)) return false;
    } else if (info.flag & 0x800) {
        name = plat::Utf8ToCp1252(raw);
        if (!plat::IsCp1252Representable(raw)) return false;
    } else {
        name = raw;
    }
    return true;
}

bool MakePathFolders(const std::string& path) { return MakeFoldersOf(path, nullptr); }

void SetFileTimeFromDos(const std::string& path, uint32_t dosDateTime) {
    plat::SetFileModifiedFromDos(path, dosDateTime);
}

int32_t ExtractCurrentZipEntry(TZipArchive& zip, int64_t total, const std::string& target, bool withoutPaths,
                               bool overwrite, TUnzipRun* run) {
    TZipEntryInfo info;
    std::string name;
    if (!CurrentZipEntryName(zip, name, &info)) return kUnzipFailed;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBuffer]);
    if (!buffer) return kUnzipNoMemory;
    if (ShortName(name).empty()) return kUnzipOk;

    const std::string relative = plat::ToBackslashes(UsedName(name, withoutPaths));
    const std::string root = WithoutTrailingSeparators(target);
    const std::string output = root + "\\" + relative;
    TUnzipState local;
    TUnzipState& state = StateOf(run, local, root);
    const size_t sep = relative.rfind('\\');
    fsys::path folder;
    int32_t made = PrepareRoot(state, run);
    if (made == kUnzipOk) made = FolderOf(state, sep == std::string::npos ? std::string() : relative.substr(0, sep), run, folder);
    if (made == kUnzipUnsafeEntry && run) run->RejectedEntry = name;
    if (made != kUnzipOk) return made;
    if (info.compression_method != kZipStored && info.compression_method != kZipDeflated) return kUnzipBadMethod;
    // Without a password its data cannot be had; the cause names it (the archive is the path).
    if (info.flag & kFlagEncrypted) {
        if (run && run->FailedPath.empty() && run->Cause.empty()) {
            run->Cause = kEncrypted;
            run->Cause.replace(run->Cause.find("%s"), 2, name);
        }
        return kUnzipFailed;
    }
    if (const int r = zip.OpenCurrentFile(); r != kZipOk) return r;

    const fsys::path native =
        state.names.Child(folder, std::string_view(relative).substr(sep == std::string::npos ? 0 : sep + 1), true);
    // A name the index knows to be free is not looked up again: the link of a
    // new file never replaces what may have come there meanwhile.
    const plat::EntryKind present =
        state.names.Absent(native) ? plat::EntryKind::Missing : plat::QueryPathNative(native, false).kind;
    if (!overwrite && present != plat::EntryKind::Missing) return zip.CloseCurrentFile();

    // A new file is made without a name and linked to it when whole; it needs
    // no sync, as no older file can be lost. A replacement is written beside the
    // old file and renamed over it when whole, synced first together with all
    // the run's others. A link in the output's place is refused.
    const bool replacing = present != plat::EntryKind::Missing;
    const bool executable = (info.version >> 8) == 3 && ((info.external_fa >> 16) & 0111);
    plat::UnnamedNewFile fresh;
    const bool unnamed = !replacing && fresh.Open(native, executable ? 0777 : 0666);
    auto staged = std::make_unique<plat::StagedFile>();
    plat::StagedFile& out = *staged;
    out.SetSync(replacing && !state.batch);
    out.SetRemoveStaleTemps(false);
    if (!unnamed &&
        (present == plat::EntryKind::Link || !out.Open(native, nullptr, plat::SpecialTarget::WriteInPlace))) {
        const std::string cause = CauseText(present == plat::EntryKind::Link ? ELOOP : errno);
        zip.CloseCurrentFile();
        return Fail(run, kUnzipFailed, output, cause);
    }
    plat::FileHandle& file = unnamed ? fresh.File() : out.File();
    // Puts the finished file in its place, or leaves it to the run's batch.
    auto place = [&]() {
        if (unnamed || !replacing) {
            if (unnamed ? !fresh.Commit() : !out.Commit()) return false;
            state.names.Added(native, false);
            state.Placed(native);
            return true;
        }
        if (!state.batch || out.InPlace()) {
            if (!out.Commit()) return false;
            state.Placed(native);
            return true;
        }
        if (!out.Finish()) return false;
        state.replacing.push_back(std::move(staged));
        state.replacingOutputs.push_back(output);
        return true;
    };
    const int64_t declared = DeclaredSize(info);
    int64_t written = 0;
    for (;;) {
        const int n = zip.ReadCurrentFile(buffer.get(), unsigned(kCopyBuffer));
        if (n < 0) {
            zip.CloseCurrentFile();
            return kUnzipFailed;
        }
        if (n == 0) break;
        if (!file.Write(buffer.get(), size_t(n))) {
            const std::string cause = CauseText(errno);
            zip.CloseCurrentFile();
            return Fail(run, kUnzipWriteShort, output, cause);
        }
        written += n;
        if (run && run->EscapeDown && run->EscapeDown()) {
            zip.CloseCurrentFile();
            // A new file keeps what was written of it; a file it would
            // replace stays as it was.
            if (!replacing || out.InPlace()) place();
            return kUnzipCancelled;
        }
        if (run && run->Progress) run->Progress(total, n);
    }
    if (written != declared) {
        zip.CloseCurrentFile();
        return kUnzipFailed;
    }
    // Programs stay executable (Unix modes of the entry); the entry's time is set on the open file.
    if (executable) {
        if (unnamed) file.SetPermissions(0755);
        else out.SetPermissions(0755);
    }
    if (state.dosDate != uint32_t(info.dosDate)) {
        state.dosDate = uint32_t(info.dosDate);
        state.modified = plat::DosDateTimeToUnix(state.dosDate);
    }
    if (state.modified >= 0 && (unnamed || !out.InPlace())) file.SetModified(state.modified);
    const int r = zip.CloseCurrentFile();
    if (r != kZipOk) return r;
    if (!place()) return Fail(run, kUnzipFailed, output, CauseText(errno));
    return kUnzipOk;
}

int32_t ExtractAllZipEntries(TZipArchive& zip, const std::string& target, bool withoutPaths, bool overwrite,
                             TUnzipRun* given) {
    TUnzipRun own;
    TUnzipRun* run = given ? given : &own;

    // The size walk: every name is checked before anything is written.
    int64_t total = 0;
    const fsys::path rootNative = plat::ToNativePath(WithoutTrailingSeparators(target));
    ZipEntryPaths paths(plat::QueryPathNative(rootNative, true).kind == plat::EntryKind::Folder ? rootNative : fsys::path());
    // Only an entry of the archive's name (ignoring case) is looked up as a path,
    // or every entry when the archive has further names (hard links).
    const std::string archiveName =
        run->Archive.empty() ? std::string() : plat::NativeNameTo1252(fsys::path(run->Archive).filename().string());
    const bool archiveLinked = !run->Archive.empty() && plat::HasHardLinks(run->Archive);
    const auto replacesArchive = [&](const std::string& used) {
        if (archiveName.empty() || (!archiveLinked && !plat::EqualsNoCase1252(ShortName(used), archiveName)))
            return false;
        const fsys::path native = plat::ToNativePath(WithoutTrailingSeparators(target) + "\\" + plat::ToBackslashes(used));
        return !native.empty() && plat::NameOneFile(native, run->Archive);
    };
    int r = zip.GoToFirstFile();
    if (r != kZipOk && r != kZipEndOfList) return r;
    for (; r == kZipOk; r = zip.GoToNextFile()) {
        TZipEntryInfo info;
        std::string name;
        if (!CurrentZipEntryName(zip, name, &info)) {
            run->RejectedEntry = name;
            return kUnzipUnsafeEntry;
        }
        const bool folder = ShortName(name).empty();
        if (IsLinkEntry(info) || (!folder && (IsUnsafeName(UsedName(name, withoutPaths)) ||
                                              (!withoutPaths && !paths.Add(name))))) {
            run->RejectedEntry = name;
            return kUnzipUnsafeEntry;
        }
        if (info.uncompressed_size > kMaxEntrySize || info.compressed_size > kMaxEntrySize) {
            run->RejectedEntry = name;
            if (run->Cause.empty()) run->Cause = kTooLarge;
            return kUnzipUnsafeEntry;
        }
        if (!folder && replacesArchive(UsedName(name, withoutPaths))) {
            run->RejectedEntry = name;
            if (run->Cause.empty()) run->Cause = kReplacesArchive;
            return kUnzipUnsafeEntry;
        }
        total += DeclaredSize(info);
    }
    if (r != kZipEndOfList) return r;

    r = zip.GoToFirstFile();
    if (r == kZipEndOfList) return kUnzipOk;
    if (r != kZipOk) return r;
    run->State = std::make_shared<TUnzipState>();
    run->State->batch = true;
    for (;;) {
        if (const int32_t e = ExtractCurrentZipEntry(zip, total, target, withoutPaths, overwrite, run); e != 0)
            return PlaceReplacements(*run, e);
        r = zip.GoToNextFile();
        if (r == kZipEndOfList) return PlaceReplacements(*run, kUnzipOk);
        if (r != kZipOk) return PlaceReplacements(*run, r);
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
    // A device, FIFO or socket is never read as an archive.
    if (kind != plat::EntryKind::File) return Fail(run, kUnzipFailed, archive, kNotRegular);
    // An archive that cannot be opened gets the system's cause, not "no archive".
    if (!plat::OpenNativeFile(native, plat::NativeAccess{})) return Fail(run, kUnzipFailed, archive, CauseText(errno));
    std::unique_ptr<TZipArchive> zip = TZipArchive::Open(native);
    if (!zip) return Fail(run, kUnzipFailed, archive, IsEmptyArchive(native) ? kEmpty : kNoArchive);
    run->Archive = native.string();
    std::string folder = target;
    if (folder.empty()) {
        const size_t sep = archive.find_last_of("\\/");
        folder = sep == std::string::npos ? std::string(".") : archive.substr(0, sep + 1);
    }
    if (run && run->Progress) run->Progress(-1, -1);
    const int32_t result = ExtractAllZipEntries(*zip, folder, !keepPaths, overwrite, run);
    if (run && run->Progress) run->Progress(-2, -2);
    zip.reset();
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
