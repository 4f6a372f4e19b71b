// Writes the game's pictures, sounds, language and help files into a folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Art.h"
#include "Sound.h"
#include "Texts.h"

namespace {
bool Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "zapfblitz_assets: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zapfblitz_assets OUTPUT_FOLDER\n");
        return 2;
    }
    namespace art = zapf::art;
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    ok &= Write(dir / "cells.bmp", art::EncodeBmp24(art::MakeCells(false)));
    ok &= Write(dir / "cells_m.bmp", art::EncodeBmp24(art::MakeCells(true)));
    ok &= Write(dir / "aim.bmp", art::EncodeBmp24(art::MakeAim(false)));
    ok &= Write(dir / "aim_m.bmp", art::EncodeBmp24(art::MakeAim(true)));
    ok &= Write(dir / "preview.bmp", art::EncodeBmp24(art::MakePreview(false)));
    ok &= Write(dir / "preview_m.bmp", art::EncodeBmp24(art::MakePreview(true)));
    ok &= Write(dir / "panel.bmp", art::EncodeBmp24(art::MakePanel()));
    ok &= Write(dir / "Click.wav", art::EncodeWav(art::SynthClick()));
    ok &= Write(dir / "Boom.wav", art::EncodeWav(art::SynthBoom()));
    for (const auto& lang : art::ShippedLanguages()) {
        ok &= Write(dir / ("messages." + lang.Extension), art::EncodeLanguageFile(lang));
        ok &= Write(dir / ("help." + lang.Extension + ".txt"), lang.Help);
    }
    return ok ? 0 : 1;
}
