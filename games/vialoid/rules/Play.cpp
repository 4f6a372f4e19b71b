/*
 * Runs a level from its setup to its last target, for one grid or two. StartLevel lays out sprites
 * and background, RevealTargetFrame shows the targets, and PieceStep moves one player's piece per
 * call. A landing goes through ResolveLanding to ClearMarked if it made a run, then through
 * StartSettling and SettleFrame until nothing more drops, and SpawnPiece brings the next piece or
 * finds that no targets are left. The flags PieceActive, Settling and ShotFlying decide which step
 * may run, and BackgroundSurface holds what a piece can touch. OnAnimationEnd also calls
 * SpawnPiece, once an effect has played out.
 */
#include "Draw.h"
#include "Game.h"

namespace vialoid {

namespace {
struct LevelRow {
    int interval, startSpeed;
};
LevelRow LevelInfo(int level) {
    static constexpr int kInterval[25] = {90, 90, 90, 90, 90, 80, 80, 80, 80, 80, 70, 70, 70,
                                          70, 70, 60, 60, 60, 50, 50, 40, 40, 40, 40, 40};
    // Interval 0 makes StartLevel keep the SpeedUpInterval it already has.
    if (level < 1 || level > 25) return {0, 1};
    return {kInterval[level - 1], level > 20 ? 2 : 1};
}
int PreviewImage(int code) {
    if (code < 0 || code > 17) return 55;
    // The turnings of one piece share a picture, in the same groups that the tables in Turn go
    // round: 6 to 9 all give 57.
    static constexpr int kImg[18] = {55, 55, 58, 58, 53, 53, 57, 57, 57, 57, 54, 54, 54, 54, 56, 56, 56, 56};
    return kImg[code];
}
}  // namespace

void VialoidGame::ShowPreview() {
    if (Config.showNext) BackgroundSurface.Draw(535, 32, false, Img(PreviewImage(GridA.NextPiece)));
    else BackgroundSurface.FillRect(plat::Rect8{535, 32, 595, 63}, 0);
}

void VialoidGame::StartLevel() {
    Sprites.Clear();
    // The order of these sprites matters, because other methods find them by index: 0 and 1 are
    // the pieces, 1 to 3 the target boxes of a one-player game, and 6 + p the shot of player p.
    // The nine made here also put target id 10 at index 9, which is why ClearMarked uses Target -
    // 1.
    Sprites.AddStatic(0, 295, 0, -60);
    Sprites.AddStatic(1, 57, 18, 344);
    Sprites.AddStatic(2, 19, 19, 406);
    Sprites.AddStatic(3, 96, 20, 406);
    for (int id = 4; id <= 8; ++id) Sprites.AddStatic(id, -30, 0, -30);
    for (int i = 1; i <= 8; ++i) Spr(i).visible = false;
    const LevelRow info = LevelInfo(Level);
    if (info.interval) SpeedUpInterval = uint8_t(info.interval);
    GridA.SpeedUpSeconds = GridB.SpeedUpSeconds = SpeedUpInterval;
    GridA.StartSpeed = GridB.StartSpeed = uint8_t(Level < 21 ? 1 : 2);
    if (OnePlayer) {
        GridA.Reset(0);
        GridA.Speed = GridA.StartSpeed;
        BuildPlayBackground1P();
        SetAnim(0, rnd_.Next(17));
        GridA.NextPiece = rnd_.Next(17);
        BackgroundSurface.Draw(535, 32, false, Img(PreviewImage(Spr(0).Animation())));
        DrawHeadUp(Level, 89, 121, true);
        PlaceTargets(false);
        DrawText(lib_, 571, 426, BackgroundSurface, false, false, TwoDigits(GridA.SpeedUpSeconds));
        DrawText(lib_, 566, 380, BackgroundSurface, false, false, std::to_string(GridA.Speed));
    } else {
        GridA.Reset(1);
        GridB.Reset(2);
        Spr(0).x = GridA.SpawnX;
        Spr(0).y = -60;
        Spr(1).x = GridB.SpawnX;
        Spr(1).y = -60;
        GridA.Speed = GridA.StartSpeed;
        GridB.Speed = GridB.StartSpeed;
        BuildPlayBackground2P();
        SetAnim(0, rnd_.Next(17));
        SetAnim(1, rnd_.Next(17));
        Spr(0).visible = true;
        Spr(1).visible = true;
        GridA.NextPiece = rnd_.Next(17);
        GridB.NextPiece = rnd_.Next(17);
        PlaceTargets(true);
    }
    PaintTextScreen(SmallBox, 3, 3);
    Play(3);
}

void VialoidGame::PlaceTargets(bool two) {
    GridA.PieceActive = 0;
    const int i = Level <= 20 ? Level : Level - 7;
    const int end = (two ? 14 : 7) * i + 10;
    revealNext_ = Sprites.Count();
    // Each grid gets 7 * i targets: level 3 uses ids 10 to 30, which makes 21, and level 21 drops
    // back to i = 14 with 98. With two players the even ids belong to GridA and the odd ones to
    // GridB.
    for (int id = 10; id < end; id += two ? 2 : 1) {
        TargetPlace t = GridA.PlaceTarget(i, id, rnd_);
        Sprites.AddStatic(id, t.x, t.anim, t.y).visible = false;
        // PieceStep looks for contact on BackgroundSurface, so a target needs a solid block there;
        // what the player sees is the sprite above it.
        BackgroundSurface.FillRect(plat::Rect8{t.x, t.y, t.x + 24, t.y + 24}, 1);
        if (t.colour) ++GridA.TargetCount[size_t(t.colour - 1)];
        if (two) {
            t = GridB.PlaceTarget(i, id + 1, rnd_);
            Sprites.AddStatic(id + 1, t.x, t.anim, t.y).visible = false;
            BackgroundSurface.FillRect(plat::Rect8{t.x, t.y, t.x + 24, t.y + 24}, 1);
            if (t.colour) ++GridB.TargetCount[size_t(t.colour - 1)];
        }
    }
    revealCount_ = Sprites.Count();
    if (!two) {
        DrawHeadUp(GridA.TargetCount[0], 86, 389, false);
        DrawHeadUp(GridA.TargetCount[1], 46, 449, false);
        DrawHeadUp(GridA.TargetCount[2], 124, 449, false);
        for (int k = 0; k < 3; ++k) Spr(1 + k).visible = GridA.TargetCount[size_t(k)] > 0;
    }
}

// The targets appear one per frame, each with its sound.
void VialoidGame::RevealTargetFrame() {
    if (revealNext_ >= Sprites.Count()) {
        revealNext_ = revealCount_ = 0;
        return;
    }
    Freq(14, 30000 + rnd_.Next(10000));
    Play(14);
    Spr(revealNext_).visible = true;
    ++revealNext_;
    // The targets of the two grids were added by turns, so showing two per frame fills both at the
    // same pace.
    if (!OnePlayer && revealNext_ < revealCount_) {
        Spr(revealNext_).visible = true;
        ++revealNext_;
    }
}

void VialoidGame::SpeedUpTick() {
    auto countdown = [&](TRuudukko& g) {
        --g.SpeedUpSeconds;
        // The warning sounds at 5, 4, 3, 2, 1 and 0. Speed stops rising at 6, but the countdown
        // still starts over.
        if (g.SpeedUpSeconds < 6) Replay(17);
        if (g.SpeedUpSeconds <= 0) {
            Replay(15);
            if (g.Speed < 6) ++g.Speed;
            g.SpeedUpSeconds = SpeedUpInterval;
        }
    };
    countdown(GridA);
    if (OnePlayer) {
        DrawText(lib_, 566, 380, BackgroundSurface, false, false, std::to_string(GridA.Speed));
        DrawText(lib_, 571, 426, BackgroundSurface, false, false, TwoDigits(GridA.SpeedUpSeconds));
        // The idle animation starts only from the resting one, 17 + k, so it does not cut off the
        // one that ClearMarked sets on a hit.
        for (int k = 1; k <= 3; ++k)
            if (rnd_.Next(100) == 1 && GridA.TargetCount[size_t(k - 1)] > 0 && HasSprite(k) &&
                Spr(k).Animation() == 17 + k) {
                Freq(20, 11000 + rnd_.Next(8000));
                Play(20);
                SetAnim(k, 42 + k);
            }
    } else {
        countdown(GridB);
    }
}

void VialoidGame::SpawnPiece(int p) {
    TRuudukko& g = Grid(p);
    Current = &g;
    // Several paths ask for a piece, some of them too early. While blocks settle or a shot flies
    // the request is dropped, and SettleFrame or OnAnimationEnd asks again later.
    if (g.Settling == 1 || GameState == 4 || g.ShotFlying == 1) return;
    if (g.TargetsLeft() == 0) {
        GridCleared(p);
        return;
    }
    if (!HasSprite(p)) return;
    plat::TDGCSprite& s = Spr(p);
    s.x = g.SpawnX;
    s.y = -60;
    s.visible = true;
    const int next = g.NextPiece;
    if (next >= 0 && next <= 17) SetAnim(p, next);
    else if (next == 100) SetAnim(p, 40);
    else if (next == 150) SetAnim(p, 42);
    else if (next >= 200 && next <= 202) {
        // Codes 200 to 202 become 1 to 3 for DropGarbage. No piece falls this time: with
        // PieceActive at 0 SettleFrame can run, and it asks for the piece drawn here once
        // everything has dropped.
        g.DropGarbage(next - 199, rnd_);
        Replay(9);
        StartSettling();
        g.NextPiece = rnd_.Next(17);
        g.PieceActive = 0;
        g.ClearCount = 1;
        return;
    }
    if (next == 100 || next == 150) {
        Replay(g.SpawnX > 320 ? 12 : 13);
        if (!OnePlayer) {
            TRuudukko& other = Grid(1 - p);
            // ClearCount still belongs to the piece before and has to be read ahead of its reset
            // below. It counts from 1, so 4 stands for three targets cleared and sends code 200. A
            // special or garbage code already waiting for the other player is not overwritten.
            if (other.NextPiece < 100) {
                if (g.ClearCount == 4) other.NextPiece = 200;
                else if (g.ClearCount == 5) other.NextPiece = 201;
                else if (g.ClearCount >= 6) other.NextPiece = 202;
            }
        }
    }
    g.NextPiece = rnd_.Next(17);
    if (OnePlayer) ShowPreview();
    g.PieceActive = 1;
    g.ClearCount = 1;
    g.SpecialSpent = 0;
}

void VialoidGame::GridCleared(int p) {
    TRuudukko& g = Grid(p);
    if (HasSprite(p)) Spr(p).visible = false;
    if (!OnePlayer) {
        ++g.RoundsWon;
        if (g.RoundsWon == RoundsToWin) {
            // RoundsWon has been compared by now, so the reset can wipe it. ClearCount is set
            // after the reset and before the message screen, which takes it as the number of its
            // text.
            GridA.Reset(0);
            GridA.ClearCount = p == 0 ? 24 : 23;
            ShowMessageScreen();
            return;
        }
    }
    PaintTextScreen(SmallBox, 9, 1);
}

void VialoidGame::PieceStep(int p) {
    TRuudukko& g = Grid(p);
    Current = &g;
    if (!HasSprite(6 + p)) return;
    plat::TDGCSprite& piece = Spr(p);
    if (g.PieceActive == 1 && g.Settling == 0) {
        if (g.ShotFlying) {
            plat::TDGCSprite& shot = Spr(6 + p);
            shot.y += 3;
            // Turn starts the shot 5 pixels right of the piece; taking them off again lines the
            // test up with the piece's column.
            if (BackgroundSurface.Touches(Img(shot.Animation()), shot.x - 5, shot.y)) {
                StopSnd(9);
                ResolveLanding(p);
                g.ShotFlying = 0;
                shot.x -= 5;
                SetAnim(6 + p, 36);
            }
        }
        if (g.Slide == 1 || g.Slide == 2) {
            // A slide covers one column of 25 pixels in five frames: 6, 12, 18, 24 and then 1
            // more. Landing is not tested until it ends, so x is back on a column by then.
            const int step = g.SlideOffset < 24 ? 6 : 1;
            piece.x += g.Slide == 1 ? step : -step;
            g.SlideOffset += step;
            if (g.SlideOffset >= 25) {
                g.SlideOffset = 0;
                g.Slide = 0;
            }
        }
        bool ended = false;
        if (g.Slide == 0 && g.PieceActive == 1) {
            const int a = piece.Animation();
            if (BackgroundSurface.Touches(Img(a), piece.x, piece.y)) {
                if (a < 40) {
                    ResolveLanding(p);
                } else if (a == 40 || a == 41) {
                    if (!g.SpecialSpent) {
                        Replay(7);
                        g.SpecialSpent = 1;
                        piece.visible = false;
                        Sprites.AddStatic(5, piece.x, 37, piece.y);
                        // With the shot still on its way the next piece must wait. OnAnimationEnd
                        // spawns it once SpecialSpent is set and no shot is flying.
                        if (!g.ShotFlying) SpawnPiece(p);
                    }
                    ended = true;
                } else if (a == 42) {
                    Replay(7);
                    Sprites.AddStatic(5, piece.x, 22, piece.y);
                    ResolveLanding(p);
                    SpawnPiece(p);
                    ended = true;
                }
            }
        }
        // A landing can win the match, and ShowMessageScreen then clears the sprites and sets
        // GameState to 8. The state is tested again so that the piece reference is not used after
        // that; ended keeps a freshly spawned piece from moving in the same frame.
        if (!ended && GameState == 1) {
            const int a = piece.Animation();
            if (!g.SpecialSpent && !g.Settling && g.PieceActive) piece.y += a < 40 ? g.Speed : 2;
            // Pieces start at y -60, so the keys wait until the piece has come far enough in; an
            // upright one, with an odd animation, is let through sooner.
            if ((a & 1) ? piece.y > -50 : piece.y > -25) PlayerKeys(p);
        }
    }
    if (g.PieceActive == 0 && g.Settling == 1) SettleFrame(p);
    if (!OnePlayer && g.SpeedUpSeconds < 6 && GameState == 1)
        DrawText(lib_, g.SpawnX - 115, 5, screen_.Back(), false, true, std::to_string(g.SpeedUpSeconds));
}

void VialoidGame::PlayerKeys(int p) {
    TRuudukko& g = Grid(p);
    if (g.PieceActive == 0 || g.Settling == 1 || g.SpecialSpent == 1) return;
    plat::TDGCSprite& s = Spr(p);
    const int a = s.Animation();
    const bool drop = screen_.KeyHeld(p == 0 ? VK_DOWN : VK_C);
    const bool left = screen_.KeyHeld(p == 0 ? VK_LEFT : VK_X);
    const bool right = screen_.KeyHeld(p == 0 ? VK_RIGHT : VK_V);
    if (drop && a < 40) s.y += 7;
    if (g.Slide != 0) return;
    const bool special = a >= 40, vertical = a & 1;
    // Right is tested last, so it wins when both keys are held and both sides are free.
    if (left && !g.BlockedLeft(s.x, s.y, special, vertical)) g.Slide = 2;
    if (right && !g.BlockedRight(s.x, s.y, special, vertical)) g.Slide = 1;
}

void VialoidGame::Turn(int p, bool clockwise) {
    TRuudukko& g = Grid(p);
    Current = &g;
    if (g.PieceActive == 0 || g.Settling == 1 || g.SpecialSpent == 1 || !HasSprite(6 + p)) return;
    plat::TDGCSprite& s = Spr(p);
    const int a = s.Animation();
    if (a == 42) return;
    if (a == 40 || a == 41) {
        // Firing sets animation 41, and OnAnimationEnd puts 40 back. Another shot therefore needs
        // both that animation and the last shot to be over.
        if (a == 41 || g.ShotFlying) return;
        Replay(8);
        SetAnim(p, 41);
        plat::TDGCSprite& shot = Spr(6 + p);
        shot.x = s.x + 5;
        shot.y = s.y + 8;
        shot.visible = true;
        shot.active = true;
        SetAnim(6 + p, 39);
        Replay(9);
        g.ShotFlying = 1;
        return;
    }
    if (!IsPieceShape(a)) return;
    // An upright piece needs a second column to lie down. Blocked on both sides it does not turn;
    // blocked on the right alone it first moves one column of 25 pixels to the left, though not
    // past LeftX. Each table entry below changes odd to even or back, so every turn switches
    // between upright and lying.
    if (a & 1) {
        const bool r = g.BlockedRight(s.x, s.y, false, true);
        if (r && g.BlockedLeft(s.x, s.y, false, true)) return;
        if (r) s.x = std::max(s.x - 25, int(g.LeftX));
    }
    static constexpr int kCw[18] = {1, 0, 3, 2, 5, 4, 7, 8, 9, 6, 11, 12, 13, 10, 15, 16, 17, 14};
    static constexpr int kAcw[18] = {1, 0, 3, 2, 5, 4, 9, 6, 7, 8, 13, 10, 11, 12, 17, 14, 15, 16};
    Replay(5);
    const int n = clockwise ? kCw[a] : kAcw[a];
    SetAnim(p, n);
    // A lying piece is two columns wide, so it is held one column short of RightX. The slide is
    // cancelled too, or its remaining steps would carry the piece on from there.
    if (!(n & 1) && s.x >= g.RightX - 25) {
        g.Slide = 0;
        g.SlideOffset = 0;
        s.x = g.RightX - 25;
    }
}

void VialoidGame::ResolveLanding(int p) {
    TRuudukko& g = Grid(p);
    Current = &g;
    if (g.PieceActive == 0) return;
    const LandingResult r = g.LandingCell(View(p), View(6 + p));
    switch (r.kind) {
    case Landing::TopOut:
        if (OnePlayer) {
            PaintTextScreen(SmallBox, 25, 1);
            GridA.SpeedUpSeconds = 0;
        } else {
            EndGameOrRound(p);
        }
        return;
    case Landing::Discard: SpawnPiece(p); return;
    case Landing::SpecialAt: {
        const int a = Spr(p).Animation();
        // The special acts on the cell one row below the reported one. That cell can lie outside
        // the grid, hence the Inside tests.
        const int c = r.column, row = r.row + 1;
        const bool target = TRuudukko::Inside(c, row) && g.CellTarget(c, row) != 0;
        if (a != 42) {
            if (target) {
                Replay(11);
                g.SetCellMark(c, row, g.CellColour(c, row));
                ClearMarked(p);
            } else {
                Replay(10);
            }
        } else if (!target) {
            if (TRuudukko::Inside(c, row)) g.PurgeColour(g.CellColour(c, row));
            // PieceActive is still 1 during this call, so ClearMarked does not start the settling
            // itself. Clearing the flag first would run SettleStep twice, and the first block
            // taken off the background would be lost from view.
            ClearMarked(p);
            StartSettling();
            g.PieceActive = 0;
            Replay(7);
        }
        return;
    }
    case Landing::Placed:
        if (r.hideSprite) Spr(p).visible = false;
        g.PieceActive = 0;
        Replay(6);
        // From here on the landed piece is part of the background, and later pieces collide with
        // it there.
        BackgroundSurface.Draw(r.x, r.y, false, Img(Spr(p).Animation()));
        break;
    case Landing::NotResting: break;
    }
    if (g.MarkRuns()) ClearMarked(p);
    else if (g.PieceActive == 0) SpawnPiece(p);
}

void VialoidGame::ClearMarked(int p) {
    TRuudukko& g = Grid(p);
    Current = &g;
    // Turns the remaining half of a split piece into a single block, in the grid and on the
    // background alike, so that it can drop by itself. Marked cells are left out because this same
    // pass removes them.
    auto loosen = [&](int c, int r) {
        TCell& cell = g.Cell(c, r);
        if (cell.Mark) return;
        const uint8_t sh = LooseShape(cell.Colour);
        BackgroundSurface.Draw(cell.X, cell.Y, false, Img(sh));
        cell.Shape = sh;
    };
    for (int c = 1; c <= kColumns; ++c)
        for (int r = 1; r <= kRows; ++r) {
            TCell& cell = g.Cell(c, r);
            if (!cell.Mark) continue;
            BackgroundSurface.FillRect(plat::Rect8{cell.X - 1, r == 1 ? 0 : cell.Y - 1, cell.X + 25, cell.Y + 25}, 0);
            if (c >= 2) {
                const TCell& left = g.Cell(c - 1, r);
                if (IsHorizontalPiece(left.Shape) && left.Target == 0) loosen(c - 1, r);
            }
            if (r <= 18 && IsVerticalPiece(cell.Shape) && g.Cell(c, r + 1).Colour) loosen(c, r + 1);
            if (r >= 2) {
                const TCell& up = g.Cell(c, r - 1);
                if (up.Colour && up.Colour != cell.Colour && IsVerticalPiece(up.Shape)) loosen(c, r - 1);
            }
            // Looks along the row for the right half of a lying piece whose other half goes. The
            // walk passes cells of the same colour and stops at a gap, a target, the lower half of
            // an upright piece or a shape below 18, where another piece begins.
            for (int k = 1; c + k <= kColumns; ++k) {
                const TCell& rc = g.Cell(c + k, r);
                const bool lower = r >= 2 && IsVerticalPiece(g.Cell(c + k, r - 1).Shape);
                if (!rc.Colour || rc.Shape < 18 || rc.Target || lower) break;
                if (rc.Colour != cell.Colour) loosen(c + k, r);
            }
            // The cell is emptied before the rest, but Mark is kept in a copy: it is the colour
            // from 1 to 3 and picks the animations and the counter.
            cell.Shape = kNoShape;
            cell.Colour = 0;
            const int mark = cell.Mark;
            if (!cell.Target) {
                Replay(7);
                Sprites.AddStatic(5, cell.X, 20 + mark, cell.Y);
                Score += 10;
            } else {
                StopSnd(20);
                Freq(18, 20000 + rnd_.Next(8000));
                Replay(18);
                SetAnim(cell.Target - 1, 29 + mark);
                --g.TargetCount[size_t(mark - 1)];
                if (OnePlayer) {
                    SetAnim(mark, 32 + mark);
                    static constexpr int kPos[3][2] = {{86, 389}, {46, 449}, {124, 449}};
                    DrawText(lib_, kPos[mark - 1][0], kPos[mark - 1][1], BackgroundSurface, false, false,
                             TwoDigits(g.TargetCount[size_t(mark - 1)]));
                }
                if (HasSprite(p) && Spr(p).Animation() < 39) ++g.ClearCount;
                cell.Target = 0;
                g.SpeedUpSeconds += 5;
                // ClearCount is 2 after a normal piece's first target and 3 after its second, so
                // only the first one slows the fall, and not below StartSpeed.
                if (g.Speed > g.StartSpeed && g.ClearCount < 3) {
                    Replay(16);
                    --g.Speed;
                }
                // Happens once per grid: above level 14, with fewer than 40 targets left, the
                // lowest speed goes up by one and Speed is lifted to it if needed.
                if (Level > 14 && !g.BoostDone && g.TargetsLeft() < 40) {
                    Replay(15);
                    Replay(20);
                    ++g.StartSpeed;
                    if (g.Speed < g.StartSpeed) g.Speed = g.StartSpeed;
                    g.BoostDone = 1;
                }
                // The third target of one piece takes ClearCount to 4 and earns a special, 100 or
                // 150, unless a special or garbage is already waiting.
                if (g.ClearCount > 3 && g.NextPiece < 100) g.NextPiece = rnd_.Next(100) % 2 ? 100 : 150;
                if (g.SpeedUpSeconds > SpeedUpInterval) g.SpeedUpSeconds = SpeedUpInterval;
                if (OnePlayer) {
                    // Targets of one piece are worth more and more: 60 for the first, 90 for the
                    // second and 120 for the third.
                    Score += 30 * g.ClearCount;
                    DrawText(lib_, 566, 380, BackgroundSurface, false, false, std::to_string(g.Speed));
                    DrawText(lib_, 571, 426, BackgroundSurface, false, false, TwoDigits(g.SpeedUpSeconds));
                }
            }
            cell.Mark = 0;
        }
    if (OnePlayer) DrawText(lib_, 109, 41, BackgroundSurface, false, false, std::to_string(Score));
    // A special that is still falling keeps PieceActive at 1, and its sprite is then not free for
    // settling.
    if (g.PieceActive == 0 && g.Settling == 0 && g.ShotFlying == 0) StartSettling();
}

// Works on Current instead of a parameter, so callers must have set it. Result 4 means that
// nothing is left to drop. Otherwise the block is wiped from the background and the player's own
// piece sprite takes over its fall, which is why no piece may be active meanwhile.
void VialoidGame::StartSettling() {
    TRuudukko& g = *Current;
    const int p = &g == &GridA ? 0 : 1;
    const SettleResult r = g.SettleStep();
    if (r.result == 4) {
        g.Settling = 0;
        return;
    }
    plat::Rect8 e = r.erase;
    e.top = std::max(e.top, 0);
    e.bottom = std::max(e.bottom, 0);
    BackgroundSurface.FillRect(e, 0);
    if (HasSprite(p)) {
        Spr(p).x = r.sprite.x;
        Spr(p).y = r.sprite.y;
        SetAnim(p, r.sprite.anim);
        Spr(p).visible = true;
    }
    g.Settling = 1;
    g.DropOffset = 0;
}

void VialoidGame::SettleFrame(int p) {
    TRuudukko& g = Grid(p);
    Current = &g;
    plat::TDGCSprite& s = Spr(p);
    s.y += 5;
    g.DropOffset += 5;
    if (g.DropOffset < 25) return;
    // Five steps of 5 make one row of 25; anything beyond that is taken back so the block is drawn
    // exactly on its row.
    s.y -= g.DropOffset - 25;
    g.DropOffset = 0;
    const int a = s.Animation();
    if (a <= 17) BackgroundSurface.Draw(s.x, s.y, false, Img(a));
    else if (a >= 24 && a <= 26) BackgroundSurface.Draw(s.x, s.y, false, Img(a == 24 ? 18 : a == 25 ? 29 : 40));
    StartSettling();
    if (g.Settling == 1) return;
    if (g.MarkRuns()) ClearMarked(p);
    // ClearMarked may have started another round of settling. SpawnPiece then returns at its
    // Settling test, and this method asks again when that round is over, so chains run to their
    // end before a new piece comes.
    if (g.PieceActive == 0) SpawnPiece(p);
}

void VialoidGame::OnAnimationEnd(int index) {
    plat::TDGCSprite& s = Spr(index);
    const int id = s.id;
    if (id == 0 || (id == 1 && !OnePlayer)) {
        // Puts a special that has just fired back to 40, ready for another shot.
        Sprites.SetAnimation(index, 40);
        return;
    }
    if (id >= 1 && id <= 3) {
        if (GridA.TargetCount[size_t(id - 1)] > 0) {
            Sprites.SetAnimation(index, 17 + id);
        } else {
            Replay(19);
            s.visible = false;
            s.active = false;
            static constexpr int kBox[3][2] = {{57, 344}, {19, 406}, {96, 406}};
            BurstSparkles(kBox[id - 1][0], kBox[id - 1][0] + 20, id, 10, kBox[id - 1][1] + 20, kBox[id - 1][1]);
        }
        return;
    }
    if (id == 6 || id == 7) {
        // The shot sprite is hidden but not given up, since Turn shows the same one again.
        s.visible = false;
        return;
    }
    s.visible = false;
    s.active = false;
    if (GameState != 1) return;
    // Play goes on from here when a clearing effect ends and nothing is left to settle. SpawnPiece
    // can itself end the match, so GameState is tested again before the checks for spent specials.
    if (GridA.PieceActive == 0 && GridA.Settling == 0) SpawnPiece(0);
    if (!OnePlayer && GridB.PieceActive == 0 && GridB.Settling == 0) SpawnPiece(1);
    if (GridA.SpecialSpent && !GridA.ShotFlying && GameState == 1) SpawnPiece(0);
    if (!OnePlayer && GridB.SpecialSpent && !GridB.ShotFlying && GameState == 1) SpawnPiece(1);
}

}  // namespace vialoid
