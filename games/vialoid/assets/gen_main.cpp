// Draws the game's pictures as 8-bit BMPs and synthesises its sounds as WAVs.
#include <QGuiApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Art.h"
#include "Sounds.h"
#include "audio/WavFile.h"

namespace {
bool Write(const std::filesystem::path& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    out.close();
    if (!out) std::fprintf(stderr, "vialoid_assets: cannot write %s\n", path.c_str());
    return bool(out);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vialoid_assets OUTPUT_FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    using namespace vialoid::art;
    const plat::Palette8 pal = MakePalette();
    const auto images = MakeImages();
    bool ok = true;
    char name[32];
    for (size_t i = 0; i < images.size(); ++i) {
        std::snprintf(name, sizeof name, "image%03zu.bmp", i);
        const std::string bmp = plat::WriteBmp8(images[i], pal);
        ok &= Write(dir / name, bmp.data(), bmp.size());
    }
    for (int i = 0; i < kSounds; ++i) {
        std::snprintf(name, sizeof name, "sound%02d.wav", i);
        const auto samples = MakeSound(i);
        const auto wav = plat::BuildWav(plat::WaveFormat{1, uint32_t(kSoundRate), 8}, samples);
        ok &= Write(dir / name, wav.data(), wav.size());
    }
    return ok ? 0 : 1;
}
