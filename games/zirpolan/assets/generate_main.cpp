// Writes every picture and sound of the game into the folder given as argument.
#include <QGuiApplication>

#include <filesystem>

#include "Artwork.h"
#include "Sounds.h"
#include "sys/ImageFile.h"
#include "sys/ToolRun.h"

namespace {
// The tool's name here is also passed to the folder, file and failure helpers below.
const plat::ToolCall kCall{
    "zirpolan_assets", "FOLDER",
    "Writes Zirpolan's pictures and sounds into FOLDER (made when missing).\n",
    {}, 1, 1, plat::kHelperExits};
}  // namespace

int main(int argc, char** argv) {
    return plat::RunToolCall(kCall, argc, argv, [&](const plat::ToolArguments& args) {
        // Must stay alive until the lambda returns, because the pictures' lettering needs fonts.
        const auto app = plat::OffscreenApplication(argv[0]);
        const std::filesystem::path dir = args.operands[0];
        if (!plat::MakeToolFolder(kCall.tool, dir)) return 1;
        // The format is the upper-cased text after the last dot: "Hand.png" gives PNG, "Logo.bmp"
        // gives BMP.
        for (const auto& item : zirp::art::AllPictures()) {
            const std::filesystem::path path = dir / item.file.toStdString();
            // the kind by the name's extension
            const QByteArray format = item.file.section(QLatin1Char('.'), -1).toUpper().toLatin1();
            std::string cause;
            if (!plat::WriteImageFile(path, item.image, format.constData(), -1, &cause))
                return plat::ToolFailure(kCall.tool, path.string(), cause);
        }
        // The first failed write ends the run with 1; files written before it are not removed
        // here.
        for (const auto& item : zirp::snd::AllSounds())
            if (!plat::WriteToolFile(kCall.tool, dir / item.file, item.bytes)) return 1;
        return 0;
    });
}
