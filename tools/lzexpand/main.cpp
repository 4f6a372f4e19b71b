// lzexpand IN OUT: expands one LZSS member; lzexpand --compress IN OUT packs
// a file as one member. OUT appears only when everything went right.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bytes/ByteReader.h"
#include "fs/StagedFile.h"
#include "fs/FileOps.h"
#include "setupformats/Lzss.h"
#include "sys/ProgramStart.h"
#include "sys/ToolRun.h"
#include "fs/SignalCleanup.h"

namespace fsys = std::filesystem;

namespace {

const plat::ToolCall kCall{
    "lzexpand", "[--compress] IN OUT",
    "Expands the LZSS member IN (a file of SETUP.DAT) into OUT, with the member's\n"
    "time; with --compress packs the file IN as one member OUT.\n",
    {{"--compress", nullptr, "pack IN instead of expanding it"}}, 2, 2,
    "Exit status: 0 written; 1 an input that cannot be read or is refused, or an\n"
    "output that cannot be written (one line on standard error; a previous OUT\n"
    "stays); 2 a wrong call.\n"};
// A member keeps both its sizes in 32-bit fields.
constexpr uint64_t kMaxMemberBytes = 0xFFFFFFFF;
// Spells out kMaxMemberBytes; the two must change together.
constexpr char kTooLarge[] = "larger than 4294967295 bytes, the most an LZSS member holds";

int Fail(const fsys::path& file, const std::string& cause) { return plat::ToolFailure("lzexpand", file.string(), cause); }

// Why a member did not expand, when the output was written without fault.
std::string MemberFault(const fsys::path& in, const TLZSS& codec, long produced) {
    uint8_t head[kLzssHeaderSize] = {};
    size_t got = 0;
    if (std::FILE* f = plat::OpenStreamNative(in, "rb")) {
        got = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    }
    const plat::ByteReader r(head, got);
    // The magic needs 4 bytes and the size the whole header, so the tests run in this order and a
    // short foreign file is called foreign, not cut short.
    if (got < 4 || r.U32At(0) != kLzssMagic) return "not an LZSS member (wrong magic)";
    if (got < kLzssHeaderSize) return "the member's header is cut short";
    // With 1000 bytes promised, 600 produced means the data ended early; 1000 or more leaves only
    // the last cause.
    if (produced < long(codec.UncompressedSize())) return "the compressed data end early";
    return "the compressed data give more than the member's size";
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    plat::ToolArguments args;
    if (const int code = plat::ReadToolCall(kCall, argc, argv, args); code != plat::kToolGoesOn) return code;
    const bool compress = args.Has("--compress");
    plat::IgnoreFileSizeSignal();
    plat::CleanUpOnSignals();
    const fsys::path in = args.operands[0], out = args.operands[1];
    // A device is never read (it may never end); an empty file packs.
    if (const std::string fault = plat::ReadableFileFault(in, true); !fault.empty()) return Fail(in, fault);
    // Must come before the target is opened, so that a call naming one file twice leaves it
    // untouched.
    if (plat::NameOneFile(out, in)) return Fail(out, "would replace the input " + plat::ShownName(in.string()));
    if (compress && uint64_t(plat::QueryPathNative(in, true).size) > kMaxMemberBytes) return Fail(in, kTooLarge);
    TLZSS codec(false);
    if (!codec.OpenInputNative(in, -1)) return Fail(in, plat::ErrorText(errno));
    plat::StagedFile target;
    if (!target.Open(out, nullptr, plat::SpecialTarget::WriteInPlace)) return Fail(out, plat::ErrorText(errno));
    // The coder seeks in its output: a device or FIFO gets the bytes through a scratch file.
    std::FILE* stream = target.InPlace() ? std::tmpfile() : fdopen(dup(target.File().fd()), "wb+");
    if (!stream) return Fail(target.InPlace() ? fsys::path("scratch file") : out, plat::ErrorText(errno));
    // Cleared so that an errno read after the coder is not left over from an earlier call.
    errno = 0;
    bool ok = compress ? codec.LzssEncode(codec.Input(), stream) : codec.LzssDecode(codec.Input(), stream);
    // The flush brings out a full disk here, while the result can still be refused. A write error
    // outranks the coder's own failure, so OUT is blamed and not IN.
    int writeError = std::ferror(stream) || std::fflush(stream) != 0 ? (errno ? errno : EIO) : 0;
    if (!ok && !writeError) {
        const bool tooLarge = compress && errno == EOVERFLOW;
        // The coder may have left the position anywhere; the end tells how many bytes came out.
        std::fseek(stream, 0, SEEK_END);
        const long produced = std::ftell(stream);
        std::fclose(stream);
        return Fail(in, tooLarge ? kTooLarge : compress ? plat::ErrorText(EIO) : MemberFault(in, codec, produced));
    }
    // The copy starts only after the coder succeeded, so a refused member sends nothing to the
    // device.
    if (!writeError && target.InPlace()) {
        std::rewind(stream);
        char buffer[65536];
        size_t n;
        while (!writeError && (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
            if (!target.File().Write(buffer, n)) writeError = errno;
    }
    // Closing can report a late write failure; the first error found is the one kept. The stream
    // holds a duplicate descriptor on the staged path, so the target's own stays open for the
    // steps below.
    if (std::fclose(stream) != 0 && !writeError) writeError = errno;
    // The time is set after the last write, which would change it again, and before Commit. A
    // negative result leaves the file's time alone.
    if (!writeError && !compress && !target.InPlace()) {
        const int64_t when = plat::DosDateTimeToUnix(codec.DosDateTime());
        if (when >= 0) target.File().SetModified(when);
    }
    // Commit is not reached after a write error, so a previous OUT stays; errno is then read only
    // for a failed Commit.
    if (writeError || !target.Commit()) return Fail(out, plat::ErrorText(writeError ? writeError : errno));
    return 0;
}

int main(int argc, char** argv) {
    return plat::RunTool("lzexpand", [&] { return ToolMain(argc, argv); });
}
