#pragma once
// Picking one icon out of an icon, program or library file, and a scroller
// for ranges beyond the 16-bit scroll bars.
#include <QDialog>
#include <QImage>
#include <QListWidget>

#include <string>

#include "controls/IconResources.h"
#include "gdi/WinTypes.h"

class QLineEdit;
class QPushButton;

// Decodes one icon image (DIB with mask, or PNG) to an image with alpha.
QImage DecodeIconImage(const TIconImage& image);
// The icons of a file (Windows-form path) at the system icon size; empty when
// it cannot be read or holds none.
std::vector<QImage> LoadIconsFromFile(const std::string& fileName, int maxCount = 65535);

inline constexpr int kSystemIconSize = 32;
inline constexpr int kHScrollHeight = 17;

// Control ids of the icon chooser.
enum : int { IDD_CHANGE_ICON = 5955, IDC_ICON_LIST = 5960, IDC_ICON_FILE = 5965, IDC_ICON_BROWSE = 5970 };

class TIconList : public QListWidget {
public:
    explicit TIconList(QWidget* parent);
    void AddIcon(const QImage& icon);
    QImage Icon(int index) const;
    // Paints one item as the owner-drawn list does (tests).
    QImage RenderItem(int index, bool selected, bool focused) const;
};

class TChangeIconDialog : public QDialog {
public:
    TChangeIconDialog(QWidget* parent, std::string& fileName, int& iconNumber);
    int Execute();
    // Clears the list and loads the file's icons; the number added.
    int LoadIcons(const std::string& fileName);
    bool CanClose() const;
    TIconList* List() const { return list_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Setup();
    void Browse();
    void Ok();

    std::string& fileName_;
    int& iconNumber_;
    QLineEdit* edit_;
    std::string filter_;   // texts asked for when built
    std::string noIcons_;
    QPushButton* browse_;
    TIconList* list_;
};
