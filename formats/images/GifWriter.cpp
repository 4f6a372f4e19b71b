/*
 * Writes an animated GIF block by block to a stdio file. WriteHeader checks the screen size and
 * table, WriteGraphicControl puts the looping block before the first frame's control values, and
 * WriteImage spreads the picture to one byte a pixel in stream order and hands it to Compress.
 * Compress builds LZW codes, which PutCode packs into sub-blocks and FlushCodes finishes. Writes
 * go through Put, and failures set failed_, which stays set across calls.
 */
#include "images/GifWriter.h"

#include "images/GifReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace img {

namespace {

// Child slots for each code, searched before the whole string table is. Children past the twelfth
// are found by the scan in Compress.
constexpr int kLinks = 12;
constexpr int kFree = 4096;

// Index of an exact colour in the picture's table, or -1.
int FindColor(const plat::TDib* pic, uint32_t colorRef) {
    if (!pic || !pic->Valid()) return -1;
    const uint32_t n = pic->NumColors();
    const plat::RGBQUAD* t = pic->Colors();
    for (uint32_t i = 0; i < n; ++i)
        if ((uint32_t(t[i].rgbRed) | uint32_t(t[i].rgbGreen) << 8 | uint32_t(t[i].rgbBlue) << 16) == colorRef)
            return int(i);
    return -1;
}

// A GIF stores a table size as its exponent less one in three bits, so only powers of two from 2
// to 256 can be announced.
bool PowerOfTwoTable(int n) { return n >= 2 && n <= 256 && std::has_single_bit(unsigned(n)); }

int Log2(int n) { return std::countr_zero(unsigned(n)); }

}  // namespace

TGifFrame FrameOf(const TGIF& r) {
    TGifFrame f;
    f.transparentColor = r.TransparentColor();
    f.imageWidth = r.ImageWidth();
    f.imageHeight = r.ImageHeight();
    f.imageLeft = r.ImageLeft();
    f.imageTop = r.ImageTop();
    f.storedLeft = r.StoredLeft();
    f.storedTop = r.StoredTop();
    f.delay = r.Delay();
    f.interlaced = r.Interlaced();
    f.transparent = r.Transparent();
    f.disposal = uint8_t(r.Disposal());
    f.userInput = r.UserInput();
    f.localTablePresent = r.LocalTablePresent();
    f.localEntries = uint16_t(r.LocalEntries());
    f.transparentIndex = r.TransparentIndex();
    return f;
}

TGifWriter::TGifWriter() : prefix_(4096), suffix_(4096) {}

bool TGifWriter::Put(std::FILE* f, const void* data, size_t n) {
    if (!f || std::fwrite(data, 1, n, f) != n) return Fail();
    return true;
}

long TGifWriter::WriteHeader(std::FILE* file, int width, int height, int bitCount, const plat::TDib* picture) {
    width_ = width;
    height_ = height;
    bitCount_ = bitCount;
    // A bit count outside 1 to 8 gives 0 colours, which the table check below refuses.
    colors_ = bitCount >= 1 && bitCount <= 8 ? 1 << bitCount : 0;
    int n = colors_;
    if (globalEntries != 0 && globalEntries <= colors_)
        n = globalEntries;
    else
        globalEntries = 0;
    if (!PowerOfTwoTable(n) || width < 0 || width > 0xFFFF || height < 0 || height > 0xFFFF) return Fail(), -1;
    const int bg = FindColor(picture, backgroundColor);
    // 256 entries give a flag byte of 0x87: the table bit and 8 - 1. The size is written even
    // without a table, and TGIF derives the picture's depth from it.
    bool ok = Put(file, "GIF89a", 6) && Put16(file, unsigned(width)) && Put16(file, unsigned(height)) &&
              Put8(file, (globalTablePresent ? 0x80u : 0u) | unsigned(Log2(n) - 1)) &&
              Put8(file, bg < 0 ? 0u : unsigned(bg)) && Put8(file, 0);
    if (ok && globalTablePresent) {
        // Without a picture (or past its table) the entries are black, so the
        // table the flags announce is always there.
        const bool have = picture && picture->Valid();
        const uint32_t count = have ? picture->NumColors() : 0;
        const plat::RGBQUAD* t = have ? picture->Colors() : nullptr;
        std::vector<uint8_t> table(size_t(n) * 3, 0);
        for (int i = 0; i < n && uint32_t(i) < count; ++i) {
            table[size_t(i) * 3] = t[i].rgbRed;
            table[size_t(i) * 3 + 1] = t[i].rgbGreen;
            table[size_t(i) * 3 + 2] = t[i].rgbBlue;
        }
        ok = Put(file, table.data(), table.size());
    }
    if (!ok) return -1;
    streamStart_ = std::ftell(file);
    return streamStart_;
}

bool TGifWriter::WriteGraphicControl(std::FILE* file, const TGifFrame& frame, const plat::TDib* picture) {
    frame_ = frame;
    // Written once per writer, ahead of the first frame. The flag is set only after success, so a
    // failed attempt is made again by the next call.
    if (!loopingBlockWritten_) {
        const uint8_t app[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1};
        if (!Put(file, app, sizeof app) || !Put16(file, unsigned(loopCount)) || !Put8(file, 0)) return false;
        loopingBlockWritten_ = true;
    }
    int index = 0;
    if (frame.transparent) {
        // The index is looked up by colour in this picture; frame.transparentIndex is not used.
        const int found = FindColor(picture, frame.transparentColor);
        if (found >= 0) index = found;
    }
    // Disposal 2 with transparency gives 2 * 4 + 1 = 9, which ReadExtension takes apart again.
    const unsigned flags = unsigned(frame.disposal) * 4 + (frame.userInput ? 2u : 0u) + (frame.transparent ? 1u : 0u);
    const uint8_t head[] = {0x21, 0xF9, 4};
    return Put(file, head, 3) && Put8(file, flags) && Put16(file, unsigned(frame.delay / 10)) &&
           Put8(file, unsigned(index)) && Put8(file, 0);
}

bool TGifWriter::WriteImage(std::FILE* file, const TGifFrame& frame, const plat::TDib* picture) {
    if (!picture || !picture->Valid()) return Fail();
    frame_ = frame;
    const int bits = picture->BitsPixel();
    if (bits != 1 && bits != 4 && bits != 8) return Fail();
    const int full = 1 << bits;
    int n = full;
    if (frame_.localEntries != 0 && frame_.localEntries <= full)
        n = frame_.localEntries;
    else
        frame_.localEntries = 0;
    if (!PowerOfTwoTable(n)) return Fail();
    const int w = picture->Width(), h = picture->Height();
    if (w > 0xFFFF || h > 0xFFFF) return Fail();
    const unsigned flags = (frame_.localTablePresent ? 0x80u : 0u) | (frame_.interlaced ? 0x40u : 0u) | unsigned(Log2(n) - 1);
    // The size comes from the picture, not from the frame's imageWidth and imageHeight, so it
    // agrees with the pixels compressed below.
    if (!Put8(file, 0x2C) || !Put16(file, unsigned(frame_.imageLeft)) || !Put16(file, unsigned(frame_.imageTop)) ||
        !Put16(file, unsigned(w)) || !Put16(file, unsigned(h)) || !Put8(file, flags))
        return false;
    if (frame_.localTablePresent) {
        const uint32_t have = picture->NumColors();
        const plat::RGBQUAD* t = picture->Colors();
        std::vector<uint8_t> table(size_t(n) * 3, 0);
        for (int i = 0; i < n && uint32_t(i) < have; ++i) {
            table[size_t(i) * 3] = t[i].rgbRed;
            table[size_t(i) * 3 + 1] = t[i].rgbGreen;
            table[size_t(i) * 3 + 2] = t[i].rgbBlue;
        }
        if (!Put(file, table.data(), table.size())) return false;
    }
    // One byte a pixel in stream order (interlaced: passes 0/8, 4/8, 2/4, 1/2).
    std::vector<uint8_t> pixels;
    std::vector<int> order;
    try {
        pixels.resize(size_t(w) * size_t(h));
        order.reserve(size_t(h));
        if (links_.empty()) links_.resize(size_t(4096) * kLinks);
    } catch (const std::bad_alloc&) {
        return Fail();
    }
    if (frame_.interlaced) {
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < h; y += step[pass]) order.push_back(y);
    } else {
        for (int y = 0; y < h; ++y) order.push_back(y);
    }
    for (int k = 0; k < h; ++k) {
        const uint8_t* row = picture->Row(order[size_t(k)]);
        uint8_t* out = &pixels[size_t(k) * size_t(w)];
        for (int x = 0; x < w; ++x) {
            switch (bits) {
                case 1: out[x] = (row[x / 8] >> (7 - x % 8)) & 1; break;
                case 4: out[x] = (x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4; break;
                default: out[x] = row[x]; break;
            }
        }
    }
    // LZW in GIF starts at 2 bits at least, so 1-bit pictures use codes as if they had four
    // colours.
    minCodeSize_ = bits == 1 ? 2 : bits;
    if (!Put8(file, unsigned(minCodeSize_))) return false;
    return Compress(file, pixels);
}

// Adds the code above the bits already waiting, lowest bit first, and moves full bytes into the
// block. Fewer than 8 bits wait on entry and a code has at most 12, so 32 bits suffice. Codes 4,
// 1, 6 at width 3 make 0x18C: byte 0x8C goes out and one bit, 1, stays.
void TGifWriter::PutCode(std::FILE* f, int code, int width) {
    bitBuffer_ |= uint32_t(code) << bitCount32_;
    bitCount32_ += width;
    while (bitCount32_ >= 8) {
        block_[1 + blockFill_++] = uint8_t(bitBuffer_);
        bitBuffer_ >>= 8;
        bitCount32_ -= 8;
        if (blockFill_ == 255) {
            block_[0] = 255;
            Put(f, block_, 256);
            blockFill_ = 0;
        }
    }
}

// Ends the image data: the last partial byte is padded with zero bits, the last sub-block gets its
// real length, and the 0 closes the chain. PutCode empties the block at 255, so there is room for
// the extra byte.
void TGifWriter::FlushCodes(std::FILE* f) {
    if (bitCount32_ > 0) {
        block_[1 + blockFill_++] = uint8_t(bitBuffer_);
        bitBuffer_ = 0;
        bitCount32_ = 0;
    }
    if (blockFill_ > 0) {
        block_[0] = uint8_t(blockFill_);
        Put(f, block_, size_t(blockFill_) + 1);
        blockFill_ = 0;
    }
    Put8(f, 0);
}

bool TGifWriter::Compress(std::FILE* f, const std::vector<uint8_t>& pixels) {
    // failed_ is cleared for this run so that the result tells of this image alone; an earlier
    // failure is put back at the end.
    const bool wasFailed = failed_;
    failed_ = false;
    clearCode_ = 1 << minCodeSize_;
    endCode_ = clearCode_ + 1;
    // prefix_ and suffix_ keep old entries, which are not reached because the links are freed and
    // the scan stops at nextCode_.
    auto restart = [&] {
        nextCode_ = clearCode_ + 2;
        codeWidth_ = minCodeSize_ + 1;
        std::fill(links_.begin(), links_.end(), kFree);
    };
    restart();
    for (int i = 0; i < clearCode_; ++i) {
        prefix_[size_t(i)] = kFree;
        suffix_[size_t(i)] = uint8_t(i);
    }
    blockFill_ = 0;
    bitBuffer_ = 0;
    bitCount32_ = 0;
    PutCode(f, clearCode_, codeWidth_);
    int current = -1;
    bool entryAdded = false;  // the decoder adds an entry for every code but the first after a clear
    for (const uint8_t px : pixels) {
        if (current < 0) {
            current = px;
            continue;
        }
        int found = -1;
        int* link = &links_[size_t(current) * kLinks];
        int freeLink = -1;
        // Slots fill in order, so a free one ends the search and is where a new child goes.
        for (int k = 0; k < kLinks; ++k) {
            if (link[k] == kFree) {
                freeLink = k;
                break;
            }
            if (suffix_[size_t(link[k])] == px) {
                found = link[k];
                break;
            }
        }
        if (found < 0 && freeLink < 0) {
            for (int c = clearCode_ + 2; c < nextCode_; ++c)
                if (prefix_[size_t(c)] == current && suffix_[size_t(c)] == px) {
                    found = c;
                    break;
                }
        }
        if (found >= 0) {
            current = found;
            continue;
        }
        PutCode(f, current, codeWidth_);
        // All 12-bit codes are used: the clear code makes the decoder start over too. The pixel px
        // is not lost, as it begins the next string.
        if (nextCode_ == 4096) {
            PutCode(f, clearCode_, codeWidth_);
            restart();
            entryAdded = false;
        } else {
            prefix_[size_t(nextCode_)] = current;
            suffix_[size_t(nextCode_)] = px;
            if (freeLink >= 0) link[freeLink] = nextCode_;
            // Taken from the entry just added, before the increment, as the decoder is one entry
            // behind: adding 7 keeps 3 bits, adding 8 gives 4.
            codeWidth_ = std::max(3, int(std::bit_width(unsigned(nextCode_))));
            ++nextCode_;
            entryAdded = true;
        }
        current = px;
    }
    if (current >= 0) {
        PutCode(f, current, codeWidth_);
        // The decoder adds an entry for this last code; when that makes its
        // table reach a power of two it reads the end code one bit wider.
        if (entryAdded && nextCode_ < 4096 && std::has_single_bit(unsigned(nextCode_)) &&
            int(std::bit_width(unsigned(nextCode_))) > codeWidth_)
            ++codeWidth_;
    }
    // With entry 7 as the last one added, the final string goes out in 3 bits and the end code in
    // 4.
    PutCode(f, endCode_, codeWidth_);
    FlushCodes(f);
    const bool ok = !failed_;
    failed_ = failed_ || wasFailed;
    return ok;
}

bool TGifWriter::WriteComment(std::FILE* file) {
    if (comment.empty()) return true;
    if (!Put8(file, 0x21) || !Put8(file, 0xFE)) return false;
    // 600 characters go out as 255, 255 and 90, as a length byte allows no more.
    for (size_t at = 0; at < comment.size(); at += 255) {
        const size_t n = std::min<size_t>(255, comment.size() - at);
        if (!Put8(file, unsigned(n)) || !Put(file, comment.data() + at, n)) return false;
    }
    return Put8(file, 0);
}

bool TGifWriter::WriteTrailer(std::FILE* file) {
    if (!Put8(file, 0x3B)) return false;
    // Flushing brings out errors of writes still held in the buffer; an earlier failure makes the
    // result false too.
    if (std::fflush(file) != 0 || std::ferror(file)) return Fail();
    return !failed_;
}

}  // namespace img
