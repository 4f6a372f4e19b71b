/*
 * Builds FLIC streams as byte strings, from chunk to frame to whole file, and moves such strings
 * to and from files in a temporary directory that the helpers share.
 */
#include "AnimTestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

std::string FlicChunk(uint16_t type, const std::string& body) {
    // The stated size includes the 6-byte chunk header, as the decoder expects.
    return AnimBytes().u32(uint32_t(body.size() + 6)).u16(type).raw(body).s;
}

std::string FlicFrame(const std::vector<std::string>& chunks) {
    std::string body;
    for (const auto& c : chunks) body += c;
    return AnimBytes().u32(uint32_t(body.size() + 16)).u16(0xF1FA).u16(uint16_t(chunks.size())).fill(8).raw(body).s;
}

std::string FlicStream(uint16_t magic, uint16_t frames, uint16_t width, uint16_t height, uint32_t speed,
                       const std::vector<std::string>& frameBytes) {
    AnimBytes h;
    h.u32(0).u16(magic).u16(frames).u16(width).u16(height).u16(8).u16(0);
    // The speed is 16 bits wide in an FLI header and 32 in an FLC one.
    if (magic == 0xAF11)
        h.u16(speed).u16(0);
    else
        h.u32(speed);
    // Pads to offset 80, where the first frame's offset belongs.
    h.fill(80 - h.s.size()).u32(128).u32(0);
    h.fill(128 - h.s.size());
    std::string all = h.s;
    for (const auto& f : frameBytes) all += f;
    const uint32_t size = uint32_t(all.size());
    // The total size is known only now, so it replaces the leading zero, low byte first.
    for (int k = 0; k < 4; ++k) all[k] = char(size >> (8 * k));
    return all;
}

std::string TempDir() {
    // Static, so the directory lasts until the program ends.
    static QTemporaryDir dir;
    return dir.path().toStdString();
}

std::string TempFile(const std::string& name, const std::string& bytes) {
    const std::string path = TempDir() + "/" + name;
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes.data(), qint64(bytes.size()));
    return path;
}

std::string ReadAll(const std::string& nativePath) {
    QFile f(QString::fromStdString(nativePath));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), size_t(b.size()));
}

std::string WinTempFile(const std::string& name, const std::string& bytes) {
    TempFile(name, bytes);
    // Points the drive variable at the directory holding the file, to match the T: path returned.
    qputenv("QMV_DRIVE_T", QByteArray::fromStdString(TempDir()));
    return "T:\\" + name;
}
