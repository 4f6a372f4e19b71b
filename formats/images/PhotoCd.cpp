/*
 * Decodes Photo CD image packs into 24-bit or palette bitmaps through a set of handle-based PCD
 * functions, with TKPCD as the object that drives them. Opening copies the file into a Pack, the
 * setters record turn, step, format and palette there, and PCDloadImage reads those settings to
 * decode, turn and, if asked, reduce the colours. Packs and palettes live in two maps and share
 * one handle counter. A step must be set before loading, since the initial one lies outside the
 * three that can be decoded.
 */
#include "images/PhotoCd.h"

#include "images/BitmapBase.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace img {

// LoadByName copies these two into the object. Decodable steps are 0 to 2, so a resolution of 3
// succeeds only through the fallback search in LoadOpened.
int16_t PcdResolution = 3;
int16_t PcdFormat = 2;

namespace {

constexpr int kSteps = 3;
constexpr int kStepWidth[kSteps] = {192, 384, 768};
constexpr int kStepRows[kSteps] = {128, 256, 512};
constexpr uint64_t kStepStart[kSteps] = {8192, 47104, 196608};
// The byte holding the picture's turn; it lies between the end of step 1 at 194560 and the start
// of step 2 at 196608.
constexpr uint64_t kAttributeAt = 194635;

struct Pack {
    std::vector<uint8_t> bytes;
    uint32_t transform = 0;
    int step = 3;
    int format = 11;
    PCDpalette palette = 0;
};

struct PaletteData {
    std::vector<plat::RGBQUAD> entries;
};

// A local static is built on first use, so the PCD functions also work during the start-up of
// other static objects.
std::map<PCDhandle, std::unique_ptr<Pack>>& Packs() {
    static std::map<PCDhandle, std::unique_ptr<Pack>> packs;
    return packs;
}
std::map<PCDpalette, PaletteData>& Palettes() {
    static std::map<PCDpalette, PaletteData> palettes;
    return palettes;
}
// Starts at 1, which leaves 0 free to mean no handle; TKPCD relies on that when it decides whether
// to close.
uint32_t gNextHandle = 1;

Pack* Find(PCDhandle h) {
    auto it = Packs().find(h);
    return it == Packs().end() ? nullptr : it->second.get();
}

uint8_t Clamp(double v) {
    const int i = int(v);  // truncation toward zero
    return uint8_t(std::clamp(i, 0, 255));
}

// Chroma of 156 and 137 is neutral: with them a luma of 100 gives 135 in all three channels, and
// Clamp holds anything from 188 up at 255.
void YccToBgr(int y, int c1, int c2, uint8_t* bgr) {
    bgr[2] = Clamp(1.3584 * y + 1.8215 * (c2 - 137));
    bgr[1] = Clamp(1.3584 * y - 0.4302726 * (c1 - 156) - 0.9271435 * (c2 - 137));
    bgr[0] = Clamp(1.3584 * y + 2.2179 * (c1 - 156));
}

bool StepPresent(const Pack& p, int step) {
    if (step < 0 || step >= kSteps) return false;
    // One and a half bytes per pixel: full luma plus two chroma planes at half width and half
    // height. Step 0 needs 8192 + 192 * 128 * 3 / 2 = 45056 bytes.
    const uint64_t need = kStepStart[step] + uint64_t(kStepWidth[step]) * kStepRows[step] * 3 / 2;
    return p.bytes.size() >= need;
}

// Decodes one step into bottom-up 24-bit rows of the unturned picture.
std::vector<uint8_t> DecodeStep(const Pack& p, int step, int& w, int& h) {
    // Nothing below tests the buffer's length, so StepPresent must have accepted this step first.
    w = kStepWidth[step];
    h = kStepRows[step];
    const size_t row = plat::DibRowBytes(w, 24);
    std::vector<uint8_t> out(row * size_t(h));
    const uint8_t* base = p.bytes.data() + kStepStart[step];
    // Rows are stored in pairs: two of luma, then half a row of each chroma plane, 3 * w bytes
    // together, or 576 at step 0.
    const size_t pairBytes = size_t(3 * w);
    const int half = w / 2;
    for (int pair = 0; pair < h / 2; ++pair) {
        const uint8_t* y0 = base + size_t(pair) * pairBytes;
        const uint8_t* y1 = y0 + w;
        const uint8_t* c1 = y1 + w;
        const uint8_t* c2 = c1 + half;
        // The last pair has no successor and stands in for itself, which keeps the vertical
        // averaging inside the step's data.
        const uint8_t* nextPair = pair + 1 < h / 2 ? y0 + pairBytes : y0;
        const uint8_t* n1 = nextPair + 2 * w;
        const uint8_t* n2 = n1 + half;
        for (int r = 0; r < 2; ++r) {
            const uint8_t* yl = r == 0 ? y0 : y1;
            uint8_t* dst = out.data() + size_t(h - 1 - (2 * pair + r)) * row;
            for (int x = 0; x < w; ++x) {
                // Odd pixels average two neighbouring chroma samples: x = 5 uses samples 2 and 3.
                // At the right edge the last sample is paired with itself.
                const int k = x / 2, k1 = std::min(k + 1, half - 1);
                int u, v;
                if (r == 0) {
                    u = (x & 1) ? (c1[k] + c1[k1]) / 2 : c1[k];
                    v = (x & 1) ? (c2[k] + c2[k1]) / 2 : c2[k];
                } else if (!(x & 1)) {
                    // The lower row of a pair lies halfway to the next pair's chroma, so it
                    // averages both pairs; odd pixels take all four samples around them.
                    u = (c1[k] + n1[k]) / 2;
                    v = (c2[k] + n2[k]) / 2;
                } else {
                    u = (c1[k] + c1[k1] + n1[k] + n1[k1]) / 4;
                    v = (c2[k] + c2[k1] + n2[k] + n2[k1]) / 4;
                }
                YccToBgr(yl[x], u, v, dst + 3 * x);
            }
        }
    }
    return out;
}

// Nearest entry of a 5-5-5 colour (taken at the middle of its cell), found once per colour.
class NearestCache {
public:
    // The palette is kept by reference and must outlive the cache. Slots are 16-bit so that -1 can
    // mark a colour not yet looked up beside the indices 0 to 255.
    explicit NearestCache(const std::vector<plat::RGBQUAD>& pal) : pal_(pal), cache_(32768, -1) {}
    uint8_t operator()(const uint8_t* bgr) {
        // Five bits of each channel form the key, so pure blue gives 31. Its search colour is 252
        // in blue and 4 in the others, whichever pixel of the cell came first.
        const int key = (bgr[2] >> 3) << 10 | (bgr[1] >> 3) << 5 | bgr[0] >> 3;
        int16_t& slot = cache_[size_t(key)];
        if (slot < 0) {
            const uint8_t mid[3] = {uint8_t((bgr[0] & 0xF8) | 4), uint8_t((bgr[1] & 0xF8) | 4), uint8_t((bgr[2] & 0xF8) | 4)};
            slot = int16_t(NearestPaletteIndex(pal_, mid));
        }
        return uint8_t(slot);
    }

private:
    const std::vector<plat::RGBQUAD>& pal_;
    std::vector<int16_t> cache_;
};

}  // namespace

int16_t PCDopenMemory(std::span<const uint8_t> bytes, PCDhandle* handle) {
    if (!handle) return -1;
    if (bytes.size() < 2048 + 7 || std::memcmp(bytes.data() + 2048, "PCD_IPI", 7) != 0) return 5;
    auto p = std::make_unique<Pack>();
    // The pack owns a copy, so the caller's bytes may go away after the call; PCDopen depends on
    // this for its local file.
    p->bytes.assign(bytes.begin(), bytes.end());
    *handle = gNextHandle++;
    Packs()[*handle] = std::move(p);
    return 0;
}

int16_t PCDopen(const std::string& path, PCDhandle* handle) {
    TByteFile f;
    if (!f.Open(path)) return 8;
    return PCDopenMemory({f.Data(), f.Length()}, handle);
}

int16_t PCDgetCount(PCDhandle handle, uint32_t* steps, uint16_t* count) {
    Pack* p = Find(handle);
    if (!p || !steps) return -1;
    *steps = 0;
    // Bit s stands for step s. A pack of 200000 bytes holds steps 0 and 1 and reports 3.
    for (int s = 0; s < kSteps; ++s)
        if (StepPresent(*p, s)) *steps |= 1u << s;
    if (count) *count = 1;
    return 0;
}

int16_t PCDgetRotation(PCDhandle handle, uint32_t* rotation) {
    Pack* p = Find(handle);
    if (!p || !rotation) return -1;
    *rotation = p->bytes.size() > kAttributeAt ? p->bytes[kAttributeAt] & 3u : 0;
    return 0;
}

int16_t PCDsetTransform(PCDhandle handle, uint32_t rotation) {
    Pack* p = Find(handle);
    if (!p || rotation > 3) return -1;
    p->transform = rotation;
    return 0;
}

int16_t PCDsetResolution(PCDhandle handle, int step) {
    Pack* p = Find(handle);
    // Steps up to 5 are accepted here; whether the pack holds the step is tested only in
    // PCDloadImage.
    if (!p || step < 0 || step > 5) return -1;
    p->step = step;
    return 0;
}

int16_t PCDsetFormat(PCDhandle handle, int format) {
    Pack* p = Find(handle);
    // PCDloadImage uses a palette for 13 and writes 24-bit blue-green-red pixels for both 10 and
    // 11.
    if (!p || (format != 10 && format != 11 && format != 13)) return -1;
    p->format = format;
    return 0;
}

int16_t PCDsetPalette(PCDhandle handle, PCDpalette palette) {
    Pack* p = Find(handle);
    if (!p || !Palettes().count(palette)) return -1;
    p->palette = palette;
    return 0;
}

// Returns -1 for a bad handle, a missing step or a missing palette, and 1 when the bitmap gets no
// memory. The caller's picture is assigned only on success.
int16_t PCDloadImage(PCDhandle handle, int, plat::HGlobal* picture) {
    Pack* p = Find(handle);
    if (!p || !picture || !StepPresent(*p, p->step)) return -1;
    const std::vector<plat::RGBQUAD>* pal = nullptr;
    if (p->format == 13) {
        // The pack stores just the palette's handle, so a palette freed since PCDsetPalette is
        // noticed here.
        auto it = Palettes().find(p->palette);
        if (it == Palettes().end()) return -1;
        pal = &it->second.entries;
    }
    int w, h;
    const std::vector<uint8_t> rgb = DecodeStep(*p, p->step, w, h);
    const size_t srcRow = plat::DibRowBytes(w, 24);
    const bool turned = p->transform == 1 || p->transform == 3;
    const int ow = turned ? h : w, oh = turned ? w : h;
    // Source pixel (x, y from the top) of output pixel (ox, oy from the top).
    auto source = [&](int ox, int oy) {
        // Maps backwards from output to source, so each output pixel is filled exactly once. For a
        // 192 by 128 step and transform 1, output (0, 0) takes source (191, 0), the top right
        // corner; transform 3 takes (0, 127), the bottom left.
        int sx = ox, sy = oy;
        switch (p->transform) {
            case 1: sx = w - 1 - oy; sy = ox; break;      // turned a quarter to the left
            case 2: sx = w - 1 - ox; sy = h - 1 - oy; break;
            case 3: sx = oy; sy = h - 1 - ox; break;      // a quarter to the right
            default: break;
        }
        // The decoded rows are bottom-up, so the row counted from the top is flipped again.
        return rgb.data() + size_t(h - 1 - sy) * srcRow + 3 * size_t(sx);
    };
    const int bits = pal ? 8 : 24;
    const size_t colors = pal ? pal->size() : 0;
    plat::TDib dib(ow, oh, bits, int(colors));
    if (!dib.HasBlock()) return 1;
    plat::BITMAPINFOHEADER hdr = dib.Header();
    // 2953 pixels per metre is about 75 per inch.
    hdr.biXPelsPerMeter = hdr.biYPelsPerMeter = 2953;
    dib.SetHeader(hdr);
    for (size_t i = 0; i < colors; ++i) dib.Colors()[i] = (*pal)[i];
    std::optional<NearestCache> nearest;
    if (pal) nearest.emplace(*pal);
    for (int oy = 0; oy < oh; ++oy) {
        uint8_t* dst = dib.Row(oy);
        for (int ox = 0; ox < ow; ++ox) {
            const uint8_t* s = source(ox, oy);
            if (pal) dst[ox] = (*nearest)(s);
            else std::memcpy(dst + 3 * ox, s, 3);
        }
    }
    *picture = dib.Release();
    return 0;
}

int16_t PCDfreeBitmap(plat::HGlobal& picture) {
    picture.reset();
    return 0;
}

int16_t PCDclose(PCDhandle handle) { return Packs().erase(handle) ? 0 : -1; }

// Builds a palette from a table of 3 * entries bytes, or, when the table is null, as an even
// colour cube from the bit counts. The unnamed parameters have no effect.
int16_t PCDcreatePalette(const uint8_t* table, int tableIsYcc, int, int entries, int, int redBits, int greenBits,
                         int blueBits, int, int, int, PCDpalette* palette) {
    if (!palette || entries <= 0 || entries > 256) return -1;
    PaletteData data;
    if (table) {
        for (int i = 0; i < entries; ++i) {
            uint8_t bgr[3];
            if (tableIsYcc) YccToBgr(table[3 * i], table[3 * i + 1], table[3 * i + 2], bgr);
            else bgr[0] = table[3 * i + 2], bgr[1] = table[3 * i + 1], bgr[2] = table[3 * i];
            data.entries.push_back(plat::RGBQUAD{bgr[0], bgr[1], bgr[2], 0});
        }
    } else {
        // At most 8 bits together keep the cube within 256 colours, and at least one bit per
        // channel keeps the divisors below from being zero.
        if (redBits + greenBits + blueBits > 8 || redBits <= 0 || greenBits <= 0 || blueBits <= 0) return -1;
        const int rl = 1 << redBits, gl = 1 << greenBits, bl = 1 << blueBits;
        for (int i = 0; i < entries && i < rl * gl * bl; ++i) {
            // Blue changes fastest. With 3, 3 and 2 bits, entry 37 splits into red 1, green 1,
            // blue 1 and becomes 36, 36, 85.
            const int r = i / (gl * bl), g = (i / bl) % gl, b = i % bl;
            data.entries.push_back(plat::RGBQUAD{uint8_t(b * 255 / (bl - 1)), uint8_t(g * 255 / (gl - 1)),
                                                 uint8_t(r * 255 / (rl - 1)), 0});
        }
    }
    *palette = gNextHandle++;
    Palettes()[*palette] = std::move(data);
    return 0;
}

int16_t PCDfreePalette(PCDpalette palette) { return Palettes().erase(palette) ? 0 : -1; }

namespace {
constexpr uint8_t kTable16[48] = {0,   156, 137, 27,  139, 184, 55,  122, 95,  83,  105, 145, 10,  207, 129, 39,
                                  190, 178, 66,  173, 88,  141, 156, 137, 91,  156, 137, 56,  121, 235, 110, 88,
                                  55,  166, 54,  153, 22,  255, 121, 78,  223, 219, 132, 190, 38,  188, 156, 137};
}

TKPDCPaletteManager::TKPDCPaletteManager() {
    // Calling this from the constructor also builds the palette map before the manager is
    // complete, so at exit the map is destroyed after the manager, whose destructor still uses it.
    PCDcreatePalette(nullptr, 0, 0, 256, 0, 3, 3, 2, 1, 1, 1, &palette256);
    // The bit counts add up to more than 8, but they are not looked at when a table is given.
    PCDcreatePalette(kTable16, 1, 3, 16, 0, 4, 4, 3, 0, 0, 1, &palette16);
}

TKPDCPaletteManager::~TKPDCPaletteManager() {
    PCDfreePalette(palette16);
    PCDfreePalette(palette256);
}

TKPDCPaletteManager& TKPDCPaletteManager::Instance() {
    static TKPDCPaletteManager manager;
    return manager;
}

TKPCD::~TKPCD() {
    if (picture) PCDfreeBitmap(picture);
    if (handle) PCDclose(handle);
}

bool TKPCD::HasResolution(PCDhandle h, int step) const {
    uint32_t steps = 0;
    uint16_t count = 0;
    // The range test on step must precede the shift, because shifting a 32-bit value by 32 or more
    // is undefined.
    return PCDgetCount(h, &steps, &count) == 0 && step >= 0 && step < 32 && (steps >> step & 1);
}

int TKPCD::LoadByName(const std::string& winPath) {
    resolution = PcdResolution;
    format = PcdFormat;
    return Load(winPath) ? kErrNone : kErrNoCode;
}

bool TKPCD::Load(const std::string& path) {
    // The earlier pack is closed first, but an earlier picture stays until LoadOpened replaces it,
    // so a failed open leaves it in place.
    if (handle) {
        PCDclose(handle);
        handle = 0;
    }
    if (PCDopen(path, &handle) != 0) {
        handle = 0;
        return false;
    }
    return LoadOpened();
}

bool TKPCD::LoadMemory(std::span<const uint8_t> bytes) {
    if (handle) {
        PCDclose(handle);
        handle = 0;
    }
    if (PCDopenMemory(bytes, &handle) != 0) {
        handle = 0;
        return false;
    }
    return LoadOpened();
}

// Common end of both loads: settles the step, passes the settings to the pack, drops the old
// picture and decodes the new one.
bool TKPCD::LoadOpened() {
    if (!HasResolution(handle, resolution)) {
        int found = -1;
        // Fallback 1 searches upwards and 2 downwards; any other value fails at once. Asking for 3
        // with fallback 2 ends at step 2 if the pack holds it.
        if (fallback == 1) {
            for (int s = std::max(resolution, 0); s <= 5 && found < 0; ++s)
                if (HasResolution(handle, s)) found = s;
        } else if (fallback == 2) {
            for (int s = std::min(resolution, 5); s >= 0 && found < 0; --s)
                if (HasResolution(handle, s)) found = s;
        }
        if (found < 0) return false;
        // The step found replaces the request, so callers can see what was loaded, and a later
        // LoadMemory starts from it.
        resolution = found;
    }
    uint32_t rotation = 0;
    if (PCDgetRotation(handle, &rotation) != 0) return false;
    const bool transformOk = PCDsetTransform(handle, rotation) == 0;
    const bool resolutionOk = PCDsetResolution(handle, resolution) == 0;
    if (!transformOk || !resolutionOk) return false;
    if (picture) {
        if (PCDfreeBitmap(picture) != 0) return false;
        picture.reset();
    }
    TKPDCPaletteManager& pals = TKPDCPaletteManager::Instance();
    switch (format) {
        case 0:
        case 1:
            // The palettes belong to the shared manager; this object only borrows the handle and
            // must not free it.
            palette = format == 0 ? pals.palette16 : pals.palette256;
            if (PCDsetFormat(handle, 13) != 0 || PCDsetPalette(handle, palette) != 0) return false;
            break;
        case 2:
            if (PCDsetFormat(handle, 11) != 0) return false;
            break;
        case 3:
            if (PCDsetFormat(handle, 10) != 0) return false;
            break;
        default:
            return false;
    }
    return PCDloadImage(handle, 0, &picture) == 0;
}

}  // namespace img
