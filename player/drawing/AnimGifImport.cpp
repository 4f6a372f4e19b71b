#include "drawing/AnimGifImport.h"

#include <algorithm>

#include "images/BitmapBase.h"
#include "dibproc/DibUtil.h"
#include "images/GifReader.h"
#include "images/GifWriter.h"

int ImportGifFrames(TAnimatedBmpList& list, img::TByteFile& file, int maxImages, int* firstError) {
    img::TGIF gif;
    gif.SetFrameMode(true);
    int images = 0;
    if (firstError) *firstError = 0;
    while (images < maxImages) {
        if (const int rc = gif.LoadFromFile(file, nullptr); rc != img::kErrNone) {
            if (firstError && images == 0) *firstError = rc;
            break;
        }
        ++images;
        TAnimatedBmpHeader& h = list.Header;
        h.Background = gif.BackgroundColor();
        h.LoopCount = gif.LoopCount() == 0 ? -1 : gif.LoopCount();
        h.PaletteFlag = gif.GlobalEntries() > 0 ? 1 : 0;
        h.ColorCount = uint32_t(std::min(gif.GlobalEntries(), 256));
        // A screen past the header's 16-bit fields keeps its size in the area.
        const int areaW = std::max(list.Area.Width(), gif.Width()), areaH = std::max(list.Area.Height(), gif.Height());
        h.Width = int16_t(std::min(areaW, 0x7FFF));
        h.Height = int16_t(std::min(areaH, 0x7FFF));
        h.FrameCount = int16_t(images);
        list.Area = {0, 0, areaW, areaH};

        plat::HGlobal block = gif.TakeBlock();
        if (!block) continue;
        const int left = gif.ImageLeft(), top = gif.ImageTop(), hh = gif.ImageHeight();
        // The reader copied only the part on the screen.
        const int w = std::min(gif.ImageWidth(), gif.Width() - left);
        if (left != 0 || top != 0 || w != gif.Width() || hh != gif.Height()) {
            // The picture is stored bottom-up: the image's top row is screen row `top` from the top.
            plat::HGlobal cut = img::CropDibBlock(block.get(), left, gif.Height() - top - hh, w, hh);
            block = std::move(cut);
            if (!block) continue;
        }
        auto dib = std::make_unique<plat::TDib>(std::move(block));
        if (!dib->Valid() || dib->Width() <= 0 || dib->Height() <= 0) continue;
        const img::TGifFrame f = img::FrameOf(gif);
        TAnimatedBmpFrameInfo info;
        info.KeyColor = f.transparentColor;
        info.FrameWidth = f.imageWidth;
        info.FrameHeight = f.imageHeight;
        info.X = f.imageLeft;
        info.Y = f.imageTop;
        info.Delay = f.delay;
        info.Interlace = f.interlaced;
        info.Transparent = f.transparent;
        info.Disposal = f.disposal;
        info.UserInput = f.userInput;
        info.LocalTable = f.localTablePresent;
        info.ColorCount = f.localEntries;
        list.AddFrame(std::move(dib), info);
    }
    for (auto& n : list.Nodes) n->Area = list.Area;
    return images;
}

int ImportGifFrames(TAnimatedBmpList& list, const std::string& winPath, int maxImages) {
    img::TByteFile file;
    if (!file.Open(winPath)) return 0;
    return ImportGifFrames(list, file, maxImages);
}
