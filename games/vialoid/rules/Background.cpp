/*
 * Paints the still pictures that the play states show behind the moving pieces, one for a single
 * player and one for two. Both builders start with BeginPlayBackground, paint into
 * BackgroundSurface while the screen is dark, and end with ShowPlayBackground, which copies the
 * result to the front and fades in. The surface stays in use afterwards: Frame copies it to the
 * back buffer on play frames, so whatever is painted here stays visible until something paints
 * over it.
 */
#include <span>

#include "Draw.h"
#include "Game.h"

namespace vialoid {

namespace {
// A label of the one-player screen: right edge x, top y (for pictures: left x).
struct Label {
    int x, y;
    const char* text;
};
constexpr Label kEnglish[] = {{101, 24, "score"}, {96, 64, "best"}, {103, 104, "level"}, {582, 82, "next"},
                              {585, 363, "speed"}, {608, 409, "next speed"}, {592, 443, "seconds"}};
constexpr Label kFinnish[] = {{110, 24, "pisteet"}, {99, 64, "paras"}, {96, 104, "taso"}, {599, 82, "seuraava"},
                              {590, 363, "nopeus"}, {598, 409, "seuraava"}, {598, 443, "sekuntia"}};
constexpr Label kGerman[] = {{107, 24, "Punkte"}, {107, 64, "Rekord"}, {103, 104, "level"},
                             {598, 82, "Vorschau"}, {626, 363, "Geschwindigkeit"}, {605, 398, "Spiel wird"},
                             {613, 411, "schneller in"}, {598, 443, "Sekunden"}};
constexpr Label kFrench[] = {{107, 24, "Points"}, {115, 64, "Meilleur"}, {104, 104, "Niveau"}, {595, 82, "Suivant"},
                             {590, 363, "Vitesse"}, {592, 398, "Vitesse"}, {598, 411, "suivante"},
                             {598, 443, "Secondes"}};
struct Picture {
    int x, y, picture;
};
constexpr Picture kPictures[] = {{60, 23, 291},  {50, 63, 292},   {62, 103, 293}, {538, 81, 294},
                                 {541, 362, 295}, {505, 408, 296}, {545, 442, 297}};
}  // namespace

// Step 1 of both play backgrounds.
void VialoidGame::BeginPlayBackground() {
    // The fade comes first, so the clearing below is not seen. Zeroing MessageCounter drops a
    // message that was still showing.
    screen_.FadeOut(20);
    BackgroundSurface.Fill(0);
    MessageCounter = 0;
    screen_.Back().Fill(0);
    screen_.Front().Fill(0);
}

void VialoidGame::ShowPlayBackground() {
    screen_.Front().Draw(0, 0, false, BackgroundSurface);
    screen_.FadeIn(20);
}

void VialoidGame::BuildPlayBackground1P() {
    BeginPlayBackground();
    plat::Surface8& b = BackgroundSurface;
    // Each of the 401 rounds scatters three pictures from three separate ranges: 0 to 16, 53 to 57
    // and 60 to 166. The panels are painted later and cover what falls under them.
    for (int i = 0; i < 401; ++i) {
        b.Draw(rnd_.Next(640), rnd_.Next(480), true, Img(rnd_.Next(17)));
        b.Draw(rnd_.Next(640), rnd_.Next(480), true, Img(53 + rnd_.Next(5)));
        b.Draw(rnd_.Next(640), rnd_.Next(480), true, Img(60 + rnd_.Next(107)));
    }
    PaintTextScreen(b, 0, 0);
    auto panel = [&](int x1, int y1, int x2, int y2, int style) {
        b.FillRect(plat::Rect8{x1, y1, x2, y2}, 0);
        // DrawFrame takes y2 before x2, hence the swapped order. Its corner tiles start at x2 and
        // y2, so the frame reaches 9 pixels beyond the filled box.
        DrawFrame(lib_, x1, y1, b, style, y2, x2);
    };
    panel(8, 9, 140, 140, 3);
    panel(490, 9, 625, 100, 2);
    panel(8, 330, 140, 463, 1);
    panel(480, 348, 630, 463, 4);
    b.FillRect(plat::Rect8{159, 0, 470, 480}, 0);
    DrawFrame(lib_, 159, 0, b, 2, 470, 470);
    // Wipes the top edge of the frame just drawn, leaving the well open above. It runs to 480
    // because the right-hand tiles start at 470 and are 9 wide.
    b.FillRect(plat::Rect8{159, 0, 480, 10}, 0);

    const int lang = Config.language;
    if (lang == 2) {
        for (const Picture& p : kPictures) DrawPictureText(lib_, p.x, p.y, b, false, true, p.picture);
    } else {
        const std::span<const Label> labels = lang == 1 ? std::span<const Label>(kFinnish)
                                              : lang == 3 ? std::span<const Label>(kGerman)
                                              : lang == 4 ? std::span<const Label>(kFrench)
                                                          : std::span<const Label>(kEnglish);
        for (const Label& l : labels) DrawText(lib_, l.x, l.y, b, false, true, L1(l.text));
    }
    // Zeros painted first give the leading digits of the shorter numbers drawn over them. Text is
    // right-aligned and opaque digits step by 10, so 500 at x 109 covers the last three of six
    // zeros and reads 000500.
    static constexpr Label kTemplates[] = {{109, 41, "000000"}, {109, 81, "000000"}, {89, 121, "00"}, {566, 380, "0"},
                                           {571, 426, "00"},    {86, 389, "00"},     {46, 449, "00"}, {124, 449, "00"}};
    for (const Label& t : kTemplates) DrawText(lib_, t.x, t.y, b, false, false, t.text);
    DrawText(lib_, 109, 41, b, false, false, std::to_string(Score));
    DrawText(lib_, 109, 81, b, false, false, std::to_string(Config.scores[0]));
    ShowPlayBackground();
}

void VialoidGame::BuildPlayBackground2P() {
    BeginPlayBackground();
    plat::Surface8& b = BackgroundSurface;
    // The tiles at 311 end at 320, just where the second player's frame begins.
    DrawFrame(lib_, 0, 0, b, 2, 470, 311);
    DrawFrame(lib_, 320, 0, b, 1, 470, 631);
    b.FillRect(plat::Rect8{0, 0, 640, 10}, 0);
    ShowPlayBackground();
}

}  // namespace vialoid
