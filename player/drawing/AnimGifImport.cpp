#include "drawing/AnimGifImport.h"

#include <algorithm>
#include <new>
#include <span>
#include <vector>

#include "images/BitmapBase.h"
#include "dibproc/DibUtil.h"
#include "images/GifReader.h"
#include "images/GifWriter.h"

namespace {

// The image the reader loaded last, cut out of its screen, with its frame record;
// null when it has no pixels.
std::unique_ptr<plat::TDib> CutImage(img::TGIF& gif, TAnimatedBmpFrameInfo& info) {
    plat::HGlobal block = gif.TakeBlock();
    if (!block) return nullptr;
    const int left = gif.ImageLeft(), top = gif.ImageTop(), hh = gif.ImageHeight();
    // The reader copied only the part on the screen.
    const int w = std::min(gif.ImageWidth(), gif.Width() - left);
    if (left != 0 || top != 0 || w != gif.Width() || hh != gif.Height()) {
        // The picture is stored bottom-up: the image's top row is screen row `top` from the top.
        plat::HGlobal cut = img::CropDibBlock(block.get(), left, gif.Height() - top - hh, w, hh);
        block = std::move(cut);
        if (!block) return nullptr;
    }
    auto dib = std::make_unique<plat::TDib>(std::move(block));
    if (!dib->Valid() || dib->Width() <= 0 || dib->Height() <= 0) return nullptr;
    const img::TGifFrame f = img::FrameOf(gif);
    info = TAnimatedBmpFrameInfo{};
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
    return dib;
}

// The GIF's bytes, for the images decoded again when shown.
class TGifFrameSource : public TFrameSource {
public:
    explicit TGifFrameSource(const img::TByteFile& file)
        : bytes_(file.Data(), file.Data() + file.Length()),
          file_(std::span<const uint8_t>(bytes_.data(), bytes_.size())) {
        gif_.SetFrameMode(true);
    }
    std::unique_ptr<plat::TDib> Picture(const TAnimatedBmpNode& node) override {
        gif_.ResumeAt(node.SourcePos);
        if (gif_.LoadFromFile(file_, nullptr) != img::kErrNone) return nullptr;
        TAnimatedBmpFrameInfo info;
        return CutImage(gif_, info);
    }

private:
    std::vector<uint8_t> bytes_;
    img::TByteFile file_;
    img::TGIF gif_;
};

}  // namespace

int ImportGifFrames(TAnimatedBmpList& list, img::TByteFile& file, int maxImages, int* firstError) {
    img::TGIF gif;
    gif.SetFrameMode(true);
    int images = 0;
    if (firstError) *firstError = 0;
    TComposeBudget& budget = *list.Budget();
    while (images < maxImages) {
        const int64_t at = gif.ResumePosition();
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

        TAnimatedBmpFrameInfo info;
        auto dib = CutImage(gif, info);
        if (!dib) continue;
        // Pictures are held as kept frames while the budget allows; the others
        // are decoded from the file again when they are shown.
        const size_t bytes = dib->Block()->Size();
        if (budget.TakeKept(bytes)) {
            list.AddFrame(std::move(dib), info);
            list.Nodes.back()->DibCharge = bytes;
            continue;
        }
        if (!list.Source) {
            try {
                list.Source = std::make_unique<TGifFrameSource>(file);
            } catch (const std::bad_alloc&) {
                continue;  // the frame stays out
            }
        }
        list.AddFrame(nullptr, info);
        list.Nodes.back()->FromSource = true;
        list.Nodes.back()->SourcePos = at;
    }
    for (auto& n : list.Nodes) n->Area = list.Area;
    return images;
}

int ImportGifFrames(TAnimatedBmpList& list, const std::string& winPath, int maxImages) {
    img::TByteFile file;
    if (!file.Open(winPath)) return 0;
    return ImportGifFrames(list, file, maxImages);
}
