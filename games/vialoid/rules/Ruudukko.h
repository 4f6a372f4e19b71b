#pragma once
// The playing grid of one player: 12 columns by 19 rows of 25-pixel cells.
#include <array>
#include <cstdint>

#include "Random.h"
#include "screen8/Surface8.h"

namespace vialoid {

struct TCell {
    uint8_t Colour = 0;
    uint8_t Mark = 0;
    uint8_t Shape = 100;
    uint16_t Target = 0;  // target sprite identifiers pass 255 in two-player rounds
    uint8_t Column = 0;
    uint8_t Row = 0;
    int32_t X = 0;
    int32_t Y = 0;
};

constexpr int kColumns = 12, kRows = 19;
constexpr int kNoShape = 100;

// Colours of the first and second half of shapes 0..17.
constexpr std::array<uint8_t, 18> kFirstColour{1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 1, 1};
constexpr std::array<uint8_t, 18> kSecondColour{1, 1, 2, 2, 3, 3, 2, 2, 1, 1, 3, 3, 2, 2, 1, 1, 3, 3};
// Loose-half shape of colour 1, 2, 3.
constexpr uint8_t LooseShape(int colour) { return colour == 1 ? 18 : colour == 2 ? 29 : 40; }
constexpr bool IsPieceShape(int s) { return s >= 0 && s < 18; }
constexpr bool IsVerticalPiece(int s) { return IsPieceShape(s) && (s & 1); }
constexpr bool IsHorizontalPiece(int s) { return IsPieceShape(s) && !(s & 1); }

enum class Landing { Placed, NotResting, TopOut, Discard, SpecialAt };
struct LandingResult {
    Landing kind = Landing::NotResting;
    int x = 0, y = 0;          // Placed: where the piece image goes
    int column = 0, row = 0;   // SpecialAt
    bool hideSprite = false;
};

// Position and animation of a sprite as the grid sees it.
struct SpriteView {
    int x = 0, y = 0, anim = 0;
};

struct SettleResult {
    int result = 4;  // 1 vertical piece, 2 horizontal piece, 3 loose half, 4 nothing
    plat::Rect8 erase;
    SpriteView sprite;
};

struct TargetPlace {
    int x = 0, y = 0, colour = 0, anim = 0;
};

class TRuudukko {
public:
    TRuudukko() { Reset(0); }

    uint8_t Placement = 0;
    int32_t LeftX = 170, RightX = 445, SpawnX = 295;
    std::array<uint8_t, 3> TargetCount{};
    uint8_t ClearCount = 1;
    uint8_t Speed = 1;
    uint8_t RoundsWon = 0;
    uint8_t StartSpeed = 1;
    uint8_t Slide = 0;
    uint8_t PieceActive = 1;
    uint8_t Settling = 0;
    uint8_t ShotFlying = 0;
    uint8_t SpecialSpent = 0;
    uint8_t BoostDone = 0;
    int32_t SlideOffset = 0;
    int32_t DropOffset = 0;
    int32_t NextPiece = 0;
    int32_t SpeedUpSeconds = 0;

    void Reset(int placement);

    // Columns 1..12, rows 1..19.
    static bool Inside(int c, int r) { return c >= 1 && c <= kColumns && r >= 1 && r <= kRows; }
    TCell& Cell(int c, int r) { return cells_[size_t(c - 1) * kRows + size_t(r - 1)]; }
    const TCell& Cell(int c, int r) const { return cells_[size_t(c - 1) * kRows + size_t(r - 1)]; }
    int CellColour(int c, int r) const { return Cell(c, r).Colour; }
    int CellMark(int c, int r) const { return Cell(c, r).Mark; }
    int CellShape(int c, int r) const { return Cell(c, r).Shape; }
    int CellTarget(int c, int r) const { return Cell(c, r).Target; }
    int CellColumn(int c, int r) const { return Cell(c, r).Column; }
    int CellX(int c, int r) const { return Cell(c, r).X; }
    int CellY(int c, int r) const { return Cell(c, r).Y; }
    void SetCellColour(int c, int r, int v) { Cell(c, r).Colour = uint8_t(v); }
    void SetCellMark(int c, int r, int v) { Cell(c, r).Mark = uint8_t(v); }
    void SetCellShape(int c, int r, int v) { Cell(c, r).Shape = uint8_t(v); }
    void SetCellTarget(int c, int r, int v) { Cell(c, r).Target = uint16_t(v); }
    int TargetsLeft() const { return TargetCount[0] + TargetCount[1] + TargetCount[2]; }

    TargetPlace PlaceTarget(int levelIndex, int targetId, RandomSource& rnd);
    bool MarkRuns();
    // Moves the first unsupported thing one row down.
    SettleResult SettleStep();
    void PurgeColour(int colour);
    void DropGarbage(int kind, RandomSource& rnd);
    void WritePiece(int c, int r, int shape);
    bool BlockedLeft(int x, int y, bool special, bool vertical) const;
    bool BlockedRight(int x, int y, bool special, bool vertical) const;
    // Where the falling piece comes to rest; piece is the grid's piece sprite, shot its shot sprite.
    LandingResult LandingCell(const SpriteView& piece, const SpriteView& shot);

private:
    bool Occupied(int c, int r) const { return Inside(c, r) && Cell(c, r).Colour != 0; }
    bool SideBlocked(int c, int y, bool special, bool vertical) const;
    std::array<TCell, kColumns * kRows> cells_{};
};

// Top target row of a level index.
int TopTargetRow(int levelIndex);

}  // namespace vialoid
