/*
 * Builds a game's data files in memory: skin pictures, skin texts, sound effects, language files
 * and help pages. A palette from SkinLooks goes into the Make functions, which paint at fixed
 * pixel positions, and into SkinText, which names the picture files by the palette's prefix.
 * Whoever cuts rectangles from these pictures depends on those positions, so a shape moved here
 * has to move there too. Sounds are computed sample by sample, and texts come from constant
 * tables. The functions share no changing state and can be called in any order, but those drawing
 * text need Qt's application object to exist first.
 */
#include "Assets.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "Files.h"
#include "audio/WavFile.h"
#include "text/QtText.h"

namespace qw::assets {
namespace {
constexpr double kPi = 3.14159265358979323846;

// A new QImage holds undefined pixels, so the fill is required and not merely a background colour.
// RGB32 has no transparency: whatever a picture leaves unpainted shows this fill.
QImage Blank(int w, int h, QColor fill) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// The size is in pixels, so text fits its fixed cells whatever the screen's resolution.
// NoAntialias asks for letters without blended edge pixels, which keeps them in the one pen
// colour.
QFont Font(const char* face, int px, bool bold) {
    QFont f(face);
    f.setPixelSize(px);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// A raised button face with a bevel.
void Button(QPainter& p, QRect r, QColor face, bool lit) {
    // The dark shape goes down first and the face, 3 pixels smaller on each side, covers its
    // middle; what stays visible is the rim. The light line near the top completes the raised
    // look. The painter is left with a 2 pixel pen and the face as brush, so callers set their own
    // before drawing on.
    const QColor base = lit ? face.lighter(135) : face;
    p.setPen(Qt::NoPen);
    p.setBrush(base.darker(170));
    p.drawRoundedRect(r, 8, 8);
    p.setBrush(base);
    p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 6, 6);
    p.setPen(QPen(base.lighter(150), 2));
    p.drawLine(r.left() + 8, r.top() + 4, r.right() - 8, r.top() + 4);
}

// Pen and font stay changed afterwards. Shapes drawn next get an outline in the text colour unless
// the caller sets the pen again.
void Label(QPainter& p, QRect r, const QString& text, QColor colour, int px) {
    p.setPen(colour);
    p.setFont(Font("Liberation Sans", px, true));
    p.drawText(r, Qt::AlignCenter, text);
}
}  // namespace

// The values are matched to the look's members by position, so two neighbouring colours swapped by
// mistake would still compile. The title strings are UTF-8, as in "Palmarès", and MakeTitles
// decodes them as such.
std::vector<TSkinLook> SkinLooks() {
    return {
        {"Scoarching red.skn", "red", "Scoarching red", QColor(70, 8, 4), QColor(120, 24, 8), QColor(200, 60, 20),
         QColor(255, 200, 90), QColor(255, 240, 160), "Options", "Hall of Fame"},
        {"Deutsch.skn", "de", "Deutsch", QColor(24, 24, 28), QColor(48, 44, 40), QColor(196, 150, 20),
         QColor(240, 210, 60), QColor(230, 60, 40), "Optionen", "Bestenliste"},
        {"Francais.skn", "fr", "Francais", QColor(10, 24, 80), QColor(20, 44, 120), QColor(70, 110, 210),
         QColor(240, 240, 255), QColor(240, 80, 80), "Options", "Palmar\u00e8s"},
    };
}

QColor BrickColour(int colour) {
    static const QColor table[10] = {
        QColor(220, 40, 40),  QColor(40, 190, 60),  QColor(50, 90, 230),  QColor(240, 220, 40),
        QColor(200, 60, 210), QColor(40, 210, 220), QColor(250, 140, 20), QColor(130, 70, 200),
        QColor(230, 230, 230), QColor(140, 90, 40)};
    // Colours count from 1 and the table from 0. The clamp keeps a stray number inside the table:
    // 0 gives the first entry, 12 the tenth.
    return table[std::clamp(colour, 1, 10) - 1];
}

// One 100 x 100 tile of sixteen squares. The pattern repeats after 50 pixels, an even number of
// squares, so copies laid side by side continue the chequerboard without a break.
QImage MakeBackground(const TSkinLook& s) {
    QImage img = Blank(100, 100, s.Back1);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int y = 0; y < 100; y += 25)
        for (int x = 0; x < 100; x += 25) {
            // The sum of the coordinates in squares decides the colour: at x 25, y 50 it is 3,
            // odd, which takes Back2.
            p.setBrush(((x + y) / 25) % 2 ? s.Back2 : s.Back1.lighter(115));
            p.drawRect(x, y, 25, 25);
        }
    p.setPen(QPen(s.Back2.lighter(130), 1));
    p.drawLine(0, 0, 99, 0);
    p.drawLine(0, 0, 0, 99);
    return img;
}

// A grid of 30 pixel cells: the row is the colour less one, the column the state of the brick.
// Column 0 is plain, 1 to 4 carry an arrow and 5 is the darkened, crossed one. Colour 3 moving
// left is therefore the cell at x 90, y 60.
QImage MakeBricks(const TSkinLook& s) {
    QImage img = Blank(180, 300, s.Back1);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 6; ++c) {
            const QColor colour = BrickColour(r + 1);
            const QRect cell(30 * c, 30 * r, 30, 30);
            const QColor face = c == 5 ? colour.darker(180) : colour;
            p.setPen(Qt::NoPen);
            // Black fills the whole cell first, so the gap around the rounded brick is black and
            // not the skin's background.
            p.setBrush(Qt::black);
            p.drawRect(cell);
            p.setBrush(face.darker(150));
            p.drawRoundedRect(cell.adjusted(1, 1, -1, -1), 5, 5);
            p.setBrush(face);
            p.drawRoundedRect(cell.adjusted(3, 3, -3, -3), 4, 4);
            p.setBrush(face.lighter(140));
            p.drawEllipse(cell.left() + 7, cell.top() + 6, 6, 4);
            // QRectF gives the true middle, 15 in a 30 pixel cell; the integer QRect would round
            // it down to 14 and shift the symbols.
            const QPointF m = QRectF(cell).center();
            if (c >= 1 && c <= 4) {
                // the direction of travel: right, up, left, down
                QPainterPath arrow;
                // The arrow is described once, pointing right around the origin, and then turned
                // for each direction.
                arrow.moveTo(7, 0);
                arrow.lineTo(-3, -6);
                arrow.lineTo(-3, 6);
                arrow.closeSubpath();
                // Without save and restore the shift and rotation would add up and displace each
                // later cell.
                p.save();
                p.translate(m);
                // Qt's y axis points down, so positive angles turn clockwise: -90 points up and 90
                // down.
                p.rotate(c == 1 ? 0 : c == 2 ? -90 : c == 3 ? 180 : 90);
                p.setBrush(face.darker(220));
                p.drawPath(arrow);
                p.restore();
            } else if (c == 5) {
                p.setPen(QPen(QColor(255, 255, 255), 2));
                p.drawLine(m + QPointF(-7, -7), m + QPointF(7, 7));
                p.drawLine(m + QPointF(-7, 7), m + QPointF(7, -7));
                p.drawLine(m + QPointF(0, -9), m + QPointF(0, 9));
            }
        }
    return img;
}

// Two equal blocks of four corner buttons, lit above and unlit 180 pixels below, followed by a row
// with the two close buttons. The blocks fill y 2 to 181 and 182 to 361 and the close row starts
// at 362, so changing one height shifts all that lies below.
QImage MakeCornerItems(const TSkinLook& s) {
    QImage img = Blank(184, 452, Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int h : {0, 180}) {
        const bool lit = h == 0;
        const QRect tl(2, h + 2, 90, 90), tr(92, h + 2, 91, 90), bl(2, h + 92, 90, 90), br(92, h + 92, 90, 90);
        for (const QRect& r : {tl, tr, bl, br}) Button(p, r.adjusted(2, 2, -2, -2), s.Frame, lit);
        const QColor ink = lit ? QColor(255, 255, 255) : s.Glyph;
        // new game: a fresh brick pattern
        p.setPen(Qt::NoPen);
        // Squares of 19 pixels at a pitch of 21 take 40 pixels, which leaves 25 on either side of
        // the 90 pixel button.
        for (int i = 0; i < 4; ++i) {
            p.setBrush(BrickColour(i + 1));
            p.drawRect(tl.left() + 25 + (i % 2) * 21, tl.top() + 25 + (i / 2) * 21, 19, 19);
        }
        // hall of fame: a cup
        QPainterPath cup;
        const QPointF c = QRectF(tr).center();
        // The outline runs down the right side and up the left with mirrored offsets; a change on
        // one side needs its counterpart on the other.
        cup.moveTo(c + QPointF(-20, -22));
        cup.lineTo(c + QPointF(20, -22));
        cup.cubicTo(c + QPointF(20, 4), c + QPointF(8, 8), c + QPointF(4, 10));
        cup.lineTo(c + QPointF(4, 18));
        cup.lineTo(c + QPointF(14, 24));
        cup.lineTo(c + QPointF(-14, 24));
        cup.lineTo(c + QPointF(-4, 18));
        cup.lineTo(c + QPointF(-4, 10));
        cup.cubicTo(c + QPointF(-8, 8), c + QPointF(-20, 4), c + QPointF(-20, -22));
        p.setBrush(QColor(250, 210, 60));
        p.drawPath(cup);
        Label(p, bl, "?", ink, 56);
        // options: a wheel
        const QPointF g = QRectF(br).center();
        p.setBrush(ink);
        // Each tooth reaches from 16 to 28 pixels off the centre. The disc of radius 20 drawn
        // afterwards covers the inner ends, so no gap shows between tooth and wheel.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(g);
            p.rotate(45 * i);
            p.drawRect(QRectF(-5, -28, 10, 12));
            p.restore();
        }
        p.drawEllipse(g, 20, 20);
        p.setBrush(s.Frame.darker(lit ? 120 : 160));
        p.drawEllipse(g, 8, 8);
    }
    // Here h moves sideways: the lit close button is on the left, the unlit one 90 pixels to its
    // right.
    for (int h : {0, 90}) {
        const QRect close(h + 2, 362, 89, 89);
        Button(p, close.adjusted(2, 2, -2, -2), s.Frame, h == 0);
        p.setPen(QPen(h == 0 ? QColor(255, 255, 255) : s.Glyph, 8, Qt::SolidLine, Qt::RoundCap));
        const QPointF m = QRectF(close).center();
        p.drawLine(m + QPointF(-18, -18), m + QPointF(18, 18));
        p.drawLine(m + QPointF(-18, 18), m + QPointF(18, -18));
    }
    return img;
}

QImage MakePictograms(const TSkinLook& s) {
    QImage img = Blank(310, 170, Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // First and last pixel column of each button, both included, hence the + 1 in the width: 5 to
    // 52 is 48 pixels. The buttons adjoin without gaps, though their widths differ.
    const struct { int x0, x1; } buttons[4] = {{5, 52}, {53, 119}, {120, 168}, {169, 225}};
    for (int look = 0; look < 2; ++look) {
        // The rows are 52 pixels high and follow each other directly: 6 to 57 lit, 58 to 109
        // unlit. The strip below starts at 110.
        const int y0 = look == 0 ? 6 : 58;
        const bool lit = look == 0;
        const QColor ink = lit ? QColor(255, 255, 255) : s.Glyph;
        for (int b = 0; b < 4; ++b) {
            const QRect r(buttons[b].x0, y0, buttons[b].x1 - buttons[b].x0 + 1, 52);
            Button(p, r.adjusted(1, 1, -1, -1), s.Frame, lit);
            const QPointF m = QRectF(r).center();
            // Pen and brush are set anew for each button because Button and some of the symbols
            // below leave others behind.
            p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            if (b == 0) {  // undo: a turning arrow
                // Qt counts arc angles in sixteenths of a degree, anticlockwise from three
                // o'clock. The arc starts at 30 degrees and runs for 240; the arrow head sits at
                // its starting end.
                p.drawArc(QRectF(m.x() - 12, m.y() - 10, 24, 22), 30 * 16, 240 * 16);
                p.setBrush(ink);
                p.setPen(Qt::NoPen);
                QPainterPath head;
                head.moveTo(m + QPointF(8, -14));
                head.lineTo(m + QPointF(16, -2));
                head.lineTo(m + QPointF(3, -3));
                head.closeSubpath();
                p.drawPath(head);
            } else if (b == 1) {  // minimise: a bar
                p.drawLine(m + QPointF(-18, 10), m + QPointF(18, 10));
            } else if (b == 2) {  // slots: a disk
                p.setPen(Qt::NoPen);
                p.setBrush(ink);
                p.drawRect(QRectF(m.x() - 14, m.y() - 16, 28, 32));
                // The shutter and the label are painted in the frame colour over the solid disk,
                // so they look cut out of it.
                p.setBrush(s.Frame);
                p.drawRect(QRectF(m.x() - 8, m.y() - 16, 16, 10));
                p.drawRect(QRectF(m.x() - 10, m.y() + 2, 20, 12));
            } else {  // quit: a door with an arrow out
                p.drawRect(QRectF(m.x() - 16, m.y() - 18, 20, 36));
                p.drawLine(m + QPointF(-2, 0), m + QPointF(20, 0));
                p.drawLine(m + QPointF(12, -8), m + QPointF(20, 0));
                p.drawLine(m + QPointF(12, 8), m + QPointF(20, 0));
            }
        }
    }
    // the colour-count strip: 5 .. 10 above the zones, room for the marker below
    const QRect strip(5, 110, 210, 38);
    p.setPen(Qt::NoPen);
    p.setBrush(s.Frame.darker(160));
    p.drawRoundedRect(strip, 6, 6);
    // The zones are unevenly wide, so their starts are listed instead of computed.
    const int zoneStart[6] = {1, 32, 66, 102, 135, 178};
    for (int v = 5; v <= 10; ++v) {
        // This comes to the zone's start plus 21: the mark for 5 is centred at x 22, the one for
        // 10 at x 199, both inside the strip.
        const int cx = 5 + (393 + zoneStart[v - 5] - 377);
        p.setBrush(BrickColour(v));
        p.drawRect(cx - 12, 112, 24, 8);
        Label(p, QRect(cx - 13, 118, 26, 14), QString::number(v), s.Glyph, 13);
    }
    // The marker is kept apart below the strip, which ends at y 147, so it can be copied by
    // itself.
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QRect(45, 151, 12, 12));
    // switches on and off, the skin icon
    p.setBrush(QColor(40, 180, 60));
    p.drawRoundedRect(QRect(235, 52, 35, 28), 6, 6);
    Label(p, QRect(235, 52, 35, 28), "I", QColor(255, 255, 255), 18);
    p.setBrush(QColor(170, 40, 30));
    p.drawRoundedRect(QRect(270, 52, 35, 28), 6, 6);
    Label(p, QRect(270, 52, 35, 28), "O", QColor(255, 255, 255), 18);
    const QRect icon(235, 86, 55, 48);
    p.setBrush(QColor(230, 210, 170));
    p.drawEllipse(icon.adjusted(2, 2, -2, -2));
    // Five dots in rows of three: i % 3 picks the column and i / 3 the row, so the last two land
    // in the second row.
    for (int i = 0; i < 5; ++i) {
        p.setBrush(BrickColour(i + 1));
        p.drawEllipse(QPointF(icon.left() + 14 + (i % 3) * 13, icon.top() + 14 + (i / 3) * 16), 5, 5);
    }
    return img;
}

// The two titles sit at the outer ends, x 0 to 183 and 315 to 490; the stretch between them stays
// plain background.
QImage MakeTitles(const TSkinLook& s) {
    QImage img = Blank(491, 69, s.Back1);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    auto title = [&](QRect r, const std::string& text) {
        p.setPen(Qt::NoPen);
        p.setBrush(s.Frame.darker(140));
        p.drawRoundedRect(r.adjusted(2, 6, -2, -6), 10, 10);
        // The black copy, 2 pixels down and right, is the shadow. It must come first or it would
        // cover the title.
        Label(p, r.translated(2, 2), QString::fromStdString(text), Qt::black, 28);
        Label(p, r, QString::fromStdString(text), s.Glyph, 28);
    };
    title(QRect(0, 0, 184, 69), s.OptionsTitle);
    title(QRect(315, 0, 176, 69), s.FameTitle);
    return img;
}

// A single row of 84 cells, each 20 pixels wide; character k starts at 20 * (k - 1). The order is
// capitals, small letters, digits, ten signs, the digits again in a larger serif face, and two
// quote marks. The colon is k 65 and starts at x 1280. Inserting a character would renumber all
// those after it.
QImage MakeFont(const TSkinLook& s) {
    QImage img = Blank(1680, 38, s.Back1);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    static const char signs[] = ".,:;-+/*?!";
    for (int k = 1; k <= 84; ++k) {
        QChar ch;
        bool digits2 = false;
        if (k <= 26) ch = QChar('A' + k - 1);
        else if (k <= 52) ch = QChar('a' + k - 27);
        else if (k <= 62) ch = QChar('0' + k - 53);
        else if (k <= 72) ch = QChar(signs[k - 63]);
        else if (k <= 82) ch = QChar('0' + k - 73), digits2 = true;
        else ch = k == 83 ? QChar('`') : QChar('\'');
        const QRect cell(20 * (k - 1), 0, 20, 38);
        // The second set of digits has a colour of its own, so a skin can set numbers apart from
        // text.
        p.setPen(digits2 ? s.Digits : s.Glyph);
        p.setFont(digits2 ? Font("Liberation Serif", 30, true) : Font("Liberation Sans", 24, true));
        p.drawText(cell, Qt::AlignCenter, QString(ch));
    }
    return img;
}

std::string SkinText(const TSkinLook& s) {
    const std::string lines[16] = {
        s.Title, "", "", "", s.Prefix + "_back.bmp", "", s.Prefix + "_bricks.bmp", "",
        s.Prefix + "_items.bmp", "", s.Prefix + "_pictos.bmp", "", s.Prefix + "_titles.bmp", "", "",
        s.Prefix + "_font.bmp"};
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// Returns a complete mono WAV file as bytes. The length comes from the table and the wave from the
// switch; numbers above 5 give sound 5. The result is the same on each call because the noise
// starts from a fixed seed.
std::string SoundFile(int number) {
    constexpr int rate = 22050;
    const double seconds[5] = {0.18, 0.6, 0.05, 1.2, 1.4};
    // The fraction is cut off: 0.05 seconds at 22050 samples gives 1102 samples, which take 2204
    // bytes.
    const size_t n = size_t(seconds[std::clamp(number, 1, 5) - 1] * rate);
    std::vector<uint8_t> pcm(n * 2);
    // The generator below consists of shifts and exclusive ors, so a seed of 0 would stay 0 for
    // ever; any other value works.
    uint32_t noise = 0x2545F491;
    double low = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        double v = 0;
        switch (number) {
            case 1:  // shoot: a falling whistle
                // The squared term lowers the pitch steadily: the frequency is 1400 - 5200t, from
                // 1400 Hz down to 464 Hz at 0.18 seconds.
                v = std::sin(2 * kPi * (1400 * t - 2600 * t * t)) * std::exp(-t * 10);
                break;
            case 2: {  // explosion: low-passed noise
                noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
                // The division maps the 32 bit number to -1 to 1. Then low moves 12 percent of the
                // way towards it, which damps the high frequencies.
                low += 0.12 * ((noise / 2147483647.5 - 1.0) - low);
                // The filter makes the noise quieter, so it is tripled. The ramp over the first 5
                // milliseconds avoids a click at the start.
                v = low * 3.0 * std::min(1.0, t / 0.005) * std::exp(-t * 6);
                break;
            }
            case 3:  // click
                v = std::sin(2 * kPi * 2200 * t) * std::exp(-t * 140);
                break;
            case 4: {  // fanfare: four rising notes
                const double notes[4] = {523.25, 659.25, 783.99, 1046.5};
                // The limit of 3 keeps the index inside the table after one second and lets the
                // last note sound from 0.75 to 1.2 seconds. It also fades more slowly than the
                // others.
                const int k = std::min(3, int(t / 0.25));
                const double local = t - 0.25 * k;
                v = (std::sin(2 * kPi * notes[k] * t) + 0.3 * std::sin(4 * kPi * notes[k] * t)) *
                    std::exp(-local * (k == 3 ? 2.5 : 6)) * 0.7;
                break;
            }
            default: {  // game over: three falling notes
                const double notes[3] = {392.0, 311.13, 246.94};
                // As in the fanfare, the limit holds the last note, here from 0.8 to 1.4 seconds.
                const int k = std::min(2, int(t / 0.4));
                v = std::sin(2 * kPi * notes[k] * t) * std::exp(-(t - 0.4 * k) * 3) * 0.7;
                break;
            }
        }
        // The tripled noise can exceed 1, so it is clamped before scaling; 30000 stays within the
        // 16 bit range of 32767.
        const auto s = int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 30000));
        // WAV samples are stored low byte first. Going through uint16_t gives negative values
        // their two's complement bits: -2 becomes FE FF.
        pcm[2 * i] = uint8_t(uint16_t(s) & 0xFF);
        pcm[2 * i + 1] = uint8_t(uint16_t(s) >> 8);
    }
    plat::WaveFormat f;
    f.channels = 1;
    f.sampleRate = rate;
    f.bitsPerSample = 16;
    const std::vector<uint8_t> wav = plat::BuildWav(f, std::span<const uint8_t>(pcm));
    // The string serves as a byte container. Building it from iterators keeps the zero bytes, at
    // which a C string would end.
    return std::string(wav.begin(), wav.end());
}

std::string LangFile(int index) {
    std::string out;
    if (index <= 0) {  // the game's built-in texts
        for (size_t i = 1; i < BuiltInLangTexts().size(); ++i) out += BuiltInLangTexts()[i] + "\r\n";
        return out;
    }
    static const char* const texts[2][16] = {
        {"SPIEL VORBEI", "Bitte gib deinen Namen f\u00fcr die Bestenliste ein!", "Farben:", "Ton:", "Vollbild:",
         "Aussehen:", "M\u00f6chtest du ein neues Spiel beginnen?", "Spielst\u00e4nde umbenennen",
         "Spielstand umbenennen #", "Uhrzeit", "Die Hilfedatei fehlt.",
         "Die Hilfedatei kann nicht angezeigt werden.", "Die Bestenliste konnte nicht gelesen werden.",
         "Die Skin-Datei kann nicht gelesen werden.", "Die Bestenliste konnte nicht geschrieben werden.",
         "Es gibt nichts r\u00fcckg\u00e4ngig zu machen."},
        {"PARTIE TERMIN\u00c9E", "Entrez votre nom pour le tableau d'honneur !", "Couleurs:", "Son:",
         "Plein ecran:", "Habillage:", "Voulez-vous commencer une nouvelle partie ?", "Renommer les parties",
         "Renommer la partie n\u00b0", "Heure actuelle", "Le fichier d'aide est introuvable.",
         "Impossible d'afficher le fichier d'aide.", "Impossible de lire le tableau d'honneur.",
         "Impossible de lire le fichier d'habillage.", "Impossible d'\u00e9crire le tableau d'honneur.",
         "Il n'y a rien \u00e0 annuler."}};
    // The literals are UTF-8, but the file gets Windows-1252 with one byte per character: ü
    // shrinks from two bytes to one. A text is known by its line alone, so both translations must
    // keep the same order. Index 1 is German, 2 and above French.
    for (const char* t : texts[std::clamp(index, 1, 2) - 1]) out += plat::ToCp1252(QString::fromUtf8(t)) + "\r\n";
    return out;
}

std::string HelpPage(int index) {
    static const char* const pages[3] = {
        "<h1>Quaderwerfer</h1><p>Click a lane around the board to shoot its front brick into the field. "
        "The brick flies on until the next cell holds a brick.</p><p>Three or more touching bricks of one "
        "colour that are at rest explode: a group of n bricks scores 3n&nbsp;&minus;&nbsp;6 points. An empty "
        "field gives 150 points and a new fill with one random brick more than the last.</p><p>The game "
        "ends when no lane can shoot. The corners start a new game, show the hall of fame, this help and "
        "the options; on the right: undo, minimise, saved games and quit.</p>",
        "<h1>Quaderwerfer</h1><p>Ein Klick auf eine Bahn rund um das Feld schie\u00dft ihren vordersten "
        "Stein ins Feld. Er fliegt, bis die n\u00e4chste Zelle belegt ist.</p><p>Drei oder mehr "
        "ruhende, einander ber\u00fchrende Steine einer Farbe explodieren: eine Gruppe aus n Steinen "
        "bringt 3n&nbsp;&minus;&nbsp;6 Punkte. Ein leeres Feld bringt 150 Punkte und eine neue F\u00fcllung "
        "mit einem Zufallsstein mehr als zuvor.</p><p>Das Spiel endet, wenn keine Bahn mehr schie\u00dfen "
        "kann. Die Ecken: neues Spiel, Bestenliste, diese Hilfe, Optionen; rechts: zur\u00fccknehmen, "
        "verkleinern, Spielst\u00e4nde und beenden.</p>",
        "<h1>Quaderwerfer</h1><p>Cliquez sur une file autour du plateau pour lancer sa premi\u00e8re brique. "
        "Elle avance jusqu'\u00e0 la prochaine case occup\u00e9e.</p><p>Trois briques ou plus d'une m\u00eame "
        "couleur, immobiles et voisines, explosent : un groupe de n briques rapporte 3n&nbsp;&minus;&nbsp;6 "
        "points. Un plateau vide rapporte 150 points et un nouveau remplissage.</p><p>La partie se termine "
        "quand plus aucune file ne peut tirer.</p>"};
    // Index 0 is English, 1 German and 2 French; other numbers take the nearest of these.
    const QString body = QString::fromUtf8(pages[std::clamp(index, 0, 2)]);
    const QString html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Quaderwerfer</title>"
                         "</head><body style=\"font-family:sans-serif;max-width:40em\">" + body + "</body></html>\n";
    // The page declares utf-8 in its head, so the bytes must be UTF-8 here, unlike those of the
    // language files.
    return html.toUtf8().toStdString();
}

}  // namespace qw::assets
