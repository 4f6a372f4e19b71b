#pragma once
// One-call wrappers around the standard dialogs (colour, file, font, folder)
// and the folder-copy dialog. Paths are Windows-form 1252 strings.
#include <QDialog>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "foundation/FileFilter.h"
#include "foundation/FontData.h"
#include "gdi/WinTypes.h"

class QLineEdit;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TOwnerDrawPushbutton;

// Open-file flags. The file dialog honours them at OK; it never changes the
// current folder (as with OFN_NOCHANGEDIR) and has no read-only box (as with
// OFN_HIDEREADONLY); it chooses one file.
enum : uint32_t {
    OFN_READONLY = 0x1,
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_NOCHANGEDIR = 0x8,
    OFN_ALLOWMULTISELECT = 0x200,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
    OFN_CREATEPROMPT = 0x2000,
    OFN_EXPLORER = 0x80000,
    OFN_LONGNAMES = 0x200000,
};

// The run's custom colours (grey ramp on first use, then what the user left).
std::array<plat::COLORREF, 16>& CustomColors();

// The toolkit's slot of custom colour ENTRY: its grid of two rows counts down
// the columns, where entries 0 to 7 fill the first row.
int CustomColourSlot(int entry);
bool RunColorDialog(QWidget* owner, plat::COLORREF& color);

// path: in = starting name, out = chosen path (whole, any length).
bool RunFileDialog(QWidget* owner, std::string& path, bool open, const std::string& filter,
                   const char* defaultExt, uint32_t flags, const std::string& customFilter = {},
                   const std::string& initialDir = {});
// With CF_EFFECTS the dialog also offers the sixteen standard colours (list
// IDC_FONT_COLOR); a colour outside them stays unless one is chosen.
bool RunFontDialog(QWidget* owner, TChooseFontDialog::TData& data);
enum : int { IDC_FONT_COLOR = 0x473 };
// Spaces trimmed from both ends and backslashes from the end of the start path.
std::string FolderDialogStart(const std::string& path);
// The native folder the browser opens at for a start path: the folder it
// names, or its nearest existing parent; drive C:'s root for an empty path or
// one on no drive. Empty when not even a root exists.
std::string FolderBrowserStart(const std::string& start);
bool RunFolderDialog(QWidget* owner, std::string& path);

// Set by the folder-copy dialog's OK: run the setup program after unpacking.
bool& RunAfterUnpack();

// The folder typed into the copy dialog's target field: a native absolute path
// ("/home/u/ziel") in drive form, anything else as typed. False when no drive
// holds the native path.
bool TypedTargetFolder(const QString& typed, std::string& folder);
// The message for a typed target that TypedTargetFolder refuses (1252).
std::string TargetOutsideDrivesText(const QString& typed);

// Control ids of the folder-copy dialog.
enum : int {
    IDC_COPY_BROWSE = 101,
    IDC_COPY_TARGET = 102,
    IDC_COPY_PROMPT = 103,
    IDC_COPY_RUN_SETUP = 104,
    IDC_COPY_INFO = 105,
    IDC_COPY_INFO_LABEL = 666,
};

// An empty target or one on no drive is refused with a message at OK.
class TCopyFolderDialog : public QDialog {
public:
    TCopyFolderDialog(QWidget* parent, const std::string& caption, const std::string& prompt, std::string& target,
                      const std::string& runFile, const std::string& info);
    int Execute();
    // Dialog height before the shrink rule (tests).
    int FullHeight() const { return fullHeight_; }

private:
    void Setup();
    void Browse();
    void Ok();

    std::string& target_;
    std::string caption_, prompt_, runFile_, info_;
    QLabel* promptLabel_;
    QLineEdit* targetEdit_;
    TOwnerDrawPushbutton* browseButton_;
    QCheckBox* runSetupCheck_;
    QLabel* infoLabel_;
    QPlainTextEdit* infoText_;
    QPushButton* ok_;
    QPushButton* cancel_;
    int fullHeight_ = 0;
};

// A folder chooser; no part of the player creates it.
class TDirectoryDialog {
public:
    TDirectoryDialog(QWidget* parent, const std::string& initialFolder);
    bool Execute();
    const std::string& Folder() const { return folder_; }

private:
    QWidget* parent_;
    std::string folder_;
};
