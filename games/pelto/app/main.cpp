// Pelto 2000: coloured blocks fall into a well; three in a line vanish.
#include <signal.h>

#include <QApplication>
#include <vector>

#include "Kubrix.h"
#include "fs/Folders.h"
#include "gdi/Gdi.h"
#include "media/Mci.h"
#include "store/Registry.h"
#include "sys/CloseSignals.h"
#include "sys/ProgramCall.h"
#include "sys/ProgramStart.h"
#include "sys/Translations.h"

int main(int argc, char** argv) {
    const bool german = pelto::kBuildEdition == pelto::Edition::German;
    const plat::StartLanguage language = german ? plat::StartLanguage::German : plat::StartLanguage::English;
    const plat::ProgramCall call{
        german ? "kubrix-de" : "kubrix",
        german ? "Pelto 2000: Blöcke aus farbigen Feldern fallen in einen Schacht; drei oder mehr\n"
                 "gleiche Farben in einer Linie verschwinden.\n"
               : "Pelto 2000: blocks of coloured cells fall into a well; every line of three or\n"
                 "more equal colours vanishes.\n",
        {}, language};
    if (const auto end = plat::ReadProgramCall(argc, argv, call)) return *end;
    // From here until the close below is set, a signal ends the game at once with
    // exit 0 (during --help or a wrong call, it ends it as the system does).
    plat::EndOnSignalsUntilClose();
    argc = 1;  // Qt sees no argument
    // HOME unset or empty: the account's home, for Qt's folders as for ours
    plat::TakeHomeFromAccount();
    if (!plat::DisplayReachable("Pelto 2000", language)) return plat::kExitNoDisplay;
    QApplication app(argc, argv);
    if (!plat::PrepareProgramStart("Pelto 2000", language)) return plat::kExitScreenUnusable;
    QApplication::setApplicationName(pelto::kCaption);
    plat::SetProgramName("pelto");
    plat::InstallFontSubstitutions();
    plat::InstallQtTranslations(german ? "de" : "en");
    int code = 0;
    // A logout, a service stop, a closed terminal or Ctrl+C: every dialog's loop
    // ends as at its close, then the main window goes as after Exit (no
    // question), writing the settings.
    bool signalled = false;
    // A signal that comes while the main loop is ending would be spent on that
    // loop: it is raised again once the loop has returned, so that it ends the
    // box of the exit sequence (the settings that cannot be written).
    bool ending = false, ended = false;
    std::vector<int> again;
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, [&ending] { ending = true; });
    plat::CloseOnSignals([&](int sig) {
        if ((signalled || ending) && !ended) {
            again.push_back(sig);
            return;
        }
        signalled = true;
        QCoreApplication::exit(0);
    });
    {
        pelto::TFormKubrix window(pelto::kBuildEdition, plat::Registry::Default());
        window.show();
        if (!signalled) code = app.exec();
        ended = true;
        for (int sig : again) ::raise(sig);
        if (signalled) code = 0;
    }
    plat::MciCloseAll();
    return code;
}
