// Writes the game's files beside the program: textures, sounds, music, help, icon.
#include <QImage>
#include <filesystem>

#include "Art.h"
#include "Media.h"
#include "sys/ImageFile.h"
#include "sys/ToolRun.h"

namespace {
// Fills one folder, named on the command line, with generated asset files: two BMP textures and a
// PNG icon, then the sounds, the tune and the help page. main makes the folder first, then passes
// the writes through one success flag. The first failure skips the remaining writes and makes the
// exit code 1, while files written before it stay in place.
const plat::ToolCall kCall{
    "pelto_assets", "FOLDER",
    "Writes Pelto's textures, sounds, music, help page and icon into FOLDER (made\n"
    "when missing).\n",
    {}, 1, 1, plat::kHelperExits};

bool Picture(const std::filesystem::path& path, const QImage& image, const char* format) {
    std::string cause;
    if (plat::WriteImageFile(path, image, format, -1, &cause)) return true;
    plat::ToolFailure(kCall.tool, path.string(), cause);
    return false;
}

bool Bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    return plat::WriteToolFile(kCall.tool, path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
}  // namespace

int main(int argc, char** argv) {
    return plat::RunToolCall(kCall, argc, argv, [&](const plat::ToolArguments& args) {
        const std::filesystem::path dir = args.operands[0];
        if (!plat::MakeToolFolder(kCall.tool, dir)) return 1;
        bool ok = Picture(dir / "texture1.bmp", pelto::art::Texture(1), "BMP") &&
                  Picture(dir / "texture2.bmp", pelto::art::Texture(2), "BMP") &&
                  Picture(dir / "pelto.png", pelto::art::Icon(), "PNG");
        // Once ok is false, && skips the call, so the loop runs out without making or writing
        // another sound.
        for (const char* name : {"drop.wav", "rotate.wav", "move.wav", "disapp.wav"})
            ok = ok && Bytes(dir / name, pelto::media::SoundFile(name));
        ok = ok && Bytes(dir / "pelto2000.mid", pelto::media::ThemeMidi());
        ok = ok && plat::WriteToolFile(kCall.tool, dir / "Pelto2000.html", pelto::media::HelpPage());
        return ok ? 0 : 1;
    });
}
