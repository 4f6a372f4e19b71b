#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "actions/ActionTexts.h"
#include "actions/CopyWindow.h"
#include "actions/ProgramActions.h"
#include "foundation/DirList.h"
#include "foundation/FailureText.h"
#include "foundation/Paths.h"
#include "controls/Dialogs.h"
#include "fs/CopyEngine.h"
#include "fs/Path.h"
#include "sys/StringTable.h"
#include "text/CaseMap.h"

namespace {

constexpr size_t kMaxTypedTarget = 255;

// The copy dialog: caption = the title, the prompt, the default target; the
// chosen target, or nothing when the user did not confirm.
bool AskTarget(TActionHost& host, const std::string& prompt, const std::string& defaultTarget, std::string& target) {
    target = defaultTarget;
    TCopyFolderDialog dialog(host.MessageOwner(), host.AppTitle(), prompt, target, "", "");
    if (dialog.Execute() != QDialog::Accepted) return false;
    if (target.size() > kMaxTypedTarget) target.resize(kMaxTypedTarget);
    return !target.empty();
}

void EnsureTrailingBackslash(std::string& folder) {
    if (folder.empty() || folder.back() != '\\') folder += '\\';
}

class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

bool CopyFileWithDialog(TActionHost& host, const std::string& source, const std::string& defaultTarget) {
    if (source.empty()) return false;
    std::string name;
    ExtractFileName(source, name);
    std::string target;
    if (!AskTarget(host, FormatText(plat::LoadResString(117), ShownPath(source)), defaultTarget, target)) return false;
    EnsureTrailingBackslash(target);
    target += name;
    const bool copied = RunCopyWithWindow(host.MessageOwner(), host.AppTitle(), [&](const plat::CopyCallbacks& cb) {
        return plat::CopyOneFile(source, target, cb);
    });
    if (copied) plat::MakeWritable(target);
    return copied;
}

bool CopyFolderWithDialog(TActionHost& host, std::string& source, const std::string& defaultTarget,
                          bool withSubfolders, bool makeWritable) {
    if (source.empty()) return false;
    std::string target;
    if (!AskTarget(host, FormatText(plat::LoadResString(118), ShownPath(source)), defaultTarget, target)) return false;
    if (QWidget* owner = host.MessageOwner()) owner->repaint();
    TWaitCursor wait;
    EnsureTrailingBackslash(target);
    while (!source.empty() && source.back() == '\\') source.pop_back();
    source += '\\';
    const std::string folder = source;
    source += "*.*";
    if (!RunCopyWithWindow(host.MessageOwner(), host.AppTitle(), [&](const plat::CopyCallbacks& cb) {
            return plat::CopyFolderContents(folder, target, withSubfolders, cb);
        }))
        return false;
    if (makeWritable) {
        TDirList list(false, withSubfolders);
        list.AddPattern("*.*");
        list.Scan(folder, false);
        for (const TFileInfo& f : list.Results()) {
            if (f.Path.size() < folder.size()) continue;
            const std::string copy = target + f.Path.substr(folder.size());
            if (plat::IsFile(copy)) plat::MakeWritable(copy);
        }
    }
    return true;
}

bool FindFileInFolderTree(std::string& path) {
    std::string folder, name;
    if (!ExtractFilePath(path, folder) || !ExtractFileName(path, name)) return false;
    TDirList list(false, true);
    list.AddPattern("*.*");
    list.Scan(folder, false);
    const std::string wanted = plat::ToLower1252(name);
    for (const TFileInfo& f : list.Results()) {
        std::string found;
        if (ExtractFileName(f.Path, found) && plat::ToLower1252(found) == wanted) {
            path = f.Path;
            return true;
        }
    }
    return false;
}

void CopyFileAction(TActionHost& host, const TActionStruct& a) {
    std::string source = a.Text1;
    host.ResolveMediaPath(source, a.PathMode1, a.Folder1);
    CopyFileWithDialog(host, source, a.Text2);
}

void CopyFolderAction(TActionHost& host, const TActionStruct& a) {
    std::string source = a.Text1;
    std::string target = a.Text2;
    SplitAtFirstBlank(source, target);
    target.erase(0, target.find_first_not_of(' '));
    host.ResolveMediaPath(source, a.PathMode1, a.Folder1);
    if (a.Flags & kActionBelowSourceFolder) {
        // The source's folder path (without its drive) goes below the target.
        std::string s = source;
        while (!s.empty() && s.back() == '\\') s.pop_back();
        std::string folder;
        if (!plat::HasDrivePrefix(s) || !ExtractFilePath(s + "\\1.txt", folder)) return;
        folder.erase(0, 2);
        for (size_t start = 0; start < folder.size();) {
            const size_t end = folder.find('\\', start);
            if (folder.substr(start, end - start) == "..") return;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        while (!target.empty() && target.back() == '\\') target.pop_back();
        target += folder;
    }
    CopyFolderWithDialog(host, source, target, (a.Flags & kActionWithSubfolders) != 0, (a.Flags & kActionMakeWritable) != 0);
}
