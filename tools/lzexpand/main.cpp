// lzexpand IN OUT: expands one LZSS member; lzexpand --compress IN OUT packs
// a file as one member. OUT appears only when everything went right.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "setupformats/Lzss.h"

namespace fsys = std::filesystem;

namespace {

// An exclusively created file beside target; empty on failure.
fsys::path TempBeside(const fsys::path& target) {
    const fsys::path folder = target.has_parent_path() ? target.parent_path() : fsys::path(".");
    std::string name = (folder / (".lzexpand-XXXXXX")).string();
    const int fd = mkstemp(name.data());
    if (fd < 0) return {};
    close(fd);
    // Readable like any other file the user makes (mkstemp gives 0600).
    const mode_t mask = umask(0);
    umask(mask);
    chmod(name.c_str(), 0666 & ~mask);
    return name;
}

int Usage() {
    std::fputs("usage: lzexpand IN OUT | lzexpand --compress IN OUT\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool compress = false;
    int first = 1;
    if (argc == 4 && std::strcmp(argv[1], "--compress") == 0) {
        compress = true;
        first = 2;
    } else if (argc != 3) {
        return Usage();
    }
    const fsys::path in = argv[first], out = argv[first + 1];
    const fsys::path temp = TempBeside(out);
    if (temp.empty()) {
        std::fprintf(stderr, "lzexpand: cannot create a file beside %s\n", out.c_str());
        return 1;
    }
    bool ok;
    {
        TLZSS codec(false);
        ok = codec.OpenInputNative(in, -1) && codec.OpenOutputNative(temp, -1);
        if (ok) ok = compress ? codec.LzssEncode(codec.Input(), codec.Output())
                              : codec.LzssDecode(codec.Input(), codec.Output());
        if (ok && std::ferror(codec.Output())) ok = false;
    }
    std::error_code ec;
    if (ok) {
        fsys::rename(temp, out, ec);
        ok = !ec;
    }
    if (!ok) {
        fsys::remove(temp, ec);
        std::fprintf(stderr, "lzexpand: %s failed for %s\n", compress ? "packing" : "expanding", in.c_str());
        return 1;
    }
    return 0;
}
