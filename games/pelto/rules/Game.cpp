/*
 * Runs the falling-block rules against a host that draws, plays sounds and waits. NewGame sets
 * gsNextBlock; a timer tick then spawns a block, and later ticks move it down until LandBlock
 * writes it into Well and sets gsNextBlock again. LandBlock repeats FindMatches until nothing
 * vanishes, so a whole chain is settled within one call. Settling and vanishing are worked out in
 * NewWell while Well keeps the old cells, and Well takes the result after the host has drawn it.
 */
#include "Game.h"

#include <algorithm>

namespace pelto {

// Steps the 32-bit state, which wraps as unsigned arithmetic, and scales it to 0..n-1 by keeping
// the upper half of a 64-bit product: state 0x80000000 with n = 7 gives 3. A non-positive n
// returns 0 and does not advance the sequence.
int TLcgRandom::Next(int n) {
    if (n <= 0) return 0;
    state_ = state_ * 134775813u + 1u;
    return int((uint64_t(state_) * uint64_t(n)) >> 32);
}

// The clamp keeps the loop inside the four entries of Colors. Entries past the count keep their
// old values.
void TBlock::CopyFrom(const TBlock& o) {
    CellCount = std::clamp<uint8_t>(o.CellCount, 1, 4);
    for (int i = 0; i < CellCount; ++i) Colors[i] = o.Colors[i];
    Horizontal = o.Horizontal;
}

// Colours start at 1 because 0 marks an empty well cell. Only mode 3 draws a random direction,
// after the colours, so the mode changes how many numbers a block takes from rnd. A mode outside
// 1..3 leaves Horizontal as it was.
void TBlock::MakeRandom(int n, int numOfColor, int gameMode, IRandom& rnd) {
    CellCount = uint8_t(std::clamp(n, 1, 4));
    for (int i = 0; i < CellCount; ++i) Colors[i] = uint8_t(rnd.Next(numOfColor) + 1);
    if (gameMode == 1)
        Horizontal = 1;
    else if (gameMode == 2)
        Horizontal = 0;
    else if (gameMode == 3)
        Horizontal = uint8_t(rnd.Next(2));
}

// Moves the colours one place towards the front: 1, 2, 3 becomes 2, 3, 1. CellCount must be at
// least 1, which CopyFrom and MakeRandom ensure.
void TBlock::RotateColors() {
    uint8_t first = Colors[0];
    for (int i = 0; i + 1 < CellCount; ++i) Colors[i] = Colors[i + 1];
    Colors[CellCount - 1] = first;
}

// The default covers 3, 4 and 5. Its 9 by 17 is the largest size a TGrid can hold, so a bigger
// well also needs larger kMaxCols and kMaxRows.
TWellSize WellSizeFor(int numOfBlock) {
    switch (numOfBlock) {
    case 1: return {5, 15};
    case 2: return {7, 16};
    default: return {9, 17};
    }
}

TGame::TGame(IGameHost& host, IRandom& rnd) : host_(host), rnd_(rnd) {}

// Only 5 means a random length; other values are clamped, so 0 gives 1 and 6 gives 4.
int TGame::SpawnLength() { return NumOfBlock == 5 ? rnd_.Next(4) + 1 : std::clamp<int>(NumOfBlock, 1, 4); }

void TGame::RenewNext() { NextBlock.MakeRandom(SpawnLength(), NumOfColor, GameMode, rnd_); }

// NextBlock is left as it stands and the first Spawn takes it, so a caller that wants a fresh
// first block must call RenewNext itself.
void TGame::NewGame() {
    host_.StartTimer();
    GameState = gsNextBlock;
    pausedBetweenBlocks_ = false;
    TickCount = 0;
    Score = 0;
    FastFall = 0;
    BlockX = BlockY = 0;
    Level = StartLevel;
    Rounds = 0;
    // Ticks per row: level 1 waits 14 ticks, level 12 waits 3.
    FallDelay = uint8_t(15 - Level);
    host_.ShowLevel(Level);
    host_.PauseChecked(false);
    Well.fill(0);
    host_.ShowScore(0);
    host_.FillWellFromInner();
    Play("drop.wav");
    host_.PreviewChanged(false);
}

// Tests the position the block has now, not the row beneath it. Callers step BlockY first, so true
// means the block has gone one row too far and rests at BlockY - 1. In 17 rows a vertical block of
// three fits at BlockY 14, covering rows 14 to 16, and is blocked at 15.
bool TGame::BlockedBelow() const {
    const int n = CurBlock.CellCount;
    if (!CurBlock.Horizontal) {
        if (BlockY + n > RowNumber) return true;
        // The lowest cell is enough, since in a one-row step the others enter rows the block
        // itself has just left.
        int r = BlockY + n - 1;
        return r >= 0 && BlockX >= 0 && BlockX < ColNumber && At(Well, r, BlockX) != 0;
    }
    if (BlockY >= RowNumber) return true;
    for (int i = 0; i < n; ++i) {
        int c = BlockX + i;
        if (c >= 0 && c < ColNumber && BlockY >= 0 && At(Well, BlockY, c) != 0) return true;
    }
    return false;
}

// Also tests the current position: KeyDown moves or turns the block first and undoes that on true.
// Cells above or below the well are not counted as blocked here; the floor is left to
// BlockedBelow.
bool TGame::BlockedSideways() const {
    const int n = CurBlock.CellCount;
    if (!CurBlock.Horizontal) {
        if (BlockX < 0 || BlockX >= ColNumber) return true;
        for (int i = 0; i < n; ++i) {
            int r = BlockY + i;
            if (r >= 0 && r < RowNumber && At(Well, r, BlockX) != 0) return true;
        }
        return false;
    }
    if (BlockX < 0 || BlockX + n - 1 >= ColNumber) return true;
    if (BlockY < 0 || BlockY >= RowNumber) return false;
    for (int i = 0; i < n; ++i)
        if (At(Well, BlockY, BlockX + i) != 0) return true;
    return false;
}

// Looks at the spawn cells in row 0, from the middle column rightwards: in 9 columns a horizontal
// block of four covers columns 4 to 7. This catches a filled top cell that BlockedBelow passes
// over for a vertical block.
bool TGame::TopRowTaken() const {
    const int x0 = ColNumber / 2;
    const int n = CurBlock.Horizontal ? CurBlock.CellCount : 1;
    for (int i = 0; i < n; ++i)
        if (x0 + i < ColNumber && At(Well, 0, x0 + i) != 0) return true;
    return false;
}

// The area begins one row above the block so that the cells it has just left are repainted. A drop
// at BlockY 0 passes row -1, which the host must accept.
void TGame::DrawFallArea() {
    if (CurBlock.Horizontal)
        host_.DrawBlockArea(BlockX, BlockY - 1, CurBlock.CellCount, 2);
    else
        host_.DrawBlockArea(BlockX, BlockY - 1, 1, CurBlock.CellCount + 1);
}

void TGame::Fall() {
    TickCount = 0;
    BlockY += 1;
    // While FastFall is set, TimerTick calls this on each tick, and each step earns a point.
    if (FastFall) {
        Score += 1;
        host_.ShowScore(Score);
    }
    if (BlockedBelow())
        LandBlock();
    else
        DrawFallArea();
}

void TGame::Spawn() {
    GameState = gsFalling;
    BlockX = ColNumber / 2;
    BlockY = 0;
    // The copy must come before RenewNext, which overwrites NextBlock with the block after this
    // one.
    CurBlock.CopyFrom(NextBlock);
    if (CurBlock.Horizontal)
        host_.DrawBlockArea(BlockX, BlockY, CurBlock.CellCount, 1);
    else
        host_.DrawBlockArea(BlockX, BlockY, 1, CurBlock.CellCount);
    RenewNext();
    host_.PreviewChanged(true);
    if (BlockedBelow() || TopRowTaken()) {
        NewWell = Well;
        Marks.fill(0);
        // The game is over, and a vertical block is shown one row higher, with its top cell cut
        // off: a block of three at BlockY 0 leaves its second and third colours in rows 0 and 1. A
        // horizontal block would lie wholly above the well, so nothing is added.
        if (!CurBlock.Horizontal) {
            for (int i = 0; i < CurBlock.CellCount; ++i) {
                int r = BlockY + i - 1;
                if (r >= 0 && r < RowNumber && BlockX < ColNumber) At(NewWell, r, BlockX) = CurBlock.Colors[i];
            }
        }
        host_.CaptureWell();
        host_.DrawWell(false);
        Well = NewWell;
        GameOver();
    }
}

// The state is idle before GameEnded runs, so ticks and keys that arrive while the host shows its
// messages do nothing.
void TGame::GameOver() {
    host_.StopTimer();
    GameState = gsIdle;
    host_.GameEnded(Score);
}

void TGame::TimerTick() {
    switch (GameState) {
    case gsFalling:
        TickCount += 1;
        // Counting up to FallDelay makes the block fall on the 14th tick at level 1. Fall sets the
        // count back to 0.
        if (TickCount >= FallDelay || FastFall) Fall();
        break;
    case gsNextBlock: Spawn(); break;
    default: break;
    }
}

// Sideways moves are tried first and undone if blocked. The area redrawn after a move is one
// column wider than the block, so it covers both the old and the new place.
void TGame::KeyDown(uint16_t vk) {
    if (GameState != gsFalling) return;
    const int n = CurBlock.CellCount;
    if (vk == LeftKey) {
        BlockX -= 1;
        if (BlockedSideways()) {
            BlockX += 1;
            return;
        }
        if (CurBlock.Horizontal)
            host_.DrawBlockArea(BlockX, BlockY, n + 1, 1);
        else
            host_.DrawBlockArea(BlockX, BlockY, 2, n);
    } else if (vk == RightKey) {
        BlockX += 1;
        if (BlockedSideways()) {
            BlockX -= 1;
            return;
        }
        if (CurBlock.Horizontal)
            host_.DrawBlockArea(BlockX - 1, BlockY, n + 1, 1);
        else
            host_.DrawBlockArea(BlockX - 1, BlockY, 2, n);
    } else if (vk == DropKey) {
        if (FastDropping) {
            // Ends with BlockY one row past the resting place, which is what LandBlock expects.
            while (!BlockedBelow()) {
                DrawFallArea();
                BlockY += 1;
                Score += 1;
                host_.Delay(10);
            }
            // Takes back the point for the last, blocked step: going from BlockY 3 to a rest at 10
            // steps to 11, counts 8 and scores 7.
            Score -= 1;
            host_.ShowScore(Score);
            LandBlock();
        } else {
            FastFall = 1;
        }
    } else if (vk == RColorKey) {
        if (n == 1) return;
        Play("rotate.wav");
        CurBlock.RotateColors();
        if (CurBlock.Horizontal)
            host_.DrawBlockArea(BlockX, BlockY, n, 1);
        else
            host_.DrawBlockArea(BlockX, BlockY, 1, n);
    } else if (vk == RBlockKey) {
        if (GameMode != 3 || n == 1) return;
        auto taken = [&](int r, int c) {
            return r >= 0 && r < RowNumber && c >= 0 && c < ColNumber && At(Well, r, c) != 0;
        };
        // The turn keeps the top left cell in place. Before it, the column to the right of a
        // vertical block, or the row under a horizontal one, must be free along the block's
        // length; places outside the well count as free here and are tested after the turn.
        if (!CurBlock.Horizontal) {
            for (int i = 0; i < n; ++i)
                if (taken(BlockY + i, BlockX + 1)) return;
        } else {
            for (int i = 0; i < n; ++i)
                if (taken(BlockY + 1, BlockX + i)) return;
        }
        // Near the right wall a vertical block is shifted left to make room: in 9 columns, a block
        // of three at column 8 moves to 6. The block is turned for the trial and turned back, as
        // the real turn follows below. If the trial fails, the old column returns and the real
        // turn fails at the wall too.
        if (!CurBlock.Horizontal && BlockX > ColNumber - n) {
            const int oldX = BlockX;
            BlockX = ColNumber - n;
            CurBlock.Turn();
            if (BlockedSideways() || BlockedBelow())
                BlockX = oldX;
            else
                host_.DrawBlockArea(oldX, BlockY, 1, n);
            CurBlock.Turn();
        }
        CurBlock.Turn();
        // Turn only flips the direction, so a second call undoes it exactly.
        if (BlockedSideways() || BlockedBelow()) {
            CurBlock.Turn();
            return;
        }
        Play("move.wav");
        // The two areas cover the upright and the flat shape, so the old one is wiped and the new
        // one drawn whichever way the block turned.
        host_.DrawBlockArea(BlockX, BlockY, 1, n);
        host_.DrawBlockArea(BlockX, BlockY, n, 1);
    }
}

// Expects BlockY one row past the resting place, hence the row above it. Cells that would lie
// above the well are dropped.
void TGame::LandBlock() {
    const int n = CurBlock.CellCount;
    const int row = BlockY - 1;
    if (!CurBlock.Horizontal) {
        for (int i = 0; i < n; ++i) {
            int r = row + i;
            if (r >= 0 && r < RowNumber && BlockX >= 0 && BlockX < ColNumber) At(Well, r, BlockX) = CurBlock.Colors[i];
        }
        // The block is on screen already; the well image takes it in now so no repaint loses it.
        host_.CaptureWell();
    } else {
        for (int i = 0; i < n; ++i) {
            int c = BlockX + i;
            if (c >= 0 && c < ColNumber && row >= 0 && row < RowNumber) At(Well, row, c) = CurBlock.Colors[i];
        }
        NewWell = Well;
        Marks.fill(0);
        // A horizontal block may hang over gaps, so its cells sink column by column: a cell at row
        // 10 over a stack whose top is row 14 slides to row 13. Going from the bottom up lets one
        // pass do it, since whatever lay below has already settled.
        for (int c = 0; c < ColNumber; ++c) {
            for (int r = RowNumber - 1; r >= 1; --r) {
                if (At(NewWell, r, c) == 0 && At(NewWell, r - 1, c) != 0) {
                    int y = r - 1;
                    while (y + 1 < RowNumber && At(NewWell, y + 1, c) == 0) {
                        At(NewWell, y + 1, c) = At(NewWell, y, c);
                        At(NewWell, y, c) = 0;
                        ++y;
                    }
                }
            }
        }
        host_.CaptureWell();
        host_.DrawWell(false);
        // Must follow the drawing, which needs the old cells beside the new ones, and precede
        // FindMatches, which reads Well.
        Well = NewWell;
    }
    GameState = gsNextBlock;
    // These totals are not reset between rounds, so a chain pays more each time. In mode 3 a row
    // of three scores 45, and a second row of three set off by it scores 150, from a = 60 and b =
    // 6.
    int32_t a = 0, b = 0;
    bool any = false;
    while (FindMatches(a, b)) any = true;
    if (!any) Play("drop.wav");
}

// Marks the runs of three or more equal cells, lets them vanish, closes the gaps and scores. Runs
// are read from Well, which stays unchanged meanwhile, so a cell can belong to several runs: it
// vanishes once but adds to a and b for each of them.
bool TGame::FindMatches(int32_t& a, int32_t& b) {
    NewWell = Well;
    Marks.fill(0);
    bool found = false;
    const int R = RowNumber, C = ColNumber;
    auto cell = [&](int r, int c) { return At(Well, r, c); };
    // Rows: the leftmost run of each row only.
    for (int r = 0; r < R; ++r) {
        for (int c = 0; c + 2 < C; ++c) {
            uint8_t v = cell(r, c);
            if (v && cell(r, c + 1) == v && cell(r, c + 2) == v) {
                for (int k = c; k < C && cell(r, k) == v; ++k) {
                    At(Marks, r, k) = 1;
                    a += 10;
                    b += 1;
                }
                found = true;
                break;
            }
        }
    }
    // Down-right diagonals, found again from each start.
    for (int r = 0; r + 2 < R; ++r)
        for (int c = 0; c + 2 < C; ++c) {
            uint8_t v = cell(r, c);
            // A diagonal of four is found from its first two cells, as four and then three, and so
            // adds 77 to a and 7 to b.
            if (v && cell(r + 1, c + 1) == v && cell(r + 2, c + 2) == v) {
                for (int k = 0; r + k < R && c + k < C && cell(r + k, c + k) == v; ++k) {
                    At(Marks, r + k, c + k) = 1;
                    a += 11;
                    b += 1;
                }
                found = true;
            }
        }
    // Up-right diagonals.
    for (int r = R - 1; r >= 2; --r)
        for (int c = 0; c + 2 < C; ++c) {
            uint8_t v = cell(r, c);
            if (v && cell(r - 1, c + 1) == v && cell(r - 2, c + 2) == v) {
                for (int k = 0; r - k >= 0 && c + k < C && cell(r - k, c + k) == v; ++k) {
                    At(Marks, r - k, c + k) = 1;
                    a += 11;
                    b += 1;
                }
                found = true;
            }
        }
    // Columns, from the bottom.
    for (int c = 0; c < C; ++c) {
        int r = R - 1;
        while (r >= 2) {
            uint8_t v = cell(r, c);
            if (!v) {
                r -= 1;
            } else if (cell(r - 1, c) == v && cell(r - 2, c) == v) {
                int m = 0;
                while (r - m >= 0 && cell(r - m, c) == v) ++m;
                for (int k = 0; k < m; ++k) At(Marks, r - k, c) = 1;
                // A column cell adds 9, against 10 in a row and 11 on a diagonal.
                a += 9 * m;
                b += m;
                found = true;
                r = r - m - 1;
            } else {
                r -= 1;
            }
        }
    }
    if (found) {
        Play("disapp.wav");
        for (int f = 1; f <= 5; ++f) {
            host_.DrawVanish(f);
            host_.Delay(25);
        }
        // Rows must be taken from the top down. Removing a cell shifts only the rows above it, so
        // marks further down still fit their cells; from the bottom up, marked cells would slide
        // away from their marks.
        for (int r = 0; r < R; ++r)
            for (int c = 0; c < C; ++c) {
                if (!At(Marks, r, c)) continue;
                for (int y = r; y >= 1; --y) At(NewWell, y, c) = At(NewWell, y - 1, c);
                At(NewWell, 0, c) = 0;
            }
        host_.CaptureWell();
        host_.DrawWell(false);
        Well = NewWell;
        // The smallest find in a first round is a column of three: 75 + 27 - 60 = 42. A row of
        // three gives 45 and a diagonal 48.
        Score += 25 * b + a - 60;
        // The fixed-direction modes add a bonus, but not for single-cell blocks, which have no
        // direction: three cells bring 25 more in mode 1 and 5 more in mode 2.
        if (CurBlock.CellCount > 1) {
            if (GameMode == 1)
                Score += 25 * (b - 2);
            else if (GameMode == 2)
                Score += 5 * (b - 2);
        }
        host_.ShowScore(Score);
        Rounds += 1;
        // Each round of a chain counts, and the 16th raises the level. Level 12 is the last, which
        // keeps FallDelay at 3 or more.
        if (Level != 12 && Rounds > 15) {
            Level += 1;
            Rounds = 0;
            FallDelay = uint8_t(15 - Level);
            host_.ShowLevel(Level);
        }
    }
    return found;
}

void TGame::PauseToggle() {
    if (GameState == gsIdle) return;
    if (GameState == gsPaused) {
        host_.PauseChecked(false);
        // A pause taken between blocks goes back there: the landed block stays landed.
        GameState = pausedBetweenBlocks_ ? gsNextBlock : gsFalling;
        host_.StartTimer();
        host_.DrawWell(true);
        // The square of CellCount by CellCount covers the block in either direction.
        if (GameState == gsFalling)
            host_.DrawBlockArea(BlockX, BlockY, CurBlock.CellCount, CurBlock.CellCount);
        host_.MusicResume();
        pausedBetweenBlocks_ = false;
        return;
    }
    host_.PauseChecked(true);
    // Must be read before GameState is overwritten, as the resume path depends on it.
    pausedBetweenBlocks_ = GameState == gsNextBlock;
    GameState = gsPaused;
    host_.StopTimer();
    host_.RepaintWindow();
    host_.MusicPause();
}

// Never resumes: in a paused game PauseToggle would start play again, so only the host calls of
// pausing are repeated.
void TGame::FocusLost() {
    if (GameState == gsIdle) return;
    if (GameState == gsPaused) {
        host_.PauseChecked(true);
        host_.StopTimer();
        host_.RepaintWindow();
        host_.MusicPause();
        return;
    }
    PauseToggle();
}

}  // namespace pelto
