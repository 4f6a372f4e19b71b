/*
 * Advances the play field in discrete ticks. A shot puts the front brick of a lane on the entry
 * cell with a direction; each Step then explodes a group, moves the flying bricks by one cell and
 * hands those that leave the centre back to the lanes. StepTimer wraps Step and decides between
 * refill, play on and game over. Exploded bricks stay on the board as negative colours until
 * AntiMinusTimer clears them, so tests for Col > 0 and for Col != 0 mean different things
 * throughout.
 */
#include "Rules.h"

namespace qw {

// Adds a fixed odd constant to State and mixes a copy of it (SplitMix64), so equal seeds give
// equal sequences. With n below 1 it returns 0 and State does not advance.
int TRandom::Below(int n) {
    if (n < 1) return 0;
    State += 0x9E3779B97F4A7C15ull;
    uint64_t z = State;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return int(z % uint64_t(n));
}

// Lane p is a row for edges 1 and 3 and a column for the others. Edge 1, lane 4 enters at (10, 4)
// flying left; edge 2, lane 4 enters at (4, 1) flying down.
TShotGeometry ShotGeometry(int e, int p) {
    switch (e) {
        case 1: return {10, p, 3};
        case 2: return {p, 1, 4};
        case 3: return {1, p, 1};
        default: return {p, 10, 2};
    }
}

bool TRules::RowEmpty(int y) const {
    for (int x = 1; x <= 10; ++x)
        if (At(x, y).Col > 0) return false;
    return true;
}

bool TRules::ColumnEmpty(int x) const {
    for (int y = 1; y <= 10; ++y)
        if (At(x, y).Col > 0) return false;
    return true;
}

bool TRules::CentreEmpty() const {
    for (int x = 1; x <= 10; ++x)
        if (!ColumnEmpty(x)) return false;
    return true;
}

// The entry cell must be exactly 0, so a marked brick still blocks it. The line must also hold a
// brick that can stop the shot; marked ones do not count there.
bool TRules::LaneOpen(int e, int p) const {
    const TShotGeometry g = ShotGeometry(e, p);
    if (At(g.x, g.y).Col != 0) return false;
    return (e == 1 || e == 3) ? !RowEmpty(p) : !ColumnEmpty(p);
}

// Shifts towards the front: 2, 5, 1, 3 becomes 5, 1, 3 and a new random colour.
void TRules::DelNexts(int e, int p) {
    Next(e, p, 0) = Next(e, p, 1);
    Next(e, p, 1) = Next(e, p, 2);
    Next(e, p, 2) = Next(e, p, 3);
    Next(e, p, 3) = int8_t(Random.Below(NumCol) + 1);
}

// Copies from the back so that each element is read before it is overwritten; the old element 3
// drops out.
void TRules::AddNexts(int e, int p, int8_t colour) {
    Next(e, p, 3) = Next(e, p, 2);
    Next(e, p, 2) = Next(e, p, 1);
    Next(e, p, 1) = Next(e, p, 0);
    Next(e, p, 0) = colour;
}

bool TRules::Shoot(int e, int p) {
    if (!LaneOpen(e, p) || BrickMoving) {
        Call(Hooks.Beep);
        return false;
    }
    // Saved after the refusal test and before the first change, so a refused shot leaves the
    // former undo state alone.
    UndoNexts = Nexts;
    UndoBoard = Board;
    UndoScore = Score;
    UndoReady = true;
    const TShotGeometry g = ShotGeometry(e, p);
    TCell& c = At(g.x, g.y);
    c.Col = Next(e, p, 0);
    c.Dir = g.dir;
    // Rest 0 keeps the new brick from counting as a neighbour in Check3 until a Step finds it
    // stopped.
    c.Rest = 0;
    DelNexts(e, p);
    if (Hooks.Sound) Hooks.Sound(TSound::Shoot);
    return true;
}

int TRules::CountEqualNeighbours(int x, int y, bool markedOnly) const {
    static constexpr int dx[4] = {-1, 1, 0, 0};
    static constexpr int dy[4] = {0, 0, -1, 1};
    const int8_t col = At(x, y).Col;
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        const int nx = x + dx[i], ny = y + dy[i];
        if (nx < 1 || nx > 10 || ny < 1 || ny > 10) continue;
        const TCell& c = At(nx, ny);
        if (c.Col != col || c.Rest == 0) continue;
        if (markedOnly && !GroupMark[size_t(nx - 1)][size_t(ny - 1)]) continue;
        ++n;
    }
    return n;
}

// Explodes at most one group per call. Any connected group of three or more has a brick with two
// equal neighbours, so such a brick serves as the seed and the marks spread from it until a pass
// adds none.
void TRules::Check3() {
    for (auto& column : GroupMark) column.fill(false);
    int sx = 0, sy = 0;
    for (int x = 1; x <= 10; ++x)
        for (int y = 1; y <= 10; ++y) {
            const TCell& c = At(x, y);
            if (c.Col > 0 && c.Rest != 0 && CountEqualNeighbours(x, y, false) >= 2) sx = x, sy = y;
        }
    if (sx == 0) return;
    const int8_t g = At(sx, sy).Col;
    int n = 1;
    GroupMark[size_t(sx - 1)][size_t(sy - 1)] = true;
    for (bool marked = true; marked;) {
        marked = false;
        for (int x = 1; x <= 10; ++x)
            for (int y = 1; y <= 10; ++y) {
                bool& mark = GroupMark[size_t(x - 1)][size_t(y - 1)];
                if (At(x, y).Col == g && !mark && CountEqualNeighbours(x, y, true) >= 1) {
                    mark = true;
                    ++n;
                    marked = true;
                }
            }
    }
    for (int x = 1; x <= 10; ++x)
        for (int y = 1; y <= 10; ++y)
            if (GroupMark[size_t(x - 1)][size_t(y - 1)]) At(x, y).Col = int8_t(-At(x, y).Col);
    // The seed and its two neighbours make n at least 3: three bricks score 3, five score 9.
    Score += 3 * (n - 2);
    Call(Hooks.RestartAntiMinus);
    if (Hooks.Sound) Hooks.Sound(TSound::Explosion);
}

void TRules::Step() {
    // Must come before Rest is cleared, since it needs the resting bricks the previous step found.
    Check3();
    for (int x = 1; x <= 10; ++x)
        for (int y = 1; y <= 10; ++y) At(x, y).Rest = 0;
    // Moves are read from Board and written to the copy, so no brick moves twice in a pass
    // whatever the scan order.
    TBoard copy = Board;
    for (int x = 1; x <= 10; ++x)
        for (int y = 1; y <= 10; ++y) {
            const TCell& c = At(x, y);
            if (c.Col <= 0) continue;
            if (c.Dir == 0 || c.Dir > 4) {
                copy[size_t(x)][size_t(y)].Rest = 1;
                continue;
            }
            // From x, y in 1..10 the target stays within 0..11, the ring included, so no bounds
            // test is needed.
            const int ax = x + (c.Dir == 1) - (c.Dir == 3);
            const int ay = y + (c.Dir == 4) - (c.Dir == 2);
            // A cell another brick entered earlier in this pass blocks too, so
            // two bricks bound for one cell never overwrite each other.
            if (At(ax, ay).Col > 0 || copy[size_t(ax)][size_t(ay)].Col > 0) {
                copy[size_t(x)][size_t(y)].Rest = 1;
                continue;
            }
            copy[size_t(ax)][size_t(ay)] = c;
            // Cannot wipe a brick that has just arrived, because a cell occupied in Board refuses
            // entry.
            copy[size_t(x)][size_t(y)].Col = 0;
        }
    Board = copy;
    // A brick that flew right out of row 4 lies at (11, 4) and becomes the front brick of edge 1,
    // lane 4.
    for (int i = 1; i <= 10; ++i) {
        const struct { int x, y, e; } ring[4] = {{11, i, 1}, {0, i, 3}, {i, 0, 2}, {i, 11, 4}};
        for (const auto& r : ring) {
            TCell& c = At(r.x, r.y);
            if (c.Col > 0) {
                AddNexts(r.e, i, c.Col);
                c.Col = 0;
            }
        }
    }
    if (Hooks.FieldUpDate) Hooks.FieldUpDate(false);
    BrickMoving = false;
    for (int x = 1; x <= 10; ++x)
        for (int y = 1; y <= 10; ++y) {
            const TCell& c = At(x, y);
            if (c.Rest == 0 && c.Dir != 0 && c.Col > 0) BrickMoving = true;
        }
}

void TRules::AntiMinusTimer() {
    for (auto& column : Board)
        for (TCell& c : column)
            if (c.Col < 0) c.Col = 0;
}

// Applies the two conditions of LaneOpen to all forty lanes. An empty centre also yields true,
// which is why StepTimer tests CentreEmpty first.
bool TRules::Over() const {
    for (int i = 1; i <= 10; ++i) {
        if (At(i, 1).Col == 0 && !ColumnEmpty(i)) return false;
        if (At(i, 10).Col == 0 && !ColumnEmpty(i)) return false;
        if (At(1, i).Col == 0 && !RowEmpty(i)) return false;
        if (At(10, i).Col == 0 && !RowEmpty(i)) return false;
    }
    return true;
}

void TRules::StepTimer() {
    Step();
    if (CentreEmpty()) {
        Score += 150;
        PutBricks();
        return;
    }
    if (Hooks.ShowScore) Hooks.ShowScore(Score);
    if (Over()) {
        Call(Hooks.StopStepTimer);
        Call(Hooks.GameOver);
    }
}

void TRules::PutBricks() {
    for (auto& column : Board)
        for (TCell& c : column) c.Col = 0, c.Dir = 0;
    static constexpr struct { int col, x, y; } pattern[10] = {
        {1, 4, 5}, {2, 4, 6}, {3, 5, 7}, {4, 6, 7}, {5, 7, 6},
        {6, 7, 5}, {7, 5, 4}, {8, 6, 4}, {9, 5, 6}, {10, 6, 5}};
    int freeCells = 100;
    // With NumCol 7 the first seven pattern bricks are placed and 93 cells stay free.
    for (const auto& b : pattern)
        if (b.col <= 5 || NumCol >= b.col) {
            At(b.x, b.y).Col = int8_t(b.col);
            --freeCells;
        }
    // A fill never asks for more bricks than there are free cells.
    const int count = RefillCount < freeCells ? RefillCount : freeCells;
    for (int i = 0; i < count; ++i) {
        int x, y;
        // Draws again until it hits an empty cell; the limit on count guarantees that one is left.
        do {
            x = Random.Below(10) + 1;
            y = Random.Below(10) + 1;
        } while (At(x, y).Col != 0);
        At(x, y).Col = int8_t(Random.Below(NumCol) + 1);
        At(x, y).Dir = 0;
    }
    // NewClick starts from 0, so the first fill is the bare pattern and each later one adds one
    // more random brick, up to the free cells.
    ++RefillCount;
    for (int x = 1; x <= 10; ++x)
        for (int y = 1; y <= 10; ++y) At(x, y).Rest = 0;
}

void TRules::NewClick() {
    RefillCount = 0;
    Call(Hooks.StartStepTimer);
    PutBricks();
    for (auto& edge : Nexts)
        for (auto& lane : edge)
            for (int8_t& b : lane) b = int8_t(Random.Below(NumCol) + 1);
    Score = 0;
    if (Hooks.FieldUpDate) Hooks.FieldUpDate(true);
    // Makes an undo before the first shot return to the fresh board.
    UndoNexts = Nexts;
    UndoBoard = Board;
    UndoScore = 0;
    UndoReady = true;
}

void TRules::UndoClick() {
    if (Hooks.Sound) Hooks.Sound(TSound::Click);
    if (!UndoReady) {
        if (Hooks.Message) Hooks.Message(16);
        return;
    }
    // There is one undo level, and UndoReady stays set, so a second click restores the same state
    // again.
    Nexts = UndoNexts;
    Board = UndoBoard;
    Score = UndoScore;
    if (Hooks.ShowScore) Hooks.ShowScore(Score);
}

}  // namespace qw
