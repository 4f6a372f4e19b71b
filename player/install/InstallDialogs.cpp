/*
 * Provides the two installer dialogs, one for the program group and one for the target folder, and
 * the functions that run them for a named install set. Each dialog edits a value through a pointer
 * borrowed from its caller, and writes it back only when OK is accepted. The calling functions
 * hand in local copies and look the set up again afterwards, before storing the answer. Text is
 * held as code page 1252 and converted to and from Qt strings at the edit field.
 */
#include "install/InstallDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "setupformats/InstallOptions.h"
#include "foundation/Paths.h"
#include "controls/DialogSupport.h"
#include "controls/Dialogs.h"
#include "controls/EditLimit.h"
#include "core/PlayerServices.h"
#include "fs/Path.h"
#include "sys/MessageBox.h"
#include "sys/WindowOwner.h"
#include "text/QtText.h"

namespace {

// Scales a rectangle from dialog units to pixels, with separate factors across and down.
QRect Dlu(int x, int y, int w, int h) { return QRect(DluX(x), DluY(y), DluX(w), DluY(h)); }

// The parent widget owns the button, so callers need not delete it.
QPushButton* Button(QWidget* parent, const char* text, int id, QRect r) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setGeometry(r);
    SetControlId(b, id);
    return b;
}

}  // namespace

// Both pointers must stay valid as long as the dialog can run, since Execute reads through them
// and CmOk writes through them.
TProgrammGruppenOptionDialog::TProgrammGruppenOptionDialog(QWidget* parent, std::string* groupName,
                                                           int16_t* createGroup)
    : QDialog(parent), groupName_(groupName), createGroup_(createGroup) {
    setObjectName("IDD_PROG_GRUPPEN_OPTION");
    setWindowTitle(QString());
    auto* label = new QLabel(QStringLiteral("Programmgruppenname:"), this);
    label->setGeometry(Dlu(10, 6, 125, 8));
    edit_ = new QLineEdit(this);
    new TEditLimit(edit_, 255);
    edit_->setGeometry(Dlu(10, 16, 160, 12));
    SetControlId(edit_, IDC_INSTALL_EDIT);
    check_ = new QCheckBox(QStringLiteral("Programmgruppe anlegen"), this);
    check_->setGeometry(Dlu(10, 32, 97, 12));
    SetControlId(check_, IDC_INSTALL_CREATE_GROUP);
    QPushButton* ok = Button(this, "&OK", IDOK_CTL, Dlu(47, 54, 40, 14));
    ok->setDefault(true);
    QPushButton* cancel = Button(this, "&Abbruch", IDCANCEL_CTL, Dlu(93, 54, 40, 14));
    setFixedSize(DluX(180), DluY(75));
    connect(ok, &QPushButton::clicked, this, [this] { CmOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Both dialogs have a caption bar with no text in it.
void TProgrammGruppenOptionDialog::showEvent(QShowEvent* event) {
    plat::ClearWindowCaption(this);
    QDialog::showEvent(event);
}

// Fields are filled here and not in the constructor, so each run starts from the caller's present
// values.
int TProgrammGruppenOptionDialog::Execute() {
    SetEditText(edit_, plat::FromCp1252(*groupName_));
    edit_->setFocus();
    check_->setChecked(*createGroup_ != 0);
    return ExecDialog(*this);
}

// The only place that writes the caller's values; cancelling goes to reject and leaves them as
// they were.
void TProgrammGruppenOptionDialog::CmOk() {
    *groupName_ = plat::ToCp1252(edit_->text());
    *createGroup_ = check_->isChecked() ? 1 : 0;
    accept();
}

TZielverzeichnisOptionDialog::TZielverzeichnisOptionDialog(QWidget* parent, std::string* buffer)
    : QDialog(parent), buffer_(buffer) {
    setObjectName("IDD_ZIELVERZ");
    auto* label = new QLabel(QStringLiteral("Zielverzeichnis:"), this);
    label->setGeometry(Dlu(12, 9, 68, 8));
    QPushButton* browse = Button(this, "...", IDC_INSTALL_BROWSE, Dlu(143, 9, 21, 10));
    edit_ = new QLineEdit(this);
    new TEditLimit(edit_, 255);
    edit_->setGeometry(Dlu(12, 20, 152, 12));
    SetControlId(edit_, IDC_INSTALL_EDIT);
    // Enter confirms, as the dialog manager sends IDOK for it.
    QPushButton* ok = Button(this, "OK", IDOK_CTL, Dlu(186, 5, 50, 14));
    ok->setDefault(true);
    QPushButton* cancel = Button(this, "Abbruch", IDCANCEL_CTL, Dlu(186, 21, 50, 14));
    setFixedSize(DluX(253), DluY(42));
    connect(browse, &QPushButton::clicked, this, [this] { CmBrowse(); });
    // OK goes through CmOk instead of straight to accept, because a folder that cannot be used
    // must keep the dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { CmOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TZielverzeichnisOptionDialog::showEvent(QShowEvent* event) {
    plat::ClearWindowCaption(this);
    QDialog::showEvent(event);
}

int TZielverzeichnisOptionDialog::Execute() {
    SetEditText(edit_, plat::FromCp1252(*buffer_));
    edit_->setFocus();
    return ExecDialog(*this);
}

// Turns the typed text into a folder in drive form, completes a relative name and stores at most
// 259 characters. With the current folder C:\Work, typing "sub/app" gives C:\Work\sub\app.
void TZielverzeichnisOptionDialog::CmOk() {
    // A typed native path enters in drive form, as in the copy dialog.
    std::string folder;
    // On failure the message is shown and the focus goes back to the field; the buffer is not
    // touched and the typed text stays for correction.
    if (!TypedTargetFolder(edit_->text(), folder)) {
        plat::MessageBox(this, TargetOutsideDrivesText(edit_->text()), ApplicationTitle(),
                         plat::MB_OK | plat::MB_ICONINFORMATION);
        edit_->setFocus();
        return;
    }
    // Slashes are unified first, so that the tests for a drive or an absolute path see a single
    // form.
    folder = plat::ToBackslashes(folder);
    // A relative name lies in the current folder, where copying puts it too.
    const size_t start = folder.find_first_not_of(' ');
    std::string current = plat::CurrentFolder();
    // The check against npos has to come first: for an empty or all-blank name, substr(npos) would
    // throw. Leading blanks are skipped, so "  C:\x" still counts as having a drive.
    if (start != std::string::npos && !plat::HasDrivePrefix(folder.substr(start)) &&
        !plat::IsAbsoluteWindowsPath(folder.substr(start)) && !current.empty()) {
        AddTrailingBackslash(current);
        folder = current + folder.substr(start);
    }
    *buffer_ = folder.substr(0, 259);
    accept();
}

void TZielverzeichnisOptionDialog::CmBrowse() {
    std::string path = plat::ToCp1252(edit_->text());
    if (path.empty()) path = "C:\\";
    if (ChooseFolder(this, path)) SetEditText(edit_, plat::FromCp1252(path));
}

// The path is both the starting folder and the result. It changes only when a folder was chosen,
// and then ends in a backslash.
bool ChooseFolder(QWidget* parent, std::string& path) {
    if (path.empty()) return false;
    TDirectoryDialog dialog(parent, path);
    if (!dialog.Execute() || dialog.Folder().empty()) return false;
    path = dialog.Folder();
    AddTrailingBackslash(path);
    return true;
}

// Does nothing when no set has this name.
void AskProgramGroup(const std::string& name, QWidget* parent) {
    const int i = FindInstallSet(name);
    if (i < 0) return;
    // The dialog works on copies, because pointers into the set could dangle if the sets were
    // reloaded while it is open.
    std::string group = InstallSets()[size_t(i)]->Options.GroupName;
    int16_t create = InstallSets()[size_t(i)]->Options.CreateGroup;
    TProgrammGruppenOptionDialog dialog(parent, &group, &create);
    if (dialog.Execute() != QDialog::Accepted) return;
    // The set may have been reloaded while the dialog ran.
    const int again = FindInstallSet(name);
    // If the set has gone in the meantime, the answer is dropped.
    if (again < 0) return;
    InstallSets()[size_t(again)]->Options.GroupName = group;
    InstallSets()[size_t(again)]->Options.CreateGroup = create;
}

void AskTargetDirectory(const std::string& name, QWidget* parent) {
    const int i = FindInstallSet(name);
    if (i < 0) return;
    // Cut to the same 259 characters that the dialog stores on OK.
    std::string buffer = InstallSets()[size_t(i)]->Options.TargetFolder.substr(0, 259);
    TZielverzeichnisOptionDialog dialog(parent, &buffer);
    if (dialog.Execute() != QDialog::Accepted) return;
    // The set may have been reloaded while the dialog ran.
    const int again = FindInstallSet(name);
    if (again < 0) return;
    std::string& target = InstallSets()[size_t(again)]->Options.TargetFolder;
    target = buffer;
    // The backslash comes after the cut, so a folder of full length can end up with 260
    // characters.
    AddTrailingBackslash(target);
}
