// Writes the game's files beside the program: textures, sounds, music, help, icon.
#include <QGuiApplication>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "Art.h"
#include "Media.h"

namespace {
bool WriteBytes(const std::filesystem::path& p, const void* data, size_t n) {
    std::ofstream f(p, std::ios::binary);
    f.write(static_cast<const char*>(data), std::streamsize(n));
    return bool(f);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: pelto_assets FOLDER\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    bool ok = true;
    ok &= pelto::art::Texture(1).save(QString::fromStdString((dir / "texture1.bmp").string()), "BMP");
    ok &= pelto::art::Texture(2).save(QString::fromStdString((dir / "texture2.bmp").string()), "BMP");
    ok &= pelto::art::Icon().save(QString::fromStdString((dir / "pelto.png").string()), "PNG");
    for (const char* name : {"drop.wav", "rotate.wav", "move.wav", "disapp.wav"}) {
        auto bytes = pelto::media::SoundFile(name);
        ok &= WriteBytes(dir / name, bytes.data(), bytes.size());
    }
    auto mid = pelto::media::ThemeMidi();
    ok &= WriteBytes(dir / "pelto2000.mid", mid.data(), mid.size());
    auto help = pelto::media::HelpPage();
    ok &= WriteBytes(dir / "Pelto2000.html", help.data(), help.size());
    if (!ok) std::cerr << "pelto_assets: cannot write into " << dir << "\n";
    return ok ? 0 : 1;
}
