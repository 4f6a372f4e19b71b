/*
 * Keeps at most one Qt translator installed for the process, remembered together with its language
 * in one shared object. A new catalogue is loaded before the installed one is touched, so a failed
 * load leaves the earlier translator and language as they were.
 */
#include "sys/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace plat {

namespace {
struct Installed {
    std::unique_ptr<QTranslator> translator;
    std::string language = "en";
};
Installed& Current() {
    static Installed installed;
    return installed;
}
}  // namespace

bool InstallQtTranslations(const std::string& language) {
    Installed& current = Current();
    if (language == current.language) return true;
    std::unique_ptr<QTranslator> next;
    if (language != "en") {
        next = std::make_unique<QTranslator>();
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        const QString lang = QString::fromStdString(language);
        // For "de" this tries qtbase_de, then qt_de.
        if (!next->load(QStringLiteral("qtbase_") + lang, folder) && !next->load(QStringLiteral("qt_") + lang, folder))
            return false;
    }
    // The application must let go of the old translator before the assignment below destroys it.
    if (current.translator) QCoreApplication::removeTranslator(current.translator.get());
    current.translator = std::move(next);
    if (current.translator) QCoreApplication::installTranslator(current.translator.get());
    current.language = language;
    return true;
}

std::string QtTranslationLanguage() { return Current().language; }

}  // namespace plat
