// Quaderwerfer: shoot bricks into the field; three of a colour explode.
#include <QApplication>

#include "Windows.h"
#include "fs/Folders.h"
#include "gdi/Gdi.h"
#include "media/Mci.h"
#include "sys/CloseSignals.h"
#include "sys/ProgramStart.h"
#include "sys/Trace.h"

int main(int argc, char** argv) {
    // HOME unset or empty: the account's home, for Qt's folders as for ours
    plat::TakeHomeFromAccount();
    if (!plat::DisplayReachable("Quaderwerfer", argc, argv)) return plat::kExitNoDisplay;
    QApplication app(argc, argv);
    if (!plat::PrepareProgramStart("Quaderwerfer")) return plat::kExitScreenUnusable;
    QApplication::setApplicationName("Quaderwerfer");
    plat::InstallFontSubstitutions();
    int code = 0;
    // A logout, a service stop, a closed terminal or Ctrl+C: every window's loop
    // ends as at its close, then the exit sequence runs as after the quit button.
    bool signalled = false;
    plat::CloseOnSignals([&signalled](int) {
        signalled = true;
        QCoreApplication::exit(0);
    });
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
        if (!signalled) {
            main.Splash->show();
            main.Splash->Ti.Start(5000, true);
            plat::Trace("splash shown");
            app.exec();
        }
        if (signalled) main.Splash->close();  // once only: a close under way has already written
    }
    plat::MciCloseAll();
    return code;
}
