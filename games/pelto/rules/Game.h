#pragma once
// The well, the falling block and the game loop, without any window: the host
// draws, plays sounds, waits and shows numbers.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace pelto {

constexpr int kMaxRows = 17;
constexpr int kMaxCols = 9;
using TGrid = std::array<uint8_t, kMaxRows * kMaxCols>;  // row stride 9
inline uint8_t& At(TGrid& g, int r, int c) { return g[size_t(r * kMaxCols + c)]; }
inline uint8_t At(const TGrid& g, int r, int c) { return g[size_t(r * kMaxCols + c)]; }

enum TGameState : uint8_t { gsFalling = 0, gsPaused = 1, gsIdle = 2, gsNextBlock = 3 };

// Uniform integers 0..n-1; tests give a fixed sequence or seed.
class IRandom {
public:
    virtual ~IRandom() = default;
    virtual int Next(int n) = 0;
};
// A small linear congruential generator.
class TLcgRandom : public IRandom {
public:
    explicit TLcgRandom(uint32_t seed) : state_(seed) {}
    void Seed(uint32_t seed) { state_ = seed; }
    int Next(int n) override;

private:
    uint32_t state_;
};

struct TBlock {
    uint8_t Horizontal = 0;
    uint8_t Colors[4] = {0, 0, 0, 0};
    uint8_t CellCount = 3;

    uint8_t IsHorizontal() const { return Horizontal; }
    void CopyFrom(const TBlock& o);
    void MakeRandom(int n, int numOfColor, int gameMode, IRandom& rnd);
    void RotateColors();
    void Turn() { Horizontal = uint8_t(1 - Horizontal); }
};

// Well size by block count (1..5).
struct TWellSize {
    int cols, rows;
};
TWellSize WellSizeFor(int numOfBlock);

// What the game asks of its window. Areas are in cells of the well.
class IGameHost {
public:
    virtual ~IGameHost() = default;
    virtual void DrawBlockArea(int col, int row, int cols, int rows) = 0;
    // The window's well area becomes the well image (before a changed-cells redraw).
    virtual void CaptureWell() = 0;
    virtual void DrawWell(bool all) = 0;
    // Marked cells drawn with a dissolve frame 1..5.
    virtual void DrawVanish(int frame) = 0;
    virtual void FillWellFromInner() = 0;
    virtual void ShowScore(int32_t score) = 0;
    virtual void ShowLevel(int level) = 0;
    // copy: the preview takes a copy of the next block first.
    virtual void PreviewChanged(bool copy) = 0;
    virtual void PlaySound(const char* file) = 0;
    virtual void Delay(uint32_t ms) = 0;
    virtual void StartTimer() = 0;
    virtual void StopTimer() = 0;
    virtual void RepaintWindow() = 0;
    virtual void PauseChecked(bool on) = 0;
    // The game ended with this score (the table and messages are the host's).
    virtual void GameEnded(int32_t score) = 0;
    // Music hooks of pausing and resuming.
    virtual void MusicPause() = 0;
    virtual void MusicResume() = 0;
};

class TGame {
public:
    TGame(IGameHost& host, IRandom& rnd);

    // Settings the loop uses.
    int ColNumber = 9, RowNumber = 17;
    uint8_t NumOfBlock = 5, StartLevel = 1, GameMode = 3;
    int NumOfColor = 7;
    uint8_t FastDropping = 1, SoundOn = 1;
    uint16_t LeftKey = 37, RightKey = 39, DropKey = 40, RColorKey = 38, RBlockKey = 32;

    TGrid Well{}, NewWell{}, Marks{};
    TBlock CurBlock, NextBlock;
    uint8_t GameState = gsIdle;
    uint8_t TickCount = 0, FallDelay = 14, FastFall = 0, Level = 1, Rounds = 0;
    int32_t BlockX = 0, BlockY = 0;
    int32_t Score = 0;

    // Length of the next block: NumOfBlock, or 1..4 at random for 5.
    int SpawnLength();
    void RenewNext();

    void NewGame();
    void TimerTick();
    void KeyDown(uint16_t vk);
    void KeyUp() { FastFall = 0; }
    void PauseToggle();
    void FocusLost();

    bool BlockedBelow() const;
    bool BlockedSideways() const;
    bool TopRowTaken() const;
    void LandBlock();
    bool FindMatches(int32_t& a, int32_t& b);

private:
    void Spawn();
    void Fall();
    void DrawFallArea();
    void Play(const char* f) {
        if (SoundOn) host_.PlaySound(f);
    }
    void GameOver();

    IGameHost& host_;
    IRandom& rnd_;
    bool pausedBetweenBlocks_ = false;
};

}  // namespace pelto
