// Codes 42 to 45 through the action executor.
#include <QLineEdit>
#include <QPushButton>

#include "actions/tests/FakeHost.h"
#include "install/InstallDialogs.h"
#include "InstallFixture.h"
#include "actions/ActionExecutor.h"
#include "install/InstallActions.h"
#include "controls/DialogSupport.h"
#include "sys/Clock.h"

namespace {

// Runs the four codes in the order a user meets them: 42 loads the set, 44 asks for the target, 43
// for the group, and 45 installs.
TEST_F(InstallFixture, CodesReachTheInstaller) {
    RegisterInstallActions();
    MakeArchive({{"", "A.TXT", "Inhalt"}});
    TInstallOptionen o;
    o.TargetFolder = "C:\\ERST";
    o.CreateGroup = 0;
    {
        // The inner scope ends the writer's TFile before code 42 opens the same file.
        TFile f;
        ASSERT_TRUE(f.OpenNative((d / "CD" / "SETUP.OPT").string(), TFile::WriteOnly | TFile::Create | TFile::Truncate));
        ASSERT_TRUE(o.Write(f));
    }
    FakeHost host;
    auto action = [](int16_t code, const std::string& s1, const std::string& s2) {
        TActionStruct a;
        a.Code = code;
        a.PathMode1 = 2;
        a.Folder1 = "\\CD\\";
        a.Text1 = s1;
        a.Text2 = s2;
        return a;
    };
    // String1 resolved (mode 2 puts it on D:\CD\ here), String2 as given.
    ExecuteAction(host, action(42, "SETUP.OPT", "Paket"), -1);
    ASSERT_EQ(InstallSets().size(), 1u);
    EXPECT_EQ(InstallSets()[0]->SourcePath, "D:\\CD\\SETUP.OPT");

    int dialogs = 0;
    ScopedDialogDriver driver([&](QDialog& dlg) {
        ++dialogs;
        if (dlg.objectName() == "IDD_ZIELVERZ") FindControl<QLineEdit>(&dlg, IDC_INSTALL_EDIT)->setText("C:\\ZIEL");
        FindControl<QPushButton>(&dlg, IDOK_CTL)->click();
        return dlg.result();
    });
    // The set was loaded as "Paket", so PAKET and paket show that names match regardless of case.
    // "anderes" names no set and opens nothing, which leaves the count at two dialogs.
    ExecuteAction(host, action(44, "", "PAKET"), -1);
    ExecuteAction(host, action(43, "", "paket"), -1);
    ExecuteAction(host, action(43, "", "anderes"), -1);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(Set("Paket").Options.TargetFolder, "C:\\ZIEL\\");

    plat::MessageBoxResponder boxes;
    ExecuteAction(host, action(45, "", "Paket"), -1);
    // The file lands in the folder typed into the dialog, not in C:\ERST from the options file.
    // With no group and no associations, the only box is the one that ends the run.
    EXPECT_EQ(Slurp(c / "ZIEL" / "A.TXT"), "Inhalt");
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].caption, "Demo");
}

}  // namespace
