// qmvunzip [--flat] [--keep-existing] ARCHIVE.zip TARGETDIR
// Unpacks an archive as the player's ZIP action does (paths kept, existing
// files replaced unless told otherwise) and prints the result's message on
// standard error; a failure names the file at fault (as the command line named
// it) and the cause before it.
// Exit 0 when everything was unpacked, else 1.
#include <cstdio>
#include <filesystem>
#include <string>

#include "zip/ZipExtract.h"
#include "fs/Path.h"
#include "sys/ProgramStart.h"
#include "sys/ToolRun.h"
#include "text/Cp1252.h"
#include "fs/SignalCleanup.h"

namespace {
const plat::ToolCall kCall{
    "qmvunzip", "[--flat] [--keep-existing] ARCHIVE.zip TARGETDIR",
    "Unpacks ARCHIVE.zip into TARGETDIR as the player's ZIP action does and prints\n"
    "the action's message (German, as the player shows it) on standard error.\n",
    {{"--flat", nullptr, "put every file into TARGETDIR itself, without the archive's\nfolders"},
     {"--keep-existing", nullptr, "leave files that exist as they are"}},
    2, 2,
    "Exit status: 0 everything unpacked; 1 the archive or a file failed (one line:\n"
    "the path at fault, the cause and the action's message); 2 a wrong call.\n"};

// The path at fault as the command line named it: the archive and the target
// as given, a file or folder below the target under the target's given name;
// any other path (a folder made above the target) as its native path.
std::string ShownPath(const std::string& failed, const std::string& archive, const std::string& givenArchive,
                      const std::string& target, std::string givenTarget) {
    if (failed == archive) return givenArchive;
    std::string root = target;
    while (root.size() > 3 && root.back() == '\\') root.pop_back();
    if (failed == root) return givenTarget;
    if (failed.size() > root.size() + 1 && failed.compare(0, root.size(), root) == 0 && failed[root.size()] == '\\') {
        std::string rest = failed.substr(root.size() + 1);
        for (char& c : rest)
            if (c == '\\') c = '/';
        while (givenTarget.size() > 1 && givenTarget.back() == '/') givenTarget.pop_back();
        return givenTarget + (givenTarget.back() == '/' ? "" : "/") + plat::Cp1252ToUtf8(rest);
    }
    const std::filesystem::path native = plat::ToNativePath(failed);
    return native.empty() ? plat::Cp1252ToUtf8(failed) : native.string();
}
}  // namespace

static int ToolMain(int argc, char** argv) {
    plat::ToolArguments args;
    if (const int code = plat::ReadToolCall(kCall, argc, argv, args); code != plat::kToolGoesOn) return code;
    const bool flat = args.Has("--flat"), keepExisting = args.Has("--keep-existing");
    const char* givenArchive = args.operands[0];
    const char* givenTarget = args.operands[1];
    plat::IgnoreFileSizeSignal();
    plat::CleanUpOnSignals();
    const std::string archive = plat::ToWindowsPath(givenArchive);
    const std::string target = plat::ToWindowsPath(givenTarget);
    if (target.empty()) return plat::ToolFailure("qmvunzip", givenTarget, "outside every drive");
    TUnzipRun run;
    const int32_t result = ExtractZipArchive(archive, target, !flat, !keepExisting, &run);
    const std::string text = plat::Cp1252ToUtf8(UnzipResultMessage(result, run.RejectedEntry));
    if (result == kUnzipOk) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return 0;
    }
    const std::string at =
        ShownPath(run.FailedPath.empty() ? archive : run.FailedPath, archive, givenArchive, target, givenTarget);
    // A cause that is a sentence ("Das ZIP-Archiv ist beschädigt.") ends at the colon, not at its full stop.
    std::string cause = run.Cause;
    if (!cause.empty() && cause.back() == '.') cause.pop_back();
    return plat::ToolFailure("qmvunzip", at, cause.empty() ? text : plat::Cp1252ToUtf8(cause) + ": " + text);
}

int main(int argc, char** argv) {
    return plat::RunTool("qmvunzip", [&] { return ToolMain(argc, argv); });
}
