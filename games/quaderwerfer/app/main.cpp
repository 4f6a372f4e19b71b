// Quaderwerfer: shoot bricks into the field; three of a colour explode.
#include <QApplication>

#include "Windows.h"
#include "fs/Folders.h"
#include "gdi/Gdi.h"
#include "media/Mci.h"
#include "sys/ProgramStart.h"

int main(int argc, char** argv) {
    // HOME unset or empty: the account's home, for Qt's folders as for ours
    plat::TakeHomeFromAccount();
    if (!plat::DisplayReachable("Quaderwerfer", argc, argv)) return plat::kExitNoDisplay;
    QApplication app(argc, argv);
    if (!plat::PrepareProgramStart("Quaderwerfer")) return plat::kExitScreenUnusable;
    QApplication::setApplicationName("Quaderwerfer");
    plat::InstallFontSubstitutions();
    int code = 0;
    {
        qw::TMain main;
        main.Quit = [&code](int c) {
            code = c;
            QCoreApplication::exit(c);
        };
        if (!main.FormActiv()) {
            plat::MciCloseAll();
            return 1;
        }
        main.Splash->show();
        main.Splash->Ti.Start(5000, true);
        app.exec();
    }
    plat::MciCloseAll();
    return code;
}
