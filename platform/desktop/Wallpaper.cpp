/*
 * Sets the desktop picture by running gsettings, once it is clear that this applies here. A live
 * recorder is asked first and ends the call; otherwise the desktop's name, the tool and its schema
 * list are tested in turn, and a failed test returns false before any setting is touched.
 * Recorders form a stack through one static pointer, which has no lock.
 */
#include "desktop/Wallpaper.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <cstdlib>

#include "desktop/Process.h"

namespace plat {

namespace {
WallpaperRecorder*& Current() {
    static WallpaperRecorder* r = nullptr;
    return r;
}

bool GnomeFamily() {
    const char* d = std::getenv("XDG_CURRENT_DESKTOP");
    if (!d) return false;
    const QString desk = QString::fromLocal8Bit(d).toUpper();
    // The variable may hold a colon-separated list, so a part is enough: "ubuntu:GNOME" becomes
    // "UBUNTU:GNOME" and matches.
    for (const char* name : {"GNOME", "UNITY", "BUDGIE", "CINNAMON", "PANTHEON"})
        if (desk.contains(QLatin1String(name))) return true;
    return false;
}

bool HasBackgroundSchema(const QString& gsettings) {
    QProcess p;
    p.start(gsettings, {QStringLiteral("list-schemas")});
    if (!p.waitForFinished(5000)) return false;
    return QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("org.gnome.desktop.background"));
}
}  // namespace

WallpaperRecorder::WallpaperRecorder() : previous_(Current()) { Current() = this; }
// Puts back the recorder that was current at construction, so nested recorders must end in reverse
// order.
WallpaperRecorder::~WallpaperRecorder() { Current() = previous_; }

std::vector<std::string> WallpaperArguments(const std::filesystem::path& nativePicture) {
    const QString uri = QUrl::fromLocalFile(QString::fromStdString(nativePicture.string())).toString(QUrl::FullyEncoded);
    return {"set", "org.gnome.desktop.background", "picture-uri", uri.toStdString()};
}

bool SetDesktopWallpaper(const std::filesystem::path& nativePicture) {
    if (WallpaperRecorder* r = Current()) {
        r->Record(nativePicture);
        return true;
    }
    if (!GnomeFamily()) return false;
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty() || !HasBackgroundSchema(gsettings)) return false;
    return RunProcess(gsettings.toStdString(), WallpaperArguments(nativePicture), {}, true);
}

}  // namespace plat
