#pragma once
// Dialogs built in code: controls carry their resource id as object name, and
// modal runs go through ExecDialog so tests can drive a dialog by control id.
#include <QDialog>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

// Answers a modal dialog instead of the user: gets the fully set-up dialog,
// acts on its controls and returns the result (QDialog::Accepted / Rejected).
using TDialogDriver = std::function<int(QDialog&)>;

// Installs a driver while it lives; drivers nest.
class ScopedDialogDriver {
public:
    explicit ScopedDialogDriver(TDialogDriver driver);
    ~ScopedDialogDriver();
    ScopedDialogDriver(const ScopedDialogDriver&) = delete;
    ScopedDialogDriver& operator=(const ScopedDialogDriver&) = delete;
    int Runs() const { return runs_; }
    int Run(QDialog& d);

private:
    TDialogDriver driver_;
    ScopedDialogDriver* previous_;
    int runs_ = 0;
};

// exec(), or the installed driver, on a dialog that FitDialogTexts has seen;
// page changes wait meanwhile (plat::ModalHold).
int ExecDialog(QDialog& dialog);

// In a dialog Alt with a character is a mnemonic: when no control's
// mnemonic takes it, it reaches its control without the character, so it
// types nothing into a field and searches nothing in a list. Alt with Ctrl
// (AltGr) types as ever. Installed on the application once; again does nothing.
void InstallDialogMnemonicKeys();

// Widens every label, check box, radio button, drop-down list and group box
// whose text is wider than its control into the free space on its right (up
// to the next control on its line, else the edge of its parent; group boxes
// around it and the dialog grow with it), or moves it left into free space.
// Controls inside a group box move below its title. Call after the texts are
// set and before the dialog shows.
void FitDialogTexts(QWidget* dialog);

// The control with resource id `id` below `parent` (object name = the id),
// or null: for tests and controls that may be missing.
template <class T = QWidget>
T* FindControl(QWidget* parent, int id) {
    return parent ? parent->findChild<T*>(QString::number(id)) : nullptr;
}
inline void SetControlId(QWidget* w, int id) { w->setObjectName(QString::number(id)); }

// A dialog that asks for a control or a string it does not have is a fault of
// the program: one line on standard error names the dialog (its object name)
// and the id, and the program aborts. Dialogs ask while they are built.
[[noreturn]] void MissingControl(const QWidget* dialog, int id, const char* type);
[[noreturn]] void MissingString(const QWidget* dialog, uint32_t id);

// The control with resource id `id` and type T that `dialog` asks for.
template <class T = QWidget>
T* DialogControl(QWidget* dialog, int id) {
    if (T* c = FindControl<T>(dialog, id)) return c;
    MissingControl(dialog, id, T::staticMetaObject.className());
}
// The text of string resource `id` that `dialog` asks for, as a Qt string or as 1252 bytes.
QString DialogText(const QWidget* dialog, uint32_t id);
std::string DialogString(const QWidget* dialog, uint32_t id);

// Dialog units of the classic 8-point dialog font (6 x 13 base units).
inline int DluX(int x) { return (x * 6 + 2) / 4; }
inline int DluY(int y) { return (y * 13 + 4) / 8; }

// Moves a dialog (its frame) to its template's position x, y in dialog units:
// from the top-left of its owner's client area (below a menu bar), or of the
// screen without an owner, pulled back onto the screen where it would reach
// past its right or bottom edge. Call once its size is set.
void PlaceAtTemplatePosition(QWidget* dialog, int x, int y);

// The German texts of the controls library (IDS_RUN_AFTER_UNPACK, IDS_ICON_FILTER, IDS_NO_ICONS).
void RegisterControlStrings();
// Resource bitmaps of the controls library (24332).
void RegisterControlBitmaps();
// The text of a string resource as a Qt string.
QString ResText(uint32_t id);

// Ids of the common dialog buttons.
enum : int { IDOK_CTL = 1, IDCANCEL_CTL = 2, IDHELP_CTL = 998 };
inline constexpr int IDB_FOLDER_BROWSE = 24332;
