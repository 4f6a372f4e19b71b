#pragma once
// Picture files in the formats Qt reads (BMP, PNG ...), for programs that draw
// with Qt's images: the file is read through platform/fs, so its native name is
// kept byte for byte (a folder whose name is no UTF-8 included) and a device or
// FIFO in its place is refused without waiting.
#include <QImage>
#include <filesystem>
#include <string>

namespace plat {

// The picture, or a null image with the cause in *cause ("not a regular
// file", the system's text, or "no picture Qt reads").
QImage ReadImageFile(const std::filesystem::path& native, std::string* cause = nullptr);
// The picture in FORMAT ("BMP", "PNG", "JPG") written whole at the native
// path (WriteFileAtomicNative); on failure the cause in *cause.
bool WriteImageFile(const std::filesystem::path& native, const QImage& image, const char* format, int quality = -1,
                    std::string* cause = nullptr);

}  // namespace plat
