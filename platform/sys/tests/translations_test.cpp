// Qt's own texts follow the language a program installs.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "sys/Translations.h"

namespace {

// Context and source text are the lookup key and must match Qt's own exactly; translate() hands
// back the source text when it finds no translation.
QString LookIn() { return QCoreApplication::translate("QFileDialog", "Look in:"); }
QString Cancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

TEST(Translations, QtTextsFollowTheInstalledLanguage) {
    struct Case {
        const char* language;
        bool installed;
        const char* lookIn;
        const char* cancel;
    } cases[] = {
        {"de", true, "Suchen in:", "Abbrechen"},
        {"fr", true, "Voir dans :", "Annuler"},
        {"xx", false, "Voir dans :", "Annuler"},  // no such translation: the last one stays
        {"en", true, "Look in:", "Cancel"},
        {"de", true, "Suchen in:", "Abbrechen"},
        {"de", true, "Suchen in:", "Abbrechen"},
    };
    // The rows depend on their order: the "xx" row expects the French texts that the row before it
    // installed.
    for (const Case& c : cases) {
        EXPECT_EQ(plat::InstallQtTranslations(c.language), c.installed) << c.language;
        EXPECT_EQ(LookIn().toStdString(), c.lookIn) << c.language;
        EXPECT_EQ(Cancel().toStdString(), c.cancel) << c.language;
    }
    EXPECT_EQ(plat::QtTranslationLanguage(), "de");
    // Installed translations apply to the whole application, so English is put back for tests that
    // run later.
    plat::InstallQtTranslations("en");
}

}  // namespace
