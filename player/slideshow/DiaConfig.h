#pragma once
// "DIASHOW_CONFIG": builds and configures a slide show — picture order,
// per-picture sounds and captions, transition, page time, looping, background
// and its sound, global captions, control keys and Photo CD options. It edits
// the TDiaOption in place; its Test button runs the show.
#include <QDialog>

#include <string>
#include <vector>

#include "DiaData.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class THelpButton;

enum : int { IDS_DIA_CONFIG_CAPTION = 2159, IDS_DIA_TRANSITION_FIRST = 15300 };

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
    QListWidget* pictures_;
    THelpButton* help_;
};

// The number of seconds at the start of the text (decimal, optional sign and
// decimal comma or point; 0 without one) as milliseconds: negative values give
// 0, values above 2147483 s are clamped.
uint32_t DiaSecondsToMs(const std::string& text);
// Milliseconds as the dialog shows them: whole seconds, or seconds with one
// decimal after a comma ("0,8").
std::string DiaMsToSecondsText(uint32_t ms);
