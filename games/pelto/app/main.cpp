// Pelto 2000: coloured blocks fall into a well; three in a line vanish.
#include <QApplication>

#include "Kubrix.h"
#include "fs/Folders.h"
#include "gdi/Gdi.h"
#include "media/Mci.h"
#include "store/Registry.h"
#include "sys/ProgramStart.h"
#include "sys/Translations.h"

int main(int argc, char** argv) {
    // HOME unset or empty: the account's home, for Qt's folders as for ours
    plat::TakeHomeFromAccount();
    const plat::StartLanguage language =
        pelto::kBuildEdition == pelto::Edition::German ? plat::StartLanguage::German : plat::StartLanguage::English;
    if (!plat::DisplayReachable("Pelto 2000", argc, argv, language)) return plat::kExitNoDisplay;
    QApplication app(argc, argv);
    if (!plat::PrepareProgramStart("Pelto 2000", language)) return plat::kExitScreenUnusable;
    QApplication::setApplicationName(pelto::kCaption);
    plat::SetProgramName("pelto");
    plat::InstallFontSubstitutions();
    plat::InstallQtTranslations(pelto::kBuildEdition == pelto::Edition::German ? "de" : "en");
    int code = 0;
    {
        pelto::TFormKubrix window(pelto::kBuildEdition, plat::Registry::Default());
        window.show();
        code = app.exec();
    }
    plat::MciCloseAll();
    return code;
}
