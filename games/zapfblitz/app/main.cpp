// Zapfblitz: place random four-cell figures; groups of four explode.
#include <QApplication>
#include <QFont>

#include "MainWindow.h"
#include "fs/Folders.h"
#include "gdi/Gdi.h"
#include "sys/CloseSignals.h"
#include "sys/ProgramCall.h"
#include "sys/ProgramStart.h"

int main(int argc, char** argv) {
    const plat::ProgramCall call{"Zapfblit",
                                 "Zapfblitz: Figuren aus vier Feldern auf ein Feld von 8 x 8 legen; vier oder\n"
                                 "mehr verbundene Felder einer Farbe explodieren.\n"};
    if (const auto end = plat::ReadProgramCall(argc, argv, call)) return *end;
    argc = 1;  // Qt sees no argument
    // HOME unset or empty: the account's home, for Qt's folders as for ours
    plat::TakeHomeFromAccount();
    if (!plat::DisplayReachable("Zapfblitz")) return plat::kExitNoDisplay;
    QApplication app(argc, argv);
    if (!plat::PrepareProgramStart("Zapfblitz")) return plat::kExitScreenUnusable;
    plat::InstallFontSubstitutions();
    QApplication::setFont(QFont("MS Sans Serif", 8));
    zapf::TfmMain main;
    main.show();
    // The display gone: the program ends as when its close is answered Yes (no one is left to ask).
    plat::CloseOnDisplayLoss([] { QCoreApplication::exit(0); });
    return app.exec();
}
