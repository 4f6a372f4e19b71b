#pragma once
// The play field: a 10 x 10 centre inside a ring, four edges of ten lanes of
// waiting bricks, shots, steps, exploding groups, refills and undo. No window:
// drawing, sounds and messages go through TRulesHooks.
#include <array>
#include <cstdint>
#include <functional>

namespace qw {

#pragma pack(push, 1)
struct TCell {
    int8_t Col = 0;    // 1..NumCol a brick, -c a marked (exploding) brick, 0 empty
    uint8_t Dir = 0;   // 0 none, 1 right, 2 up, 3 left, 4 down
    uint8_t Rest = 0;  // nonzero: did not move in the last step
    friend bool operator==(const TCell&, const TCell&) = default;
};
#pragma pack(pop)
static_assert(sizeof(TCell) == 3);

// Board[x][y], x the outer index: cell (x, y) at byte 36x + 3y of the 432-byte block.
using TBoard = std::array<std::array<TCell, 12>, 12>;
static_assert(sizeof(TBoard) == 432);
// Nexts[e - 1][p - 1][k]: edge e 1..4 (right, top, left, bottom), lane p 1..10, element k 0..3.
using TNexts = std::array<std::array<std::array<int8_t, 4>, 10>, 4>;
static_assert(sizeof(TNexts) == 160);

// Uniform whole numbers 0 .. n - 1 from a seedable generator; tests may derive.
class TRandom {
public:
    explicit TRandom(uint32_t seed = 1) { Seed(seed); }
    virtual ~TRandom() = default;
    virtual void Seed(uint32_t seed) { State = seed * 2654435761u + 0x9E3779B97F4A7C15ull; }
    virtual int Below(int n);

private:
    uint64_t State = 0;
};

enum class TSound { Shoot, Explosion, Click, HallOfFame, GameOver };

struct TRulesHooks {
    std::function<void(bool full)> FieldUpDate;
    std::function<void(TSound)> Sound;
    std::function<void()> Beep;
    std::function<void(int text)> Message;    // information box with a language text
    std::function<void()> RestartAntiMinus;   // disable, then enable the explosion timer
    std::function<void()> StopStepTimer;
    std::function<void()> StartStepTimer;
    std::function<void(int32_t score)> ShowScore;
    std::function<void()> GameOver;           // tmrSTEP is already stopped
};

class TRules {
public:
    explicit TRules(TRandom& random) : Random(random) {}

    TBoard Board{};
    TNexts Nexts{};
    int32_t Score = 0;
    int32_t RefillCount = 0;
    bool BrickMoving = false;
    TBoard UndoBoard{};
    TNexts UndoNexts{};
    int32_t UndoScore = 0;
    bool UndoReady = false;
    std::array<std::array<bool, 10>, 10> GroupMark{};
    int NumCol = 7;
    TRulesHooks Hooks;

    void NewClick();
    void PutBricks();
    // The shot of lane p on edge e; false (after the beep) when refused.
    bool Shoot(int e, int p);
    void DelNexts(int e, int p);
    void AddNexts(int e, int p, int8_t colour);
    void Step();
    void Check3();
    int CountEqualNeighbours(int x, int y, bool markedOnly) const;
    void AntiMinusTimer();
    void StepTimer();
    bool Over() const;
    bool RowEmpty(int y) const;
    bool ColumnEmpty(int x) const;
    void UndoClick();

    // Whether lane p of edge e could shoot now, the moving test left out.
    bool LaneOpen(int e, int p) const;
    bool CentreEmpty() const;
    TCell& At(int x, int y) { return Board[size_t(x)][size_t(y)]; }
    const TCell& At(int x, int y) const { return Board[size_t(x)][size_t(y)]; }
    int8_t& Next(int e, int p, int k) { return Nexts[size_t(e - 1)][size_t(p - 1)][size_t(k)]; }

private:
    TRandom& Random;
    void Call(const std::function<void()>& f) { if (f) f(); }
};

// Entry cell and direction given of a shot from edge e, lane p.
struct TShotGeometry {
    int x, y;
    uint8_t dir;
};
TShotGeometry ShotGeometry(int e, int p);

}  // namespace qw
