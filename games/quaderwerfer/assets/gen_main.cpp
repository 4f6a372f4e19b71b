// Writes the game's skins, sounds, language files and help pages into a folder.
#include <QBuffer>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Assets.h"

namespace {
bool Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "quaderwerfer_assets: cannot write %s\n", path.c_str());
    return bool(out);
}

bool WriteBmp(const std::filesystem::path& path, const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP")) return false;
    return Write(path, bytes.toStdString());
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quaderwerfer_assets OUTPUT_FOLDER\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    namespace a = qw::assets;
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    for (const a::TSkinLook& s : a::SkinLooks()) {
        ok &= Write(dir / s.Name, a::SkinText(s));
        ok &= WriteBmp(dir / (s.Prefix + "_back.bmp"), a::MakeBackground(s));
        ok &= WriteBmp(dir / (s.Prefix + "_bricks.bmp"), a::MakeBricks(s));
        ok &= WriteBmp(dir / (s.Prefix + "_items.bmp"), a::MakeCornerItems(s));
        ok &= WriteBmp(dir / (s.Prefix + "_pictos.bmp"), a::MakePictograms(s));
        ok &= WriteBmp(dir / (s.Prefix + "_titles.bmp"), a::MakeTitles(s));
        ok &= WriteBmp(dir / (s.Prefix + "_font.bmp"), a::MakeFont(s));
    }
    for (int i = 1; i <= 5; ++i) ok &= Write(dir / (std::to_string(i) + ".snd"), a::SoundFile(i));
    for (int i = 0; i < 3; ++i) {
        ok &= Write(dir / ("lang" + std::to_string(i) + ".lng"), a::LangFile(i));
        ok &= Write(dir / ("Qwerfo" + std::to_string(i) + ".html"), a::HelpPage(i));
    }
    return ok ? 0 : 1;
}
