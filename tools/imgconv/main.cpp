// imgconv IN OUT.bmp: loads a picture through the player's loader and writes the
// loaded block as a standard BMP file (its depth and palette as loaded).
#include "images/BitmapBase.h"
#include "images/DibReader.h"
#include "images/JpegLoader.h"
#include "images/LoadImage.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "fs/StagedFile.h"
#include "sys/ProgramStart.h"
#include "sys/ToolRun.h"
#include "fs/SignalCleanup.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr char kTool[] = "imgconv";
const plat::ToolCall kCall{
    kTool, "IN OUT.bmp",
    "Loads the picture IN as the player does (.BMP .DIB .PCX .TGA .GIF .TIF .PCD\n"
    ".JPG .WMF .EMF, the kind by the extension) and writes it as the standard BMP\n"
    "file OUT.bmp, its depth and palette as loaded.\n",
    {}, 2, 2,
    "Exit status: 0 written; 1 a picture that cannot be read or is refused, or an\n"
    "output that cannot be written (one line on standard error); 2 a wrong call.\n"};

}  // namespace

static int ToolMain(int argc, char** argv) {
    plat::ToolArguments args;
    if (const int code = plat::ReadToolCall(kCall, argc, argv, args); code != plat::kToolGoesOn) return code;
    const char* in = args.operands[0];
    const char* outName = args.operands[1];
    plat::IgnoreFileSizeSignal();
    plat::CleanUpOnSignals();
    // Metafile text needs fonts, hence a GUI application, but never a display.
    const auto app = plat::OffscreenApplication(argv[0]);
    // Nothing is read or written when the output would replace the input, the
    // file the loader finds (ignoring case, as the player does).
    const std::filesystem::path found = plat::ToNativePath(plat::ToWindowsPath(in));
    if (plat::NameOneFile(outName, in) || (!found.empty() && plat::NameOneFile(outName, found)))
        return plat::ToolFailure(kTool, outName, "would replace the input " + plat::ShownName(in));
    // A device or FIFO is never opened (it may never end, or never start).
    if (const std::string fault = plat::ReadableFileFault(found.empty() ? std::filesystem::path(in) : found);
        !fault.empty())
        return plat::ToolFailure(kTool, in, fault);
    // The tool says each failure in one line of its own; the JPEG library's lines are left out.
    img::SetJpegMessages(false);
    std::string cause;
    plat::HGlobal block = img::LoadImageAsDib(plat::ToWindowsPath(in), &cause);
    // The reader's code is told by the cause; every refusal exits 1.
    if (!block) return plat::ToolFailure(kTool, in, cause);
    // OUT is the name given; an other file of that name ignoring case stays.
    std::string failed;
    if (!img::WriteBmpFileNative(outName, *block, &failed)) return plat::ToolFailure(kTool, outName, failed);
    return 0;
}

int main(int argc, char** argv) {
    return plat::RunTool("imgconv", [&] { return ToolMain(argc, argv); });
}
