/*
 * Turns metafile bytes into a TWMF, plays it onto a painter, renders it to a 24-bit DIB block and
 * writes it out with a placeable header. LoadMemory recognises three layouts and reduces each to a
 * pixel size, a frame in hundredths of a millimetre and a copy of the bytes; Play later picks the
 * enhanced or Windows record player by enhanced_. Rendering and saving both rest on that state, so
 * they give nothing until a load has succeeded. Saving an enhanced file first draws it to a bitmap
 * and wraps that in a one-picture Windows metafile.
 */
#include "images/Metafile.h"

#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"
#include "images/BitmapBase.h"
#include "images/DibReader.h"
#include "images/MetafilePlayer.h"
#include "images/MetafileRecords.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace img {

namespace {
// Longest side, in pixels, that any of the three layouts in LoadMemory may have.
constexpr int kMaxSide = 16384;

// Windows metafile header: type 1 or 2, header size 9 words, version 0x100 or 0x300.
bool IsWindowsMetafile(const uint8_t* p, size_t n) {
    if (n < 18) return false;
    const plat::ByteReader r(p, n);
    const uint16_t type = r.U16At(0), words = r.U16At(2), version = r.U16At(4);
    return (type == 1 || type == 2) && words == 9 && (version == 0x100 || version == 0x300);
}

// First SetWindowExt of a Windows metafile: the picture's size when nothing else gives it.
bool FirstWindowExtent(const std::vector<uint8_t>& b, QRect& window) {
    const plat::ByteReader r(b);
    // Records follow the 18-byte header, each with a 32-bit size in words and then a 16-bit
    // function number.
    size_t pos = 18;
    QPoint org(0, 0);
    while (pos + 6 <= b.size()) {
        const uint64_t words = r.U32At(pos);
        const uint16_t fn = r.U16At(pos + 4);
        // Three words hold just the size and function. Refusing fewer also makes every step at
        // least 6 bytes, so a zero size cannot loop forever.
        if (words < 3 || pos + words * 2 > b.size()) return false;
        // Parameters are stored last first: y at offset 6, x at offset 8. With them the record is
        // 3 + 2 = 5 words. An origin counts only if it comes before the extent.
        if (fn == kMetaSetWindowOrg && words >= 5) org = QPoint(r.I16At(pos + 8), r.I16At(pos + 6));
        if (fn == kMetaSetWindowExt && words >= 5) {
            window = QRect(org, QSize(r.I16At(pos + 8), r.I16At(pos + 6)));
            return true;
        }
        if (fn == kMetaEof) return false;
        pos += size_t(words * 2);
    }
    return false;
}
}  // namespace

// XOR of the first ten words. The checksum's own word, bytes 20 and 21, is not read, so the caller
// may pass a header that does not have it yet.
uint16_t PlaceableChecksum(const uint8_t* header22) {
    uint16_t sum = 0;
    const plat::ByteReader r(header22, 20);
    for (size_t i = 0; i < 10; ++i) sum ^= r.U16At(2 * i);
    return sum;
}

// The device scale, frame offset and window_ keep their old values; a successful load sets the
// ones its layout uses before loaded_ becomes true.
void TWMF::Free() {
    loaded_ = enhanced_ = false;
    width_ = height_ = frameW_ = frameH_ = 0;
    bytes_.clear();
    palette_.clear();
}

bool MapFileForReading(const std::string& winPath, const std::string&, TMappedFile& file) {
    return file.MapForReading(winPath);
}

bool MapFileForWriting(const std::string& winPath, const std::string&, TMappedFile& file,
                       plat::Disposition disposition, size_t size) {
    return file.MapForWriting(winPath, disposition, size);
}

void UnmapFile(TMappedFile& file) { file.Unmap(); }

bool TWMF::Load(const std::string& path) {
    Free();
    if (path.empty()) return false;
    TMappedFile f;
    if (!MapFileForReading(path, "", f)) return false;
    // LoadMemory copies the bytes it keeps, so the mapping can go right afterwards.
    const bool ok = LoadMemory({f.Data(), f.Size()});
    UnmapFile(f);
    return ok;
}

bool TWMF::LoadMemory(std::span<const uint8_t> in) {
    Free();
    const uint8_t* p = in.data();
    const size_t n = in.size();
    // Both tests read 44 bytes; shorter files are no metafile.
    if (n < 44) return false;
    const plat::ByteReader file(p, n);
    if (file.U32At(40) == kEmfSignature && file.U32At(0) == kEmrHeader) {
        const uint32_t headerSize = file.U32At(4);
        // The device fields read below end at byte 88, beyond the 44 bytes already checked.
        if (headerSize < 88 || headerSize > n) return false;
        const int32_t fl = file.I32At(24), ft = file.I32At(28), fr = file.I32At(32), fb = file.I32At(36);
        const int32_t devW = file.I32At(72), devH = file.I32At(76), mmW = file.I32At(80), mmH = file.I32At(84);
        if (devW <= 0 || devH <= 0 || mmW <= 0 || mmH <= 0) return false;
        devPerMmX_ = double(devW) / mmW;
        devPerMmY_ = double(devH) / mmH;
        // The frame is in hundredths of a millimetre. A frame 10000 wide on a device of 1920
        // pixels over 480 mm (4 per mm) gives 10000 * 4 / 100 = 400 pixels. The subtraction is
        // done in double because two 32-bit edges can differ by more than an int holds.
        const double w = (double(fr) - fl) * devPerMmX_ / 100.0;
        const double h = (double(fb) - ft) * devPerMmY_ / 100.0;
        if (!(w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide)) return false;
        // A frame wider than an int holds (on a device of few pixels per mm) is no picture.
        const int64_t frameW = int64_t(fr) - fl, frameH = int64_t(fb) - ft;
        if (frameW > INT32_MAX || frameH > INT32_MAX) return false;
        width_ = int(w + 0.5);
        height_ = int(h + 0.5);
        frameW_ = int(frameW);
        frameH_ = int(frameH);
        // The frame need not start at the device origin; Play takes this offset off again.
        frameLeftPx_ = fl * devPerMmX_ / 100.0;
        frameTopPx_ = ft * devPerMmY_ / 100.0;
        bytes_.assign(p, p + n);
        const uint32_t palEntries = file.U32At(68);
        palette_ = EmfPaletteEntries(bytes_, palEntries);
        enhanced_ = true;
        loaded_ = true;
        return true;
    }
    if (file.U32At(0) == kPlaceableKey) {
        // A checksum mismatch is tolerated.
        const int l = file.I16At(6), t = file.I16At(8), r = file.I16At(10), b = file.I16At(12);
        const int upi = file.U16At(14);
        // The ordinary 18-byte header follows the 22-byte placeable one. A zero units-per-inch
        // would divide by zero below.
        if (upi == 0 || !IsWindowsMetafile(p + 22, n - 22)) return false;
        // An inch is 2540 hundredths of a millimetre: 1440 units at 1440 per inch give 2540, which
        // becomes kScreenDpi pixels. A reversed box comes out negative and fails the size test.
        frameW_ = int((int64_t(r) - l) * 2540 / upi);
        frameH_ = int((int64_t(b) - t) * 2540 / upi);
        const double w = double(frameW_) * kScreenDpi / 2540.0, h = double(frameH_) * kScreenDpi / 2540.0;
        if (!(w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide)) return false;
        width_ = int(w + 0.5);
        height_ = int(h + 0.5);
        const uint64_t words = file.U32At(22 + 6);
        // The header's size in words drops anything after the metafile, while the file's real
        // length caps a size that claims too much.
        const size_t len = std::min<uint64_t>(n - 22, words * 2);
        bytes_.assign(p + 22, p + 22 + len);
        window_ = QRect(QPoint(l, t), QSize(r - l, b - t));
        loaded_ = true;
        return true;
    }
    if (!IsWindowsMetafile(p, n)) return false;
    bytes_.assign(p, p + n);
    // A plain Windows metafile is sized by its window extent, one unit a pixel.
    if (!FirstWindowExtent(bytes_, window_)) return Free(), false;
    // Extents may be negative for a flipped axis. The size drops the sign, but window_ keeps it
    // for the player.
    const int w = std::abs(window_.width()), h = std::abs(window_.height());
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return Free(), false;
    width_ = w;
    height_ = h;
    frameW_ = int(int64_t(w) * 2540 / kScreenDpi);
    frameH_ = int(int64_t(h) * 2540 / kScreenDpi);
    loaded_ = true;
    return true;
}

namespace {

constexpr uint32_t kSrcCopy = 0x00CC0020;

// A Windows metafile of one picture stretched over the window (0, 0, box).
std::vector<uint8_t> PictureMetafile(const QImage& picture, const QSize& box) {
    // The picture as a packed 24-bit DIB: header and rows, no colour table.
    TDIBFile packed(picture.convertToFormat(QImage::Format_RGB888));
    if (!packed.Block()) return {};
    const int w = picture.width(), h = picture.height();
    const std::vector<uint8_t> dib(packed.Block()->bytes.begin(), packed.Block()->bytes.end());
    std::vector<uint8_t> records;
    auto record = [&records](uint16_t function, const std::vector<int>& words, const std::vector<uint8_t>& tail = {}) {
        plat::ByteWriter w(records);
        // The size counts its own two words and the function, then the parameters and the tail in
        // whole words, so a tail must have an even length.
        w.U32(uint32_t(3 + words.size() + tail.size() / 2)).U16(function);
        for (int v : words) w.U16(uint16_t(v));
        records.insert(records.end(), tail.begin(), tail.end());
    };
    record(kMetaSetWindowOrg, {0, 0});
    record(kMetaSetWindowExt, {box.height(), box.width()});
    const size_t before = records.size();
    // Again last parameter first: raster operation (low word, high word), colour usage, source
    // height, width, y and x, then destination height, width, y and x.
    record(kMetaStretchDib, {int(kSrcCopy & 0xFFFF), int(kSrcCopy >> 16), 0, h, w, 0, 0, box.height(), box.width(), 0, 0},
           dib);
    const size_t biggest = (records.size() - before) / 2;  // the picture record, in words
    record(kMetaEof, {});
    std::vector<uint8_t> out;
    // These fields make 18 bytes, which the file size in words includes. The object count is 0
    // because no record creates an object.
    plat::ByteWriter(out).U16(1).U16(9).U16(0x300).U32(uint32_t((18 + records.size()) / 2)).U16(0).U32(uint32_t(biggest)).U16(0);
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

}  // namespace

std::vector<uint8_t> TWMF::WindowsMetafileBits(QRect& box, int& unitsPerInch) const {
    if (!loaded_) return {};
    if (!enhanced_) {
        box = window_;
        // Reverses the conversion made on loading: 1440 units over a frame of 2540 give 1440 per
        // inch. Rounding makes up for the fraction cut from frameW_.
        unitsPerInch = frameW_ ? std::max(1, int(std::lround(std::abs(window_.width()) * 2540.0 / std::abs(frameW_)))) : 96;
        return bytes_;
    }
    // Bounds in device pixels, in thousandths of an inch of the screen; a
    // picture too wide for 16-bit thousandths is measured in pixels.
    unitsPerInch = std::max(width_, height_) * int64_t(1000) / kScreenDpi <= INT16_MAX ? 1000 : kScreenDpi;
    // When measured in pixels the box is width_ by height_, at most kMaxSide, which fits 16 bits.
    box = QRect(0, 0, width_ * unitsPerInch / kScreenDpi, height_ * unitsPerInch / kScreenDpi);
    QImage picture(width_, height_, QImage::Format_RGB32);
    if (picture.isNull()) return {};
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the picture is read.
        QPainter painter(&picture);
        Play(painter, picture.rect());
    }
    return PictureMetafile(picture, box.size());
}

bool SaveAsPlaceableMetafile(const TWMF& metafile, const std::string& winPath) {
    if (winPath.empty()) return false;
    QRect box;
    int unitsPerInch = 0;
    const std::vector<uint8_t> bits = metafile.WindowsMetafileBits(box, unitsPerInch);
    if (bits.empty()) return false;
    const auto fits = [](int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; };
    const int64_t right = int64_t(box.left()) + box.width(), bottom = int64_t(box.top()) + box.height();
    // Corners are stored as signed 16-bit values: a left of 0 with a width of 40000 is refused, as
    // it would wrap to a negative right edge.
    if (!fits(box.left()) || !fits(box.top()) || !fits(right) || !fits(bottom)) return false;
    std::vector<uint8_t> header;
    plat::ByteWriter(header)
        .U32(kPlaceableKey)
        .U16(0)
        .I16(int16_t(box.left()))
        .I16(int16_t(box.top()))
        .I16(int16_t(box.left() + box.width()))
        .I16(int16_t(box.top() + box.height()))
        .U16(uint16_t(unitsPerInch))
        .U32(0);
    // The fields so far fill exactly the 20 bytes that are summed; the checksum completes the 22.
    plat::ByteWriter(header).U16(PlaceableChecksum(header.data()));
    TMappedFile file;
    if (!MapFileForWriting(winPath, "", file, plat::Disposition::CreateAlways, header.size() + bits.size()))
        return false;
    std::memcpy(file.Data(), header.data(), header.size());
    std::memcpy(file.Data() + header.size(), bits.data(), bits.size());
    UnmapFile(file);
    return true;
}

int TWMF::Play(QPainter& painter, const QRect& target) const {
    if (!loaded_) return 0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    // A loaded metafile has sides of at least 1, so neither division is by zero.
    const double sx = double(target.width()) / width_, sy = double(target.height()) / height_;
    if (enhanced_) {
        // Each QTransform call acts before the earlier ones, so a point loses the frame offset, is
        // scaled, then moves to the target. With an offset of 50, a width of 400 and a target 800
        // wide at 10, x = 450 goes to 400, 800, then 810.
        QTransform device;
        device.translate(target.left(), target.top());
        device.scale(sx, sy);
        device.translate(-frameLeftPx_, -frameTopPx_);
        // Pixels per millimetre times 25.4 are pixels per inch.
        PlayEmfRecords(painter, bytes_, device, devPerMmX_ * 25.4, devPerMmY_ * 25.4);
    } else {
        QTransform device;
        device.translate(target.left(), target.top());
        device.scale(sx, sy);
        PlayWmfRecords(painter, bytes_, device, QSize(width_, height_), window_);
    }
    painter.restore();
    return 1;
}

plat::HGlobal RenderMetafile(const TWMF& wmf) {
    const int w = wmf.Width(), h = wmf.Height();
    if (!wmf.Loaded() || w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) * 4 > gMaxBlockBytes) return nullptr;
    QImage screen(w, h, QImage::Format_RGB32);
    if (screen.isNull()) return nullptr;
    // A new QImage has undefined pixels; whatever the records leave undrawn shows as white.
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        wmf.Play(painter, QRect(0, 0, w, h));
    }
    // The screen copy has 32 bits a pixel; the picture handed out has 24.
    TDIBFile copy(screen);
    TDIBFile out(w, h, 24);
    if (!copy.Block() || !out.Block()) return nullptr;
    const size_t from = copy.RowBytes(), to = out.RowBytes();
    // Rows are padded to four bytes, so each side steps by its own length: 5 pixels take 20 bytes
    // at 32 bits and 16 at 24.
    for (int y = 0; y < h; ++y) Row32To24(copy.Bits() + size_t(y) * from, out.Bits() + size_t(y) * to, w);
    return out.TakeBlock();
}

int TMetafileReader::LoadByName(const std::string& winPath) {
    // A file that does not load, a refused size and a failed allocation all give a null block, and
    // so the same kErrNoCode.
    block_ = RenderMetafile(TWMF(winPath));
    return block_ ? kErrNone : kErrNoCode;
}

}  // namespace img
