// qmvunzip [--flat] [--keep-existing] ARCHIVE.zip TARGETDIR
// Unpacks an archive as the player's ZIP action does (paths kept, existing
// files replaced unless told otherwise) and prints the result's message on
// standard error. Exit 0 when everything was unpacked, else 1.
#include <cstdio>
#include <cstring>
#include <string>

#include "zip/ZipExtract.h"
#include "fs/Path.h"
#include "text/Cp1252.h"

namespace {
int Usage() {
    std::fputs("usage: qmvunzip [--flat] [--keep-existing] ARCHIVE.zip TARGETDIR\n", stderr);
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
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
            return Usage();
    }
    if (argc - i != 2) return Usage();
    const std::string archive = plat::ToWindowsPath(argv[i]);
    const std::string target = plat::ToWindowsPath(argv[i + 1]);
    if (target.empty()) return Usage();
    TUnzipRun run;
    const int32_t result = ExtractZipArchive(archive, target, !flat, !keepExisting, &run);
    const std::string text = plat::Cp1252ToUtf8(UnzipResultMessage(result, run.RejectedEntry));
    std::fprintf(stderr, "%s\n", text.c_str());
    return result == kUnzipOk ? 0 : 1;
}
