// Fuzz target: BMP files through the DIB library (RLE expansion, crops, conversions, quantisers).
#include "dibproc/DibConvert.h"
#include "dibproc/DibResample.h"
#include "dibproc/DibUtil.h"
#include "dibproc/Quantize.h"
#include "images/DibReader.h"

// Reads the input as a BMP, expands it if it is run-length coded, and sends the result through
// crop, depth conversion, palette and grey. A small picture that has a 24-bit form also goes
// through the quantisers and the resampling. b only borrows from block or plain, which must both
// outlive it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    img::gMaxBlockBytes = size_t(1) << 20;
    img::TByteFile file({data, size});
    img::HGlobal block = img::ReadBmpFile(file);
    if (!block) return 0;
    img::HGlobal plain = img::ExpandRleDib(block.get());
    img::GlobalBlock* b = plain ? plain.get() : block.get();
    const int w = img::GetDibBlockWidth(b), h = img::GetDibBlockHeight(b);
    img::HGlobal crop = img::CropDibBlock(b, w / 3, h / 4, w - w / 3, h - h / 4);
    img::HGlobal rgb;
    switch (img::GetDibBlockBitCount(b)) {
        case 1: rgb = img::Dib1To24(b); break;
        case 4: rgb = img::Dib4To24(b); break;
        case 8: rgb = img::Dib8To24(b); img::Dib8To16Colors(b); break;
        // A copy, so that handing rgb to the holder later leaves the block behind b alone.
        case 24: rgb = img::CopyDibBlock(b); break;
        default: break;
    }
    img::HPalette pal = img::CreateDibBlockPalette(b);
    img::HGlobal grey = img::DibToGrey(b);
    // The product is taken in 64 bits because two int sizes can overflow; 64 by 64 is just
    // allowed.
    if (rgb && uint64_t(w) * uint64_t(h) <= 4096) {
        img::QuantizeDib24(rgb.get(), 4, img::kQuantDither | img::kQuantMedianCut);
        img::ReduceDib24To8(rgb.get(), 16, 8, 3);
        img::Dib24ToMono(rgb.get());
        plat::TDib dib(img::CopyDibBlock(rgb.get()));
        img::CreateOctreePalette(dib, 16, 4);
        img::TDib24Holder holder;
        if (holder.Load(std::move(rgb))) {
            // The + 1 keeps the target from reaching zero. A 10 by 6 picture asks for 6 by 3 here
            // and 13 by 12 below.
            img::ShrinkDib24(holder, w / 2 + 1, h / 3 + 1);
            img::EnlargeDib24(holder, w + 3, h * 2);
        }
    }
    return 0;
}
