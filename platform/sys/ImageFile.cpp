/*
 * Moves pictures between Qt's codecs and the platform file functions as whole buffers in memory,
 * so Qt never opens a path itself.
 */
#include "sys/ImageFile.h"

#include <QBuffer>
#include <QByteArray>

#include <cerrno>

#include "fs/FileOps.h"

namespace plat {

QImage ReadImageFile(const std::filesystem::path& native, std::string* cause) {
    std::string why;
    const std::optional<std::string> bytes = ReadWholeFileNative(native, &why);
    QImage image;
    // fromRawData borrows the bytes without copying; they outlive the decoding.
    if (bytes) {
        // the name's extension tells Qt nothing here: the reader is chosen by the bytes
        image.loadFromData(QByteArray::fromRawData(bytes->data(), qsizetype(bytes->size())));
        if (image.isNull()) why = "no picture Qt reads";
    }
    if (image.isNull() && cause) *cause = why;
    return image;
}

bool WriteImageFile(const std::filesystem::path& native, const QImage& image, const char* format, int quality,
                    std::string* cause) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Encoding finishes in memory first, so a failed one leaves an existing file untouched.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format, quality)) {
        if (cause) *cause = std::string("Qt cannot encode the picture as ") + format;
        return false;
    }
    // Cleared so an older error is not reported; EIO stands in when the write sets none.
    errno = 0;
    if (WriteFileAtomicNative(native, std::string_view(bytes.constData(), size_t(bytes.size())))) return true;
    if (cause) *cause = ErrorText(errno ? errno : EIO);
    return false;
}

}  // namespace plat
