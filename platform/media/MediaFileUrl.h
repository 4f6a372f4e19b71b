#pragma once

#include <QString>
#include <QUrl>
#include <filesystem>
#include <string>

#include "fs/FileOps.h"

namespace plat {

// The address Qt's media readers open a file by. Qt holds a file name as
// UTF-16 and loses the bytes of a name that are no UTF-8; such a file is
// opened here and reached through its descriptor, which `keep` holds open.
inline QUrl MediaFileUrl(const std::filesystem::path& native, FileHandle& keep) {
    keep = FileHandle();
    const std::string bytes = native.string();
    const QString name = QString::fromStdString(bytes);
    if (name.toStdString() == bytes) return QUrl::fromLocalFile(name);
    keep = OpenNativeFile(native, NativeAccess{});
    if (!keep) return QUrl::fromLocalFile(name);
    return QUrl::fromLocalFile(QStringLiteral("/proc/self/fd/%1").arg(keep.fd()));
}

}  // namespace plat
