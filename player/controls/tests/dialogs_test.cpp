/*
 * Runs the common dialogs, the copy dialog and the dialog control lookups without a user. A scoped
 * driver is handed each dialog as it runs, inspects and changes its widgets, and returns the
 * result the dialog ends with, while a message box responder answers and records the boxes that
 * come up. The tests then check what reached the caller's record or path, above all that
 * cancelling leaves it untouched. Drivers are scoped so that one is gone before the next takes
 * over. Files and folders are created by the test environment and converted between native and
 * Windows paths for the comparison.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>

#include <cstring>
#include <filesystem>
#include <functional>

#include "TestEnv.h"
#include "testing/UserInput.h"
#include "controls/DialogSupport.h"
#include "controls/Dialogs.h"
#include "controls/DrawHelpers.h"
#include "fs/Path.h"
#include "sys/Translations.h"
#include "sys/MessageBox.h"
#include "sys/StringTable.h"
#include "text/CaseMap.h"
#include "text/QtText.h"

using namespace plat;
namespace fs = std::filesystem;

// The sixteen custom colours start as a grey ramp: entry k is 16 * k in each channel, except entry
// 0, which is 1, 1, 1. They belong to the program and not to one dialog, so a change made in one
// run is there again in the next, while the chosen colour is written back only on OK.
TEST(Dialogs, CustomColoursRampAndTheyStay) {
    COLORREF colour = RGB(9, 9, 9);
    {
        ScopedDialogDriver driver([](QDialog& d) {
            // The grid's first row holds entries 0 to 7; the toolkit counts its slots down the columns.
            EXPECT_EQ(QColorDialog::customColor(0), QColor(1, 1, 1));
            for (int k = 1; k < 16; ++k) {
                // Turns an entry number, counted along the rows, into the toolkit's slot, counted
                // down columns of two. Entry 5 is slot 10 and entry 9, the second of the lower
                // row, is slot 3.
                const int slot = (k < 8) ? 2 * k : 2 * (k - 8) + 1;
                EXPECT_EQ(QColorDialog::customColor(slot), QColor(16 * k, 16 * k, 16 * k)) << k;
            }
            auto& cd = static_cast<QColorDialog&>(d);
            EXPECT_EQ(cd.currentColor(), QColor(9, 9, 9)) << "the given colour is preselected";
            QColorDialog::setCustomColor(10, QColor(255, 0, 0));
            cd.setCurrentColor(QColor(0, 200, 0));
            cd.accept();
            return cd.result();
        });
        EXPECT_TRUE(RunColorDialog(nullptr, colour));
    }
    EXPECT_EQ(colour, RGB(0, 200, 0));
    // Slot 10 changed in the dialog is entry 5 here, the reverse of the mapping used in the
    // driver.
    EXPECT_EQ(CustomColors()[5], RGB(255, 0, 0));
    ScopedDialogDriver cancel([](QDialog& d) {
        EXPECT_EQ(QColorDialog::customColor(10), QColor(255, 0, 0)) << "the user's change is kept";
        // Changes the current colour before cancelling, so the check after it proves that the
        // change is dropped and not merely that there was none.
        static_cast<QColorDialog&>(d).setCurrentColor(Qt::blue);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(RunColorDialog(nullptr, colour));
    EXPECT_EQ(colour, RGB(0, 200, 0));
}

// The text is read in pairs of description and pattern, and a piece left without a partner, like
// *.mid in the first case, is dropped. Semicolons become blanks, as the toolkit expects. A
// description that already ends in its own pattern does not get it twice, but other brackets are
// kept: "Bilder (alle)" becomes "Bilder (alle) (*.bmp)". A missing last bar or a doubled one makes
// no difference.
TEST(Dialogs, FilterConversion) {
    struct Case {
        const char* in;
        QStringList out;
    } cases[] = {
        {"Sound-Dateien|*.wav|*.mid|", {"Sound-Dateien (*.wav)"}},
        {"Icons (*.ico;*.dll;*.exe)|*.ico;*.dll;*.exe|", {"Icons (*.ico *.dll *.exe)"}},
        {"dBase (*.dbf)|*.dbf|Rich-Text (*.rtf)|*.rtf|", {"dBase (*.dbf)", "Rich-Text (*.rtf)"}},
        {"Alle Dateien (*.*)|*.*|", {"Alle Dateien (*.*)"}},
        {"Bilder (alle)|*.bmp|", {"Bilder (alle) (*.bmp)"}},
        {"Bilder|*.bmp;*.pcx|Alle Dateien|*.*||", {"Bilder (*.bmp *.pcx)", "Alle Dateien (*.*)"}},
        {"", {}},
        {"Texte|*.txt", {"Texte (*.txt)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ConvertFilter(c.in), c.out) << c.in;
}

namespace {

// Driver that notes the name the dialog starts with, then chooses a file or cancels. It is passed
// through std::ref, because a std::function would otherwise copy it and the noted name and count
// would be lost with the copy.
struct FileDialogProbe {
    QString startName;
    QString chooseNative;  // empty: cancel
    int runs = 0;
    int operator()(QDialog& d) {
        ++runs;
        auto& fd = static_cast<QFileDialog&>(d);
        // Looks up the toolkit's own name field by its object name. This only works with Qt's
        // widget dialog; a native one has no such child, and the start name would stay empty.
        if (auto* edit = fd.findChild<QLineEdit*>("fileNameEdit")) startName = edit->text();
        if (chooseNative.isEmpty()) return QDialog::Rejected;
        fd.selectFile(chooseNative);
        // accept is protected in QFileDialog but public in QDialog. The call through the base is
        // still virtual, so the file dialog's own checks run.
        static_cast<QDialog&>(fd).accept();
        return fd.result();
    }
};

}  // namespace

// A full path puts just its file name into the field. A start of 260 characters or one with a
// character that is illegal in names gives an empty field, yet the dialog still opens, runs once
// and returns the chosen file as a Windows path.
TEST(Dialogs, FileDialogStartNameAndResult) {
    const fs::path file = testenv::WriteFile("files/Liste.txt", "x");
    const std::string winFile = ToWindowsPath(file);
    struct Case {
        std::string start;
        QString expectedStart;
    } cases[] = {
        {winFile, "Liste.txt"},
        {std::string(260, 'a'), ""},
        {"C:\\files\\a|b.txt", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        FileDialogProbe probe;
        probe.chooseNative = QString::fromStdString(file.string());
        std::string path = c.start;
        {
            ScopedDialogDriver driver(std::ref(probe));
            EXPECT_TRUE(RunFileDialog(nullptr, path, true, "Texte|*.txt|", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
        }
        EXPECT_EQ(probe.startName, c.expectedStart) << c.start.substr(0, 30);
        EXPECT_EQ(probe.runs, 1);
        EXPECT_EQ(path, winFile);
    }
    // Cancel leaves the caller's path alone.
    FileDialogProbe cancel;
    std::string path = "C:\\files\\Liste.txt";
    ScopedDialogDriver driver(std::ref(cancel));
    EXPECT_FALSE(RunFileDialog(nullptr, path, false, "", "txt", 0));
    EXPECT_EQ(path, "C:\\files\\Liste.txt");
}

// What the flags ask at OK, by the chosen name: a message or a question
// (answered), and whether the dialog then ends with the name or stays.
TEST(Dialogs, FileDialogFlagsCheckedAtOk) {
    const fs::path there = testenv::WriteFile("flags/da.txt", "x");
    const QString existing = QString::fromStdString(there.string());
    const QString missing = QString::fromStdString((there.parent_path() / "neu.txt").string());
    const QString noFolder = QString::fromStdString((there.parent_path() / "fehlt" / "neu.txt").string());
    struct Case {
        const char* name;
        bool open;
        uint32_t flags;
        QString chosen;
        // The answer also tells which kind of box is expected: IDOK stands for a plain message,
        // IDYES and IDNO for a question, and 0 for cases in which no box may come up.
        int answer;
        const char* box;  // a line of the box's text; empty: no box
        bool accepted;
    } cases[] = {
        {"create prompt, new name, Ja", false, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_CREATEPROMPT, missing, IDYES,
         "Diese Datei existiert nicht.", true},
        {"create prompt, new name, Nein", false, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_CREATEPROMPT, missing, IDNO,
         "Diese Datei existiert nicht.", false},
        {"create prompt, existing name", false, OFN_CREATEPROMPT, existing, 0, "", true},
        {"create prompt, folder missing", false, OFN_CREATEPROMPT, noFolder, IDNO, "Diese Datei existiert nicht.", false},
        {"no flags, new name", false, 0, missing, 0, "", true},
        {"file must exist, missing", true, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, missing, IDOK,
         "Die Datei wurde nicht gefunden.", false},
        {"file must exist, folder missing", true, OFN_FILEMUSTEXIST, noFolder, IDOK, "Der Pfad existiert nicht.", false},
        {"file must exist, there", true, OFN_FILEMUSTEXIST, existing, 0, "", true},
        {"path must exist, folder missing", false, OFN_PATHMUSTEXIST, noFolder, IDOK, "Der Pfad existiert nicht.", false},
        {"path must exist, new name", false, OFN_PATHMUSTEXIST, missing, 0, "", true},
        {"open without flags, missing", true, 0, missing, 0, "", true},
    };
    for (const Case& c : cases) {
        MessageBoxResponder responder([&](const MessageBoxCall&) { return c.answer; });
        std::string path, title;
        bool accepted;
        {
            ScopedDialogDriver driver([&](QDialog& d) {
                // The title is read while the dialog is alive, because the box raised at OK has to
                // carry the same caption.
                title = ToCp1252(d.windowTitle());
                auto& fd = static_cast<QFileDialog&>(d);
                fd.selectFile(c.chosen);
                d.accept();
                // When a check refuses the name, accept returns without ending the dialog and the
                // result is still the rejected one. That is how a dialog that stays open shows up
                // here as false.
                return fd.result();
            });
            accepted = RunFileDialog(nullptr, path, c.open, "Texte|*.txt|", nullptr, c.flags);
        }
        EXPECT_EQ(accepted, c.accepted) << c.name;
        if (accepted) {
            EXPECT_EQ(path, ToWindowsPath(c.chosen.toStdString())) << c.name;
        }
        // With no box expected the loop must go on here, since the checks below read the first
        // recorded call.
        if (*c.box == 0) {
            EXPECT_TRUE(responder.Calls().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(responder.Calls().size(), 1u) << c.name;
        const MessageBoxCall& call = responder.Calls()[0];
        EXPECT_NE(call.text.find(c.box), std::string::npos) << c.name << ": " << call.text;
        // The box's first line is the chosen name in native form; the message follows after the
        // line break, which is why the test above searches the whole text for it.
        EXPECT_EQ(call.text.substr(0, call.text.find('\n')), ToCp1252(c.chosen)) << c.name;
        EXPECT_EQ(call.caption, title) << c.name;
        // The mask removes the icon and default-button bits, so only the set of buttons is
        // compared.
        EXPECT_EQ(call.flags & MB_TYPEMASK, c.answer == IDOK ? MB_OK : MB_YESNO) << c.name;
    }
}

// The path must not be cut to the classic limit of 260 characters. The two folder names and the
// file name take 120 + 1 + 120 + 1 + 8 = 250 characters, and the test folder in front brings the
// whole above 260; each single name stays short enough for the file system.
TEST(Dialogs, ChosenLongPathKeptWhole) {
    const std::string a(120, 'a'), b(120, 'b');
    const fs::path file = testenv::WriteFile(a + "/" + b + "/Ende.txt", "x");
    FileDialogProbe probe;
    probe.chooseNative = QString::fromStdString(file.string());
    ScopedDialogDriver driver(std::ref(probe));
    std::string path;
    ASSERT_TRUE(RunFileDialog(nullptr, path, true, "", nullptr, OFN_FILEMUSTEXIST));
    EXPECT_GT(path.size(), 260u);
    EXPECT_EQ(path, ToWindowsPath(file));
}

// Goes through three runs on one record: cancel after a change, OK with another font, and OK
// without a change. The first must leave every byte of the font record as it was.
TEST(Dialogs, FontDialogCopiesBackOnlyOnOk) {
    TChooseFontDialog::TData data;
    InitFontData(data, 12, false, nullptr);
    data.Color = RGB(1, 2, 3);
    const TChooseFontDialog::TData before = data;
    {
        ScopedDialogDriver cancel([](QDialog& d) {
            static_cast<QFontDialog&>(d).setCurrentFont(QFont("Liberation Serif", 30));
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(RunFontDialog(nullptr, data));
    }
    EXPECT_EQ(0, std::memcmp(&data.LogFont, &before.LogFont, sizeof data.LogFont));
    EXPECT_EQ(data.Flags, before.Flags);
    {
        ScopedDialogDriver ok([](QDialog& d) {
            auto& fd = static_cast<QFontDialog&>(d);
            // The record names Arial, the default face, and the toolkit shows it with Liberation
            // Sans. The last part of the test relies on this substitution.
            EXPECT_EQ(QFontInfo(fd.currentFont()).family(), "Liberation Sans") << "starts at the record's font";
            QFont f("Liberation Serif");
            f.setPointSize(20);
            f.setBold(true);
            fd.setCurrentFont(f);
            fd.accept();
            return fd.result();
        });
        EXPECT_TRUE(RunFontDialog(nullptr, data));
    }
    EXPECT_STREQ(data.LogFont.lfFaceName, "Liberation Serif");
    // The size is held in tenths of a point, so 20 points are 200. The height is negative, which
    // in a LOGFONT means character height: 20 * 96 / 72 = 26.7 gives -27. The colour is none of
    // the listed ones and comes back unchanged.
    EXPECT_EQ(data.PointSize, 200);
    EXPECT_EQ(data.LogFont.lfHeight, -27);
    EXPECT_EQ(data.LogFont.lfWeight, 700);
    EXPECT_EQ(data.Flags, before.Flags | CF_INITTOLOGFONTSTRUCT);
    EXPECT_EQ(data.Color, RGB(1, 2, 3));
    // Keeping the stand-in family keeps the record's face name.
    InitFontData(data, 12, false, "Arial");
    ScopedDialogDriver keep([](QDialog& d) {
        d.accept();
        return d.result();
    });
    // The dialog hands back the substitute family. Writing that name into the record would change
    // the font's face although the user touched nothing.
    EXPECT_TRUE(RunFontDialog(nullptr, data));
    EXPECT_STREQ(data.LogFont.lfFaceName, "Arial");
}

// The dialog starts at the record's weight and slant, also where the toolkit's
// translated name of that style ("Fett") is none of the family's; among the
// family's styles of that weight and slant, the one of normal width.
TEST(Dialogs, FontDialogStartsAtTheRecordsStyle) {
    // The German style names are needed to reach the case in question, so a failed installation
    // ends the test. English is installed again at the end, because the translation applies to the
    // whole application.
    ASSERT_TRUE(InstallQtTranslations("de"));
    struct Case {
        const char* face;
        int32_t weight;
        bool italic;
        const char* style;  // the style the dialog starts at, where the family's names are known
    } cases[] = {{"Arial", 700, false, nullptr},       {"Arial", 400, true, nullptr},
                 {"Arial", 700, true, nullptr},        {"Arial", 400, false, nullptr},
                 {"DejaVu Sans", 400, true, nullptr},  {"DejaVu Sans", 700, true, "Bold Oblique"},
                 {"DejaVu Sans", 400, false, "Book"}};
    for (const Case& c : cases) {
        TChooseFontDialog::TData data;
        InitFontData(data, 14, false, c.face);
        data.LogFont.lfWeight = c.weight;
        data.LogFont.lfItalic = c.italic;
        ScopedDialogDriver ok([&c](QDialog& d) {
            // A null style means the name is not checked; for those faces only weight and slant
            // have to survive an OK without changes.
            if (c.style) {
                EXPECT_EQ(static_cast<QFontDialog&>(d).currentFont().styleName(), c.style) << c.face;
            }
            d.accept();
            return d.result();
        });
        EXPECT_TRUE(RunFontDialog(nullptr, data));
        EXPECT_EQ(data.LogFont.lfWeight, c.weight) << c.face << " " << c.weight << " " << c.italic;
        // The record's slant is a byte in which any nonzero value means italic, so it is reduced
        // to a truth value before comparing.
        EXPECT_EQ(data.LogFont.lfItalic != 0, c.italic) << c.face << " " << c.weight << " " << c.italic;
    }
    InstallQtTranslations("en");
}

// With CF_EFFECTS the dialog offers the sixteen colours: the record's one
// selected (none when it is not among them), the one chosen taken on OK.
TEST(Dialogs, FontDialogOffersTheColourWithEffects) {
    // The list index follows the sixteen-colour order: 0 black, 4 navy, 9 red, 15 white. With
    // nothing selected in the list, OK must leave the colour alone, as RGB(1, 2, 3) shows.
    struct Case {
        const char* name;
        bool effects;
        plat::COLORREF start;
        int shown;   // the list's selection at the start; -2: no list
        int chosen;  // -1: none chosen
        plat::COLORREF want;
    } cases[] = {
        {"black, red chosen", true, RGB(0, 0, 0), 0, 9, RGB(255, 0, 0)},
        {"navy kept", true, RGB(0, 0, 128), 4, -1, RGB(0, 0, 128)},
        {"a colour outside the list kept", true, RGB(1, 2, 3), -1, -1, RGB(1, 2, 3)},
        {"white chosen", true, RGB(1, 2, 3), -1, 15, RGB(255, 255, 255)},
        {"no effects, no list", false, RGB(0, 0, 128), -2, -1, RGB(0, 0, 128)},
    };
    for (const Case& c : cases) {
        TChooseFontDialog::TData data;
        InitFontData(data, 12, false, nullptr);
        if (!c.effects) data.Flags &= ~CF_EFFECTS;
        data.Color = c.start;
        // Starts at a value no case expects, so a driver that never ran cannot pass for "no list"
        // (-2) or "nothing selected" (-1).
        int shown = -3;
        bool effectsShown = false;
        ScopedDialogDriver driver([&](QDialog& d) {
            // The dialog has to be shown first, because isVisible is false for every child of a
            // hidden window and the check boxes would seem to be missing.
            d.show();
            for (QCheckBox* box : d.findChildren<QCheckBox*>()) effectsShown = effectsShown || box->isVisible();
            auto* colours = FindControl<QComboBox>(&d, IDC_FONT_COLOR);
            shown = colours ? colours->currentIndex() : -2;
            if (colours && c.chosen >= 0) colours->setCurrentIndex(c.chosen);
            d.accept();
            return d.result();
        });
        EXPECT_TRUE(RunFontDialog(nullptr, data)) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(effectsShown, c.effects) << c.name << ": the effects (strike-out, underline)";
        EXPECT_EQ(data.Color, c.want) << c.name;
    }
}

// The record's flags: CF_LIMITSIZE keeps the size within its smallest and
// largest (the size list offers no other, for each font chosen; OK with
// another says so and keeps the dialog), CF_TTONLY offers scalable fonts.
TEST(Dialogs, FontDialogKeepsTheRecordsSizeLimits) {
    // One driver serves two runs on the same record. The first asks for 48 points and is refused,
    // so the record stays at 120 tenths; the second asks for 36, the upper limit itself, and is
    // taken as 360. The call count at the end proves that the accepted size raised no second
    // message.
    TChooseFontDialog::TData data;
    InitFontData(data, 12, false, nullptr);
    data.Flags |= CF_LIMITSIZE | CF_TTONLY;
    data.SizeMin = 1;
    data.SizeMax = 36;
    plat::MessageBoxResponder responder;
    int runs = 0;
    ScopedDialogDriver driver([&](QDialog& d) {
        auto& fd = static_cast<QFontDialog&>(d);
        EXPECT_TRUE(fd.testOption(QFontDialog::ScalableFonts));
        QFont f("Liberation Serif");
        f.setPointSize(++runs == 1 ? 48 : 36);
        fd.setCurrentFont(f);
        // Lets posted events run, so that work put off by the font change is done before the size
        // list is read.
        QCoreApplication::processEvents();
        QStringList sizes;
        // The lists have no names to go by here, so the size list is recognised by its content: it
        // is the string list holding "12", a size that lies inside the limits and is therefore
        // offered.
        for (QListView* view : fd.findChildren<QListView*>())
            if (auto* m = qobject_cast<QStringListModel*>(view->model()); m && m->stringList().contains("12"))
                sizes = m->stringList();
        EXPECT_TRUE(sizes.contains("36") && !sizes.contains("48") && !sizes.contains("72")) << sizes.join(' ').toStdString();
        fd.accept();
        return fd.result();
    });
    EXPECT_FALSE(RunFontDialog(nullptr, data)) << "48 points: refused";
    ASSERT_EQ(responder.Calls().size(), 1u);
    EXPECT_EQ(responder.Calls()[0].text, "Der Schriftgrad muss zwischen 1 und 36 liegen.");
    EXPECT_EQ(data.PointSize, 120);
    EXPECT_TRUE(RunFontDialog(nullptr, data)) << "36 points: taken";
    EXPECT_EQ(data.PointSize, 360);
    EXPECT_EQ(responder.Calls().size(), 1u);
}

// Blanks are trimmed first and trailing backslashes after that, which turns a bare drive root
// "C:\\" into "C:". A text of blanks alone ends up empty.
TEST(Dialogs, FolderDialogStartAndChoice) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"  C:\\Daten\\\\  ", "C:\\Daten"}, {"C:\\Daten", "C:\\Daten"}, {"   ", ""}, {"C:\\", "C:"},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderDialogStart(c.in), c.out) << c.in;

    const fs::path dir = testenv::MakeDir("Daten");
    const fs::path other = testenv::MakeDir("Anderes");
    // The padding makes cancel a real check: the dialog must open at the cleaned folder while the
    // caller's string keeps its blanks and extra backslashes.
    std::string path = "  " + ToWindowsPath(dir) + "\\\\ ";
    const std::string before = path;
    QString seenDir, seenTitle;
    {
        ScopedDialogDriver cancel([&](QDialog& d) {
            seenDir = static_cast<QFileDialog&>(d).directory().absolutePath();
            seenTitle = d.windowTitle();
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(RunFolderDialog(nullptr, path));
    }
    EXPECT_EQ(path, before);
    EXPECT_EQ(seenDir, QString::fromStdString(dir.string()));
    EXPECT_EQ(seenTitle, QString::fromUtf8("W\u00e4hlen Sie ein Verzeichnis aus:"));
    ScopedDialogDriver ok([&](QDialog& d) {
        auto& fd = static_cast<QFileDialog&>(d);
        fd.selectFile(QString::fromStdString(other.string()));
        static_cast<QDialog&>(fd).accept();
        return fd.result();
    });
    EXPECT_TRUE(RunFolderDialog(nullptr, path));
    EXPECT_EQ(path, ToWindowsPath(other));
}

// The browser starts at the start path's nearest existing folder, never at the
// current one; at C:'s root for an empty path or one on no drive.
TEST(Dialogs, FolderBrowserStartsAtTheNearestExistingFolder) {
    // The missing tail is given up one folder at a time, so "Ziel1\\tiefer" climbs two levels to
    // the folder that exists. A drive without a root and a relative path have nothing to climb to
    // and fall back to C:'s root.
    const fs::path dir = testenv::MakeDir("Vorhanden");
    const std::string win = ToWindowsPath(dir);
    const std::string root = ToNativePath("C:\\").string();
    // If the folder had no Windows path, the first cases would silently turn into tests of an
    // empty or rootless start.
    ASSERT_FALSE(win.empty());
    struct Case {
        std::string start, folder;
    } cases[] = {
        {win, dir.string()},
        {win + "\\Ziel1", dir.string()},
        {win + "\\Ziel1\\tiefer", dir.string()},
        {"", root},
        {"Q:\\nirgends", root},
        {"relativ", root},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderBrowserStart(c.start), c.folder) << c.start;
}

namespace {
struct CopyCase {
    std::string runFile, info;
};
}  // namespace

TEST(Dialogs, CopyFolderDialogShrinkRule) {
    // The shrinkable part runs from the top of the info field to the bottom of the buttons. With
    // neither info nor file to run, the dialog loses all of it and the buttons move up by the same
    // amount. With a file to run the height is the same, but the buttons stay 14 pixels lower,
    // which leaves room for the check box. With an info text nothing moves.
    const int okTop = DluY(176), okBottom = DluY(176) + DluY(14), infoTop = DluY(80);
    const int d = okBottom - infoTop;
    struct Case {
        std::string runFile, info;
        int heightLoss, buttonsUp;
        bool check, infoShown;
        QString checkText;
    } cases[] = {
        {"", "", d, d, false, false, ""},
        {"install.exe", "", d, d - 14, true, false, "Nach dem Entpacken Datei install.exe starten."},
        {"a%sb%n.exe", "", d, d - 14, true, false, "Nach dem Entpacken Datei a%sb%n.exe starten."},
        {"", "Bitte Platz lassen", 0, 0, false, true, ""},
    };
    for (const Case& c : cases) {
        std::string target = "C:\\Ziel";
        TCopyFolderDialog dlg(nullptr, "Kopieren", "Wohin?", target, c.runFile, c.info);
        ScopedDialogDriver driver([&](QDialog& dd) {
            auto* ok = FindControl<QPushButton>(&dd, IDOK_CTL);
            auto* cancel = FindControl<QPushButton>(&dd, IDCANCEL_CTL);
            EXPECT_EQ(dd.height(), dlg.FullHeight() - c.heightLoss);
            EXPECT_EQ(ok->y(), okTop - c.buttonsUp);
            EXPECT_EQ(cancel->y(), okTop - c.buttonsUp);
            // isHidden tells whether the widget itself was hidden, whereas isVisible would also
            // depend on the dialog being on screen.
            EXPECT_EQ(!FindControl<QCheckBox>(&dd, IDC_COPY_RUN_SETUP)->isHidden(), c.check);
            // The box is checked in every case, also while it is hidden, so its state alone does
            // not tell whether there is a file to run.
            EXPECT_TRUE(FindControl<QCheckBox>(&dd, IDC_COPY_RUN_SETUP)->isChecked());
            if (c.check) {
                // One of the file names contains %s and %n; it must appear literally and not be
                // read as a format.
                EXPECT_EQ(FindControl<QCheckBox>(&dd, IDC_COPY_RUN_SETUP)->text(), c.checkText);
            }
            EXPECT_EQ(!FindControl<QPlainTextEdit>(&dd, IDC_COPY_INFO)->isHidden(), c.infoShown);
            EXPECT_EQ(!FindControl<QLabel>(&dd, IDC_COPY_INFO_LABEL)->isHidden(), c.infoShown);
            EXPECT_EQ(FindControl<QLineEdit>(&dd, IDC_COPY_TARGET)->text(), "C:\\Ziel");
            EXPECT_EQ(FindControl<QLabel>(&dd, IDC_COPY_PROMPT)->text(), "Wohin?");
            EXPECT_EQ(dd.windowTitle(), "Kopieren");
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(dlg.Execute(), QDialog::Rejected);
        EXPECT_EQ(target, "C:\\Ziel");
    }
}

// The browsed folder is put into the field in lower case, but OK takes the field's text as it
// stands, so the "\\Unter" added afterwards keeps its capital.
TEST(Dialogs, CopyFolderDialogOkAndBrowse) {
    const fs::path chosen = testenv::MakeDir("Neuer Ordner");
    std::string target = "C:\\Ziel";
    // Set to false beforehand, so that finding it true at the end proves that OK stored the check
    // box's state.
    RunAfterUnpack() = false;
    TCopyFolderDialog dlg(nullptr, "Kopieren", "Wohin?", target, "setup.exe", "");
    QString afterBrowse;
    ScopedDialogDriver driver([&](QDialog& d) {
        // The same driver is called again for the file dialog that the browse button opens, and
        // the cast tells the two apart. The click returns only when the inner dialog has ended, so
        // the field can be read right after it.
        if (auto* fd = qobject_cast<QFileDialog*>(&d)) {
            fd->selectFile(QString::fromStdString(chosen.string()));
            static_cast<QDialog*>(fd)->accept();
            return fd->result();
        }
        // The target is focused with its text selected: typing replaces it.
        auto* edit = FindControl<QLineEdit>(&d, IDC_COPY_TARGET);
        EXPECT_EQ(d.focusWidget(), edit);
        EXPECT_EQ(edit->selectedText().toStdString(), "C:\\Ziel");
        FindControl<QPushButton>(&d, IDC_COPY_BROWSE)->click();
        afterBrowse = FindControl<QLineEdit>(&d, IDC_COPY_TARGET)->text();
        FindControl<QLineEdit>(&d, IDC_COPY_TARGET)->setText(afterBrowse + "\\Unter");
        FindControl<QPushButton>(&d, IDOK_CTL)->click();
        return d.result();
    });
    EXPECT_EQ(dlg.Execute(), QDialog::Accepted);
    EXPECT_EQ(afterBrowse.toStdString(), ToLower1252(ToWindowsPath(chosen)));
    EXPECT_EQ(target, ToLower1252(ToWindowsPath(chosen)) + "\\Unter");
    EXPECT_TRUE(RunAfterUnpack());
}

// A control or a text that a dialog asks for and does not have stops the
// program with one line naming the dialog and the id.
TEST(DialogControlsDeathTest, AMissingIdNamesTheDialogAndTheId) {
    // In this style the test program is started anew for each death check instead of only being
    // forked, which avoids trouble with threads already running in the process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static const ResString texts[] = {{4242, "Vorhanden"}};
    RegisterStrings(texts);
    QDialog named;
    named.setObjectName("IDD_TEST");
    auto* edit = new QLineEdit(&named);
    SetControlId(edit, 100);
    QDialog untitled;
    untitled.setWindowTitle("Drucken");
    // The lookups that succeed come first: without a type any widget with the id will do, and the
    // two string forms differ in the type they return.
    EXPECT_EQ(DialogControl<QLineEdit>(&named, 100), edit);
    EXPECT_EQ(DialogControl(&named, 100), edit);
    EXPECT_EQ(DialogString(&named, 4242), "Vorhanden");
    EXPECT_EQ(DialogText(&named, 4242), QString("Vorhanden"));
    const struct {
        std::function<void()> ask;
        const char* line;
    } cases[] = {
        {[&] { DialogControl<QLineEdit>(&named, 101); }, "dialog IDD_TEST has no control 101 \\(QLineEdit\\)\n"},
        {[&] { DialogControl<QCheckBox>(&named, 100); }, "dialog IDD_TEST has no control 100 \\(QCheckBox\\)\n"},
        {[&] { DialogText(&named, 4243); }, "dialog IDD_TEST has no string 4243\n"},
        {[&] { DialogControl(&untitled, 5); }, "dialog \"Drucken\" has no control 5 \\(QWidget\\)\n"},
    };
    for (const auto& c : cases) EXPECT_DEATH(c.ask(), c.line);
}

// In a dialog Alt with a character is a mnemonic: with none to take it, it
// types nothing into a field; Alt with Ctrl (AltGr) and plain keys type.
TEST(Dialogs, AltWithACharacterTypesNothingInADialogField) {
    InstallDialogMnemonicKeys();
    // Installing a second time must change nothing: the keys below still type exactly one
    // character each.
    InstallDialogMnemonicKeys();
    QDialog d;
    auto* edit = new QLineEdit(&d);
    d.show();
    QApplication::setActiveWindow(&d);
    edit->setFocus();
    testenv::Key(edit, Qt::Key_B, "b", Qt::AltModifier);
    testenv::Key(edit, Qt::Key_1, "1", Qt::AltModifier);
    // Shift does not make Alt with a character into typing; only Ctrl together with Alt does,
    // because that is how AltGr arrives.
    testenv::Key(edit, Qt::Key_B, "B", Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit->text(), "");
    testenv::Key(edit, Qt::Key_At, "@", Qt::AltModifier | Qt::ControlModifier);
    testenv::Key(edit, Qt::Key_B, "b");
    EXPECT_EQ(edit->text(), "@b");
}
