#pragma once
// Record interpreters behind TWMF: device-context state on a QPainter.
#include <cstdint>
#include <vector>

#include <QImage>
#include <QRect>
#include <QTransform>

class QPainter;

namespace img {

// Plays enhanced-metafile records; `device` maps reference-device pixels to the painter.
void PlayEmfRecords(QPainter& painter, const std::vector<uint8_t>& emf, const QTransform& device, double dpiX,
                    double dpiY);
// Plays Windows-metafile records with the window mapped onto (0, 0, size) under `device`.
void PlayWmfRecords(QPainter& painter, const std::vector<uint8_t>& wmf, const QTransform& device, QSize size,
                    const QRect& window);
// Palette entries kept in the end-of-file record of an enhanced metafile.
std::vector<QRgb> EmfPaletteEntries(const std::vector<uint8_t>& emf, uint32_t count);
// A packed DIB (header, colour table, bits) as an image; null for forms we do not draw.
QImage DibToImage(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize);

}  // namespace img
