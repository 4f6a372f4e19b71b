// Module1::Main: draws at one device pixel per pixel at any screen scale (fonts
// sized as at 96 dpi), then opens the main window.
#include <QApplication>

#include "Texts.h"
#include "Windows.h"
#include "fs/Folders.h"
#include "gdi/Gdi.h"
#include "sys/CloseSignals.h"
#include "sys/MessageBox.h"
#include "sys/ProgramCall.h"
#include "sys/ProgramStart.h"
#include "sys/Screen.h"
#include "sys/Translations.h"

int main(int argc, char** argv) {
    const plat::ProgramCall call{"ZIRP2001",
                                 "Zirpolan 2001: fallende Steine aus vier Feldern auf einem Feld von 10 x 20.\n"};
    if (const auto end = plat::ReadProgramCall(argc, argv, call)) return *end;
    argc = 1;  // Qt sees no argument
    // HOME unset or empty: the account's home, for Qt's folders as for ours
    plat::TakeHomeFromAccount();
    if (!plat::DisplayReachable("Zirpolan 2001")) return plat::kExitNoDisplay;
    zirp::app::UseDevicePixels();
    QApplication app(argc, argv);
    if (!plat::PrepareProgramStart("Zirpolan 2001")) return plat::kExitScreenUnusable;
    // The program ends through its quit button only, not when its last window hides.
    app.setQuitOnLastWindowClosed(false);
    plat::SetProgramName("ZIRP2001");
    plat::InstallQtTranslations("de");
    plat::InstallFontSubstitutions();
    const auto missing = zirp::app::MissingAssets();
    if (!missing.empty()) {
        std::string text = "Folgende Dateien fehlen im Programmordner:";
        for (const QString& m : missing) text += "\r\n" + m.toStdString();
        plat::MessageBox(nullptr, text, "Zirpolan 2001", plat::MB_OK | plat::MB_ICONSTOP);
        return 1;
    }
    zirp::app::TForm form(plat::WindowsFolderNative());
    form.show();
    form.activateWindow();
    form.Field()->setFocus();
    // The display gone: the program ends as by its window's close (its quit button).
    plat::CloseOnDisplayLoss([&form] { form.close(); });
    return app.exec();
}
