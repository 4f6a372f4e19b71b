/*
 * Holds one player's board rules on a grid of coloured cells, where a colour of 0 means an empty
 * cell. A falling piece is tested against the grid by the side checks, and LandingCell turns its
 * pixel position into cells that WritePiece fills. MarkRuns and PurgeColour then empty cells and
 * leave their colour in Mark, and SettleStep lowers what has lost its support, one move a call. A
 * two-cell piece keeps its shape number in its left or upper cell, and the other half carries only
 * a colour, so code that moves a piece has to move both.
 */
#include "Ruudukko.h"

namespace vialoid {

// RoundsWon, StartSpeed and SpeedUpSeconds are not touched here, so they carry over from one round
// to the next. A placement other than 1 or 2 becomes 0, which keeps the index into kLeft in range.
void TRuudukko::Reset(int placement) {
    if (placement != 1 && placement != 2) placement = 0;
    Placement = uint8_t(placement);
    static constexpr int kLeft[3] = {170, 330, 10};
    LeftX = kLeft[placement];
    // RightX is the left edge of column 12 (11 * 25 = 275), not the outer border; SpawnX is the
    // left edge of column 6 (5 * 25 = 125).
    RightX = LeftX + 275;
    SpawnX = LeftX + 125;
    TargetCount = {0, 0, 0};
    DropOffset = 0;
    SlideOffset = 0;
    Slide = 0;
    PieceActive = 1;
    Settling = 0;
    ClearCount = 1;
    Speed = 1;
    ShotFlying = 0;
    SpecialSpent = 0;
    NextPiece = 0;
    BoostDone = 0;
    for (int c = 1; c <= kColumns; ++c)
        for (int r = 1; r <= kRows; ++r) {
            TCell& cell = Cell(c, r);
            cell = TCell{};
            cell.Column = uint8_t(c);
            cell.Row = uint8_t(r);
            cell.X = LeftX + 25 * (c - 1);
            // Row 1 starts at y -5, partly above the screen, and row 19 at 445, so the grid ends
            // at 470.
            cell.Y = -5 + 25 * (r - 1);
        }
}

int TopTargetRow(int i) {
    if (i < 1 || i > 20) return 10;
    // Integer division raises the top by one row every two levels: levels 1 and 2 give 14, level 3
    // gives 13, level 20 gives 5.
    return 14 - (i - 1) / 2;
}

// Writes the colour and identifier into the grid but leaves TargetCount to the caller. The draws
// are taken in the order column, colour, row, so changing that order changes the layout a given
// seed produces.
TargetPlace TRuudukko::PlaceTarget(int levelIndex, int targetId, RandomSource& rnd) {
    const int top = TopTargetRow(levelIndex);
    auto same = [&](int c, int r, int k) { return Inside(c, r) && Cell(c, r).Colour == k; };
    // A crowded grid may have no cell that keeps the spacing; then the spacing is dropped.
    for (int attempt = 0;; ++attempt) {
        const int c = rnd.Next(12) + 1;
        const int k = rnd.Next(3) + 1;
        // With top 14 this is 14 + Next(6), rows 14 to 19.
        const int r = top + rnd.Next(20 - top);
        if (Cell(c, r).Colour != 0) {
            if (attempt > 200000) break;
            continue;
        }
        const bool crowded = attempt > 100000;
        // Equal colours may touch but may not stand two cells apart. Three in a line would include
        // such a pair, so no ready-made run of four can arise while this test applies.
        if (!crowded && (same(c - 2, r, k) || same(c + 2, r, k) || same(c, r - 2, k) || same(c, r + 2, k))) continue;
        Cell(c, r).Colour = uint8_t(k);
        Cell(c, r).Target = uint16_t(targetId);
        return TargetPlace{Cell(c, r).X, Cell(c, r).Y, k, 26 + k};
    }
    // Random picks kept hitting filled cells, so take the first free one, row by row from the top
    // target row down.
    for (int r = top; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c)
            if (Cell(c, r).Colour == 0) {
                const int k = rnd.Next(3) + 1;
                Cell(c, r).Colour = uint8_t(k);
                Cell(c, r).Target = uint16_t(targetId);
                return TargetPlace{Cell(c, r).X, Cell(c, r).Y, k, 26 + k};
            }
    // Every cell from the top target row down is filled; colour 0 tells the caller that nothing
    // was placed.
    return TargetPlace{-30, -30, 0, 0};
}

// Each pass finds one horizontal and one vertical run before clearing either, so two runs that
// share a cell both count. Each pass empties at least four cells, which ends the loop. Shape and
// Target stay as they were.
bool TRuudukko::MarkRuns() {
    bool any = false;
    for (;;) {
        int hc = 0, hr = 0, vc = 0, vr = 0;
        for (int r = 1; r <= kRows && !hc; ++r)
            for (int c = 1; c <= 9; ++c) {
                const int k = Cell(c, r).Colour;
                if (k && Cell(c + 1, r).Colour == k && Cell(c + 2, r).Colour == k && Cell(c + 3, r).Colour == k) {
                    hc = c;
                    hr = r;
                    break;
                }
            }
        for (int c = 1; c <= kColumns && !vc; ++c)
            for (int r = 1; r <= 16; ++r) {
                const int k = Cell(c, r).Colour;
                if (k && Cell(c, r + 1).Colour == k && Cell(c, r + 2).Colour == k && Cell(c, r + 3).Colour == k) {
                    vc = c;
                    vr = r;
                    break;
                }
            }
        if (!hc && !vc) return any;
        any = true;
        // Both colours are read before the first mark call, because that call may empty the cell
        // where the runs cross.
        const uint8_t hk = hc ? Cell(hc, hr).Colour : 0, vk = vc ? Cell(vc, vr).Colour : 0;
        auto mark = [&](int c, int r, int dc, int dr, uint8_t k) {
            TCell& anchor = Cell(c, r);
            anchor.Mark = k;
            for (int n = 1; n < 8; ++n) {
                const int cc = c + dc * n, rr = r + dr * n;
                // The first four cells are known to belong to the run and are marked unchecked,
                // since a crossing run may have emptied one already. From the fifth on the colour
                // must match, up to eight cells in all.
                if (n >= 4 && (!Inside(cc, rr) || Cell(cc, rr).Colour != k)) break;
                Cell(cc, rr).Mark = k;
                Cell(cc, rr).Colour = 0;
            }
            anchor.Colour = 0;
        };
        if (hc) mark(hc, hr, 1, 0, hk);
        if (vc) mark(vc, vr, 0, 1, vk);
    }
}

// Scans from row 18 upwards, so the lowest loose thing moves first and makes room for what lies
// above it. The result holds the old position, for erasing; call again until result is 4. Targets
// stay put, as no case accepts them.
SettleResult TRuudukko::SettleStep() {
    for (int r = kRows - 1; r >= 1; --r)
        for (int c = 1; c <= kColumns; ++c) {
            TCell& cell = Cell(c, r);
            if (!cell.Colour || Cell(c, r + 1).Colour) continue;
            // A coloured cell without a shape under a vertical piece's upper half is that piece's
            // lower half, so both move together. Copying goes from the bottom up, so that no
            // colour is overwritten before it has been moved.
            if (cell.Shape == kNoShape && cell.Target == 0 && r >= 2 && IsVerticalPiece(Cell(c, r - 1).Shape)) {
                TCell& up = Cell(c, r - 1);
                TCell& below = Cell(c, r + 1);
                SettleResult res{1, plat::Rect8{up.X - 1, up.Y - 1, cell.X + 25, cell.Y + 25},
                                 SpriteView{up.X, up.Y, up.Shape}};
                below.Colour = cell.Colour;
                cell.Colour = up.Colour;
                cell.Shape = up.Shape;
                up.Colour = 0;
                up.Shape = kNoShape;
                return res;
            }
            // Only the left half carries the shape, and the piece falls only if the cells under
            // both halves are empty.
            if (IsHorizontalPiece(cell.Shape) && c < kColumns && Cell(c + 1, r).Target == 0 &&
                !Cell(c + 1, r + 1).Colour) {
                TCell& second = Cell(c + 1, r);
                SettleResult res{2, plat::Rect8{cell.X - 1, cell.Y - 1, second.X + 25, second.Y + 25},
                                 SpriteView{cell.X, cell.Y, cell.Shape}};
                Cell(c, r + 1).Colour = cell.Colour;
                Cell(c, r + 1).Shape = cell.Shape;
                Cell(c + 1, r + 1).Colour = second.Colour;
                cell.Colour = 0;
                cell.Shape = kNoShape;
                second.Colour = 0;
                return res;
            }
            if (cell.Shape == 18 || cell.Shape == 29 || cell.Shape == 40) {
                SettleResult res{3, plat::Rect8{cell.X - 1, cell.Y - 1, cell.X + 25, cell.Y + 25},
                                 SpriteView{cell.X, cell.Y, cell.Shape == 18 ? 24 : cell.Shape == 29 ? 25 : 26}};
                Cell(c, r + 1).Colour = cell.Colour;
                Cell(c, r + 1).Shape = cell.Shape;
                cell.Colour = 0;
                cell.Shape = kNoShape;
                return res;
            }
        }
    return SettleResult{};
}

void TRuudukko::PurgeColour(int colour) {
    if (colour < 1 || colour > 3) return;
    for (TCell& cell : cells_)
        if (cell.Colour == colour && cell.Target == 0) {
            cell.Mark = uint8_t(colour);
            cell.Colour = 0;
        }
}

// Odd shapes put the second half below, even ones to the right. A second half outside the grid is
// dropped silently.
void TRuudukko::WritePiece(int c, int r, int shape) {
    if (!Inside(c, r) || !IsPieceShape(shape)) return;
    Cell(c, r).Shape = uint8_t(shape);
    Cell(c, r).Colour = kFirstColour[size_t(shape)];
    const int pc = shape & 1 ? c : c + 1, pr = shape & 1 ? r + 1 : r;
    if (Inside(pc, pr)) Cell(pc, pr).Colour = kSecondColour[size_t(shape)];
}

void TRuudukko::DropGarbage(int kind, RandomSource& rnd) {
    auto drop = [&](int c) {
        const int s = rnd.Next(17);
        const int pc = s & 1 ? c : c + 1, pr = s & 1 ? 2 : 1;
        // A drop that finds either cell taken is skipped, not retried, so fewer pieces than asked
        // for may arrive.
        if (!Inside(c, 1) || !Inside(pc, pr) || Cell(c, 1).Colour || Cell(pc, pr).Colour) return;
        WritePiece(c, 1, s);
    };
    if (kind == 1) {
        drop(rnd.Next(10) + 1);
        return;
    }
    drop(rnd.Next(3) + 1);
    drop(rnd.Next(3) + 8);
    // Columns 5 to 7 can reach into the second drop: a horizontal piece at 7 also needs column 8.
    if (kind == 3) drop(rnd.Next(3) + 5);
}

// Tests the rows at the top, middle and bottom of the piece, as one between two rows touches more
// cells. A vertical piece at y 110 gives a = 5, m = 6 and b = 7. A row outside the grid counts as
// blocked.
bool TRuudukko::SideBlocked(int c, int y, bool special, bool vertical) const {
    if (c < 1 || c > kColumns) return true;
    const int a = (y + 8) / 25 + 1;
    const bool tall = vertical && !special;
    const int b = (tall ? y + 52 : y + 27) / 25 + 1;
    const int m = (tall ? y + 30 : y + 17) / 25 + 1;
    if (a < 1 || a > kRows || b < 1 || b > kRows) return true;
    return Occupied(c, a) || Occupied(c, b) || (m >= 1 && m <= kRows && Occupied(c, m));
}

bool TRuudukko::BlockedLeft(int x, int y, bool special, bool vertical) const {
    if (x <= LeftX) return true;
    // The 12 rounds to the nearest column. With LeftX 170 and x 295, in column 6, 137 / 25 gives
    // 5, the column to the left.
    return SideBlocked((x + 12 - LeftX) / 25, y, special, vertical);
}

bool TRuudukko::BlockedRight(int x, int y, bool special, bool vertical) const {
    if (vertical && x >= RightX) return true;
    if (!vertical && !special && x >= RightX - 25) return true;
    int c = (x + 12 - LeftX) / 25 + 2;
    // A horizontal piece covers two columns, so the one to test lies a column further: 8 instead
    // of 7 for a piece at column 6.
    if (!vertical && !special) ++c;
    return SideBlocked(c, y, special, vertical);
}

LandingResult TRuudukko::LandingCell(const SpriteView& piece, const SpriteView& shot) {
    const bool useShot = piece.anim >= 39 && piece.anim <= 41;
    const int sx = useShot ? shot.x : piece.x, sy = useShot ? shot.y : piece.y;
    int r;
    // Row -1 means wholly above the grid and 0 means no row. From -5 on the rows are 25 pixels
    // high: y 95 gives 100 / 25 + 1 = 5.
    if (sy < -200) r = 0;
    else if (sy <= -31) r = -1;
    else if (sy <= -6) r = 0;
    else if (sy <= 444) r = (sy + 5) / 25 + 1;
    else if (sy <= 500) r = 19;
    else r = 0;
    int c = 0;
    // Column 0 means outside the grid; up to 12 pixels beyond the left edge still count as column
    // 1.
    if (sx >= LeftX - 12 && sx <= LeftX + 287 && !(Placement == 2 && sx < 0)) c = (sx - LeftX + 12) / 25 + 1;
    LandingResult out;
    // Column and row are handed over unclamped, so the caller must expect 0 or -1.
    if (piece.anim > 39) {
        out.kind = Landing::SpecialAt;
        out.column = c;
        out.row = r;
        return out;
    }
    const int shape = piece.anim;
    const bool vertical = IsVerticalPiece(shape);
    if (r == -1 || (r == 0 && (c == 6 || c == 7))) {
        out.kind = Landing::TopOut;
        return out;
    }
    if (c == 0 || !IsPieceShape(shape)) {
        out.kind = Landing::Discard;
        return out;
    }
    // Only the lower half reaches row 1, so it alone is kept, as a loose half in the piece's
    // second colour.
    if (r == 0 && vertical) {
        TCell& cell = Cell(c, 1);
        const int k = kSecondColour[size_t(shape)];
        cell.Colour = uint8_t(k);
        cell.Shape = LooseShape(k);
        out.kind = Landing::Placed;
        out.x = cell.X;
        out.y = -30;
        return out;
    }
    if (r == 0) {
        out.kind = Landing::Discard;
        return out;
    }
    // The default kind, NotResting, goes back while the cells under the piece are free. From row
    // 18 a vertical piece stands on the floor, a horizontal one from row 19.
    if (vertical && r <= 17 && !Occupied(c, r + 2)) return out;
    if (!vertical && r <= 18 && !Occupied(c, r + 1) && !Occupied(c + 1, r + 1)) return out;
    if (vertical && r == 19) r = 18;
    if (!vertical && c == 12) c = 11;
    // If either cell is taken, the piece is lifted a row at a time until both are free; running
    // out of rows tops out.
    auto busy = [&](int cc, int rr) { return rr < 1 || Occupied(cc, rr); };
    while (r >= 1 && (vertical ? (busy(c, r) || busy(c, r + 1)) : (busy(c, r) || busy(c + 1, r)))) --r;
    if (r < 1) {
        out.kind = Landing::TopOut;
        return out;
    }
    WritePiece(c, r, shape);
    out.kind = Landing::Placed;
    out.x = Cell(c, r).X;
    out.y = Cell(c, r).Y;
    out.hideSprite = true;
    return out;
}

}  // namespace vialoid
