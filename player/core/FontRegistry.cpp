// Registration of embedded fonts with the toolkit, for this process only.
#include <QByteArray>
#include <QFontDatabase>
#include <QGuiApplication>

#include "core/FontManager.h"
#include "text/CaseMap.h"
#include "text/QtText.h"

TFontInstaller ApplicationFontInstaller() {
    TFontInstaller installer;
    installer.Add = [](const std::string& bytes) {
        // Without an application object there is no font database to use; -1 is also what Qt
        // returns for data it cannot load.
        if (!QGuiApplication::instance()) return -1;
        return QFontDatabase::addApplicationFontFromData(QByteArray(bytes.data(), qsizetype(bytes.size())));
    };
    installer.Remove = [](int handle) {
        if (QGuiApplication::instance()) QFontDatabase::removeApplicationFont(handle);
    };
    installer.SystemFaces = [] {
        std::set<std::string> faces;
        if (!QGuiApplication::instance()) return faces;
        // Names are converted to code page 1252 and lowered just as Load treats an entry's face,
        // otherwise its lookup would miss them.
        for (const QString& family : QFontDatabase::families())
            faces.insert(plat::ToLower1252(plat::ToCp1252(family)));
        return faces;
    };
    return installer;
}
