// Draws the game's pictures as 8-bit BMPs and synthesises its sounds as WAVs.
#include <QGuiApplication>
#include <cstdio>
#include <filesystem>

#include "Art.h"
#include "Sounds.h"
#include "audio/WavFile.h"
#include "sys/ToolRun.h"

namespace {
const plat::ToolCall kCall{
    "vialoid_assets", "FOLDER",
    "Writes Vialoid's pictures (imageNNN.bmp, 8 bits) and sounds (soundNN.wav)\n"
    "into FOLDER (made when missing), for vialoid_pack.\n",
    {}, 1, 1, plat::kHelperExits};
}  // namespace

// Pictures are written first, then sounds. The first failed write clears ok, which ends both loops
// with status 1; files already written stay in the folder.
int main(int argc, char** argv) {
    return plat::RunToolCall(kCall, argc, argv, [&](const plat::ToolArguments& args) {
        // This is held until the lambda ends because MakeImages draws text with Qt fonts, which
        // need a living application object.
        const auto app = plat::OffscreenApplication(argv[0]);
        const std::filesystem::path dir = args.operands[0];
        if (!plat::MakeToolFolder(kCall.tool, dir)) return 1;
        using namespace vialoid::art;
        const plat::Palette8 pal = MakePalette();
        const auto images = MakeImages();
        bool ok = true;
        char name[32];
        for (size_t i = 0; ok && i < images.size(); ++i) {
            std::snprintf(name, sizeof name, "image%03zu.bmp", i);
            // Every BMP carries the same palette, so it does not matter that the packer takes it
            // from image000.bmp alone.
            ok = plat::WriteToolFile(kCall.tool, dir / name, plat::WriteBmp8(images[i], pal));
        }
        for (int i = 0; ok && i < kSounds; ++i) {
            std::snprintf(name, sizeof name, "sound%02d.wav", i);
            // One channel and 8 bits describe what MakeSound returns; a change there has to be
            // made here too.
            const auto wav = plat::BuildWav(plat::WaveFormat{1, uint32_t(kSoundRate), 8}, MakeSound(i));
            ok = plat::WriteToolFile(kCall.tool, dir / name,
                                     std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size()));
        }
        return ok ? 0 : 1;
    });
}
