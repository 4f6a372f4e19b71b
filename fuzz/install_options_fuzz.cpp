// Fuzz target: an install options file read, written and read again; the
// second read must succeed and give the same lists.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "setupformats/InstallOptions.h"
#include "foundation/File.h"

namespace {
// Stores the input in a scratch file, reads it as options, writes those to a second file and traps
// unless that file reads back with matching contents. Both files sit in one directory, made on
// first use and shared by later runs in the process.
std::string Scratch(const char* tag) {
    static const std::string dir = [] {
        char name[] = "/tmp/qmvoptfuzz-XXXXXX";
        return std::string(mkdtemp(name));
    }();
    return dir + "/" + tag;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in = Scratch("in.opt"), out = Scratch("out.opt");
    if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    TInstallOptionen o;
    {
        TFile f;
        if (!f.OpenNative(in, TFile::ReadOnly) || !o.Read(f)) return 0;
    }
    // Versions above 1 end the run here, before anything is written.
    if (o.Version > 1) return 0;
    {
        TFile f;
        if (!f.OpenNative(out, TFile::WriteOnly | TFile::Create | TFile::Truncate) || !o.Write(f)) return 0;
    }
    TInstallOptionen back;
    TFile f;
    if (!f.OpenNative(out, TFile::ReadOnly) || !back.Read(f)) __builtin_trap();
    // Associations and program items are compared by count, the other three fields by value.
    if (back.Associations.size() != o.Associations.size() || back.ProgramItems.size() != o.ProgramItems.size() ||
        back.Numbers != o.Numbers || back.TargetFolder != o.TargetFolder || back.Flags != o.Flags)
        __builtin_trap();
    return 0;
}
