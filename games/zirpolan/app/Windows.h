#pragma once
// The game's five windows. The main window `TForm` hosts the game of the
// rules library and forwards keys, clicks and timer ticks to it; the dialogs
// `Highscore`, `Anleitung`, `Eingabe` and `InfoForm` are loaded at first use
// and afterwards only shown and hidden.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <memory>

#include "Game.h"
#include "HighscoreFile.h"
#include "PictureBoard.h"
#include "sys/KeyRelease.h"
#include "sys/Timer.h"

namespace zirp::app {

class Highscore;
class Anleitung;
class Eingabe;
class InfoForm;

// Before the application object: Qt scales no window, so one window pixel is
// one device pixel whatever the screen's scale.
void UseDevicePixels();

// Screen size in pixels as the platform reports it.
QSize ScreenSize();
// Moves a top-level window to the centre of the screen.
void CentreOnScreen(QWidget* w);

class TForm : public QWidget, public GameHost {
public:
    // folder: where "ZIRPOLAN.INI" lives (the per-user Windows folder).
    explicit TForm(const std::filesystem::path& scoreFolder);
    ~TForm() override;

    Game& GameState() { return *game_; }
    PictureBoard& Board() { return board_; }
    QWidget* Panel() const { return panel_; }
    plat::TBufferedWidget* Field() const { return board_.WidgetOf(pic::TBox); }

    void picButtonNeuesSpiel_Click();
    void picButtonAnleitung_Click();
    void picButtonHighscore_Click();
    void picButtonCopyright_Click();
    void picButtonBeenden_Click();
    // A dialog's closing button: main window usable again, focus on the field, fall resumed.
    void ReturnFromDialog(bool showMain);

    Highscore* HighscoreWindow();
    Anleitung* AnleitungWindow();
    Eingabe* EingabeWindow();
    InfoForm* InfoWindow();
    bool Quitting() const { return quitting_; }

    // GameHost
    int64_t NowMs() override;
    bool WaveDeviceExists() override;
    void PlaySound(const std::string& name) override;
    void Randomize() override;
    double Rnd() override;
    void SetPreviewVisible(bool visible) override;
    void FocusField() override;
    void OpenNameEntry(int rank, long score) override;
    void ReportScoreFileError(const std::string& error) override;

    // Runs due game timers and arms the platform timer for the next one.
    void Pump();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void TraceKey(const char* what, int key);
    void FormAnpassen();
    void Reschedule();
    void TracePiece();
    template <class F>
    void Run(F f) {
        f();
        Reschedule();
    }

    PictureBoard board_;
    std::unique_ptr<Game> game_;
    plat::TBufferedWidget* panel_ = nullptr;
    QWidget* vorschauRahmen_ = nullptr;
    plat::Timer pump_;
    plat::KeyReleaseHold upHold_;
    long piecesTraced_ = 0;
    uint64_t seed_ = 0;
    Highscore* highscore_ = nullptr;
    Anleitung* anleitung_ = nullptr;
    Eingabe* eingabe_ = nullptr;
    InfoForm* info_ = nullptr;
    bool quitting_ = false;
};

class Highscore : public QWidget {
public:
    explicit Highscore(TForm* main);
    void Form_Load();
    // The rows from the score file, read each time the window is opened.
    void LoadTable();
    void picButtonZurueck_Click();
    void SetRowColour(int row, QColor colour);
    void SetRow(int row, const QString& name, const QString& score);
    QString NameText(int row) const { return names_[size_t(row)]->text(); }
    QString ScoreText(int row) const { return scores_[size_t(row)]->text(); }
    QImage BackPicture() const { return back_; }
    QWidget* Panel() const { return panel_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    TForm* main_;
    plat::TBufferedWidget* panel_;
    QImage back_;
    std::array<QLabel*, 10> names_{};
    std::array<QLabel*, 10> scores_{};
};

class Anleitung : public QWidget {
public:
    explicit Anleitung(TForm* main);
    void picButtonZurueck_Click();
    QPlainTextEdit* Text() const { return text_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    TForm* main_;
    plat::TBufferedWidget* panel_;
    QPlainTextEdit* text_;
};

class Eingabe : public QWidget {
public:
    explicit Eingabe(TForm* main);
    void NeueEingabe(int place, long score);
    void picButtonOK_Click();
    QLineEdit* NameBox() const { return edit_; }
    const NameEntryList& List() const { return list_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    TForm* main_;
    plat::TBufferedWidget* background_;
    QLineEdit* edit_;
    NameEntryList list_;
};

class InfoForm : public QWidget {
public:
    explicit InfoForm(TForm* main);
    void OKButton_Click();
    void CRTxt_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    TForm* main_;
    QLabel* link_;
};

}  // namespace zirp::app
