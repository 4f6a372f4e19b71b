// vialoid_pack IN_FOLDER OUT_FOLDER: packs imageNNN.bmp into graphs.dat (palette
// of image000.bmp) and soundNN.wav into sounds.dat.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "audio/SoundLib.h"
#include "screen8/ImageLib.h"

namespace {
std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
bool Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vialoid_pack IN_FOLDER OUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path in = argv[1], out = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    std::vector<plat::Surface8> images;
    plat::Palette8 palette{};
    char name[32];
    for (int i = 0;; ++i) {
        std::snprintf(name, sizeof name, "image%03d.bmp", i);
        if (!std::filesystem::exists(in / name)) break;
        auto bmp = plat::ReadBmp8(ReadAll(in / name));
        if (!bmp) {
            std::fprintf(stderr, "vialoid_pack: %s is no 8-bit BMP\n", name);
            return 1;
        }
        if (i == 0) palette = bmp->palette;
        images.push_back(std::move(bmp->surface));
    }
    std::vector<plat::TDGCLibSound> sounds;
    for (int i = 0;; ++i) {
        std::snprintf(name, sizeof name, "sound%02d.wav", i);
        if (!std::filesystem::exists(in / name)) break;
        std::string err;
        auto wav = plat::ParseWav(ReadAll(in / name), &err);
        if (!wav) {
            std::fprintf(stderr, "vialoid_pack: %s: %s\n", name, err.c_str());
            return 1;
        }
        plat::TDGCLibSound s;
        s.format = wav->format;
        s.data = std::move(wav->samples);
        sounds.push_back(std::move(s));
    }
    if (!Write(out / "graphs.dat", plat::TDGCImageLib::Build(palette, images)) ||
        !Write(out / "sounds.dat", plat::TDGCSoundLib::Build(sounds))) {
        std::fprintf(stderr, "vialoid_pack: cannot write into %s\n", out.c_str());
        return 1;
    }
    return 0;
}
