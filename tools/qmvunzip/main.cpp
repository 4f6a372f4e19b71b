// qmvunzip [--flat] [--keep-existing] ARCHIVE.zip TARGETDIR
// Unpacks an archive as the player's ZIP action does (paths kept, existing
// files replaced unless told otherwise) and prints the result's message on
// standard error; a failure names the file at fault and the cause before it.
// Exit 0 when everything was unpacked, else 1.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "zip/ZipExtract.h"
#include "fs/Path.h"
#include "sys/ProgramStart.h"
#include "sys/ToolRun.h"
#include "text/Cp1252.h"
#include "fs/SignalCleanup.h"

namespace {
constexpr char kUsage[] = "usage: qmvunzip [--flat] [--keep-existing] ARCHIVE.zip TARGETDIR\n";
}  // namespace

int main(int argc, char** argv) {
    if (plat::AsksForHelp(argc, argv)) return plat::ShowUsage(kUsage, true);
    bool flat = false, keepExisting = false;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        if (std::strcmp(argv[i], "--flat") == 0)
            flat = true;
        else if (std::strcmp(argv[i], "--keep-existing") == 0)
            keepExisting = true;
        else if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        } else
            return plat::ShowUsage(kUsage, false);
    }
    if (argc - i != 2) return plat::ShowUsage(kUsage, false);
    plat::IgnoreFileSizeSignal();
    plat::CleanUpOnSignals();
    const std::string archive = plat::ToWindowsPath(argv[i]);
    const std::string target = plat::ToWindowsPath(argv[i + 1]);
    if (target.empty()) return plat::ShowUsage(kUsage, false);
    TUnzipRun run;
    const int32_t result = ExtractZipArchive(archive, target, !flat, !keepExisting, &run);
    const std::string text = plat::Cp1252ToUtf8(UnzipResultMessage(result, run.RejectedEntry));
    if (result == kUnzipOk) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return 0;
    }
    const std::filesystem::path native = plat::ToNativePath(run.FailedPath.empty() ? archive : run.FailedPath);
    const std::string at = native.empty() ? std::string(argv[i]) : native.string();
    if (run.Cause.empty())
        std::fprintf(stderr, "qmvunzip: %s: %s\n", at.c_str(), text.c_str());
    else
        std::fprintf(stderr, "qmvunzip: %s: %s: %s\n", at.c_str(), plat::Cp1252ToUtf8(run.Cause).c_str(), text.c_str());
    return 1;
}
