// QMVRUN: the presentation player.
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>
#include <cstdio>
#include <optional>

#include "app/PlayerStart.h"
#include "app/Startup.h"
#include "controls/DialogSupport.h"
#include "controls/Dialogs.h"
#include "core/BookStruct.h"
#include "core/ObjectKind.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "fs/Drives.h"
#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "media/web/IELoader.h"
#include "media/web/IEObject.h"
#include "sys/CloseSignals.h"
#include "sys/EventLoop.h"
#include "sys/MessageBox.h"
#include "sys/PostedEvent.h"
#include "sys/ProgramStart.h"
#include "sys/Screen.h"
#include "sys/Trace.h"
#include "sys/Translations.h"
#include "sys/WindowOwner.h"
#include "text/QtText.h"
#include "web/SanitizerOptions.h"
#include "web/WebEnv.h"

QMV_WEB_SANITIZER_OPTIONS

namespace {
// How many of a book's first pages are looked at for HTML windows before the frame shows.
constexpr int kWebLookAheadPages = 64;

// The program icon "QMV_LOGO", drawn at start for the frame and the desk window.
QIcon QmvLogo() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 64, 160));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    p.setPen(Qt::white);
    QFont f("Arial");
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, "QMV");
    return QIcon(pm);
}

// The windows the frame and its page own (the slide overview, search dialogs,
// notices), newest first and each before its owner, while the frame and the
// page they live in still stand. By now every modal loop has returned, so none
// of them is on a stack; one that went with an earlier one is skipped.
void DestroyOwnedWindows(QWidget& frame) {
    QList<QPointer<QWidget>> owned;
    for (QWidget* w : frame.findChildren<QWidget*>())
        if (w->isWindow()) owned.append(w);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) delete it->data();
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    if (const auto end = plat::ReadProgramCall(argc, argv, PlayerCall(), &args)) return *end;
    // From here until the close below is set, a signal ends the player at once with
    // exit 0 (during --help or a wrong call, it ends it as the system does).
    plat::EndOnSignalsUntilClose();
    // HOME unset or empty: the account's home, for Qt's folders as for ours
    plat::TakeHomeFromAccount();
    // Qt sees no argument: the book's name is the player's alone.
    int qtArgc = 1;
    if (!plat::DisplayReachable("QMVRUN")) return plat::kExitNoDisplay;
    // The web engine comes in with the first book that has an HTML window.
    plat::PrepareBrowserEnvironment(false);
    QApplication app(qtArgc, argv);
    // The last line of the trace: everything of the player has been torn down.
    struct TraceEnd {
        ~TraceEnd() { plat::Trace("end"); }
    } traceEnd;
    if (!plat::PrepareProgramStart("QMVRUN")) return plat::kExitScreenUnusable;
    // A logout, a service stop, a closed terminal or Ctrl+C: the presentation ends as on Esc.
    plat::CloseOnSignals([](int) { QuitPresentation(CurrentBook()); });
    // A quit asked for before the main loop runs (a signal while a box of the
    // first page is open) ends the loops running then; it must end the player
    // too, not only that box.
    std::optional<int> quitCode;
    plat::SetQuitHandler([&quitCode](int code) {
        quitCode = code;
        QCoreApplication::exit(code);
    });
    plat::InstallQtTranslations("de");
    app.setWindowIcon(QmvLogo());
    // the program's own path as the system's bytes, whatever its folder's name holds
    plat::SetProgramMedium(plat::ProgramFileNative());
    InstallPlayerServices();
    if (!PlayerServicesComplete()) return kExitServicesIncomplete;

    const plat::ScreenMetrics screen = plat::GetScreenMetrics();
    std::string programFolder = plat::ProgramFolder();
    if (!programFolder.empty() && programFolder.back() != '\\') programFolder += '\\';

    // The runtime file: command line, then the ini beside the program, then a dialog.
    const TCommandLine command = ReadCommandLine(args);
    if (!command.Given.empty() && command.File.empty())
        std::fprintf(stderr, "QMVRUN: %s existiert nicht; weiter mit dem AUTOSTART-Eintrag, sonst der Dateiauswahl\n",
                     command.Given.c_str());
    std::string file;
    std::filesystem::path native = command.File;
    const TAutostart autostart = ReadAutostart(programFolder, screen);
    if (autostart.IniExists) ApplicationTitle() = autostart.TaskName;
    if (native.empty() && !autostart.File.empty() && plat::IsFile(autostart.File)) file = autostart.File;
    if (native.empty() && file.empty()) {
        std::string chosen;
        if (!RunFileDialog(nullptr, chosen, true, "ZQV-Dateien (*.zqv)|*.zqv|", "zqv",
                           OFN_FILEMUSTEXIST | OFN_HIDEREADONLY)) return 0;
        file = chosen;
    }
    if (!native.empty()) {
        plat::SetRuntimeMedium(native);
        file = plat::ToWindowsPath(native);
    } else {
        native = plat::ToNativePath(file);
        plat::SetRuntimeMedium(native);
    }
    RuntimePath() = file;

    const TPreRead pre = PreReadRuntimeFile(native.string(), true);
    if (!pre.FileOk) {
        std::fprintf(stderr, "QMVRUN: %s: %s\n", native.c_str(), plat::NameFrom1252(pre.Cause).c_str());
        plat::MessageBox(nullptr, LoadFailureMessage(native, pre.Cause), ApplicationTitle(), LoadFailureBoxFlags());
        return 2;
    }
    const TBookStructOptions& o = pre.Options;

    InstallDialogMnemonicKeys();
    QWidget frame;
    frame.setObjectName("MainFrame");
    const TFrameStyle style = FrameStyle(o);
    frame.setWindowFlags(style.Flags);
    frame.setWindowTitle(plat::WindowTitle(o.Title[0] ? std::string(o.Title) : ApplicationTitle()));
    const plat::TRect g = FrameGeometry(o, screen);
    frame.setGeometry(g.left, g.top, g.Width(), g.Height());
    if (!style.Resizable) frame.setFixedSize(g.Width(), g.Height());
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new TObjectWindow(file, false, &frame);
    layout->addWidget(page);
    PlayerWindows().Frame = &frame;
    // A close of the frame during long work ends the work and then the player, as a signal does.
    plat::SetMainWindow(&frame);

    const bool noDesk = pre.FirstPageHasOptions && !(pre.FirstPageFlags & kOptDeskWindow);
    if ((o.Flags & kOptDeskWindow) && !noDesk) OpenDeskWindow(o.Background, o.Flags & kOptTopmost);

    if (autostart.IniExists &&
        !RunMediaChecks(programFolder + "QMVRUN32.INI", ProbeMedia(), screen, programFolder))
        return 0;

    // The first page is built before the frame shows: no key or click meets a page
    // that cannot take it yet, and what the user sees first is the page.
    layout->activate();
    page->setFocus();
    if (!page->SetupWindow()) return 2;
    // A book with HTML windows on its first pages brings the engine in before
    // the frame shows, so that the frame is made ready for web views and its
    // native window stays the same all the run. Only those pages are looked at,
    // so the start does not grow with the book; any other book loads the engine
    // with its first HTML window.
    if (TBookStruct* book = CurrentBook();
        book && book->PagesHoldKind(int16_t(ObjectKind::HTMLWindow), kWebLookAheadPages))
        LoadIExpLibrary();
    // A close asked for while the first page was built (a signal during a long
    // fill) ends the player without showing it first.
    if (!quitCode && !plat::CloseAsked()) {
        ApplyFrameParts(style, &frame);
        frame.show();
        plat::TraceWhenShown(&frame, "frame shown");
    }
    // The frame's window destroyed by another program: nothing of the player is left to see.
    plat::WatchWindowGone(&frame, [] { QuitPresentation(CurrentBook()); });
    TPageKeyFilter filter(page);
    app.installEventFilter(&filter);
    const int result = quitCode ? *quitCode : app.exec();
    // A print that has started is finished before anything is torn down.
    FinishWebPrints();
    app.removeEventFilter(&filter);
    CloseDeskWindow();
    if (plat::DisplayLost()) {
        plat::Trace("end");
        plat::EndAsDisplayLost();
    }
    DestroyOwnedWindows(frame);
    return result;
}
