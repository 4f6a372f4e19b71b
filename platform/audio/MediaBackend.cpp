#include "audio/MediaBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <algorithm>

namespace plat {
namespace {

// The interface Qt's media plugins declare.
constexpr char kMediaPluginIid[] = "org.qt-project.Qt.QPlatformMediaPlugin";

// The plugins of the "multimedia" folders read by their metadata only: the
// back end itself is never made here.
bool FindBackend() {
    const QString wanted = qEnvironmentVariable("QT_MEDIA_BACKEND");
    for (const QString& folder : QCoreApplication::libraryPaths()) {
        const QDir dir(folder + "/multimedia");
        for (const QString& name : dir.entryList(QDir::Files)) {
            QPluginLoader loader(dir.filePath(name));
            const QJsonObject meta = loader.metaData();
            if (meta.value("IID").toString() != QLatin1String(kMediaPluginIid)) continue;
            const QJsonArray keys = meta.value("MetaData").toObject().value("Keys").toArray();
            const bool named = wanted.isEmpty() || std::any_of(keys.begin(), keys.end(), [&](const QJsonValue& k) {
                                   return k.toString().compare(wanted, Qt::CaseInsensitive) == 0;
                               });
            if (named && loader.load()) return true;
        }
    }
    return false;
}

}  // namespace

bool MediaBackendUsable() {
    // Qt's media need the application object as much as their plugin.
    if (!QCoreApplication::instance()) return false;
    static const bool usable = FindBackend();
    return usable;
}

}  // namespace plat
