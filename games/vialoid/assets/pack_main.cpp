// vialoid_pack IN_FOLDER OUT_FOLDER: packs imageNNN.bmp into graphs.dat (palette
// of image000.bmp) and soundNN.wav into sounds.dat.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "audio/SoundLib.h"
#include "fs/FileOps.h"
#include "screen8/ImageLib.h"
#include "sys/ToolRun.h"

namespace {
const plat::ToolCall kCall{
    "vialoid_pack", "IN_FOLDER OUT_FOLDER",
    "Packs IN_FOLDER's image000.bmp, image001.bmp ... (8 bits; the palette of\n"
    "image000.bmp) into OUT_FOLDER/graphs.dat and its sound00.wav, sound01.wav ...\n"
    "into OUT_FOLDER/sounds.dat (OUT_FOLDER made when missing).\n",
    {}, 2, 2,
    "Exit status: 0 written; 1 an input that is missing or cannot be read or\n"
    "packed, or an output that cannot be written (one line on standard error);\n"
    "2 a wrong call.\n"};

// The file's bytes, or nothing after one line naming it.
std::optional<std::vector<uint8_t>> Read(const std::filesystem::path& path) {
    std::string cause;
    // The cause is filled in for the message below, so the user learns why the file could not be
    // read.
    const std::optional<std::string> bytes = plat::ReadBoundedFileNative(path, &cause);
    if (!bytes) {
        plat::ToolFailure(kCall.tool, path.string(), cause);
        return std::nullopt;
    }
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

// Any kind but Missing counts as present. A folder named image005.bmp therefore does not quietly
// end the numbered run but goes on to Read.
bool Present(const std::filesystem::path& path) {
    return plat::QueryPathNative(path, true).kind != plat::EntryKind::Missing;
}
}  // namespace

// All inputs are read and parsed before the output folder is touched, so a bad picture or sound
// leaves existing packs as they were.
int main(int argc, char** argv) {
    return plat::RunToolCall(kCall, argc, argv, [&](const plat::ToolArguments& args) {
        const std::filesystem::path in = args.operands[0], out = args.operands[1];
        // A pack without its first picture or sound is no game's data.
        for (const char* first : {"image000.bmp", "sound00.wav"}) {
            // Clearing errno first keeps an older error out of the message; if the lookup sets
            // none, the file is reported as not found.
            errno = 0;
            if (!Present(in / first))
                return plat::ToolFailure(kCall.tool, (in / first).string(), plat::ErrorText(errno ? errno : ENOENT));
        }
        std::vector<plat::Surface8> images;
        plat::Palette8 palette{};
        char name[32];
        for (int i = 0;; ++i) {
            std::snprintf(name, sizeof name, "image%03d.bmp", i);
            // The first missing number ends the run: with 000 to 004 and 006 present, five
            // pictures are packed and 006 is not looked at. The position in the pack is thus the
            // number in the name.
            if (!Present(in / name)) break;
            const auto bytes = Read(in / name);
            if (!bytes) return 1;
            auto bmp = plat::ReadBmp8(*bytes);
            if (!bmp) return plat::ToolFailure(kCall.tool, (in / name).string(), "no 8-bit BMP");
            // The pack has one palette for all pictures. Those of later files are ignored, and
            // their pixels are read against this one.
            if (i == 0) palette = bmp->palette;
            images.push_back(std::move(bmp->surface));
        }
        std::vector<plat::TDGCLibSound> sounds;
        for (int i = 0;; ++i) {
            // Sounds follow the same rule as pictures, with two digits, matching the names
            // vialoid_assets writes.
            std::snprintf(name, sizeof name, "sound%02d.wav", i);
            if (!Present(in / name)) break;
            const auto bytes = Read(in / name);
            if (!bytes) return 1;
            std::string err;
            auto wav = plat::ParseWav(*bytes, &err);
            if (!wav) return plat::ToolFailure(kCall.tool, (in / name).string(), err);
            plat::TDGCLibSound s;
            s.format = wav->format;
            s.data = std::move(wav->samples);
            sounds.push_back(std::move(s));
        }
        // The steps run in this order and stop at the first failure: the folder must exist before
        // the writes, and graphs.dat may already be new when sounds.dat fails.
        const bool ok = plat::MakeToolFolder(kCall.tool, out) &&
                        plat::WriteToolFile(kCall.tool, out / "graphs.dat", plat::TDGCImageLib::Build(palette, images)) &&
                        plat::WriteToolFile(kCall.tool, out / "sounds.dat", plat::TDGCSoundLib::Build(sounds));
        return ok ? 0 : 1;
    });
}
