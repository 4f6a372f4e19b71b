#pragma once

#include <QString>
#include <QUrl>

#include "fs/FileOps.h"

namespace plat {

// The address Qt's media readers open a file by. They open what they are
// given by name, and an open of a FIFO or device waits for ever; so the file
// is opened first (OpenNativeFile: a regular file only, never waiting) and
// handed over as /proc/self/fd/N, whose every open reaches that same file,
// whatever its name holds by then. The handle stays open while the reader
// may open the address again (a reload); Qt would lose the bytes of a name
// that are no UTF-8, which this way it never sees.
inline QUrl MediaFileUrl(const FileHandle& opened) {
    if (!opened) return {};
    return QUrl::fromLocalFile(QStringLiteral("/proc/self/fd/%1").arg(opened.fd()));
}

}  // namespace plat
