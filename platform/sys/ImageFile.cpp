#include "sys/ImageFile.h"

#include <QByteArray>

#include "fs/FileOps.h"

namespace plat {

QImage ReadImageFile(const std::filesystem::path& native, std::string* cause) {
    std::string why;
    const std::optional<std::string> bytes = ReadWholeFileNative(native, &why);
    QImage image;
    if (bytes) {
        // the name's extension tells Qt nothing here: the reader is chosen by the bytes
        image.loadFromData(QByteArray::fromRawData(bytes->data(), qsizetype(bytes->size())));
        if (image.isNull()) why = "no picture Qt reads";
    }
    if (image.isNull() && cause) *cause = why;
    return image;
}

}  // namespace plat
