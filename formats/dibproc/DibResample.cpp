/*
 * Averages a 24-bit picture to a new size in floating point. Load takes ownership of a block and
 * keeps its header; ShrinkDib24 and EnlargeDib24 check the holder and the size limits, then share
 * Resample. Resample asks Spans for the source cells behind each result column and row, so a
 * pixel's weight is the product of two lengths. A holder must be loaded first, and a failed
 * resample leaves its former result in place.
 */
#include "dibproc/DibResample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace img {

bool TDib24Holder::Load(HGlobal block) {
    DibView v;
    // A 24-bit header can still declare a colour table; refusing it lets Resample find the rows at
    // offset 40.
    if (!ViewDib(block.get(), v) || v.h.biBitCount != 24 || v.colors != 0) return false;
    sourceInfo = v.h;
    source = std::move(block);
    result.reset();
    loaded = true;
    return true;
}

namespace {

// Source cells [a, b) that one result cell covers, with the covered length of each.
struct Span1 {
    int first = 0;
    std::vector<float> weight;
};

// With 5 source and 2 result cells f is 2.5: cell 0 gets weights 1, 1, 0.5 from source cell 0 on,
// and cell 1 gets 0.5, 1, 1 from source cell 2 on. Both lengths must be positive.
std::vector<Span1> Spans(int srcLen, int newLen) {
    const float f = float(srcLen) / float(newLen);
    std::vector<Span1> out(static_cast<size_t>(newLen));
    for (int i = 0; i < newLen; ++i) {
        const float a = f * float(i), b = std::min(f * float(i + 1), float(srcLen));
        const int first = std::min(int(a), srcLen - 1);
        int last = int(std::ceil(b)) - 1;
        // The clamp keeps float rounding from naming a cell past the end or leaving a result cell
        // without weights.
        last = std::clamp(last, first, srcLen - 1);
        Span1& s = out[size_t(i)];
        s.first = first;
        for (int k = first; k <= last; ++k) {
            const float w = std::min(float(k + 1), b) - std::max(float(k), a);
            s.weight.push_back(w > 0 ? w : 0);
        }
    }
    return out;
}

bool Resample(TDib24Holder& holder, int nw, int nh) {
    TDibBusy busy;
    const BITMAPINFOHEADER& sh = holder.sourceInfo;
    const int w = sh.biWidth, h = sh.biHeight;
    const size_t srcStride = plat::DibRowBytes(w, 24);
    const size_t dstStride = (3 * size_t(nw) + 3) / 4 * 4;
    const uint64_t total = 40 + uint64_t(dstStride) * uint64_t(nh);
    if (total > plat::kMaxGlobalBlock || total > gMaxBlockBytes) return false;
    HGlobal out = plat::GlobalAlloc(size_t(total));
    if (!out) return false;
    const std::vector<Span1> cols = Spans(w, nw), rows = Spans(h, nh);
    const float area = (float(w) / float(nw)) * (float(h) / float(nh));
    const uint8_t* src = holder.source->Lock() + 40;
    uint8_t* dst = out->Lock() + 40;
    for (int i = 0; i < nh; ++i) {
        const Span1& rs = rows[size_t(i)];
        for (int j = 0; j < nw; ++j) {
            const Span1& cs = cols[size_t(j)];
            float sum[3] = {};
            for (size_t r = 0; r < rs.weight.size(); ++r) {
                const uint8_t* row = src + size_t(rs.first + int(r)) * srcStride;
                for (size_t c = 0; c < cs.weight.size(); ++c) {
                    const float wgt = rs.weight[r] * cs.weight[c];
                    const uint8_t* p = row + 3 * size_t(cs.first + int(c));
                    for (int k = 0; k < 3; ++k) sum[k] += float(p[k]) * wgt;
                }
            }
            uint8_t* q = dst + size_t(i) * dstStride + 3 * size_t(j);
            // Dividing by the cell area makes the sum a mean, 0.5 rounds to nearest, and the cap
            // keeps float error within a byte.
            for (int k = 0; k < 3; ++k) q[k] = uint8_t(std::min(255.0f, sum[k] / area + 0.5f));
        }
    }
    BITMAPINFOHEADER rh = sh;
    rh.biWidth = nw;
    rh.biHeight = nh;
    rh.biSizeImage = uint32_t(dstStride * size_t(nh));
    plat::WriteDibHeader(rh, out->Lock());
    holder.resultInfo = rh;
    holder.result = std::move(out);
    return true;
}

}  // namespace

bool ShrinkDib24(TDib24Holder& holder, int newWidth, int newHeight) {
    if (!holder.loaded || newWidth <= 0 || newHeight <= 0 || newWidth > holder.sourceInfo.biWidth ||
        newHeight > holder.sourceInfo.biHeight)
        return false;
    return Resample(holder, newWidth, newHeight);
}

bool EnlargeDib24(TDib24Holder& holder, int newWidth, int newHeight) {
    if (!holder.loaded || newWidth <= 0 || newHeight <= 0 || newWidth < holder.sourceInfo.biWidth ||
        newHeight < holder.sourceInfo.biHeight)
        return false;
    return Resample(holder, newWidth, newHeight);
}

}  // namespace img
