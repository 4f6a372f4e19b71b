// Writes the game's pictures, sounds, language and help files into a folder.
#include <filesystem>
#include <string>

#include "Art.h"
#include "Sound.h"
#include "Texts.h"
#include "sys/ToolRun.h"

namespace {
const plat::ToolCall kCall{
    "zapfblitz_assets", "FOLDER",
    "Writes Zapfblitz's pictures, sounds, language and help files into FOLDER\n"
    "(made when missing).\n",
    {}, 1, 1, plat::kHelperExits};

// Puts the tool's name into each call, so the writes below need only a path and the bytes.
bool Write(const std::filesystem::path& path, const std::string& bytes) {
    return plat::WriteToolFile(kCall.tool, path, bytes);
}
}  // namespace

int main(int argc, char** argv) {
    return plat::RunToolCall(kCall, argc, argv, [&](const plat::ToolArguments& args) {
        namespace art = zapf::art;
        const std::filesystem::path dir = args.operands[0];
        // The folder has to exist before the first write; without it the run ends with 1.
        if (!plat::MakeToolFolder(kCall.tool, dir)) return 1;
        // The && chain stops at the first file that fails. Files written before it stay in the
        // folder. The suffix _m marks the marbled set.
        bool ok = Write(dir / "cells.bmp", art::EncodeBmp24(art::MakeCells(false))) &&
                  Write(dir / "cells_m.bmp", art::EncodeBmp24(art::MakeCells(true))) &&
                  Write(dir / "aim.bmp", art::EncodeBmp24(art::MakeAim(false))) &&
                  Write(dir / "aim_m.bmp", art::EncodeBmp24(art::MakeAim(true))) &&
                  Write(dir / "preview.bmp", art::EncodeBmp24(art::MakePreview(false))) &&
                  Write(dir / "preview_m.bmp", art::EncodeBmp24(art::MakePreview(true))) &&
                  Write(dir / "panel.bmp", art::EncodeBmp24(art::MakePanel())) &&
                  Write(dir / "Click.wav", art::EncodeWav(art::SynthClick())) &&
                  Write(dir / "Boom.wav", art::EncodeWav(art::SynthBoom()));
        for (const auto& lang : art::ShippedLanguages()) {
            // ok stands on the left so that after a failure no further file is written, though the
            // loop still runs to its end.
            ok = ok && Write(dir / ("messages." + lang.Extension), art::EncodeLanguageFile(lang));
            // Help goes out as it is, without the CR LF step of the language file.
            ok = ok && Write(dir / ("help." + lang.Extension + ".txt"), lang.Help);
        }
        return ok ? 0 : 1;
    });
}
