#include "install/InstallRun.h"

#include <QApplication>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>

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
#include "store/Profile.h"
#include "sys/MessageBox.h"
#include "text/CaseMap.h"

namespace fsys = std::filesystem;

namespace {

constexpr const char* kProgressText = "Fortschritt der Installation";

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

// Everything a run holds until it returns: the busy mark, the cursor, the
// capture and the codec go back on every path.
struct RunScope {
    TInstallStructKey* set;
    std::string name;
    bool cursor = false;

    ~RunScope() {
        if (cursor) QApplication::restoreOverrideCursor();
        if (int i = FindInstallSet(name); i >= 0 && InstallSets()[size_t(i)].get() == set) set->Busy = 0;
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

void MakeExecutableWhenProgram(const std::string& winPath) {
    const fsys::path native = plat::ToNativePath(winPath);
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

void RunInstallation(const std::string& name, const std::string& appTitle) {
    const int index = FindInstallSet(name);
    if (index < 0) return;
    TInstallStructKey* set = InstallSets()[size_t(index)].get();
    if (set->Busy) return;
    set->Busy = 1;
    RunScope scope{set, name};
    TInstallOptionen& o = set->Options;
    // The wait cursor is lifted while a box waits for the user.
    auto message = [&](const std::string& text, uint32_t icon = 0) {
        if (scope.cursor) QApplication::restoreOverrideCursor();
        plat::MessageBox(nullptr, text, appTitle, plat::MB_OK | icon);
        if (scope.cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
    };

    // The target: blanks off, exactly one trailing backslash.
    std::string& target = o.TargetFolder;
    target.erase(0, target.find_first_not_of(' ') == std::string::npos ? target.size() : target.find_first_not_of(' '));
    target.erase(target.find_last_not_of(' ') + 1);
    if (!target.empty()) AddTrailingBackslash(target);

    std::string archive;
    if (!ExtractFilePath(set->SourcePath, archive)) archive.clear();
    archive += "SETUP.DAT";
    if (!FileExists(archive)) {
        errno = 0;
        plat::QueryPath(archive, true);
        message(Failure("Kann Datei SETUP.DAT nicht finden!", archive, LastCause(errno, "")));
        return;
    }
    if (const std::string problem = InstallTargetProblem(target); !problem.empty()) {
        // A target without drive is shown as it was given.
        message(plat::HasDrivePrefix(target) ? Failure(Text(29341), target, problem)
                                             : Failure(Text(29341) + target, "", problem));
        return;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    scope.cursor = true;

    // The whole layout first: nothing is written from a damaged archive.
    TSetupArchive layout;
    std::string badName;
    {
        std::FILE* f = plat::OpenStreamNative(plat::ToNativePath(archive), "rb");
        if (!f) {
            message(Failure("Kann Datei SETUP.DAT nicht lesen!", archive, LastCause(errno, "")));
            return;
        }
        const SetupWalk walk = WalkSetupArchive(f, layout, &badName);
        std::fclose(f);
        if (walk == SetupWalk::Damaged) {
            message(Failure(Text(29343), archive));
            return;
        }
        if (walk == SetupWalk::BadName) {
            message(Text(29342) + badName);
            return;
        }
    }

    auto codec = std::make_unique<TProzLZSS>(true, layout.Total, ShowInstallProgress);
    if (!codec->OpenInput(archive.c_str(), -1)) return;
    const fsys::path targetNative = plat::ToNativePath(target);
    std::vector<std::string> installedFiles, installedFolders;
    auto fail = [&](const std::string& text) {
        message(text);
        ShowProgress(100, kProgressText);
    };
    for (const TSetupFolder& folder : layout.Folders) {
        std::string folderPath = target;
        const std::string trimmed = TrimFolderName(folder.Name);
        if (!trimmed.empty()) folderPath += trimmed + "\\";
        InsertSorted(installedFolders, folderPath);
        for (const TSetupMember& member : folder.Files) {
            const std::string full = folderPath + member.Name;
            // A link inside the target must not lead a folder or the file out of it.
            if (!Inside(plat::ToNativePath(full), targetNative, false) || IsLink(plat::ToNativePath(full))) {
                fail(Text(29342) + member.Name);
                return;
            }
            errno = 0;
            if (!MakeDirectoryPath(full.c_str())) {
                fail(Failure("Fehler bei Erzeugen des Verzeichnisses:", folderPath,
                             LastCause(errno, full.size() > kMaxPath ? "Der Pfad ist zu lang." : "")));
                return;
            }
            if (!Inside(plat::ToNativePath(full), targetNative, false)) {
                fail(Text(29342) + member.Name);
                return;
            }
            std::fseek(codec->Input(), long(member.Offset), SEEK_SET);
            errno = 0;
            const bool opened = codec->OpenOutput(full.c_str(), -1);
            std::string cause = opened ? "" : LastCause(errno, "");
            if (opened && !codec->LzssDecode(codec->Input(), codec->Output())) {
                const bool written = !std::ferror(codec->Output());
                cause = written ? Text(29343) : LastCause(errno, "");
            }
            if (!opened || !cause.empty()) {
                codec->CloseOutput();
                if (opened) plat::RemoveFile(full);
                fail(Failure("Fehler beim Schreiben der Datei:", full, cause));
                return;
            }
            codec->CloseOutput();
            MakeExecutableWhenProgram(full);
            InsertSorted(installedFiles, plat::ToUpper1252(full));
        }
    }

    for (TVerknuepfung& v : o.Associations) {
        plat::ToUpper1252InPlace(v.ProgramName);
        const std::string program = FindProgram(installedFiles, v.ProgramName);
        const std::string failure = "Fehler bei Verkn\xFCpfung der Dateiendung:\n" + v.Extension + " mit:\n" + v.ProgramName;
        if (program.empty()) {
            message(failure);
            continue;
        }
        UnregisterFileType(v.Extension);
        if (!RegisterFileType(v.Extension, v.Description.c_str(), CommandPath(program, true))) message(failure);
    }

    std::unique_ptr<TProgrammManager> manager;
    if (o.CreateGroup != 0) {
        manager = std::make_unique<TProgrammManager>(appTitle);
        manager->GroupName = o.GroupName;
        for (TProgrammItem& item : o.ProgramItems) {
            plat::ToUpper1252InPlace(item.ProgramName);
            const std::string program = FindProgram(installedFiles, item.ProgramName);
            if (program.empty()) {
                message("Fehler bei Erzeugung des Programmeintrags:\n" + item.Title + " mit:\n" + item.ProgramName);
                continue;
            }
            manager->AddItem({CommandPath(program, false), item.Title, ""});
        }
        if (o.Flags & kInstallUninstallItem)
            manager->AddItem({CommandPath(target + "Uninstall.exe", false), o.GroupName + " Deinstallation", ""});
        manager->CreateGroup();
    }
    codec.reset();

    const std::string ini = target + "Uninstall.ini";
    plat::WriteFileAtomic(ini, "");
    auto put = [&](const std::string& section, const std::string& key, const std::string& value) {
        plat::WritePrivateProfileString(section, key, value, ini);
    };
    int mode = 2;
    if (o.Flags & kInstallDelMode0) mode = 0;
    if (o.Flags & kInstallDelMode1) mode = 1;
    if (o.Flags & kInstallDelMode2) mode = 2;
    put("DELMODE", "MODE", std::to_string(mode));
    put("TARGET", "PATH", target);
    put("FILES", "NUMFILES", std::to_string(installedFiles.size()));
    int k = 0;
    for (const std::string& file : installedFiles) {
        if (!FileExists(file)) continue;
        put("FILES", "FILE" + std::to_string(k), file);
        const auto times = plat::GetFileTimes(file);
        put("FILES", "FILEDATE" + std::to_string(k), FileDateText(times ? times->modified : 0));
        ++k;
    }
    put("DIRS", "NUMDIRS", std::to_string(installedFolders.size()));
    for (size_t i = 0; i < installedFolders.size(); ++i) put("DIRS", "DIR" + std::to_string(i), installedFolders[i]);
    if (o.CreateGroup != 0) put("GROUPNAME", "NAME", o.GroupName);
    put("EXT", "NUMEXT", std::to_string(o.Associations.size()));
    for (size_t i = 0; i < o.Associations.size(); ++i) put("EXT", "EXT" + std::to_string(i), o.Associations[i].Extension);

    message("Die Installation wurde abgeschlossen.", plat::MB_ICONINFORMATION);
    manager.reset();
    ShowProgress(100, kProgressText);
}
