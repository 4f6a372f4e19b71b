// Writes the game's skins, sounds, language files and help pages into a folder.
#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>

#include "Assets.h"
#include "sys/ImageFile.h"
#include "sys/ToolRun.h"

namespace {
const plat::ToolCall kCall{
    "quaderwerfer_assets", "FOLDER",
    "Writes Quaderwerfer's skins, sounds, language files and help pages into\n"
    "FOLDER (made when missing).\n",
    {}, 1, 1, plat::kHelperExits};

bool Write(const std::filesystem::path& path, const std::string& bytes) {
    return plat::WriteToolFile(kCall.tool, path, bytes);
}

bool WriteBmp(const std::filesystem::path& path, const QImage& image) {
    std::string cause;
    // RGB888 stores three bytes a pixel and no alpha channel, so transparency in a drawn picture
    // does not reach the BMP.
    if (plat::WriteImageFile(path, image.convertToFormat(QImage::Format_RGB888), "BMP", -1, &cause)) return true;
    plat::ToolFailure(kCall.tool, path.string(), cause);
    return false;
}
}  // namespace

int main(int argc, char** argv) {
    return plat::RunToolCall(kCall, argc, argv, [&](const plat::ToolArguments& args) {
        // Qt wants a QGuiApplication in place before fonts are used, so this object comes ahead of
        // the drawing and has to live until the last picture is made.
        const auto app = plat::OffscreenApplication(argv[0]);
        namespace a = qw::assets;
        const std::filesystem::path dir = args.operands[0];
        if (!plat::MakeToolFolder(kCall.tool, dir)) return 1;
        // Each later step is joined with &&, so the first failure skips both the making and the
        // writing of everything after it. Files already written stay in the folder, and the exit
        // code becomes 1.
        bool ok = true;
        for (const a::TSkinLook& s : a::SkinLooks()) {
            ok = ok && Write(dir / s.Name, a::SkinText(s));
            ok = ok && WriteBmp(dir / (s.Prefix + "_back.bmp"), a::MakeBackground(s));
            ok = ok && WriteBmp(dir / (s.Prefix + "_bricks.bmp"), a::MakeBricks(s));
            ok = ok && WriteBmp(dir / (s.Prefix + "_items.bmp"), a::MakeCornerItems(s));
            ok = ok && WriteBmp(dir / (s.Prefix + "_pictos.bmp"), a::MakePictograms(s));
            ok = ok && WriteBmp(dir / (s.Prefix + "_titles.bmp"), a::MakeTitles(s));
            ok = ok && WriteBmp(dir / (s.Prefix + "_font.bmp"), a::MakeFont(s));
        }
        // Sounds are numbered from 1 (1.snd to 5.snd), while the language files and help pages
        // below count from 0, like the index that SkinForLanguage takes.
        for (int i = 1; i <= 5; ++i) ok = ok && Write(dir / (std::to_string(i) + ".snd"), a::SoundFile(i));
        for (int i = 0; i < 3; ++i) {
            ok = ok && Write(dir / ("lang" + std::to_string(i) + ".lng"), a::LangFile(i));
            ok = ok && Write(dir / ("Qwerfo" + std::to_string(i) + ".html"), a::HelpPage(i));
        }
        return ok ? 0 : 1;
    });
}
