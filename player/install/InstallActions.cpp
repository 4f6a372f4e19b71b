/*
 * Ties the install action codes to the functions that do the work, with each handler taking its
 * texts from the action and its window, title or time from the host.
 */
#include "install/InstallActions.h"

#include "actions/ActionExecutor.h"
#include "core/ActionCode.h"
#include "install/InstallDialogs.h"
#include "setupformats/InstallOptions.h"
#include "install/InstallRun.h"

void RegisterInstallActions() {
    plat::RegisterStrings(InstallStrings());
    RegisterActionCode(ActionCode::LoadInstallOptions, [](TActionHost& host, TActionStruct& a, int32_t, bool&) {
        // The path is resolved in a copy, so the action keeps its own text. Text2 is the name
        // under which the other three handlers later look for the set.
        std::string path = a.Text1;
        host.ResolveMediaPath(path, a.PathMode1, a.Folder1);
        LoadInstallOptions(path, a.Text2);
    });
    RegisterActionCode(ActionCode::InstallGroupDialog, [](TActionHost& host, TActionStruct& a, int32_t, bool&) {
        AskProgramGroup(a.Text2, host.MessageOwner());
    });
    RegisterActionCode(ActionCode::InstallFolderDialog, [](TActionHost& host, TActionStruct& a, int32_t, bool&) {
        AskTargetDirectory(a.Text2, host.MessageOwner());
    });
    RegisterActionCode(ActionCode::Install, [](TActionHost& host, TActionStruct& a, int32_t, bool&) {
        RunInstallation(a.Text2, host.AppTitle(), host.ActionDueTime());
    });
}
