#include "install/InstallRun.h"

#include <QApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "actions/Progress.h"
#include "setupformats/InstallOptions.h"
#include "setupformats/Lzss.h"
#include "install/ProgrammManager.h"
#include "setupformats/SetupArchive.h"
#include "foundation/FailureText.h"
#include "foundation/Paths.h"
#include "foundation/TextHelpers.h"
#include "fs/Drives.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "fs/SignalCleanup.h"
#include "fs/StagedFile.h"
#include "store/Registry.h"
#include "sys/Clock.h"
#include "sys/CloseSignals.h"
#include "sys/MessageBox.h"
#include "text/CaseMap.h"

namespace fsys = std::filesystem;

namespace {

constexpr const char* kProgressText = "Fortschritt der Installation";
// Replacements placed together at most: a stop drops no more than these
// (an unlink each), a sync serves as many.
constexpr size_t kReplacementsTogether = 128;

const plat::ResString kStrings[] = {
    {29341, "Ung\xFCltiges Zielverzeichnis:\n"},
    {29342, "Unzul\xE4ssiger Name in SETUP.DAT:\n"},
    {29343, "Die Datei SETUP.DAT ist besch\xE4" "digt!"},
};

std::string Text(uint32_t id) {
    for (const auto& s : kStrings)
        if (s.id == id) return s.text;
    return {};
}

// The run's text (its closing line feed dropped), the file by its native path, the cause.
std::string Failure(std::string text, const std::string& winPath, const std::string& cause = {}) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return FailureMessage(text, ShownPath(winPath), cause);
}

// The cause of the call that just failed; fallback when it left none.
std::string LastCause(int code, const char* fallback) { return code ? CauseText(code) : std::string(fallback); }

void InsertSorted(std::vector<std::string>& list, std::string s) {
    list.insert(std::upper_bound(list.begin(), list.end(), s), std::move(s));
}

void ShowInstallProgress(int32_t percent) { ShowProgress(percent, kProgressText); }

// The target: blanks off, exactly one trailing backslash.
void TrimTarget(std::string& target) {
    target.erase(0, target.find_first_not_of(' ') == std::string::npos ? target.size() : target.find_first_not_of(' '));
    target.erase(target.find_last_not_of(' ') + 1);
    if (!target.empty()) AddTrailingBackslash(target);
}

// Everything a run holds until it returns: the busy mark, the cursor, the
// capture and the codec go back on every path.
struct RunScope {
    TInstallStructKey* set;
    std::string name;
    bool cursor = false;

    ~RunScope() {
        if (cursor) QApplication::restoreOverrideCursor();
        if (int i = FindInstallSet(name); i >= 0 && InstallSets()[size_t(i)].get() == set) {
            set->Busy = 0;
            set->RanTo = plat::timeGetTime();
        }
    }
};

// The last installed path that holds program (upper case), or "".
std::string FindProgram(const std::vector<std::string>& installed, const std::string& program) {
    std::string found;
    for (const std::string& path : installed)
        if (FindSubString(path.c_str(), program.c_str(), 0, 0) >= 0) found = path;
    return found;
}

bool Inside(const fsys::path& inner, const fsys::path& outer, bool allowEqual) {
    const fsys::path a = plat::ResolvedPathNative(inner, true);
    if (a.empty()) return false;
    const fsys::path b = plat::ResolvedPathNative(outer, true);
    if (b.empty()) return false;
    const auto rel = a.lexically_relative(b);
    if (rel.empty()) return false;
    if (rel == ".") return allowEqual;
    return *rel.begin() != "..";
}

// A link in place of the file, even one to nothing, would be followed on writing.
bool IsLink(const fsys::path& native) { return plat::QueryPathNative(native, false).kind == plat::EntryKind::Link; }

void MakeExecutableWhenProgram(const fsys::path& native) {
    plat::FileHandle f = plat::OpenNativeFile(native, {});
    if (!f) return;
    unsigned char head[4] = {};
    const int64_t n = f.Read(head, 4);
    f.Close();
    const bool script = n >= 2 && head[0] == '#' && head[1] == '!';
    const bool elf = n == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
    if (!script && !elf) return;
    const plat::EntryInfo info = plat::QueryPathNative(native, true);
    if (info.kind == plat::EntryKind::File) plat::SetPermissionsNative(native, info.perm | 0111);
}

}  // namespace

std::span<const plat::ResString> InstallStrings() { return kStrings; }

const std::string& CommandPath(const std::string& path, bool) {
    static std::string result;
    result = '"' + path + '"';
    return result;
}

std::string FileDateText(int64_t seconds) {
    const std::time_t t = std::time_t(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    const int hour = tm.tm_hour > 12 ? tm.tm_hour - 12 : tm.tm_hour;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %d:%02d:%02d %s", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                  hour, tm.tm_min, tm.tm_sec, tm.tm_hour >= 12 ? "pm" : "am");
    return buf;
}

std::string InstallTargetProblem(const std::string& target) {
    if (target.empty() || !plat::HasDrivePrefix(target)) return "Der Pfad nennt kein Laufwerk.";
    const auto home = plat::DriveRoot('C');
    const fsys::path native = plat::ToNativePath(target);
    if (native.empty())
        return std::string("Das Laufwerk ") + plat::DriveLetterOf(target) + ": ist keinem Ordner zugeordnet.";
    if (!home || !Inside(native, *home, false))
        return "Installiert wird nur in einen Ordner unterhalb des Home-Ordners" +
               (home ? " " + ShownNativePath(*home) : std::string()) + ".";
    return {};
}

bool IsAllowedInstallTarget(const std::string& target) { return InstallTargetProblem(target).empty(); }

namespace {

// One run of an installation set, step by step; a step that stops the run has
// told the user why and returns false.
class Installation {
public:
    Installation(TInstallStructKey* set, const std::string& name, const std::string& appTitle)
        : scope_{set, name}, set_(set), o_(set->Options), appTitle_(appTitle) {}
    void Run();

private:
    std::string& Target() { return o_.TargetFolder; }
    void Message(const std::string& text, uint32_t icon = 0);
    // A message that also ends the progress bar.
    void Fail(const std::string& text);
    bool CheckArchiveAndTarget();
    bool ReadLayout();
    bool ExtractFiles();
    bool FolderOf(const std::string& full, const std::string& folderPath, const fsys::path& targetNative,
                  fsys::path& folder);
    void FailLinkOut(const std::string& winFolder, const fsys::path& targetNative);
    bool MakeTarget();
    bool ExtractMember(const std::string& folderPath, const TSetupMember& member, const fsys::path& targetNative);
    bool PlaceReplacements(bool report);
    void DropReplacements();
    void RemoveLeftovers();
    void RegisterAssociations();
    void CreateProgramGroup();
    bool WriteUninstallIni();

    RunScope scope_;  // released last
    TInstallStructKey* set_;
    TInstallOptionen& o_;
    const std::string& appTitle_;
    std::string archive_;
    TSetupArchive layout_;
    std::unique_ptr<TProzLZSS> codec_;
    std::vector<std::string> installedFiles_, installedFolders_;
    struct InstalledFile {
        std::string upper;
        fsys::path native;
    };
    std::vector<InstalledFile> installed_;
    // Members written whole beside the files they replace, waiting for one
    // sync of them all (or of kReplacementsTogether) before their renames.
    struct Replacement {
        std::string temp, full;
        fsys::path native;
    };
    std::vector<Replacement> pending_;
    // Native folders and the names of the files replaced in them.
    std::map<fsys::path, std::unordered_set<std::string>> replaced_;
    // The folders of the run's files (Windows form, with the closing
    // backslash), each checked once, and the names in them.
    std::unordered_map<std::string, fsys::path> folders_;
    plat::NativeNameIndex names_;
    std::unique_ptr<TProgrammManager> manager_;
};

void Installation::Run() {
    TrimTarget(Target());
    if (!CheckArchiveAndTarget()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    scope_.cursor = true;
    if (!ReadLayout()) return;
    // A close asked for (a signal) ends the run amid a member.
    codec_ = std::make_unique<TProzLZSS>(true, layout_.Total, ShowInstallProgress, plat::CloseAsked);
    if (!codec_->OpenInput(archive_.c_str(), -1)) return;
    if (!ExtractFiles()) return;
    RegisterAssociations();
    if (o_.CreateGroup != 0) CreateProgramGroup();
    codec_.reset();
    if (!MakeTarget() || !WriteUninstallIni()) return;
    Message("Die Installation wurde abgeschlossen.", plat::MB_ICONINFORMATION);
    manager_.reset();
    ShowProgress(100, kProgressText);
}

// The wait cursor is lifted while a box waits for the user.
void Installation::Message(const std::string& text, uint32_t icon) {
    if (scope_.cursor) QApplication::restoreOverrideCursor();
    plat::MessageBox(nullptr, text, appTitle_, plat::MB_OK | icon);
    if (scope_.cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void Installation::Fail(const std::string& text) {
    Message(text);
    ShowProgress(100, kProgressText);
}

// SETUP.DAT beside the set's source and a target the run may write to.
bool Installation::CheckArchiveAndTarget() {
    if (!ExtractFilePath(set_->SourcePath, archive_)) archive_.clear();
    archive_ += "SETUP.DAT";
    if (!FileExists(archive_)) {
        errno = 0;
        plat::QueryPath(archive_, true);
        Message(Failure("Kann Datei SETUP.DAT nicht finden!", archive_, LastCause(errno, "")));
        return false;
    }
    const std::string& target = Target();
    if (const std::string problem = InstallTargetProblem(target); !problem.empty()) {
        // A target without drive is shown as it was given.
        Message(plat::HasDrivePrefix(target) ? Failure(Text(29341), target, problem)
                                             : Failure(Text(29341) + target, "", problem));
        return false;
    }
    return true;
}

// The whole layout first: nothing is written from a damaged archive.
bool Installation::ReadLayout() {
    std::string badName;
    std::FILE* f = plat::OpenStreamNative(plat::ToNativePath(archive_), "rb");
    if (!f) {
        Message(Failure("Kann Datei SETUP.DAT nicht lesen!", archive_, LastCause(errno, "")));
        return false;
    }
    const SetupWalk walk = WalkSetupArchive(f, layout_, &badName);
    std::fclose(f);
    if (walk == SetupWalk::Damaged) {
        Message(Failure(Text(29343), archive_));
        return false;
    }
    if (walk == SetupWalk::BadName) {
        Message(Text(29342) + badName);
        return false;
    }
    return true;
}

bool Installation::ExtractFiles() {
    const fsys::path targetNative = plat::ToNativePath(Target());
    for (const TSetupFolder& folder : layout_.Folders) {
        std::string folderPath = Target();
        const std::string trimmed = TrimFolderName(folder.Name);
        if (!trimmed.empty()) folderPath += trimmed + "\\";
        InsertSorted(installedFolders_, folderPath);
        for (const TSetupMember& member : folder.Files)
            if (plat::CloseAsked() || !ExtractMember(folderPath, member, targetNative)) {
                // A stop ends at once: the waiting replacements go, their
                // old files stay. After a failure (told already) they are placed.
                if (plat::CloseAsked()) {
                    ShowProgress(100, kProgressText);
                    DropReplacements();
                } else {
                    PlaceReplacements(false);
                }
                RemoveLeftovers();
                return false;
            }
    }
    const bool placed = PlaceReplacements(true);
    RemoveLeftovers();
    if (!placed) return false;
    // Kept in arrival order while the run adds to it; equal ones stay side by side.
    std::stable_sort(installed_.begin(), installed_.end(),
                     [](const InstalledFile& a, const InstalledFile& b) { return a.upper < b.upper; });
    for (const InstalledFile& f : installed_) installedFiles_.push_back(f.upper);
    return true;
}

// The waiting replacements synced together (one syncfs, not one fsync a
// file) and renamed over their old files in the order written, signals held
// back meanwhile. When the sync or a rename fails the files not yet renamed
// stay as they were and their temporaries go; report tells the failure.
bool Installation::PlaceReplacements(bool report) {
    if (pending_.empty()) return true;
    std::vector<Replacement> pending;
    pending.swap(pending_);
    std::vector<fsys::path> folders;
    for (const Replacement& r : pending) folders.push_back(r.native.parent_path());
    errno = 0;
    size_t done = 0;
    int code = plat::SyncFileSystems(folders) ? 0 : errno;
    if (code == 0) {
        plat::SignalsHeld held;
        for (; done < pending.size(); ++done) {
            std::error_code error;
            fsys::rename(pending[done].temp, pending[done].native, error);
            if (error) {
                code = error.value();
                break;
            }
            replaced_[pending[done].native.parent_path()].insert(pending[done].native.filename().string());
        }
    }
    if (done == pending.size()) return true;
    for (size_t i = done; i < pending.size(); ++i) plat::RemoveFileNative(pending[i].temp);
    if (report && !plat::CloseAsked())
        Fail(Failure("Fehler beim Schreiben der Datei:", pending[done].full, LastCause(code, "")));
    return false;
}

void Installation::DropReplacements() {
    for (const Replacement& r : pending_) plat::RemoveFileNative(r.temp);
    pending_.clear();
}

// What killed earlier runs left beside the files this run replaced, each
// folder read once.
void Installation::RemoveLeftovers() {
    for (const auto& [folder, names] : replaced_) plat::RemoveStaleTempsIn(folder, names);
    replaced_.clear();
}

// The native folder that full (a file's path) lies in, its missing folders
// made. Each folder is checked once a run (no link leads it out of the
// target); its names are then matched from one listing.
bool Installation::FolderOf(const std::string& full, const std::string& folderPath, const fsys::path& targetNative,
                            fsys::path& folder) {
    const std::string winFolder = full.substr(0, full.find_last_of("\\/") + 1);
    if (const auto known = folders_.find(winFolder); known != folders_.end()) {
        folder = known->second;
        return true;
    }
    // A link inside the target must not lead a folder or the file out of it;
    // a link in the file's place is named as such, with its path.
    if (IsLink(plat::ToNativePath(full))) {
        Fail(Failure("Fehler beim Schreiben der Datei:", full, CauseText(ELOOP)));
        return false;
    }
    if (!Inside(plat::ToNativePath(full), targetNative, false)) {
        FailLinkOut(winFolder, targetNative);
        return false;
    }
    errno = 0;
    if (!MakeDirectoryPath(full.c_str())) {
        Fail(Failure("Fehler bei Erzeugen des Verzeichnisses:", folderPath,
                     LastCause(errno, full.size() > kMaxPath ? "Der Pfad ist zu lang." : "")));
        return false;
    }
    folder = plat::ToNativePath(winFolder);
    if (folder.empty() || !Inside(folder, targetNative, true)) {
        FailLinkOut(winFolder, targetNative);
        return false;
    }
    folders_.emplace(winFolder, folder);
    return true;
}

// The names in SETUP.DAT are checked already: a folder on the way leaves the
// target only through a link. The first such folder is named.
void Installation::FailLinkOut(const std::string& winFolder, const fsys::path& targetNative) {
    std::string folder = Target();
    for (size_t at = folder.size(); at < winFolder.size();) {
        const size_t end = winFolder.find_first_of("\\/", at);
        folder = winFolder.substr(0, end == std::string::npos ? winFolder.size() : end + 1);
        if (!Inside(plat::ToNativePath(folder), targetNative, true)) break;
        at = folder.size();
    }
    Fail(Failure("Fehler bei Erzeugen des Verzeichnisses:", folder,
                 "Der Ordner ist ein Verweis, der aus dem Zielverzeichnis hinausf\xFChrt."));
}

// The target folder itself, for a set without files: Uninstall.ini goes there.
bool Installation::MakeTarget() {
    fsys::path folder;
    return FolderOf(Target() + "Uninstall.ini", Target(), plat::ToNativePath(Target()), folder);
}

// One file: its folders made, its bytes decoded; a file left half written is removed.
bool Installation::ExtractMember(const std::string& folderPath, const TSetupMember& member,
                                 const fsys::path& targetNative) {
    const std::string full = folderPath + member.Name;
    fsys::path folder;
    if (!FolderOf(full, folderPath, targetNative, folder)) return false;
    const fsys::path native = names_.Child(folder, std::string_view(full).substr(full.find_last_of("\\/") + 1), true);
    const plat::EntryKind kind = names_.Absent(native) ? plat::EntryKind::Missing : plat::QueryPathNative(native, false).kind;
    if (kind == plat::EntryKind::Link) {
        Fail(Failure("Fehler beim Schreiben der Datei:", full, CauseText(ELOOP)));
        return false;
    }
    std::fseek(codec_->Input(), long(member.Offset), SEEK_SET);
    // A file that is there already is replaced only by a whole one: the
    // member goes under a temporary name beside it first.
    const bool replaces = kind == plat::EntryKind::File;
    std::string temp;
    errno = 0;
    if (replaces && !plat::ReserveTempBeside(native, temp)) {
        Fail(Failure("Fehler beim Schreiben der Datei:", full, LastCause(errno, "")));
        return false;
    }
    errno = 0;
    const bool opened = codec_->OpenOutputNative(replaces ? fsys::path(temp) : native, -1);
    if (opened && !replaces) names_.Added(native, false);
    std::string cause = opened ? "" : LastCause(errno, "");
    if (opened && !codec_->LzssDecode(codec_->Input(), codec_->Output())) {
        const bool written = !std::ferror(codec_->Output());
        cause = written ? Text(29343) : LastCause(errno, "");
    }
    // Whole before it waits for its place (PlaceReplacements syncs it).
    if (opened && cause.empty() && std::fflush(codec_->Output()) != 0) cause = LastCause(errno, "");
    codec_->CloseOutput();
    if (!opened || !cause.empty()) {
        if (replaces) plat::RemoveFileNative(temp);
        else if (opened) plat::RemoveFileNative(native);
        // The program ends: no box waits for the user.
        if (!plat::CloseAsked()) Fail(Failure("Fehler beim Schreiben der Datei:", full, cause));
        return false;
    }
    MakeExecutableWhenProgram(replaces ? fsys::path(temp) : native);
    installed_.push_back({plat::ToUpper1252(full), native});
    if (replaces) pending_.push_back({temp, full, native});
    return pending_.size() < kReplacementsTogether || PlaceReplacements(true);
}

// Each extension with the installed program that holds its program name.
void Installation::RegisterAssociations() {
    for (TVerknuepfung& v : o_.Associations) {
        plat::ToUpper1252InPlace(v.ProgramName);
        const std::string program = FindProgram(installedFiles_, v.ProgramName);
        const std::string failure = "Fehler bei Verkn\xFCpfung der Dateiendung:\n" + v.Extension + " mit:\n" + v.ProgramName;
        if (program.empty()) {
            Message(failure);
            continue;
        }
        UnregisterFileType(v.Extension);
        if (RegisterFileType(v.Extension, v.Description.c_str(), CommandPath(program, true))) continue;
        // A registry file that could not be written is named with its cause.
        const plat::Registry& reg = plat::Registry::Default();
        if (reg.LastWriteCode() != 0)
            Message(FailureMessage(failure, ShownNativePath(reg.LastWriteFile()), CauseText(reg.LastWriteCode())));
        else
            Message(failure);
    }
}

// The program group with an item per installed program (and the uninstaller's, when asked).
void Installation::CreateProgramGroup() {
    manager_ = std::make_unique<TProgrammManager>(appTitle_);
    manager_->GroupName = o_.GroupName;
    for (TProgrammItem& item : o_.ProgramItems) {
        plat::ToUpper1252InPlace(item.ProgramName);
        const std::string program = FindProgram(installedFiles_, item.ProgramName);
        if (program.empty()) {
            Message("Fehler bei Erzeugung des Programmeintrags:\n" + item.Title + " mit:\n" + item.ProgramName);
            continue;
        }
        manager_->AddItem({CommandPath(program, false), item.Title, ""});
    }
    if (o_.Flags & kInstallUninstallItem)
        manager_->AddItem({CommandPath(Target() + "Uninstall.exe", false), o_.GroupName + " Deinstallation", ""});
    manager_->CreateGroup();
}

// Uninstall.ini in the target: the deletion mode, the files with their dates,
// the folders, the group and the extensions. Made whole in memory and written
// under a temporary name, so a failed write keeps the file that was there.
bool Installation::WriteUninstallIni() {
    const std::string& target = Target();
    const std::string ini = target + "Uninstall.ini";
    // Every section and key is new and comes in order: the text is made in one
    // pass as the profile functions leave it (a blank line between sections),
    // not by a look-up of the section's keys for each one.
    std::string record, section;
    auto put = [&](const std::string& s, const std::string& key, const std::string& value) {
        // A value that would break its line is left out, as the profile functions do.
        if (value.find_first_of("\r\n") != std::string::npos) return;
        if (s != section) {
            if (!record.empty()) record += "\r\n";
            record += "[" + s + "]\r\n";
            section = s;
        }
        record += key + "=" + value + "\r\n";
    };
    int mode = 2;
    if (o_.Flags & kInstallDelMode0) mode = 0;
    if (o_.Flags & kInstallDelMode1) mode = 1;
    if (o_.Flags & kInstallDelMode2) mode = 2;
    put("DELMODE", "MODE", std::to_string(mode));
    put("TARGET", "PATH", target);
    put("FILES", "NUMFILES", std::to_string(installedFiles_.size()));
    int k = 0;
    // Each file by the native path it was written to: its upper-case name
    // would be matched against its folder's listing again.
    for (const InstalledFile& file : installed_) {
        struct stat st{};
        if (file.upper.size() > kMaxPath || ::stat(file.native.c_str(), &st) != 0) continue;
        put("FILES", "FILE" + std::to_string(k), file.upper);
        put("FILES", "FILEDATE" + std::to_string(k), FileDateText(int64_t(st.st_mtim.tv_sec)));
        ++k;
    }
    put("DIRS", "NUMDIRS", std::to_string(installedFolders_.size()));
    for (size_t i = 0; i < installedFolders_.size(); ++i)
        put("DIRS", "DIR" + std::to_string(i), installedFolders_[i]);
    if (o_.CreateGroup != 0) put("GROUPNAME", "NAME", o_.GroupName);
    put("EXT", "NUMEXT", std::to_string(o_.Associations.size()));
    for (size_t i = 0; i < o_.Associations.size(); ++i)
        put("EXT", "EXT" + std::to_string(i), o_.Associations[i].Extension);
    // A link in its place is not written through: it could lead out of the target.
    if (IsLink(plat::ToNativePath(ini))) {
        Fail(Failure("Fehler beim Schreiben der Datei:", ini, CauseText(ELOOP)));
        return false;
    }
    errno = 0;
    if (plat::WriteFileAtomic(ini, record)) return true;
    Fail(Failure("Fehler beim Schreiben der Datei:", ini, LastCause(errno, "")));
    return false;
}

}  // namespace

void RunInstallation(const std::string& name, const std::string& appTitle, std::optional<uint32_t> due) {
    const int index = FindInstallSet(name);
    if (index < 0) return;
    TInstallStructKey* set = InstallSets()[size_t(index)].get();
    if (set->Busy) return;
    // Due while the last run waited: that run was busy then.
    if (due && set->Ran && int32_t(*due - set->RanFrom) >= 0 && int32_t(set->RanTo - *due) >= 0) return;
    set->Busy = 1;
    set->Ran = true;
    set->RanFrom = set->RanTo = plat::timeGetTime();
    Installation(set, name, appTitle).Run();
}
