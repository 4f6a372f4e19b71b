#pragma once
// The game's dialogs: high scores, preferences, keys, skins, background, about.
#include <QDialog>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "Settings.h"
#include "Texts.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace plat {
class Registry;
}

namespace pelto {

QString Q(const char* text1252);
QString Q(const std::string& text1252);
std::string B(const QString& text);  // to 1252 bytes

// A stored (Windows-form) file name as messages and dialogs show it: native.
std::string ShownPath(const std::string& winPath);
// A dialog's file name back in stored form; unchanged text keeps the stored
// name as it was, and a typed Windows-form name stays as typed.
std::string StoredPath(const std::string& shown, const std::string& before);

class TFormScore : public QDialog {
public:
    TFormScore(Edition e, plat::Registry& reg, QWidget* parent);
    TScoreTable Table;
    QComboBox* ComboBlocks;
    std::array<QLabel*, 5> Labels{}, LabNames{}, LabScores{};
    QPushButton *BitBtn1, *BitBtn2;
    // The name prompt (tests answer it).
    std::function<std::optional<std::string>(const std::string& last)> AskName;

    // Told when a save of the table could not be written.
    std::function<void()> OnSaveFailed;

    void SelectMode(int m);
    int32_t AddScore(int32_t s);
    int32_t GetScore(int p) const { return Table.GetScore(p); }
    void ShowTable();
    void ClearClick();
    void OkClick();

protected:
    void reject() override;  // Esc clicks the clear button
    void closeEvent(QCloseEvent* e) override;  // the frame closes without asking

private:
    void Saved(bool saved);  // OnSaveFailed when not saved
    bool closing_ = false;

    Edition e_;
    plat::Registry& reg_;
};

class TFormOptions : public QDialog {
public:
    TFormOptions(Edition e, QWidget* parent);
    QCheckBox *CheckNext, *CheckSound, *CheckFast, *CheckMusic;
    QLineEdit* EditMusic;
    QPushButton* Button1;
    QRadioButton *RadioSmall, *RadioLarge;
    void CheckMusicClick();
    // The file chooser (tests replace it).
    std::function<std::optional<QString>()> ChooseMusic;
};

class TFormKey : public QDialog {
public:
    TFormKey(Edition e, QWidget* parent);
    std::array<QComboBox*, 5> Combos{};  // ComboLeft, ComboRight, ComboDrop, ComboRColor, ComboRBlock
    void SelectKey(int list, uint16_t code);
    // The code of the selected entry; old when nothing is selected.
    uint16_t GetKey(int list, uint16_t old) const;
    void DefaultClick();
};

class TFormBlocks : public QDialog {
public:
    TFormBlocks(Edition e, QWidget* parent);
    QRadioButton *RadioSolid256, *RadioSolid, *RadioPyramid, *RadioNumber;
    std::array<QLabel*, 7> Images{};
    std::array<QImage, 7> Pictures;
    void LoadPreview(int set);
    int Checked() const;  // 1..4
};

class TFormScreen : public QDialog {
public:
    TFormScreen(Edition e, bool deep, const std::string& folder, QWidget* parent);
    struct TGroup {
        QRadioButton *RadioSolid, *RadioImage;
        QLabel* Panel;
        QPushButton *ButtonColor, *ButtonImage;
        QLineEdit* EditImage;
        QCheckBox* CheckTile;
        uint32_t Color = 0;
    };
    TGroup Inner, Outer;
    void SetColor(TGroup& g, uint32_t c);
    // After an image was chosen: .ico forces tiling.
    void ImageChosen(TGroup& g, const QString& file);
    void DefaultClick();
    // Colour and file choosers (tests replace them).
    std::function<std::optional<uint32_t>(uint32_t)> ChooseColor;
    std::function<std::optional<QString>(const QString&)> ChooseImage;
    static const char* const kFilter;

private:
    bool deep_;
    std::string folder_;
};

class TFormAbout : public QDialog {
public:
    TFormAbout(Edition e, QWidget* parent);
};

}  // namespace pelto
