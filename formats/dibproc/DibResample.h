#pragma once
// Area resampling of 24-bit pictures: every result pixel is the average of the
// source area it covers, each source pixel weighted by the covered fraction.
#include "dibproc/DibUtil.h"

namespace img {

// A 24-bit picture without colour table (header, then rows) and its resampled result.
struct TDib24Holder {
    HGlobal source;
    HGlobal result;
    BITMAPINFOHEADER sourceInfo{};
    BITMAPINFOHEADER resultInfo{};
    bool loaded = false;

    // Takes an uncompressed 24-bit block without colour table; false otherwise.
    bool Load(HGlobal block);
};

// New size not larger (Shrink) or not smaller (Enlarge) than the source, both
// non-zero; false otherwise, for an unloaded holder or a failed allocation.
// The result block (header, rows) and its header go into the holder.
bool ShrinkDib24(TDib24Holder& holder, int newWidth, int newHeight);
bool EnlargeDib24(TDib24Holder& holder, int newWidth, int newHeight);

}  // namespace img
