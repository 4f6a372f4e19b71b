#pragma once
// "DIASHOW_CONFIG": builds and configures a slide show — picture order,
// per-picture sounds and captions, transition, page time, looping, background
// and its sound, global captions, control keys and Photo CD options. It edits
// the TDiaOption in place; its Test button runs the show.
#include <QDialog>

#include <string>
#include <vector>

#include "DiaData.h"
#include "DiaStrings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class TNotifyListBox;
class QPushButton;
class THelpButton;


// Control ids of the configuration dialog.
enum : int {
    IDC_DIA_INSERT = 100,
    IDC_DIA_DELETE = 101,
    IDC_DIA_PIC_SOUND_ON = 102,
    IDC_DIA_PIC_SOUND = 103,
    IDC_DIA_UP = 104,
    IDC_DIA_DOWN = 105,
    IDC_DIA_PIC_HEADER = 106,
    IDC_DIA_PIC_HEADER_FONT = 107,
    IDC_DIA_PIC_HEADER_ALIGN = 108,
    IDC_DIA_PIC_FOOTER = 109,
    IDC_DIA_PIC_FOOTER_FONT = 110,
    IDC_DIA_PIC_FOOTER_ALIGN = 111,
    IDC_DIA_TRANSITION = 112,
    IDC_DIA_TRANSITION_TIME = 113,
    IDC_DIA_BACKGROUND = 114,
    IDC_DIA_PAGE_TIME = 115,
    IDC_DIA_ENDLESS = 116,
    IDC_DIA_BK_SOUND_ON = 117,
    IDC_DIA_BK_SOUND = 118,
    IDC_DIA_HEADER = 119,
    IDC_DIA_HEADER_FONT = 120,
    IDC_DIA_HEADER_ALIGN = 121,
    IDC_DIA_FOOTER = 122,
    IDC_DIA_FOOTER_FONT = 123,
    IDC_DIA_FOOTER_ALIGN = 124,
    IDC_DIA_NEXT_KEY = 125,
    IDC_DIA_CANCEL_KEY = 126,
    IDC_DIA_PREV_KEY = 127,
    IDC_DIA_PCD_RESOLUTION = 128,
    IDC_DIA_PCD_DEPTH = 129,
    IDC_DIA_PICTURES = 130,
    IDC_DIA_TEST = 131,
};

class TDiaConfigDialog : public QDialog {
public:
    TDiaConfigDialog(QWidget* owner, TDiaOption& options);
    ~TDiaConfigDialog() override;

    void SetupWindow();
    void FillPictureList();
    void SelectPicture();
    void StoreGlobals();
    int CurrentPicture() const { return currentPicture_; }

    // Command handlers by control id.
    void Finish();
    void Test();
    void Insert();
    // What Insert does with the chosen paths: appended as they are.
    void InsertPaths(const std::vector<std::string>& paths);
    void Delete();
    void Move(int delta);
    void PictureSound();
    void BackgroundSound();
    void BackgroundSoundToggled();
    void GlobalFont(bool header);
    void PictureFont(bool header);
    void Background();

private:
    QPushButton* AddButton(int id, const char* text, int x, int y, int w, int h);
    QCheckBox* AddCheck(int id, const char* text, int x, int y, int w, int h);
    QComboBox* AddList(int id, int x, int y, int w, int h);
    QLineEdit* AddEdit(int id, int x, int y, int w, int h, int limit);
    void AddStatic(const char* text, int x, int y, int w, int h);
    void AddGroup(const char* text, int x, int y, int w, int h);
    void EnableId(int id, bool on);
    int Selected() const;

    TDiaOption& options_;
    int currentPicture_ = -1;
    TNotifyListBox* pictures_;
    THelpButton* help_;
    std::string pictureFilter_;
};

// The number of seconds at the start of the text (decimal, optional sign and
// decimal comma or point; 0 without one) as milliseconds: negative values give
// 0, values above 2147483 s are clamped.
uint32_t DiaSecondsToMs(const std::string& text);
// Milliseconds as the dialog shows them: whole seconds, or seconds with one
// decimal after a comma ("0,8").
std::string DiaMsToSecondsText(uint32_t ms);
