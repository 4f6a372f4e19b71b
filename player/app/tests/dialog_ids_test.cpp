// Every dialog of the player opened once; a dialog that lacks a text or a
// control it asks for stops the program, naming itself and the id.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <functional>

#include "actions/CopyWindow.h"
#include "actions/Progress.h"
#include "app/PlayerStart.h"
#include "controls/DialogSupport.h"
#include "controls/Dialogs.h"
#include "controls/IconChooser.h"
#include "core/Action.h"
#include "core/Background.h"
#include "core/PrintOutInfo.h"
#include "dialogs/BkGndDlg.h"
#include "dialogs/MediaFileDialog.h"
#include "install/InstallDialogs.h"
#include "pictures/PicDlg.h"
#include "print/PrintDialog.h"
#include "search/SearchDialog.h"
#include "search/SearchListDialog.h"
#include "slideshow/DiaConfig.h"
#include "slideshow/DiaShow.h"
#include "slideshow/DiaWindow.h"
#include "sys/StringTable.h"

namespace {

// What the user would see of the dialogs a step opens: their titles, each
// recorded while it is shown.
std::vector<std::string> Opened(const std::function<void(std::vector<std::string>&)>& step) {
    // The driver and the modeless steps write to the same vector, so it holds the titles in the
    // order the dialogs opened. It stays empty when a step opens none.
    std::vector<std::string> titles;
    // The driver answers modal dialogs while it is in scope: its callback shows the dialog,
    // records it, hides it and returns Rejected, so a modal step ends without a user. Modeless
    // dialogs do not come this way, which is why the step gets the vector as well.
    ScopedDialogDriver driver([&titles](QDialog& d) {
        d.show();
        QApplication::processEvents();
        // Read after the events have run and before hiding. "(not shown)" equals none of the
        // expected titles, so a dialog that stays invisible fails its case, even one that expects
        // an empty caption.
        titles.push_back(d.isVisible() ? d.windowTitle().toStdString() : "(not shown)");
        d.hide();
        return int(QDialog::Rejected);
    });
    step(titles);
    return titles;
}

// A modeless dialog, shown as its owner shows it.
void ShowModeless(QDialog& d, std::vector<std::string>& titles) {
    d.show();
    QApplication::processEvents();
    titles.push_back(d.isVisible() ? d.windowTitle().toStdString() : "(not shown)");
    d.hide();
}

// The data the openers hand to their dialogs, many of them by reference or address, so the object
// has to outlive the dialogs. One instance serves all cases of EveryDialogOpensOnce: a value
// changed by one dialog is what a later case starts with.
struct Dialogs {
    // One picture entry is put in before any case runs; both the configuration dialog and the
    // slide show window get this same option object.
    Dialogs() { dia.Pictures.push_back(std::make_unique<TDiaFileInfo>("C:\\bild.bmp")); }
    TActionStruct search;
    std::string group = "QMV Demo", target = "C:\\Ziel", input = "x", icon = "x.ico", path = "C:\\bild.bmp";
    int16_t create = 1;
    int iconNumber = 0;
    TBackground background;
    TBasePrintOutInfo print;
    TDiaOption dia;
    plat::TDib picture{8, 8, 24};
    plat::COLORREF colour = 0;
    TChooseFontDialog::TData font;
};

// One dialog to open. A modal opener just runs its dialog and leaves the vector to the driver; a
// modeless one passes the vector to ShowModeless. In titles, one empty string means a single
// dialog without a caption, which differs from an empty list, meaning no dialog at all.
struct Case {
    const char* name;
    std::function<void(Dialogs&, std::vector<std::string>&)> open;
    std::vector<std::string> titles;
};

// The table is built at the first call and lives until the program ends, so the death test may
// keep a pointer to one of its entries. That test finds entries by name, so renaming one here
// means renaming it there too.
const std::vector<Case>& AllDialogs() {
    static const std::vector<Case> cases = {
        {"search", [](Dialogs& s, auto& t) {
             // This dialog is made on the heap without a parent and ShowModeless merely hides it,
             // so the case has to delete it itself.
             auto* d = new TSearchDialog(nullptr, s.search, nullptr);
             d->SetupWindow();
             ShowModeless(*d, t);
             delete d;
         }, {"Suchfunktion"}},
        {"keywords", [](Dialogs& s, auto& t) {
             TSearchListDialog d(nullptr, s.search, nullptr);
             d.SetupWindow();
             ShowModeless(d, t);
         }, {"Stichwortliste"}},
        {"keywords, two levels", [](Dialogs& s, auto& t) {
             TSearchListDialog2 d(nullptr, s.search, nullptr);
             d.SetupWindow();
             ShowModeless(d, t);
         }, {"Stichwortliste"}},
        {"program group", [](Dialogs& s, auto&) {
             TProgrammGruppenOptionDialog d(nullptr, &s.group, &s.create);
             ExecDialog(d);
         }, {""}},  // the template has an empty caption
        {"target folder", [](Dialogs& s, auto&) {
             TZielverzeichnisOptionDialog d(nullptr, &s.target);
             ExecDialog(d);
         }, {""}},
        {"page setup", [](Dialogs& s, auto&) {
             TBasePrintInfoDialog d(nullptr, s.print, &s.picture, nullptr);
             ExecDialog(d);
         }, {"Druckseite einrichten"}},
        {"copy folder", [](Dialogs& s, auto&) {
             TCopyFolderDialog d(nullptr, "Datei kopieren", "Geben Sie ein Zielverzeichnis ein:", s.target, "SETUP.EXE",
                                 "Info");
             d.Execute();
         }, {"Datei kopieren"}},
        {"overwrite", [](Dialogs&, auto&) { AskOverwrite(nullptr, "Datei kopieren", "C:\\Ziel\\a.txt"); },
         {"Datei kopieren"}},
        {"copy progress", [](Dialogs&, auto& t) {
             TCopyProgressWindow d(nullptr, "Datei kopieren");
             ShowModeless(d, t);
         }, {"Datei kopieren"}},
        {"progress", [](Dialogs&, auto& t) {
             TProgressDialog d(nullptr, "Lade Datenbankinformation...");
             d.SetupWindow();
             ShowModeless(d, t);
         }, {"Lade Datenbankinformation..."}},
        {"slide show", [](Dialogs& s, auto&) {
             TDiaConfigDialog d(nullptr, s.dia);
             ExecDialog(d);
         }, {"Diashow konfigurieren"}},
        {"slide show window", [](Dialogs& s, auto&) {
             TDiaShowWindow d(nullptr, s.dia);
             ExecDialog(d);
         }, {""}},
        {"slide input", [](Dialogs& s, auto&) {
             TInputDialog d(nullptr, "Neue Diashow", "Name der Diashow:", s.input, 31);
             ExecDialog(d);
         }, {"Neue Diashow"}},
        {"background", [](Dialogs& s, auto&) {
             TBkGndDlg d(nullptr, s.background);
             ExecDialog(d);
         }, {"Hintergrund"}},
        {"icon", [](Dialogs& s, auto&) {
             TChangeIconDialog d(nullptr, s.icon, s.iconNumber);
             ExecDialog(d);
         }, {"Benutzerdefiniertes Symbol"}},
        {"media file", [](Dialogs&, auto&) {
             TMMFileOpenDialog d(nullptr, 0xFF, "");
             ExecDialog(d);
         }, {"Open"}},  // Qt's own dialogs: no German translation is installed in tests
        {"picture", [](Dialogs& s, auto&) {
             TPicDlg d(nullptr, &s.picture, false, 0);
             d.SetupWindow();
             ExecDialog(d);
         }, {""}},
        {"colour", [](Dialogs& s, auto&) { RunColorDialog(nullptr, s.colour); }, {"Select Color"}},
        {"font", [](Dialogs& s, auto&) { RunFontDialog(nullptr, s.font); }, {"Select Font"}},
        {"file", [](Dialogs& s, auto&) { RunFileDialog(nullptr, s.path, true, "Bilder|*.bmp|", "bmp", 0); },
         {"Open"}},
        {"folder", [](Dialogs& s, auto&) { RunFolderDialog(nullptr, s.target); }, {"Wählen Sie ein Verzeichnis aus:"}},
    };
    return cases;
}

// The whole title lists are compared, so a second dialog, a missing one or a different order fails
// as surely as a wrong title. EXPECT lets the remaining dialogs run after a failure.
TEST(PlayerDialogs, EveryDialogOpensOnce) {
    InstallPlayerServices();
    Dialogs s;
    for (const Case& c : AllDialogs())
        EXPECT_EQ(Opened([&](std::vector<std::string>& titles) { c.open(s, titles); }), c.titles) << c.name;
}

// Built without the texts it asks for, a dialog names itself and the first id it lacks.
TEST(PlayerDialogsDeathTest, AMissingStringStopsTheDialogAsItIsBuilt) {
    // In this style the child process starts the test program again and runs this test up to the
    // death statement, so the set-up lines above that statement run in the child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    InstallPlayerServices();
    // The texts are patterns searched for in the child's error output. The closing newline ends
    // the number: 15300 followed by a newline does not match an id such as 153001.
    const struct {
        const char* name;
        const char* line;
    } cases[] = {
        {"slide show", "dialog DIASHOW_CONFIG has no string 15300\n"},
        {"background", "dialog 9100 has no string 9300\n"},
        {"overwrite", "dialog IDD_OVERWRITE has no string 29301\n"},
        {"copy progress", "dialog IDD_COPYPROGRESS has no string 29303\n"},
        {"copy folder", "dialog IDD_COPYFOLDER has no string 2146\n"},
        {"icon", "dialog 5955 has no string 5975\n"},
    };
    for (const auto& c : cases) {
        const Case* open = nullptr;
        for (const Case& d : AllDialogs())
            if (std::string(d.name) == c.name) open = &d;
        // A name without an entry in AllDialogs ends the test here, before the null pointer could
        // be used in the child.
        ASSERT_NE(open, nullptr) << c.name;
        // The block runs in the child process, so clearing the strings there touches neither this
        // process nor the next case. The strings are cleared after the registration call and
        // before the dialog is built; the data object is new for each case.
        EXPECT_DEATH(
            {
                RegisterControlStrings();
                plat::ClearStrings();
                Dialogs s;
                Opened([&](std::vector<std::string>& titles) { open->open(s, titles); });
            },
            c.line)
            << c.name;
    }
}

TEST(PlayerDialogsDeathTest, AMissingControlStopsTheDialog) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TProgressDialog d(nullptr, "Lade Datenbankinformation...");
    // Deleting a child widget also takes it out of its parent, so the dialog is complete when
    // constructed and lacks the control by the time SetupWindow asks for it.
    delete FindControl<QLineEdit>(&d, IDC_PROGRESS_BAR);
    // The parentheses are escaped because the text is a pattern; bare ones would form a group and
    // would not match the printed brackets.
    EXPECT_DEATH(d.SetupWindow(), "dialog IDD_PROGRESS has no control 100 \\(QLineEdit\\)\n");
}

}  // namespace
