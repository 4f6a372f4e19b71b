#pragma once
// The game's seven windows: splash, game, hall of fame, options, name entry,
// game over and slot renaming. Everything but a few labels, edits and the
// language list is drawn by copying rectangles of the skin's pictures onto
// each window's back buffer.
#include <QDialog>
#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "Files.h"
#include "Rules.h"
#include "gdi/Gdi.h"
#include "sys/Timer.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;

namespace qw {

inline constexpr const char* kCaption = "Quaderwerfer";

// A window that shows its persistent back buffer.
template <class Base>
class TBuffered : public Base {
public:
    using Base::Base;
    plat::TBackBuffer& Buffer() { return buffer_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    plat::TBackBuffer buffer_{this};
};

// The six pictures of the loaded skin and the built-in empty cell.
struct TSkin {
    TSkinText Text;
    QImage bgimg, br, citems, pictograms, titles, bfont;
    QImage imBlack;
    bool Loaded() const { return !Text.Empty() && !br.isNull(); }
};

// The five wave-audio players of the sound effects.
class TSoundPlayers {
public:
    // Sends one MCI command; tests record instead.
    std::function<uint32_t(const std::string& command, std::string* reply)> Send;
    TSoundPlayers();
    // Opens "1.snd" .. "5.snd" of the folder; false with the failing file and the cause.
    bool Open(const std::string& startDir, std::string& failedFile, std::string& cause);
    void Close();
    void StopAll();
    // Stops all five, rewinds the chosen one when asked, and plays it.
    void Play(int player, bool rewind);
    bool IsOpen() const { return open_; }

private:
    bool open_ = false;
};

class TMain;

class TSplash : public TBuffered<QWidget> {
public:
    explicit TSplash(TMain& main);
    plat::Timer Ti;
    void Leave(const char* why = "timer");  // hide the splash, show the game
    static QImage TitlePicture();

protected:
    void mousePressEvent(QMouseEvent*) override { Leave("click"); }
    // A key leaves; a modifier alone or a key with Alt (the system's keys,
    // Alt+F4 among them, which ends the program through closeEvent) does not.
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    TMain& main_;
    bool closing_ = false;
};

class TScores : public TBuffered<QDialog> {
public:
    explicit TScores(TMain& main);
    std::array<std::string, 10> Texts;  // name 1, score 1, …
    bool CloseHover = false;
    void FormPaint();
    void DrawCentred(int y, const std::string& text, int font);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TMain& main_;
};

class TOptions : public TBuffered<QDialog> {
public:
    explicit TOptions(TMain& main);
    QComboBox* cbLang = nullptr;
    bool CloseHover = false;
    // The skin dialog "Open a SKIN" starting in a native folder; the chosen
    // native file or nothing. Tests answer instead.
    std::function<QString(const QString& startFolder)> SkinOpen;
    void FormPaint();
    void DrawColourRow();
    void DrawSoundSwitch();
    void DrawScreenSwitch();
    void Moving(int x, int y);
    void Click(int x, int y);
    void cbLangChange(int index);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TMain& main_;
    void DrawClose();
};

class TEnterName : public QDialog {
public:
    explicit TEnterName(TMain& main, QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QLineEdit* PlayerName = nullptr;
    void Accept();  // the "OK" button and Enter

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    TMain& main_;
};

class TGameOver : public QDialog {
public:
    explicit TGameOver(TMain& main);
    QLabel* Label1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent*) override { accept(); }
    void keyPressEvent(QKeyEvent* e) override;

private:
    TMain& main_;
};

class TfrmRnTo : public QDialog {
public:
    explicit TfrmRnTo(QWidget* parent = nullptr);
    QLineEdit* NewName = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TMain : public TBuffered<QWidget> {
public:
    TMain();
    ~TMain() override;

    // Shows a modal window; tests answer instead.
    std::function<int(QDialog&)> ExecDialog;
    // The exit: the program ends with this code after the exit sequence.
    std::function<void(int)> Quit;

    TRandom Random;
    TRules Rules{Random};
    THighTable High;
    // This run's entries, added at exit to the table the file holds then.
    std::vector<THighEntry> NewHighEntries;
    TSettings Settings;
    TLangTexts Lang;
    TSkin Skin;
    TSoundPlayers Players;
    std::string StartDir;
    int L = 0, T = 0, OptLeft = 0, OptTop = 0;
    bool FullScreen = true;
    bool SoundOn = true;
    int CurrentSlot = 1;
    int LangIndex = 0;
    bool HighReadFailed = false;
    bool fitting_ = false;

    int HoverButton = 1;
    std::array<int, 4> CornerOffset{0, 0, 0, 0};
    bool CornerHovered = false;
    TLane HoverLane;
    QPoint LastMouse;
    TBoard DrawnBoard{};
    TNexts DrawnNexts{};

    plat::Timer tmrSTEP, AntiMinus, tmrTime, tmrAutoSave;
    QLabel* Scor = nullptr;
    QLabel* lblTime = nullptr;
    QMenu* loadsave = nullptr;
    std::array<QAction*, 3> GameItems{};
    std::array<QAction*, 3> RenameItems{};
    QMenu* Renameslots1 = nullptr;

    std::unique_ptr<TSplash> Splash;
    std::unique_ptr<TScores> Scores;
    std::unique_ptr<TOptions> Options;
    std::unique_ptr<TEnterName> EnterName;
    std::unique_ptr<TGameOver> GameOver;
    std::unique_ptr<TfrmRnTo> RnTo;

    // Start-up after all windows exist; false (after a box naming the file) when
    // a language or sound file cannot be used, or neither the skin of the
    // settings nor the language's own skin.
    bool FormActiv();
    // The exit sequence: settings, the running game, the high scores.
    void FormClos();

    // false with the box text naming the file and the cause; a file that cannot
    // be a language file (empty, not text) is told in a box of its own and the
    // built-in texts are used
    bool ReadLangFile(const std::string& file, std::string& error);
    // Reads a skin text and its six pictures and redraws; the skin in use (and
    // the one the settings keep) changes only when all of them could be read.
    bool UseSkin(const std::string& file, std::string& error);
    // Saves into the slot in use and/or loads a slot; false when the slot file
    // is damaged or cannot be written (reported in a box).
    bool LoadGame(int slot, bool save, bool load, bool startUp = false);
    bool SaveSlot(std::string& error);
    // The minute's save: a failure is told once until a save works again.
    void AutoSave();
    void SetWState();
    // Windowed: sizes and places a shown window by the frame the window
    // manager gave it, so that its outer size is 680 x 510 (the frame is
    // known only once the window is shown, and may change later).
    void FitOuterWindow(QWidget* w);
    // The board's and the options' origins from the windows' sizes, the score
    // label placed, the game window painted.
    void PlaceOrigins();
    void FormPaint();
    void FieldUpDate(bool full);
    void DrawBrick(int x, int y);
    void DrawNext(int e, int p, int depth);
    void DrawIcons();
    void DrawButtons();
    // anyLetter: a 1252 character outside the font table is drawn in the
    // font's colours instead of as a question mark (names).
    void DrawLetter(plat::TBackBuffer& target, int x, int y, unsigned char c, int font, bool anyLetter = false);
    void DrawString(plat::TBackBuffer& target, int x, int y, int font, const std::string& text, bool anyLetter = false);
    void TileBackground(plat::TBackBuffer& target, int width, int height);
    void DrawCloseButton(plat::TBackBuffer& target, bool hovered);
    void DrawTitle(plat::TBackBuffer& target, int width, bool options);
    void HoverEdge();
    void FormMouseDown(int x, int y);
    void FormMouseMove(int x, int y);
    void ScorMouseMove();
    void tmrTimeTimer();
    void UpDateScores();
    void ShowScore(int32_t score);
    void PlaySound(TSound s);                   // the game's events, by the sound switch
    void PlayClick(bool rewind, bool always);   // the options window's clicks
    void OpenPlayers();
    void NewGameQuestion();
    void ScoresClick();
    void RulesClick();
    void OptionsClick();
    void SlotClick(int n);
    void RenameClick(int n);
    void ShowGameOver();
    void CopyRect(plat::TBackBuffer& target, const QRect& dst, const QImage& src, const QRect& srcRect);
    int Message(const std::string& text, uint32_t flags);
    int ScreenWidth() const;
    int ScreenHeight() const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool autoSaveFailed_ = false;
};

}  // namespace qw
