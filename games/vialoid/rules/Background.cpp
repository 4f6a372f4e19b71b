#include "Draw.h"
#include "Game.h"

namespace vialoid {

void VialoidGame::BuildPlayBackground1P() {
    screen_.FadeOut(20);
    BackgroundSurface.Fill(0);
    MessageCounter = 0;
    screen_.Back().Fill(0);
    screen_.Front().Fill(0);
    plat::Surface8& b = BackgroundSurface;
    for (int i = 0; i < 401; ++i) {
        b.Draw(rnd_.Next(640), rnd_.Next(480), true, Img(rnd_.Next(17)));
        b.Draw(rnd_.Next(640), rnd_.Next(480), true, Img(53 + rnd_.Next(5)));
        b.Draw(rnd_.Next(640), rnd_.Next(480), true, Img(60 + rnd_.Next(107)));
    }
    PaintTextScreen(b, 0, 0);
    auto panel = [&](int x1, int y1, int x2, int y2, int style) {
        b.FillRect(plat::Rect8{x1, y1, x2, y2}, 0);
        DrawFrame(lib_, x1, y1, b, style, y2, x2);
    };
    panel(8, 9, 140, 140, 3);
    panel(490, 9, 625, 100, 2);
    panel(8, 330, 140, 463, 1);
    panel(480, 348, 630, 463, 4);
    b.FillRect(plat::Rect8{159, 0, 470, 480}, 0);
    DrawFrame(lib_, 159, 0, b, 2, 470, 470);
    b.FillRect(plat::Rect8{159, 0, 480, 10}, 0);

    const int lang = Config.language;
    auto label = [&](int x, int y, const char* t) { DrawText(lib_, x, y, b, false, true, L1(t)); };
    auto pic = [&](int x, int y, int p) { DrawPictureText(lib_, x, y, b, false, true, p); };
    switch (lang) {
    case 2:
        pic(60, 23, 291);
        pic(50, 63, 292);
        pic(62, 103, 293);
        pic(538, 81, 294);
        pic(541, 362, 295);
        pic(505, 408, 296);
        pic(545, 442, 297);
        break;
    case 1:
        label(110, 24, "pisteet");
        label(99, 64, "paras");
        label(96, 104, "taso");
        label(599, 82, "seuraava");
        label(590, 363, "nopeus");
        label(598, 409, "seuraava");
        label(598, 443, "sekuntia");
        break;
    case 3:
        label(107, 24, "Punkte");
        label(107, 64, "Rekord");
        label(103, 104, "level");
        label(598, 82, "Vorschau");
        label(626, 363, "Geschwindigkeit");
        label(605, 398, "Spiel wird");
        label(613, 411, "schneller in");
        label(598, 443, "Sekunden");
        break;
    case 4:
        label(107, 24, "Points");
        label(115, 64, "Meilleur");
        label(104, 104, "Niveau");
        label(595, 82, "Suivant");
        label(590, 363, "Vitesse");
        label(592, 398, "Vitesse");
        label(598, 411, "suivante");
        label(598, 443, "Secondes");
        break;
    default:
        label(101, 24, "score");
        label(96, 64, "best");
        label(103, 104, "level");
        label(582, 82, "next");
        label(585, 363, "speed");
        label(608, 409, "next speed");
        label(592, 443, "seconds");
        break;
    }
    auto num = [&](int x, int y, const std::string& t) { DrawText(lib_, x, y, b, false, false, t); };
    num(109, 41, "000000");
    num(109, 81, "000000");
    num(89, 121, "00");
    num(566, 380, "0");
    num(571, 426, "00");
    num(86, 389, "00");
    num(46, 449, "00");
    num(124, 449, "00");
    num(109, 41, std::to_string(Score));
    num(109, 81, std::to_string(Config.scores[0]));
    screen_.Front().Draw(0, 0, false, b);
    screen_.FadeIn(20);
}

void VialoidGame::BuildPlayBackground2P() {
    screen_.FadeOut(20);
    BackgroundSurface.Fill(0);
    MessageCounter = 0;
    screen_.Back().Fill(0);
    screen_.Front().Fill(0);
    plat::Surface8& b = BackgroundSurface;
    DrawFrame(lib_, 0, 0, b, 2, 470, 311);
    DrawFrame(lib_, 320, 0, b, 1, 470, 631);
    b.FillRect(plat::Rect8{0, 0, 640, 10}, 0);
    screen_.Front().Draw(0, 0, false, b);
    screen_.FadeIn(20);
}

}  // namespace vialoid
