#pragma once
// The dialogs of an install option set: program group (action code 43) and
// target folder (44) with its folder chooser.
#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QLineEdit;
class QShowEvent;

// IDD_PROG_GRUPPEN_OPTION: group name (100) and "Programmgruppe anlegen" (101).
// Control ids of both install dialogs: the name or folder field, and the
// group dialog's check box or the folder dialog's browse button.
enum : int { IDC_INSTALL_EDIT = 100, IDC_INSTALL_CREATE_GROUP = 101, IDC_INSTALL_BROWSE = 101 };

class TProgrammGruppenOptionDialog : public QDialog {
public:
    TProgrammGruppenOptionDialog(QWidget* parent, std::string* groupName, int16_t* createGroup);
    int Execute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CmOk();
    std::string* groupName_;
    int16_t* createGroup_;
    QLineEdit* edit_;
    QCheckBox* check_;
};

// IDD_ZIELVERZ: target folder (100) and "..." (101).
class TZielverzeichnisOptionDialog : public QDialog {
public:
    TZielverzeichnisOptionDialog(QWidget* parent, std::string* buffer);
    int Execute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CmOk();
    void CmBrowse();
    std::string* buffer_;
    QLineEdit* edit_;
};

void AskProgramGroup(const std::string& name, QWidget* parent = nullptr);
void AskTargetDirectory(const std::string& name, QWidget* parent = nullptr);
// Lets the user pick a folder starting at path; true and path = the folder
// with one trailing backslash when one was chosen. false for an empty path.
bool ChooseFolder(QWidget* parent, std::string& path);
