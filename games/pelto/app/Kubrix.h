#pragma once
// The main window: tool panel, well, information panel, menus, sounds and music.
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Game.h"
#include "Music.h"
#include "Settings.h"
#include "Texts.h"
#include "Widgets.h"
#include "gdi/Gdi.h"
#include "sys/KeyRelease.h"
#include "sys/PostedEvent.h"
#include "sys/Timer.h"

class QAction;
class QDialog;
class QLabel;
class QToolButton;

namespace plat {
class Registry;
}

namespace pelto {

class TFormScore;

// The middle of the window: its back buffer is what the game draws on.
class TClientArea : public plat::TBufferedWidget {
public:
    using TBufferedWidget::TBufferedWidget;
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

class TFormKubrix : public QMainWindow, public IGameHost {
public:
    TFormKubrix(Edition edition, plat::Registry& reg, IRandom* random = nullptr, QWidget* parent = nullptr);
    ~TFormKubrix() override;

    const Edition edition;
    const TTexts& T;
    plat::Registry& Reg;
    TSettings S;  // the settings, named like their registry values
    std::unique_ptr<IRandom> ownRandom;
    IRandom& Random;
    TGame Game;
    TCellArt Art;
    TMusicPlayer Music;
    TFormScore* Score = nullptr;

    // Modal dialogs go through this (tests answer them); the name prompt is Score->AskName.
    std::function<int(QDialog&)> ShowModal;
    // Told of every sound played (tests).
    std::function<void(const std::string&)> SoundHook;

    // Geometry and pictures.
    int WellWidth = 0, WellHeight = 0, WellLeft = 0, WellTop = 0;
    QImage InnerPicture, WellImage, WorkImage, OuterPicture, MaskPicture;
    std::array<QImage, 5> VanishFrames;  // 1..4

    TClientArea* Client = nullptr;
    QWidget *PanelToolbar = nullptr, *PanelInfo = nullptr, *PanelNext = nullptr;
    TNextPreview* Preview = nullptr;
    TSevenSegment *SevenScore = nullptr, *SevenLevel = nullptr, *SevenHigh = nullptr;
    QLabel *LabelName = nullptr, *LabelVersion = nullptr;
    QToolButton *SpeedPause = nullptr, *SpeedNew = nullptr, *SpeedScores = nullptr, *SpeedExit = nullptr;
    std::array<QToolButton*, 6> SpeedModes{};   // 1..5
    std::array<QToolButton*, 4> SpeedGame{};    // 1 horizontal, 2 vertical, 3 rotation
    QAction *ActNew = nullptr, *ActPause = nullptr, *ActScores = nullptr, *ActExit = nullptr;
    std::array<QAction*, 4> ActGameMode{};
    std::array<QAction*, 6> ActBlocks{};
    QAction *ActKeys = nullptr, *ActSkins = nullptr, *ActBackground = nullptr, *ActPreferences = nullptr;
    QAction *ActHelp = nullptr, *ActHome = nullptr, *ActAbout = nullptr;

    // Commands.
    void NewMenuClick();
    // The menu item and tool button follow the game: without a game they stay up.
    void PauseMenuClick();
    void HiScoresMenuClick();
    void ExitClick();
    void GameModeClick(int mode);
    void BlockCountClick(int tag);
    void PreferencesMenuClick();
    void SetControlKeysClick();
    void DefineBlocksMenuClick();
    void DefineBackgroundMenuClick();
    void AboutClick();
    void HelpContentsMenuClick();
    void WebSiteMenuClick();
    void MusicNotify(uint32_t flags);

    // Drawing.
    void DrawCell(QImage& target, int x, int y, int w, int h, int colour, int frame);
    void FitWindow();
    void LoadInnerBackground();
    void LoadOuterBackground();
    void LoadSkins();
    void RepaintAll();  // erase, paint, preview
    // Loads a background picture; a message and nothing when it fails.
    std::optional<QImage> LoadPicture(const std::string& file);
    void SyncSettingsToGame();
    // A failed write of the settings or scores: one message per run with the file and the cause.
    void ReportWriteFailure();

    // IGameHost
    void DrawBlockArea(int col, int row, int cols, int rows) override;
    void CaptureWell() override;
    void DrawWell(bool all) override;
    void DrawVanish(int frame) override;
    void FillWellFromInner() override;
    void ShowScore(int32_t score) override;
    void ShowLevel(int level) override;
    void PreviewChanged(bool copy) override;
    void PlaySound(const char* file) override;
    void Delay(uint32_t ms) override;
    void StartTimer() override;
    void StopTimer() override;
    void RepaintWindow() override { RepaintAll(); }
    void PauseChecked(bool on) override;
    void GameEnded(int32_t score) override;
    void MusicPause() override;
    void MusicResume() override;

    bool InDelay() const { return inDelay_; }
    plat::Timer& GameTimer() { return timer_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void BuildMenus();
    void BuildPanels();
    void EraseBackground(plat::TDC& dc);
    void FormPaint();
    void FormResize();
    void CheckModeControls();
    int ClientWidth() const;
    int ClientHeight() const;
    std::string ProgramFolderWithSlash() const;

    plat::Timer timer_;
    plat::KeyReleaseHold upHold_;
    plat::MessageTarget notify_;
    bool inDelay_ = false;
    // The focus went while the game waited: it pauses once the handler ends.
    bool focusLostPending_ = false;
    void TakePendingFocusLoss();
    bool exiting_ = false;
    bool writeFailureShown_ = false;
};

}  // namespace pelto
