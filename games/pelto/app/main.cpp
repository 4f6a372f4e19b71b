// Pelto 2000: coloured blocks fall into a well; three in a line vanish.
#include <QApplication>

#include "Kubrix.h"
#include "fs/Folders.h"
#include "gdi/Gdi.h"
#include "media/Mci.h"
#include "store/Registry.h"
#include "sys/CloseSignals.h"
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
    // A logout, a service stop, a closed terminal or Ctrl+C: every dialog's loop
    // ends as at its close, then the main window goes as after Exit (no
    // question), writing the settings.
    bool signalled = false;
    plat::CloseOnSignals([&signalled](int) {
        signalled = true;
        QCoreApplication::exit(0);
    });
    {
        pelto::TFormKubrix window(pelto::kBuildEdition, plat::Registry::Default());
        window.show();
        if (!signalled) code = app.exec();
        if (signalled) code = 0;
    }
    plat::MciCloseAll();
    return code;
}
