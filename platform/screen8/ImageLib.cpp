/*
 * Converts between image library bytes and 8-bit surfaces. Load reads a 12-byte header, 256
 * palette entries of 4 bytes and then each image as a 20-byte header with padded rows, and Build
 * writes the same layout. Images are collected in a local list and taken over only when all have
 * been read, so Count() is 0 after a failed Load.
 */
#include "screen8/ImageLib.h"

#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"
#include "fs/FileOps.h"

#include <cstring>

namespace plat {

namespace {
bool Fail(std::string* e, const char* why) { if (e) *e = why; return false; }
constexpr int kMaxSide = 8192;
}  // namespace

bool TDGCImageLib::Load(std::span<const uint8_t> b, int minImages, std::string* error) {
    images_.clear();
    if (b.size() < 12 + 1024) return Fail(error, "file too short");
    const ByteReader r(b);
    auto up = [](uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; };
    if (up(b[0]) != 'I' || up(b[1]) != 'L' || b[2] != '1' || b[3] != '0') return Fail(error, "not an image library");
    const int32_t n = r.I32At(4);
    if (n < 0) return Fail(error, "negative image count");
    if (n < minImages) return Fail(error, "too few images");
    size_t pos = 12;
    for (int i = 0; i < 256; ++i) palette_[i] = Rgb8{b[pos + 4 * i], b[pos + 4 * i + 1], b[pos + 4 * i + 2]};
    pos += 1024;
    // every image needs at least its 20-byte header
    if (size_t(n) > (b.size() - pos) / 20) return Fail(error, "image count beyond the file");
    std::vector<Surface8> images;
    images.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        if (b.size() - pos < 20) return Fail(error, "truncated image header");
        const int32_t w = r.I32At(pos), h = r.I32At(pos + 4);
        pos += 20;
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return Fail(error, "bad image size");
        // Rows are rounded up to 4 bytes: a width of 5 gives (40 + 31) / 32 = 2 words, so 8 bytes.
        const size_t stride = ((size_t(w) * 8 + 31) / 32) * 4;
        // Dividing the bytes left avoids a product that could overflow. The subtraction cannot
        // wrap, because pos moves on only after the size was checked.
        if ((b.size() - pos) / stride < size_t(h)) return Fail(error, "truncated image");
        Surface8 s(w, h);
        // Surface rows lie w bytes apart without padding, so each is copied alone and the file's
        // fill bytes are dropped.
        for (int y = 0; y < h; ++y) std::memcpy(s.Pixels() + size_t(y) * w, b.data() + pos + size_t(y) * stride, size_t(w));
        pos += stride * size_t(h);
        images.push_back(std::move(s));
    }
    images_ = std::move(images);
    return true;
}

bool TDGCImageLib::LoadFile(const std::string& nativePath, int minImages, std::string* error) {
    std::string cause;
    const std::optional<std::string> file = ReadWholeFileNative(nativePath, &cause);
    // The joined string lives until the end of this statement, and Fail copies it before that.
    if (!file) return Fail(error, ("cannot read " + nativePath + ": " + cause).c_str());
    const std::vector<uint8_t> bytes(file->begin(), file->end());
    return Load(bytes, minImages, error);
}

const Surface8& TDGCImageLib::Image(int i) const {
    // A bad index yields the member none_, so the reference returned stays valid as long as the
    // library.
    if (i < 0 || i >= int(images_.size())) return none_;
    return images_[size_t(i)];
}

std::string TDGCImageLib::Build(const Palette8& palette, const std::vector<Surface8>& images) {
    std::string out = "IL10";
    ByteWriter w(out);
    w.U32(uint32_t(images.size()));
    w.U32(0);
    for (const Rgb8& c : palette) {
        out.push_back(char(c.r));
        out.push_back(char(c.g));
        out.push_back(char(c.b));
        // Fourth byte of the entry, which Load skips.
        out.push_back(0);
    }
    for (const Surface8& s : images) {
        w.U32(uint32_t(s.Width()));
        w.U32(uint32_t(s.Height()));
        w.U32(0);
        w.U32(0);
        w.U32(0);
        const size_t stride = ((size_t(s.Width()) * 8 + 31) / 32) * 4;
        for (int y = 0; y < s.Height(); ++y) {
            out.append(reinterpret_cast<const char*>(s.Pixels() + size_t(y) * s.Width()), size_t(s.Width()));
            out.append(stride - size_t(s.Width()), '\0');
        }
    }
    return out;
}

}  // namespace plat
