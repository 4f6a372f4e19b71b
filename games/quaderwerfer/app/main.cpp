// Quaderwerfer: shoot bricks into the field; three of a colour explode.
#include <signal.h>

#include <QApplication>
#include <vector>

#include "Windows.h"
#include "fs/Folders.h"
#include "gdi/Gdi.h"
#include "media/Mci.h"
#include "sys/CloseSignals.h"
#include "sys/ProgramCall.h"
#include "sys/ProgramStart.h"
#include "sys/Trace.h"

int main(int argc, char** argv) {
    const plat::ProgramCall call{"Qwerfo",
                                 "Quaderwerfer: Steine in ein Feld von 10 x 10 schießen; drei oder mehr\n"
                                 "gleichfarbige, die sich berühren, explodieren.\n"};
    if (const auto end = plat::ReadProgramCall(argc, argv, call)) return *end;
    // From here until the close below is set, a signal ends the game at once with
    // exit 0 (during --help or a wrong call, it ends it as the system does).
    plat::EndOnSignalsUntilClose();
    argc = 1;  // Qt sees no argument
    // HOME unset or empty: the account's home, for Qt's folders as for ours
    plat::TakeHomeFromAccount();
    if (!plat::DisplayReachable("Quaderwerfer")) return plat::kExitNoDisplay;
    QApplication app(argc, argv);
    if (!plat::PrepareProgramStart("Quaderwerfer")) return plat::kExitScreenUnusable;
    QApplication::setApplicationName("Quaderwerfer");
    plat::InstallFontSubstitutions();
    int code = 0;
    // A logout, a service stop, a closed terminal or Ctrl+C: every window's loop
    // ends as at its close, then the exit sequence runs as after the quit button.
    bool signalled = false;
    // A further signal that comes while the main loop is ending would be spent
    // on that loop: it is raised again once the loop has returned, so that it
    // ends the box of the exit sequence that shows. The exit leaves every loop,
    // so the boxes that follow it end at once as well.
    bool ended = false;
    std::vector<int> again;
    plat::CloseOnSignals([&](int sig) {
        if (signalled && !ended) {
            again.push_back(sig);
            return;
        }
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
        ended = true;
        for (int sig : again) ::raise(sig);
        if (signalled) main.Splash->close();  // once only: a close under way has already written
    }
    plat::MciCloseAll();
    return code;
}
