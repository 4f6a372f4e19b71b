#pragma once
// The main window's game: state, timers and procedures of `TForm`, with the
// drawing done through `Surfaces` and sounds, randomness and windows through
// `GameHost`. Timers run on the host's millisecond clock.
#include <array>
#include <cstdint>
#include <string>

#include "HighscoreFile.h"
#include "Pictures.h"

namespace zirp {

namespace Module1 {
// The program-wide sound switch: -1 on, 0 off.
inline int16_t SoundOn = -1;
inline void ToggleSound() { SoundOn = (SoundOn == -1) ? 0 : -1; }
}  // namespace Module1

enum Key : int { VK_SPACE = 32, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_P = 80, VK_S = 83, VK_V = 86 };

class GameHost {
public:
    virtual ~GameHost() = default;
    virtual int64_t NowMs() = 0;
    virtual bool WaveDeviceExists() = 0;
    // name is the game's literal, such as "\\TURN.WAV"
    virtual void PlaySound(const std::string& name) = 0;
    virtual void Randomize() = 0;
    // Uniform in [0, 1).
    virtual double Rnd() = 0;
    virtual void SetPreviewVisible(bool visible) = 0;
    virtual void FocusField() = 0;
    // Game over with a place in the table: disable the main window, centre
    // `Eingabe`, call its NeueEingabe(rank, score) and show it.
    virtual void OpenNameEntry(int rank, long score) = 0;
    // The default score file could not be made (error: file and cause).
    virtual void ReportScoreFileError(const std::string& error) = 0;
};

struct GameTimer {
    bool Enabled = false;
    int Interval = 0;
    int64_t Due = 0;
};

class Game {
public:
    Game(Surfaces& surfaces, GameHost& host, HighscoreStore store);

    // Field arrays (column, row), -1 occupied; index 0 is a free margin.
    std::array<std::array<int16_t, 21>, 11> Occupancy{};
    std::array<std::array<int16_t, 21>, 11> CellColour{};

    int PieceX = 0, PieceY = 0;
    int CurrentImage = 0, NextImage = 0;
    int SavedX = 0, SavedY = 0;
    int SavedWidth = 0, SavedHeight = 0;  // twips
    bool FreshPiece = false;
    long PiecesSpawned = 0;  // every new piece counts
    int FallStep = 0, SavedFallStep = 0;
    long Score = 0;
    int Level = 0;
    long RowsCleared = 0;
    int16_t FlashDone = 0;
    bool LockPending = false;
    bool HardDrop = false;
    bool GameEnded = true;
    int16_t Paused = 0;
    bool Interrupted = false;
    int16_t SlideStep = 0;
    bool VorschauVisible = true;

    GameTimer FallTimer{false, 50, 0};
    GameTimer WartenTimer{false, 200, 0};
    GameTimer ReiheTimer{false, 200, 0};
    GameTimer GameOverTimer{false, 50, 0};

    const HighscoreStore& Store() const { return store_; }

    // Event handlers of the main window.
    void Form_Load();
    void picButtonNeuesSpiel_Click();
    void Form_KeyDown(int keyCode);
    void Form_KeyUp(int keyCode);
    void FallTimer_Timer();
    void WartenTimer_Timer();
    void ReiheTimer_Timer();
    void GameOverTimer_Timer();
    // Fires every timer that is due at the host's clock, earliest first.
    void RunDueTimers();
    // The instructions, about and high-score buttons: stop a running game for
    // the dialog. The high-score button also creates a missing score file.
    void StopForDialog();
    void PrepareHighscoreButton();

    // Procedures of `TForm`.
    void Init();
    void Pattern(int M, int Wo, int Xp, int Yp);
    void DigAnz(int Wohin, int Stelle, int Zahl);
    bool DrehPruefer() const;
    bool LinksBelegt() const;
    bool RechtsBelegt() const;
    bool Pruefen();
    void Warten();
    void Setzen();
    void Punkte(int n);
    void NextLevel();
    void ReihenAnzeige();
    void NeuerStein();
    void FallStein();
    void Pause();
    void GameOver();
    void HighscoreEintrag();
    void HSZurueck();

    // True while full rows flash (the row check waits for its timer).
    bool FlashRunning() const { return flashPending_; }
    int16_t Occ(int c, int r) const;

private:
    void Enable(GameTimer& t);
    void Disable(GameTimer& t) { t.Enabled = false; }
    void Sound(const char* name);
    // Returns true when a row flash has started; the rest of the lock then
    // runs when it ends.
    bool ReihePruefen();
    void FinishRows();
    void DrawPieceAt(int x, int y);
    void Freeze();
    bool Thaw();

    Surfaces& s_;
    GameHost& host_;
    HighscoreStore store_;
    bool flashPending_ = false;
    bool locking_ = false;
    struct Held {
        bool warten = false, reihe = false;
        int64_t wartenLeft = 0, reiheLeft = 0;
    } held_;
};

}  // namespace zirp
