#include "images/Metafile.h"

#include "images/BitmapBase.h"
#include "images/DibReader.h"
#include "images/MetafilePlayer.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace img {

namespace {
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int32_t S32(const uint8_t* p) { return int32_t(Le32(p)); }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
int16_t S16(const uint8_t* p) { return int16_t(Le16(p)); }

constexpr int kMaxSide = 16384;

// Windows metafile header: type 1 or 2, header size 9 words, version 0x100 or 0x300.
bool IsWindowsMetafile(const uint8_t* p, size_t n) {
    if (n < 18) return false;
    const uint16_t type = Le16(p), words = Le16(p + 2), version = Le16(p + 4);
    return (type == 1 || type == 2) && words == 9 && (version == 0x100 || version == 0x300);
}

// First SetWindowExt of a Windows metafile: the picture's size when nothing else gives it.
bool FirstWindowExtent(const std::vector<uint8_t>& b, QRect& window) {
    size_t pos = 18;
    QPoint org(0, 0);
    while (pos + 6 <= b.size()) {
        const uint64_t words = Le32(&b[pos]);
        const uint16_t fn = Le16(&b[pos + 4]);
        if (words < 3 || pos + words * 2 > b.size()) return false;
        if (fn == 0x020B && words >= 5) org = QPoint(S16(&b[pos + 8]), S16(&b[pos + 6]));
        if (fn == 0x020C && words >= 5) {
            window = QRect(org, QSize(S16(&b[pos + 8]), S16(&b[pos + 6])));
            return true;
        }
        if (fn == 0) return false;
        pos += size_t(words * 2);
    }
    return false;
}
}  // namespace

uint16_t PlaceableChecksum(const uint8_t* header22) {
    uint16_t sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= Le16(header22 + 2 * i);
    return sum;
}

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
    if (Le32(p + 40) == kEmfSignature && Le32(p) == 1) {
        const uint32_t headerSize = Le32(p + 4);
        if (headerSize < 88 || headerSize > n) return false;
        const int32_t fl = S32(p + 24), ft = S32(p + 28), fr = S32(p + 32), fb = S32(p + 36);
        const int32_t devW = S32(p + 72), devH = S32(p + 76), mmW = S32(p + 80), mmH = S32(p + 84);
        if (devW <= 0 || devH <= 0 || mmW <= 0 || mmH <= 0) return false;
        devPerMmX_ = double(devW) / mmW;
        devPerMmY_ = double(devH) / mmH;
        const double w = (double(fr) - fl) * devPerMmX_ / 100.0;
        const double h = (double(fb) - ft) * devPerMmY_ / 100.0;
        if (!(w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide)) return false;
        width_ = int(w + 0.5);
        height_ = int(h + 0.5);
        frameW_ = fr - fl;
        frameH_ = fb - ft;
        frameLeftPx_ = fl * devPerMmX_ / 100.0;
        frameTopPx_ = ft * devPerMmY_ / 100.0;
        bytes_.assign(p, p + n);
        const uint32_t palEntries = Le32(p + 68);
        palette_ = EmfPaletteEntries(bytes_, palEntries);
        enhanced_ = true;
        loaded_ = true;
        return true;
    }
    if (Le32(p) == kPlaceableKey) {
        // A checksum mismatch is tolerated.
        const int l = S16(p + 6), t = S16(p + 8), r = S16(p + 10), b = S16(p + 12);
        const int upi = Le16(p + 14);
        if (upi == 0 || !IsWindowsMetafile(p + 22, n - 22)) return false;
        frameW_ = int((int64_t(r) - l) * 2540 / upi);
        frameH_ = int((int64_t(b) - t) * 2540 / upi);
        const double w = double(frameW_) * kScreenDpi / 2540.0, h = double(frameH_) * kScreenDpi / 2540.0;
        if (!(w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide)) return false;
        width_ = int(w + 0.5);
        height_ = int(h + 0.5);
        const uint64_t words = Le32(p + 22 + 6);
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

void Put16(std::vector<uint8_t>& b, int v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(uint16_t(v) >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, int(v & 0xFFFF));
    Put16(b, int(v >> 16));
}

constexpr uint16_t kMetaSetWindowOrg = 0x020B, kMetaSetWindowExt = 0x020C, kMetaStretchDib = 0x0F43;
constexpr uint32_t kSrcCopy = 0x00CC0020;

// A Windows metafile of one picture stretched over the window (0, 0, box).
std::vector<uint8_t> PictureMetafile(const QImage& picture, const QSize& box) {
    // The picture as a packed 24-bit DIB: header and rows, no colour table.
    TDIBFile packed(picture.convertToFormat(QImage::Format_RGB888));
    if (!packed.Block()) return {};
    const int w = picture.width(), h = picture.height();
    const std::vector<uint8_t>& dib = packed.Block()->bytes;
    std::vector<uint8_t> records;
    auto record = [&records](uint16_t function, const std::vector<int>& words, const std::vector<uint8_t>& tail = {}) {
        Put32(records, uint32_t(3 + words.size() + tail.size() / 2));
        Put16(records, function);
        for (int v : words) Put16(records, v);
        records.insert(records.end(), tail.begin(), tail.end());
    };
    record(kMetaSetWindowOrg, {0, 0});
    record(kMetaSetWindowExt, {box.height(), box.width()});
    const size_t before = records.size();
    record(kMetaStretchDib, {int(kSrcCopy & 0xFFFF), int(kSrcCopy >> 16), 0, h, w, 0, 0, box.height(), box.width(), 0, 0},
           dib);
    const size_t biggest = (records.size() - before) / 2;  // the picture record, in words
    record(0, {});
    std::vector<uint8_t> out;
    Put16(out, 1);
    Put16(out, 9);
    Put16(out, 0x300);
    Put32(out, uint32_t((18 + records.size()) / 2));
    Put16(out, 0);
    Put32(out, uint32_t(biggest));
    Put16(out, 0);
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

}  // namespace

std::vector<uint8_t> TWMF::WindowsMetafileBits(QRect& box, int& unitsPerInch) const {
    if (!loaded_) return {};
    if (!enhanced_) {
        box = window_;
        unitsPerInch = frameW_ ? std::max(1, int(std::lround(std::abs(window_.width()) * 2540.0 / std::abs(frameW_)))) : 96;
        return bytes_;
    }
    // Bounds in device pixels, in thousandths of an inch of the screen.
    unitsPerInch = 1000;
    box = QRect(0, 0, width_ * 1000 / kScreenDpi, height_ * 1000 / kScreenDpi);
    QImage picture(width_, height_, QImage::Format_RGB32);
    if (picture.isNull()) return {};
    picture.fill(Qt::white);
    {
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
    std::vector<uint8_t> header;
    Put32(header, kPlaceableKey);
    Put16(header, 0);
    Put16(header, box.left());
    Put16(header, box.top());
    Put16(header, box.left() + box.width());
    Put16(header, box.top() + box.height());
    Put16(header, unitsPerInch);
    Put32(header, 0);
    Put16(header, PlaceableChecksum(header.data()));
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
    const double sx = double(target.width()) / width_, sy = double(target.height()) / height_;
    if (enhanced_) {
        QTransform device;
        device.translate(target.left(), target.top());
        device.scale(sx, sy);
        device.translate(-frameLeftPx_, -frameTopPx_);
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

}  // namespace img
