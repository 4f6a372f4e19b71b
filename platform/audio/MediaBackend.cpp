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
    QString unloaded;  // why the first plugin asked for did not load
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
            if (!named) continue;
            if (loader.load()) return true;
            if (unloaded.isEmpty()) unloaded = loader.errorString();
        }
    }
    // Said as Qt says what it cannot load: a plugin that could not be mapped under
    // a limit of the address space ends the program for want of memory.
    if (!unloaded.isEmpty()) qWarning("%s", qPrintable(unloaded));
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
