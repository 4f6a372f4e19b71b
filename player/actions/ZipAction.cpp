/*
 * Unpacks an archive into a folder the user confirms, reports the outcome in a box and, after
 * success, may open a file from the unpacked tree. The extraction calls back into the progress
 * window, whose key poll also supplies the cancel signal.
 */
#include <QDialog>

#include "actions/ActionTexts.h"
#include "actions/ProgramActions.h"
#include "actions/Progress.h"
#include "zip/ZipExtract.h"
#include "foundation/FailureText.h"
#include "controls/Dialogs.h"
#include "fs/Path.h"
#include "sys/CloseSignals.h"
#include "sys/MessageBox.h"
#include "sys/Shell.h"
#include "sys/StringTable.h"

void UnzipAction(TActionHost& host, const TActionStruct& a) {
    std::string archive = a.Text1;
    host.ResolveMediaPath(archive, a.PathMode1, a.Folder1);
    const std::string text = FormatText(plat::LoadResString(2144), ShownPath(archive));
    std::string target = a.Text2;
    TCopyFolderDialog dialog(host.MessageOwner(), host.AppTitle(), text, target, a.Folder2, a.ExtraText);
    if (dialog.Execute() != QDialog::Accepted) return;
    if (target.size() > 255) target.resize(255);
    if (target.find_first_not_of(' ') == std::string::npos) return;

    // An Escape latched by an earlier operation would otherwise cancel this one at once.
    ResetProgressKeys();
    TUnzipRun run;
    run.Progress = [](int64_t total, int64_t step) { ShowUnzipProgress("", total, step); };
    // Only reads the latch; the keys themselves are polled inside the Progress callback.
    run.EscapeDown = [] { return ProgressEscapeLatched(); };
    const int32_t result = ExtractZipArchive(archive, target, (a.Flags & kActionWithSubfolders) != 0,
                                                (a.Flags & kActionKeepExisting) == 0, &run);
    // A close asked for amid the work (a signal, taken as Escape) ends the
    // program: no box waits for the user.
    if (result == kUnzipCancelled && plat::CloseAsked()) return;
    plat::MessageBox(host.MessageOwner(),
                     FailureMessage(UnzipResultMessage(result, run.RejectedEntry),
                                    run.FailedPath.empty() ? std::string() : ShownPath(run.FailedPath), run.Cause),
                     host.AppTitle(), plat::MB_OK | plat::MB_ICONINFORMATION);
    if (result != 0) return;

    std::string start = a.Folder2;
    // Trims blanks at both ends. For blanks alone, npos makes this erase clear the whole string,
    // and npos + 1 is 0 in the next.
    start.erase(0, start.find_first_not_of(' '));
    start.erase(start.find_last_not_of(' ') + 1);
    if (start.empty() || !RunAfterUnpack()) return;
    plat::SetCurrentFolder(target);
    std::string path = target;
    while (!path.empty() && path.back() == '\\') path.pop_back();
    // Exactly one backslash joins the parts, however many the target ended with.
    path += '\\';
    path += start;
    // path becomes the file actually found, which may lie in a subfolder.
    if (FindFileInFolderTree(path)) plat::ShellOpen(path);
}
