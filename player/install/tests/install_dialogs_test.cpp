// The group and target dialogs, driven by control id.
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include "InstallFixture.h"
#include "install/InstallDialogs.h"
#include "install/InstallRun.h"
#include "fs/Path.h"
#include "sys/MessageBox.h"
#include "controls/DialogSupport.h"
#include "text/QtText.h"
#include "testing/UserInput.h"

namespace {

// Starts each test with the set "Demo" loaded: target C:\ALT\, group name "Alt", and the group box
// unticked.
class InstallDialogsTest : public InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        TInstallOptionen o;
        o.TargetFolder = "C:\\ALT\\";
        o.GroupName = "Alt";
        o.CreateGroup = 0;
        Load(o);
    }
};

TEST_F(InstallDialogsTest, TargetDialog) {
    struct Case {
        const char* typed;  // null: cancel
        std::string stored;
    } cases[] = {{"", "\\"}, {"D:\\Setup\\\\\\\\", "D:\\Setup\\"}, {"C:\\Neu", "C:\\Neu\\"}, {nullptr, "C:\\Neu\\"}};
    for (const auto& k : cases) {
        std::string shown;
        ScopedDialogDriver driver([&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "IDD_ZIELVERZ");
            auto* edit = FindControl<QLineEdit>(&d, IDC_INSTALL_EDIT);
            shown = plat::ToCp1252(edit->text());
            if (!k.typed) {
                // Changed before cancelling, so that a dialog which stored its edit anyway would
                // be noticed.
                edit->setText("C:\\Verworfen");
                FindControl<QPushButton>(&d, IDCANCEL_CTL)->click();
                return int(QDialog::Rejected);
            }
            edit->setText(QString::fromUtf8(k.typed));
            FindControl<QPushButton>(&d, IDOK_CTL)->click();
            return d.result();
        });
        const std::string before = Set().Options.TargetFolder;
        // The set was loaded as "Demo"; the upper-case name must find it too.
        AskTargetDirectory("DEMO");
        EXPECT_EQ(shown, before);
        EXPECT_EQ(Set().Options.TargetFolder, k.stored) << (k.typed ? k.typed : "cancel");
    }
    // Takes over as driver for the calls below and fails the test if either of them opens a
    // dialog.
    ScopedDialogDriver none([](QDialog&) -> int {
        ADD_FAILURE() << "no dialog for an unknown set";
        return QDialog::Rejected;
    });
    AskTargetDirectory("unbekannt");
    AskProgramGroup("unbekannt");
}

TEST_F(InstallDialogsTest, GroupDialog) {
    // Unchanged confirmation writes the unticked box and the edit text again.
    {
        ScopedDialogDriver driver([](QDialog& d) {
            EXPECT_FALSE(FindControl<QCheckBox>(&d, IDC_INSTALL_CREATE_GROUP)->isChecked());
            EXPECT_EQ(FindControl<QLineEdit>(&d, IDC_INSTALL_EDIT)->text(), "Alt");
            FindControl<QPushButton>(&d, IDOK_CTL)->click();
            return d.result();
        });
        AskProgramGroup("Demo");
    }
    EXPECT_EQ(Set().Options.CreateGroup, 0);
    EXPECT_EQ(Set().Options.GroupName, "Alt");
    {
        ScopedDialogDriver driver([](QDialog& d) {
            // Both controls are changed before the cancel, and the checks after it show that
            // neither change reaches the options.
            FindControl<QLineEdit>(&d, IDC_INSTALL_EDIT)->setText("Verworfen");
            FindControl<QCheckBox>(&d, IDC_INSTALL_CREATE_GROUP)->setChecked(true);
            FindControl<QPushButton>(&d, IDCANCEL_CTL)->click();
            return int(QDialog::Rejected);
        });
        AskProgramGroup("Demo");
    }
    EXPECT_EQ(Set().Options.CreateGroup, 0);
    EXPECT_EQ(Set().Options.GroupName, "Alt");
    {
        ScopedDialogDriver driver([](QDialog& d) {
            // The text enters as UTF-8 and is stored as Windows-1252, so the two-byte ü becomes
            // the single byte FC in the check below.
            FindControl<QLineEdit>(&d, IDC_INSTALL_EDIT)->setText(QString::fromUtf8("Spiele für alle"));
            FindControl<QCheckBox>(&d, IDC_INSTALL_CREATE_GROUP)->setChecked(true);
            FindControl<QPushButton>(&d, IDOK_CTL)->click();
            return d.result();
        });
        AskProgramGroup("Demo");
    }
    EXPECT_EQ(Set().Options.CreateGroup, 1);
    EXPECT_EQ(Set().Options.GroupName, "Spiele f\xFCr alle");
}

TEST_F(InstallDialogsTest, TypedTargetsInEveryFormAreInstalledInto) {
    MakeArchive({{"", "LIESMICH.TXT", "hallo"}});
    fsys::create_directories(c / "AKTUELL");
    // The current folder belongs to the whole process. It is moved to C:\AKTUELL so that the
    // relative case "rel" has a known base, and put back at the end.
    const fsys::path before = fsys::current_path();
    ASSERT_TRUE(plat::SetCurrentFolder("C:\\AKTUELL"));
    struct Case {
        std::string typed;
        fsys::path installed;  // empty: refused in the dialog, which stays open
    } cases[] = {
        {(c / "Nativ" / "App").string(), c / "Nativ" / "App"},
        {(c / "Nativ2").string() + "/", c / "Nativ2"},
        {"C:\\X", c / "X"},
        {"c:/y/", c / "y"},
        {"rel", c / "AKTUELL" / "rel"},
        {"/ohne/laufwerk", {}},  // Z: unmapped
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        TInstallOptionen o;
        o.TargetFolder = "C:\\ALT\\";
        o.CreateGroup = 0;
        Load(o);
        // With Z: mapped to the root, a native path such as /ohne/laufwerk would lie on a drive.
        // Without Z: no drive covers it, and the dialog must refuse it.
        if (k.installed.empty()) plat::ClearDriveRoot('Z');
        plat::MessageBoxResponder boxes;
        bool stayedOpen = false;
        ScopedDialogDriver driver([&](QDialog& d) {
            FindControl<QLineEdit>(&d, IDC_INSTALL_EDIT)->setText(QString::fromStdString(k.typed));
            FindControl<QPushButton>(&d, IDOK_CTL)->click();
            // A refused target leaves the dialog without an Accepted result. It is then cancelled,
            // because the driver has to end the dialog before it returns.
            stayedOpen = d.result() != QDialog::Accepted;
            if (stayedOpen) FindControl<QPushButton>(&d, IDCANCEL_CTL)->click();
            return d.result();
        });
        AskTargetDirectory("Demo");
        if (k.installed.empty()) {
            // Mapped again before the checks, so the drive is back even if one of them fails.
            plat::SetDriveRoot('Z', "/");
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(Texts(boxes),
                      std::vector<std::string>{"Das Zielverzeichnis /ohne/laufwerk liegt au\xDF" "erhalb der Laufwerke."});
            EXPECT_EQ(Set().Options.TargetFolder, "C:\\ALT\\");
            continue;
        }
        // Running the installation shows that the stored form of the typed text really leads to
        // the expected folder. The set has no associations and no group, so the completion box is
        // the only one.
        RunInstallation("Demo", "T");
        EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Die Installation wurde abgeschlossen."});
        EXPECT_EQ(Slurp(k.installed / "LIESMICH.TXT"), "hallo");
    }
    fsys::current_path(before);
}

// One driver serves both dialogs. It clicks the browse button in the target dialog, and the
// chooser that opens calls the driver again while the outer call still waits. Therefore seen[0] is
// the folder the chooser started in and seen[1] the edit text after it closed.
TEST_F(InstallDialogsTest, BrowseStartsAtTheEditAndReturnsOneBackslash) {
    fsys::create_directories(c / "Ziel" / "Unter");
    std::vector<std::string> seen;
    ScopedDialogDriver driver([&](QDialog& d) {
        if (d.objectName() == "IDD_ZIELVERZ") {
            // With an empty edit there is no folder to start from, and the chooser is expected to
            // open at the root of C:.
            FindControl<QLineEdit>(&d, IDC_INSTALL_EDIT)->setText("");
            FindControl<QPushButton>(&d, IDC_INSTALL_BROWSE)->click();
            seen.push_back(plat::ToCp1252(FindControl<QLineEdit>(&d, IDC_INSTALL_EDIT)->text()));
            FindControl<QPushButton>(&d, IDOK_CTL)->click();
            return d.result();
        }
        auto& fd = static_cast<QFileDialog&>(d);
        seen.push_back(fd.directory().absolutePath().toStdString());
        fd.selectFile(QString::fromStdString((c / "Ziel" / "Unter").string()));
        return int(QDialog::Accepted);
    });
    AskTargetDirectory("Demo");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], c.string());
    EXPECT_EQ(seen[1], "C:\\Ziel\\Unter\\");
    EXPECT_EQ(Set().Options.TargetFolder, "C:\\Ziel\\Unter\\");
    std::string empty;
    // With a null first argument and an empty path the result must be false, although the driver
    // above would answer a chooser with Accepted.
    EXPECT_FALSE(ChooseFolder(nullptr, empty));
}

// Each dialog opens with its edit focused and its text selected, so typing
// replaces it; Enter on a push button that has the focus clicks that button.
TEST_F(InstallDialogsTest, EditSelectedAndEnterOnAFocusedButton) {
    struct Case {
        const char* what;
        int enterOn;  // the control that gets Enter
        std::string group;
    } cases[] = {{"Enter on Abbruch", IDCANCEL_CTL, "Alt"}, {"Enter in the edit", IDC_INSTALL_EDIT, "Neu"}};
    for (const Case& k : cases) {
        ScopedDialogDriver driver([&](QDialog& d) {
            d.show();
            auto* edit = FindControl<QLineEdit>(&d, IDC_INSTALL_EDIT);
            EXPECT_EQ(d.focusWidget(), edit) << k.what;
            EXPECT_EQ(edit->selectedText(), plat::FromCp1252(Set().Options.GroupName)) << k.what;
            // Inserting replaces the selected "Alt", so the edit holds "Neu". Enter on the cancel
            // button must drop it, while Enter in the edit confirms the dialog and stores it.
            edit->insert("Neu");  // typed over the selection
            testenv::Key(FindControl(&d, k.enterOn), Qt::Key_Return);
            return d.result();
        });
        AskProgramGroup("Demo");
        EXPECT_EQ(Set().Options.GroupName, k.group) << k.what;
        // Both cases expect to find "Alt" selected, so the name is put back after each.
        Set().Options.GroupName = "Alt";
    }
    int browsed = 0;
    ScopedDialogDriver driver([&](QDialog& d) {
        if (d.objectName() != "IDD_ZIELVERZ") {
            // The folder chooser is counted and rejected at once, so Enter on the browse button
            // leaves the target dialog open for the next key.
            ++browsed;
            return int(QDialog::Rejected);
        }
        d.show();
        auto* edit = FindControl<QLineEdit>(&d, IDC_INSTALL_EDIT);
        EXPECT_EQ(d.focusWidget(), edit);
        EXPECT_EQ(edit->selectedText(), "C:\\ALT\\");
        edit->setText("C:\\");
        testenv::Key(FindControl(&d, IDC_INSTALL_BROWSE), Qt::Key_Return);
        EXPECT_EQ(browsed, 1) << "Enter on ... opens the folder chooser";
        testenv::Key(FindControl(&d, IDCANCEL_CTL), Qt::Key_Return);
        return d.result();
    });
    AskTargetDirectory("Demo");
    EXPECT_EQ(Set().Options.TargetFolder, "C:\\ALT\\");
}

}  // namespace
