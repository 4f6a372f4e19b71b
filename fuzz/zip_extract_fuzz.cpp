// Fuzz target: ZIP extraction of arbitrary archives into a fresh folder;
// nothing may appear outside that folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "zip/ZipExtract.h"
#include "fs/Path.h"

namespace fsys = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made on the first input and kept for the whole process; the static's destructor removes the
    // folder at exit.
    static const struct Scratch {
        fsys::path path;
        Scratch() {
            char name[] = "/tmp/qmvzipfuzz-XXXXXX";
            // mkdtemp writes the folder name over the six X's, so the template must be a writable
            // array.
            path = ::mkdtemp(name);
        }
        ~Scratch() {
            std::error_code ec;
            fsys::remove_all(path, ec);
        }
    } holder;
    const fsys::path& scratch = holder.path;
    // With two levels above target, an entry named "../x" lands in box and one named "../../x" in
    // scratch, and both folders are checked below.
    const fsys::path box = scratch / "box";
    const fsys::path target = box / "ziel";
    fsys::remove_all(box);
    fsys::create_directories(target);
    {
        std::ofstream(scratch / "in.zip", std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    // The second pass meets the files which the first one left in target.
    for (const bool keepPaths : {true, false}) {
        TUnzipRun run;
        (void)ExtractZipArchive(plat::ToWindowsPath(scratch / "in.zip"), plat::ToWindowsPath(target), keepPaths, true,
                                &run);
        (void)UnzipResultMessage(0, run.RejectedEntry);
        for (const auto& e : fsys::directory_iterator(box))
            if (e.path() != target) __builtin_trap();
        for (const auto& e : fsys::directory_iterator(scratch))
            if (e.path() != box && e.path() != scratch / "in.zip") __builtin_trap();
    }
    fsys::remove_all(box);
    return 0;
}
