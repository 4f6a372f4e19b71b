/*
 * Draws the numbered pictures as 8-bit surfaces of palette indexes and builds the palette they
 * refer to. MakeImages fills a list indexed by picture number, calling small painters for pieces,
 * creatures, sparks, frames and text. The painters choose a pixel as a ramp base plus a brightness
 * through Shade, so MakePalette has to lay its ramps at the same bases or the pictures change
 * colour. Text is first drawn by Qt into a mask and then copied in ramp shades. No state is kept
 * between calls and no random numbers are used.
 */
#include "Art.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>

namespace vialoid::art {

namespace {

using plat::Surface8;

// The last ramp has 30 shades (226..255).
int Shade(int ramp, double t) { return std::min(255, ramp + std::clamp(int(std::lround(t * 31.0)), 0, 31)); }
// Colours are numbered 1 to 3 by the callers; any other number, 0 included, ends up as Blue
// instead of failing.
int RampOfColour(int k) { return k == 1 ? Red : k == 2 ? Yellow : Blue; }

// A mask of text drawn with a system font (white on black, no smoothing).
QImage TextMask(const QString& text, int pixelSize, bool bold, bool italic, bool serif = false) {
    QFont f(serif ? "DejaVu Serif" : "DejaVu Sans");
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    // The users of the mask take any non-zero pixel as full ink, so smoothed edges would come out
    // as fat, ragged letters.
    f.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics fm(f);
    // Two spare columns on each side leave room for slanted letters that lean past their advance.
    // The floor of 1 keeps the image valid for any width.
    const int w = std::max(1, fm.horizontalAdvance(text) + 4), h = fm.height() + 2;
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(0);
    QPainter p(&img);
    p.setFont(f);
    p.setPen(Qt::white);
    // The baseline sits at ascent + 1. FontSheet computes the same sum to line up its letters, so
    // the two must change together.
    p.drawText(2, fm.ascent() + 1, text);
    // Painting is finished before the image is handed over, so no painter is still active on it
    // when it is returned.
    p.end();
    return img;
}

// Copies a mask into a surface at (x, y), shaded top to bottom in a ramp, with a dark outline.
void StampMask(Surface8& s, const QImage& m, int x, int y, int ramp, int outline) {
    // Ink that falls outside the surface is dropped pixel by pixel, so a text wider than its
    // surface is cut off rather than refused.
    for (int my = 0; my < m.height(); ++my)
        for (int mx = 0; mx < m.width(); ++mx) {
            if (!m.constScanLine(my)[mx]) continue;
            const int sx = x + mx, sy = y + my;
            if (sx < 0 || sy < 0 || sx >= s.Width() || sy >= s.Height()) continue;
            // The top row gets brightness 1.0 and the bottom row just over 0.45. Halfway down it
            // is 0.725, which Shade turns into shade 22 of the ramp.
            s.Set(sx, sy, uint8_t(Shade(ramp, 0.45 + 0.55 * (1.0 - double(my) / m.height()))));
            // The outline is a finished palette index, not a ramp, and 0 turns it off. It only
            // fills neighbours that still hold 0, so it never covers ink already drawn; ink that
            // comes later overwrites it because the Set above is unconditional.
            if (outline)
                for (int d = 0; d < 4; ++d) {
                    static constexpr int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
                    const int ox = sx + dx[d], oy = sy + dy[d];
                    if (ox >= 0 && oy >= 0 && ox < s.Width() && oy < s.Height() && s.At(ox, oy) == 0)
                        s.Set(ox, oy, uint8_t(outline));
                }
        }
}

// One half of a piece: a shaded square, opaque to its edges. roundSide (0 right,
// 1 left, 2 top, 3 bottom, -1 none) is the outer end, darkened toward its corners.
void DrawHalf(Surface8& s, int x0, int y0, int colour, int roundSide) {
    const int ramp = RampOfColour(colour);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            // The light falls from the upper left: brightness peaks at pixel (9, 8) and drops with
            // the distance from there.
            const double dx = (x - 9.0) / 14.0, dy = (y - 8.0) / 14.0;
            double t = 0.95 - 0.55 * std::sqrt(dx * dx + dy * dy);
            const bool edge = x == 0 || y == 0 || x == 23 || y == 23;
            if (roundSide >= 0) {
                // The distance is taken from the middle of the side opposite the round end, so the
                // outer corners lie farthest away. For roundSide 0 that point is (0, 12): pixel
                // (20, 2) is about 22.6 away and darkens, while (20, 12) is 20.5 away and does
                // not.
                const double ex = roundSide == 0 ? 0.0 : roundSide == 1 ? 24.0 : 12.0;
                const double ey = roundSide == 2 ? 24.0 : roundSide == 3 ? 0.0 : 12.0;
                if (std::hypot(x + 0.5 - ex, y + 0.5 - ey) > 22) t -= 0.35;
            }
            // The border has a fixed dark shade that overrides the light and the rounding, so
            // neighbouring halves stay apart to the eye.
            s.Set(x0 + x, y0 + y, uint8_t(Shade(ramp, edge ? 0.15 : t)));
        }
    // Three near-white pixels make the glint. They come last because the loop above would paint
    // over them.
    s.Set(x0 + 6, y0 + 5, uint8_t(Shade(Grey, 1.0)));
    s.Set(x0 + 7, y0 + 5, uint8_t(Shade(Grey, 0.9)));
    s.Set(x0 + 6, y0 + 6, uint8_t(Shade(Grey, 0.9)));
}

// Shape is 0..17 and indexes the tables unchecked. Bit 0 means upright; the other bits choose the
// colour pair, so 6 and 7 are both colours 1 and 2, lying and standing. The first colour is the
// left or top half.
Surface8 Piece(int shape) {
    static constexpr int kFirst[18] = {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 1, 1};
    static constexpr int kSecond[18] = {1, 1, 2, 2, 3, 3, 2, 2, 1, 1, 3, 3, 2, 2, 1, 1, 3, 3};
    const bool vertical = shape & 1;
    // The long side is 24 + 1 + 24 = 49: the halves take 0..23 and 25..48, and pixel 24 between
    // them is left for the joint.
    Surface8 s(vertical ? 24 : 49, vertical ? 49 : 24);
    DrawHalf(s, 0, 0, kFirst[shape], vertical ? 2 : 1);
    DrawHalf(s, vertical ? 0 : 25, vertical ? 25 : 0, kSecond[shape], vertical ? 3 : 0);
    // the joint between the halves
    for (int i = 8; i < 16; ++i) {
        if (vertical) s.Set(i, 24, uint8_t(Shade(Grey, 0.6)));
        else s.Set(24, i, uint8_t(Shade(Grey, 0.6)));
    }
    return s;
}

// A burst of sparks of a colour; f 0..1 how far it has spread.
Surface8 Sparkle(int colour, double f, int size = 24) {
    Surface8 s(size, size);
    const int ramp = RampOfColour(colour);
    // With an even size the centre lies between two pixels, at 11.5 for 24, which keeps the rays
    // balanced on both sides.
    const double c = (size - 1) / 2.0;
    for (int ray = 0; ray < 8; ++ray) {
        const double a = ray * M_PI / 4 + f * 0.8;
        // Each ray is a stretch that moves outward and is cut at the border. For size 24 it runs
        // from 0 to 5.75 at f = 0, and from 6.9 to 11.5 at f = 1.
        const double r0 = f * c * 0.6, r1 = std::min(c, r0 + c * 0.5);
        for (double r = r0; r <= r1; r += 0.5) {
            const int x = int(std::lround(c + r * std::cos(a))), y = int(std::lround(c + r * std::sin(a)));
            if (x >= 0 && y >= 0 && x < size && y < size) s.Set(x, y, uint8_t(Shade(ramp, 1.0 - 0.5 * f)));
        }
    }
    // The white core shrinks from a 7 x 7 square at f = 0 to a single pixel at f = 1; it does not
    // vanish entirely.
    const int core = int(std::lround((1.0 - f) * 3));
    for (int y = -core; y <= core; ++y)
        for (int x = -core; x <= core; ++x) s.Set(int(c) + x, int(c) + y, uint8_t(Shade(Grey, 1.0)));
    return s;
}

// A half shrinking away: frame 0 is the whole loose half.
Surface8 Vanish(int colour, int frame) {
    if (frame == 0) {
        Surface8 s(24, 24);
        DrawHalf(s, 0, 0, colour, -1);
        return s;
    }
    // Frames 4..10 are sparks with f from 1/7 to 1, so the burst is fully spread exactly in the
    // last of the 11 frames.
    if (frame >= 4) return Sparkle(colour, (frame - 3) / 7.0);
    Surface8 s(24, 24);
    // Frames 1, 2 and 3 leave squares 18, 12 and 6 pixels wide. The (x + y) % 2 below adds a
    // checker pattern, so frame 3 mixes brightness 0.4 and 0.6.
    const int inset = frame * 3;
    const int ramp = RampOfColour(colour);
    for (int y = inset; y < 24 - inset; ++y)
        for (int x = inset; x < 24 - inset; ++x)
            s.Set(x, y, uint8_t(Shade(ramp, 1.0 - 0.2 * frame + 0.2 * ((x + y) % 2))));
    return s;
}

// A round creature: pulse 0..1, eyes look (-1..1), mood: 0 idle, 1 hit (squashed), 2 dying (fading).
Surface8 Creature(int colour, int size, double pulse, double look, int mood, double amount) {
    Surface8 s(size, size);
    const int ramp = RampOfColour(colour);
    const double c = (size - 1) / 2.0;
    // The pulse widens the body while flattening it: for size 36 the radii go from 13.65 each to
    // 15.75 across and 12.6 down.
    double rx = c * (0.78 + 0.12 * pulse), ry = c * (0.78 - 0.06 * pulse);
    // A hit replaces the pulse radii instead of scaling them, so the pulse then only turns the
    // spikes.
    if (mood == 1) { rx = c * (0.9 + 0.08 * amount); ry = c * (0.9 - 0.35 * amount); }
    // Even at amount 1 a dying body keeps 40 % of its radii, so the divisions by rx and ry below
    // stay away from zero.
    if (mood == 2) { rx *= 1.0 - 0.6 * amount; ry *= 1.0 - 0.6 * amount; }
    // The centre sinks as the body flattens, which keeps its foot almost still: the bottom edge
    // moves only from 1.9c to 1.85c as amount goes from 0 to 1.
    const double cy = mood == 1 ? c + c * 0.3 * amount : c;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = (x - c) / rx, dy = (y - cy) / ry;
            const double d = dx * dx + dy * dy;
            // spikes round the body
            const double ang = std::atan2(y - cy, x - c);
            // The cosine peaks eight times round the circle, giving eight spikes of up to 18 % of
            // the radius; the pulse turns them slightly. As d is a squared distance, the test
            // below squares this factor too.
            const double spike = 1.0 + 0.18 * std::max(0.0, std::cos(8 * ang + pulse * 2));
            if (d <= 1.0) {
                // Brightness falls toward the rim and also toward the bottom: 0.875 in the centre,
                // 0.4 at the top edge and 0.15 at the bottom edge.
                s.Set(x, y, uint8_t(Shade(ramp, 1.0 - 0.6 * d - 0.25 * (dy + 1) / 2)));
            } else if (d <= spike * spike && mood != 2) {
                s.Set(x, y, uint8_t(Shade(ramp, 0.35)));
            }
        }
    // A dying creature loses its face once amount reaches 0.6, when the body is too small to carry
    // it.
    if (mood != 2 || amount < 0.6) {
        const int ex = int(std::lround(c * 0.45)), ey = int(std::lround(cy - ry * 0.2));
        const int er = std::max(1, size / 10);
        for (int side = -1; side <= 1; side += 2) {
            const int cxp = int(std::lround(c + side * ex));
            for (int y = -er; y <= er; ++y)
                for (int x = -er; x <= er; ++x)
                    if (x * x + y * y <= er * er) {
                        const int px = cxp + x, py = ey + y;
                        if (px >= 0 && py >= 0 && px < size && py < size) s.Set(px, py, uint8_t(Shade(Grey, 1.0)));
                    }
            // The pupil stays within the white of the eye. For size 36 the eye radius is 3 and a
            // look of 1 gives 2.5, rounded to 3, which is just the rim.
            const int pup = cxp + int(std::lround(look * (er - 1 + 0.5))), puy = ey + (mood == 1 ? 1 : 0);
            if (pup >= 0 && puy >= 0 && pup < size && puy < size) s.Set(pup, puy, uint8_t(Shade(Grey, 0.0)));
        }
        // mouth
        const int my = int(std::lround(cy + ry * 0.45));
        // The mouth bends into a smile: the middle pixels lie one row lower than those two or more
        // away from it. A hit creature gets a straight line.
        for (int x = -size / 8; x <= size / 8; ++x) {
            const int px = int(c) + x;
            const int py = my + (mood == 1 ? 0 : int(std::lround(-std::abs(x) * 0.3 + 1)));
            if (px >= 0 && py >= 0 && px < size && py < size) s.Set(px, py, uint8_t(Shade(ramp, 0.05)));
        }
    }
    return s;
}

// Two halves of 28 pixels start at x 0 and 30, leaving a gap of two columns between them.
Surface8 Preview(int first, int second) {
    Surface8 s(58, 28);
    for (int half = 0; half < 2; ++half) {
        const int ramp = RampOfColour(half ? second : first);
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 28; ++x) {
                const double dx = (x - 13.5) / 14.0, dy = (y - 13.5) / 14.0;
                const double edgeX = half ? dx : -dx;
                // Only the outward side counts the horizontal distance, so the outer ends are
                // round and the inner ends stay square.
                const double d = edgeX > 0 ? dx * dx + dy * dy : dy * dy;
                if (d > 1.0) continue;
                s.Set(half * 30 + x, y, uint8_t(Shade(ramp, 0.95 - 0.6 * d)));
            }
    }
    return s;
}

// The sheet is 36 cells of 12 pixels wide and two rows of 14 high. A character's place in row0 or
// row1 is its cell number, so reordering either string moves the letters for whoever reads the
// sheet.
Surface8 FontSheet() {
    Surface8 s(432, 28);
    const QString row0 = "0123456789abcdefghijklmnopqrstuvwxyz";
    const QString row1 = QString::fromUtf8("åäöüàâéèêï.,:-@<>|!^/~'()");
    auto put = [&](const QString& chars, int row) {
        for (int i = 0; i < chars.size(); ++i) {
            const QImage m = TextMask(chars.mid(i, 1), 13, true, false);
            Surface8 cell(12, 14);
            // centre the glyph's ink in its 12 x 14 cell
            int minx = m.width(), maxx = -1, miny = m.height(), maxy = -1;
            for (int y = 0; y < m.height(); ++y)
                for (int x = 0; x < m.width(); ++x)
                    if (m.constScanLine(y)[x]) {
                        minx = std::min(minx, x);
                        maxx = std::max(maxx, x);
                        miny = std::min(miny, y);
                        maxy = std::max(maxy, y);
                    }
            // A character without ink has no box to centre; its cell on the sheet is left
            // untouched.
            if (maxx < 0) continue;
            // This must be the font TextMask was given above, DejaVu Sans bold at 13 pixels, or
            // the baseline found here would not match the mask.
            const QFontMetrics fm([] { QFont f("DejaVu Sans"); f.setPixelSize(13); f.setBold(true); return f; }());
            const int base = fm.ascent() + 1;
            // Only the horizontal place follows the ink: columns 3..9 are 7 wide, so they move to
            // 2..8. Vertically the baselines are put on row 11 in every cell, so that letters such
            // as g keep their descent.
            const int ox = (12 - (maxx - minx + 1)) / 2 - minx;
            const int oy = 11 - base;
            for (int y = 0; y < m.height(); ++y)
                for (int x = 0; x < m.width(); ++x) {
                    const int cx = x + ox, cy = y + oy;
                    // Ink outside the cell is cut off here, which keeps a wide glyph out of its
                    // neighbour's cell.
                    if (m.constScanLine(y)[x] && cx >= 0 && cy >= 0 && cx < 12 && cy < 14)
                        cell.Set(cx, cy, uint8_t(Shade(Gold, 1.0 - cy / 16.0)));
                }
            s.Draw(12 * i, 14 * row, false, cell);
        }
    };
    put(row0, 0);
    put(row1, 1);
    return s;
}

// Four frame styles: corner tiles in columns 9(s-1)..9s, edge strips at x 35+s and rows s-1 of x 40..48.
Surface8 FrameSheet() {
    Surface8 s(50, 36);
    static constexpr int kRamp[4] = {Cyan, Green, Purple, Gold};
    for (int st = 0; st < 4; ++st) {
        const int ramp = kRamp[st];
        // The profile across an edge is symmetric about its middle pixel 4, from 0.2 at the rims
        // to 1.0.
        auto band = [&](int across) { return uint8_t(Shade(ramp, across == 4 ? 1.0 : across == 3 || across == 5 ? 0.7 : across == 2 || across == 6 ? 0.45 : 0.2)); };
        for (int corner = 0; corner < 4; ++corner)
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 9; ++x) {
                    // The larger of the two distances gives square rings, from 1.0 in the middle
                    // to 0.28 at the tile's border.
                    const int d = std::max(std::abs(x - 4), std::abs(y - 4));
                    s.Set(9 * st + x, 9 * corner + y, uint8_t(Shade(ramp, 1.0 - d * 0.18)));
                }
        // Each edge strip is one pixel long and nine across, once upright and once lying, with the
        // same profile.
        for (int y = 0; y < 9; ++y) s.Set(36 + st, y, band(y));
        for (int x = 0; x < 9; ++x) s.Set(40 + x, st, band(x));
    }
    return s;
}

// The text is centred. One wider than 440 pixels starts at the left border instead and loses its
// right end in StampMask.
Surface8 Logo(const QString& text) {
    Surface8 s(440, 150);
    const QImage m = TextMask(text, 92, true, true, true);
    const int x0 = (440 - m.width()) / 2;
    StampMask(s, m, std::max(0, x0), 10, Gold, Shade(Red, 0.3));
    // a row of pills under the name
    for (int i = 0; i < 6; ++i) {
        // For i 0..5 this gives shapes 0, 8, 4, 12, 8 and 16. They are all even, so every pill
        // lies flat, 49 pixels wide in steps of 62.
        Surface8 p = Piece(i * 2 + (i % 2 ? 6 : 0) % 18);
        s.Draw(40 + i * 62, 120, true, p);
    }
    return s;
}

// The surface grows with the text, so text pictures differ in width. The minimum height of 18
// keeps room for the mark, which reaches row 13.
Surface8 PictureText(const std::string& utf8) {
    const QImage m = TextMask(QString::fromUtf8(utf8.c_str()), 14, true, true, true);
    Surface8 s(m.width() + 22, std::max(18, m.height() + 2));
    // a pill mark in front of every picture text
    for (int y = 4; y < 14; ++y)
        for (int x = 1; x < 17; ++x) s.Set(x, y, uint8_t(Shade(x < 9 ? Red : Blue, 0.9 - 0.05 * std::abs(y - 8))));
    StampMask(s, m, 20, 0, Cyan, 0);
    return s;
}

// Frame 0 is the gun at rest; frames from 1 up add flashes in the lowest six rows.
Surface8 Gun(int frame) {
    Surface8 s(24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool barrel = x >= 9 && x <= 14 && y >= 12;
            const bool body = y < 14 && std::abs(x - 11.5) < 11 - y * 0.3;
            // Barrel and body overlap in rows 12 and 13, where the barrel's colour wins.
            if (barrel || body) s.Set(x, y, uint8_t(Shade(barrel ? Grey : Green, barrel ? 0.7 - 0.02 * y : 0.9 - 0.04 * y)));
        }
    if (frame > 0)
        for (int y = 18; y < 24; ++y)
            for (int x = 8; x < 16; ++x)
                if ((x + y + frame) % 3 == 0) s.Set(x, y, uint8_t(Shade(Gold, 1.0)));
    return s;
}

// An ellipse covering rows 5 to 19 carries two-row bands of gold and red that climb one row per
// frame. They repeat every four frames, so frame 4 equals frame 0.
Surface8 Shot(int frame) {
    Surface8 s(14, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 14; ++x) {
            const double d = std::hypot((x - 6.5) / 4.0, (y - 12.0) / 8.0);
            if (d < 1.0) s.Set(x, y, uint8_t(Shade((y + frame) % 4 < 2 ? Gold : Red, 1.0 - d * 0.5)));
        }
    return s;
}

Surface8 FinalPicture() {
    Surface8 s(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const double r = std::hypot(x - 160.0, y - 120.0);
            const double a = std::atan2(y - 120.0, x - 160.0);
            // The circle is cut into 24 sectors whose three colours take turns. An angle of
            // exactly pi gives 24, and 24 % 3 is 0 like the first sector, so no seam shows there.
            const int ray = int((a + M_PI) / (2 * M_PI) * 24) % 3;
            s.Set(x, y, uint8_t(Shade(ray == 0 ? Purple : ray == 1 ? Blue : Cyan, 0.2 + 0.5 * std::fmod(r / 40.0, 1.0))));
        }
    return s;
}

// Numbers without a text of their own, such as 248 or 271 to 284, fall to the default, so
// MakeImages can ask for the whole range without gaps.
const char* PictureTextOf(int n) {
    switch (n) {
    case 237: return "volume";
    case 238: return "effects are on";
    case 239: return "effects are off";
    case 240: return "esc goes back";
    case 241: return "press enter";
    case 242: return "two player game controls";
    case 243: return "pause";
    case 244: return "continue";
    case 245: return "end current game";
    case 246: return "return to windows";
    case 247: return "start game";
    case 249: return "best scores";
    case 250: return "settings";
    case 251: return "level";
    case 252: return "speed";
    case 253: return "   -  wins  -   ";
    case 254: return "round";
    case 255: return "press enter to start game";
    case 256: return "sounds";
    case 257: return "controls";
    case 258: return "about vialoid";
    case 261: return "enter - next page";
    case 262: return "level completed";
    case 263: return "end of round";
    case 264: return "1 player";
    case 265: return "2 players";
    case 266: return "rounds to win";
    case 267: return "enter your name";
    case 268: return "congratulations !";
    case 269: return "you just passed level 25";
    case 270: return "you are a true champion of this game !";
    case 285: return "you just passed level 20";
    case 286: return "there is still 5 more levels to go";
    case 287: return "good luck...";
    case 288: return "congratulations player";
    case 289: return "you are a winner !";
    case 290: return "game over !";
    case 291: return "score";
    case 292: return "best";
    case 293: return "level";
    case 294: return "next";
    case 295: return "speed";
    case 296: return "next speed";
    case 297: return "seconds";
    case 306: return "language";
    case 307: return "pictures";
    case 309: return "single player game controls";
    case 310: return "arrow < - moves left";
    case 311: return "arrow > - moves right";
    case 312: return "arrow | - drops faster";
    case 313: return "control - turns anticlockwise";
    case 314: return "space - turns clockwise";
    case 315: return "esc - pause";
    case 317: return "two player game controls - press enter";
    case 318: return "turn";
    case 319: return "turn";
    case 320: return "player 1:";
    case 321: return "player 2:";
    case 322: return "x - left - arrow <";
    case 323: return "v - right - arrow >";
    case 324: return "c - drop - arrow |";
    case 325: return "q - turn - control";
    case 326: return "w - turn - space";
    case 328: return "other key commands - press enter";
    case 329: return "other key commands";
    case 331: return "f5 - volume down";
    case 332: return "f6 - volume up";
    case 333: return "f7 - sound effects on-off";
    case 334: return "f8 - show next on-off";
    case 335: return "- -";
    case 336: return "- -";
    case 337: return "f11 - capture screen to 1.bmp";
    case 338: return "f12 - frame rate on-off";
    default: return "vialoid";
    }
}

}  // namespace

plat::Palette8 MakePalette() {
    plat::Palette8 p{};
    p[0] = {0, 0, 0};
    p[1] = {24, 34, 70};
    auto ramp = [&](int base, int r, int g, int b) {
        // Seven ramps of 32 fill indexes 2..225. Cyan starts at 226 and the second condition stops
        // it after 30 shades, at the end of the palette.
        for (int i = 0; i < 32 && base + i < 256; ++i) {
            const double t = i / 31.0;
            // dark shade to full colour, the top shades lighten toward white
            const double w = std::max(0.0, (t - 0.75) / 0.25) * 0.6;
            // For the red channel of Red, 235, the darkest shade is 35. The brightest is 235 * 0.4
            // + 255 * 0.6 = 247.
            auto ch = [&](int c) { return uint8_t(std::clamp(int(std::lround(c * (0.15 + 0.85 * t) * (1 - w) + 255 * w)), 0, 255)); };
            p[size_t(base + i)] = {ch(r), ch(g), ch(b)};
        }
    };
    ramp(Grey, 220, 220, 230);
    ramp(Red, 235, 40, 50);
    ramp(Yellow, 245, 215, 40);
    ramp(Blue, 50, 110, 245);
    ramp(Green, 60, 220, 90);
    ramp(Purple, 190, 70, 230);
    ramp(Gold, 250, 170, 40);
    ramp(Cyan, 40, 220, 230);
    return p;
}

// The picture number is the index, and the blocks below fill 0..338 without a gap. Lengthening one
// animation would overwrite the next block, so later numbers and kImages have to move with it.
std::vector<Surface8> MakeImages() {
    std::vector<Surface8> img(kImages);
    for (int i = 0; i < 18; ++i) img[size_t(i)] = Piece(i);
    for (int k = 1; k <= 3; ++k)
        for (int f = 0; f < 11; ++f) img[size_t(18 + 11 * (k - 1) + f)] = Vanish(k, f);
    img[51] = FrameSheet();
    img[52] = Logo("Vialoidi");
    img[168] = Logo("Vialoid");
    img[53] = Preview(3, 3);
    img[54] = Preview(2, 3);
    img[55] = Preview(1, 1);
    img[56] = Preview(3, 1);
    img[57] = Preview(1, 2);
    img[58] = Preview(2, 2);
    img[59] = FontSheet();
    for (int k = 1; k <= 3; ++k) {
        // Each colour takes 36 pictures: 11 idle and 7 hit at size 36, then 7 dying and 11 idle at
        // size 24. Colour 2 thus starts at 96.
        const int b = 60 + 36 * (k - 1);
        for (int f = 0; f < 11; ++f) img[size_t(b + f)] = Creature(k, 36, f / 10.0, std::sin(f * 0.6), 0, 0);
        for (int f = 0; f < 7; ++f) img[size_t(b + 11 + f)] = Creature(k, 36, 0.5, 0, 1, (f + 1) / 7.0);
        for (int f = 0; f < 7; ++f) img[size_t(b + 18 + f)] = Creature(k, 24, 0.5, 0, 2, (f + 1) / 8.0);
        for (int f = 0; f < 11; ++f) img[size_t(b + 25 + f)] = Creature(k, 24, f / 10.0, std::sin(f * 0.6), 0, 0);
    }
    for (int f = 0; f < 5; ++f) img[size_t(169 + f)] = Shot(f);
    img[174] = Gun(0);
    for (int f = 0; f < 4; ++f) img[size_t(175 + f)] = Gun(f + 1);
    img[179] = FinalPicture();
    for (int k = 1; k <= 3; ++k)
        for (int f = 0; f < 8; ++f) {
            Surface8 s = Creature(k, 36, 0.5, 0, 2, f / 10.0);
            Surface8 sp = Sparkle(k, f / 7.0, 36);
            // The body shrinks to 58 % of its radii over eight frames while the sparks spread over
            // it to their full width.
            s.Draw(0, 0, true, sp);
            img[size_t(180 + 8 * (k - 1) + f)] = s;
        }
    for (int k = 1; k <= 3; ++k)
        for (int f = 0; f < 11; ++f) {
            Surface8 s = Creature(k, 36, 1.0 - f / 10.0, f % 2 ? 1.0 : -1.0, 0, 0);
            // a hop: the body sits higher in the middle frames
            Surface8 hop(36, 36);
            // The lift is a half sine: 0 in frames 0 and 10, 5 pixels in frame 5. The shift needs
            // a second surface, since the creature is always painted in the middle of its own.
            hop.Draw(0, -int(std::lround(std::sin(f * M_PI / 10) * 5)), true, s);
            img[size_t(204 + 11 * (k - 1) + f)] = hop;
        }
    for (int n = 237; n <= 338; ++n) img[size_t(n)] = PictureText(PictureTextOf(n));
    return img;
}

}  // namespace vialoid::art
