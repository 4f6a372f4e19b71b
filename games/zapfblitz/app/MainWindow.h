#pragma once
// The main window: field picture, next-figure box, score, menus.
#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Dialogs.h"
#include "Game.h"
#include "HiScore.h"
#include "ImageList.h"
#include "Lang.h"
#include "Random.h"
#include "gdi/Gdi.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;

namespace zapf {

// A sound file opened at start-up and played to its end on request.
class TGameSound {
public:
    // False (with the reason in error) when the file is missing or no WAV file.
    bool Open(const std::filesystem::path& file, std::string& error);
    bool IsOpen() const { return open_; }
    void PlayToEnd() const;

private:
    std::filesystem::path file_;
    bool open_ = false;
};

// The field picture: its own bitmap and the mouse.
class TFieldPicture : public plat::TBufferedWidget {
public:
    explicit TFieldPicture(QWidget* parent);
    std::function<void(QMouseEvent*)> OnMouseMove;
    std::function<void(QMouseEvent*)> OnMouseDown;

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
};

class TfmMain : public QMainWindow {
public:
    explicit TfmMain(QWidget* parent = nullptr);
    ~TfmMain() override;

    // Gives the seed of each new game (the clock unless a test sets another).
    std::function<uint32_t()> SeedSource;

    TRandom Random;  // before Game, which keeps a reference to it
    TGame Game;
    bool Marbled = false;
    bool SoundEnabled = false;
    std::unique_ptr<THighScoreAccess> HighScores;
    std::filesystem::path ProgramDir;
    TLangTexts Texts;
    // A failure to create the score file, reported when the window first shows.
    std::string CreateError;
    TLanguageList Languages;
    std::filesystem::path HelpFile;

    TFieldPicture* FldImage = nullptr;
    plat::TBufferedWidget* pbNextFigure = nullptr;
    QLabel* laNextLabel = nullptr;
    QLabel* laScoreLabel = nullptr;
    QLabel* laScore = nullptr;
    QMenu* miGame = nullptr;
    QMenu* miView = nullptr;
    QMenu* miOptions = nullptr;
    QMenu* miHelp = nullptr;
    QMenu* miLangs = nullptr;
    QAction* miNewGame = nullptr;
    QAction* miEndGame = nullptr;
    QAction* miUndo = nullptr;
    QAction* miQuit = nullptr;
    QAction* miHighScores = nullptr;
    QAction* miMarbled = nullptr;
    QAction* miSound = nullptr;
    QAction* miAbout = nullptr;
    QAction* miHelpFile = nullptr;
    QAction* miZapfblitzHomePage = nullptr;

    TfmAbout* fmAbout = nullptr;
    TfmHighScores* fmHighScores = nullptr;
    TfmEnterName* fmEnterName = nullptr;

    void NewGame();
    void FinishGame();
    void UndoPlacement();
    bool CanPlaceAnywhere() { return Game.CanPlaceAnywhere(); }
    void DrawField();
    void DrawAim();
    void pbNextFigurePaint();
    void LoadLanguage(int number);
    void ApplyButtonTexts();
    void miLangClick(QAction* item);
    void miMarbledClick();
    void miSoundClick();
    void miEndGameClick();
    void miHelpFileClick();
    void miZapfblitzHomePageClick();

    void PaintBoxMouseMove(QMouseEvent* e);
    void PaintBoxMouseDown(QMouseEvent* e);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildWindow();
    void BuildMenu();
    void FormCreate();
    void FormShow();
    void BuildLanguageMenu();
    // A failed option write is told once per run; before the language is loaded it waits.
    void OptionWritten(bool ok);
    void Placement(int x, int y);
    void ShowScore();
    void PlayClick();
    void PlayBoom();
    void ShowGameOver();

    TImageList ImageList, ImageList_m, ilAimFigures, ilAimFigures_m, ilPreview, ilPreview_m;
    TGameSound mpClick, mpBoom;
    QActionGroup* LangGroup = nullptr;
    bool Shown = false;
    bool Busy = false;
    bool LanguageLoaded = false;
    bool SettingsErrorTold = false;
    std::string SettingsError;
};

inline constexpr const char* kAppTitle = "Zapfblitz!";

}  // namespace zapf
