// Vialoid: falling two-part pills on one or two grids, full screen.
#include <QApplication>

#include "TForm1.h"
#include "fs/Folders.h"
#include "sys/CloseSignals.h"
#include "sys/ProgramCall.h"
#include "sys/ProgramStart.h"

int main(int argc, char** argv) {
    const plat::ProgramCall call{"Vialoidi",
                                 "Vialoid: fallende zweiteilige Pillen im Vollbild, für einen oder zwei Spieler.\n"};
    if (const auto end = plat::ReadProgramCall(argc, argv, call)) return *end;
    // From here until the close below is set, a signal ends the game at once with
    // exit 0 (during --help or a wrong call, it ends it as the system does).
    plat::EndOnSignalsUntilClose();
    argc = 1;  // Qt sees no argument
    // HOME unset or empty: the account's home, for Qt's folders as for ours
    plat::TakeHomeFromAccount();
    if (!plat::DisplayReachable("Vialoid")) return plat::kExitNoDisplay;
    QApplication app(argc, argv);
    if (!plat::PrepareProgramStart("Vialoid")) return plat::kExitScreenUnusable;
    QApplication::setApplicationName("Vialoid");
    vialoid::TForm1 form;
    if (!form.FormCreate()) return 1;
    form.Show();
    // A logout, a service stop, a closed terminal, Ctrl+C or the display gone:
    // the game quits as from its menu, writing its settings. A further signal
    // ends what still holds the quit (a box about a write that failed).
    bool quitting = false;
    plat::CloseOnSignals([&form, &quitting](int) {
        if (quitting) {
            QCoreApplication::exit(0);
            return;
        }
        quitting = true;
        form.Game()->Quit();
    });
    return app.exec();
}
