/*
 * Paints the game's menus, message boxes and help pages, each chosen by a screen number.
 * PaintTextScreen prepares the surface, resets the cursor and passes a short-lived TextScreen
 * helper to the painter for that number. The helper picks between text in four languages and
 * pictures of the text. Painting also switches the game: many painters set GameState, ScreenType
 * and the cursor, and some start sounds, so a repaint is not free of side effects.
 */
#include "Draw.h"
#include "Game.h"

namespace vialoid {

namespace {
// One line of a screen in all its languages. A null text means the line does not exist in that
// language, which lets a longer translation use an extra row.
struct Ln {
    int y;
    const char *en, *fi, *de, *fr;
    int pic;        // picture language: picture number, -1 none
    int picY = -1;  // when the picture stands at another y
};
}  // namespace

// Writes the lines of one text screen onto its surface in the chosen language;
// the picture language (2) shows pictures of the lines instead.
struct VialoidGame::TextScreen {
    // Language and win counts are copied here, so later changes do not show on the screen being
    // painted. Note the crossing: w1, shown on the left, comes from GridB and w2 from GridA.
    TextScreen(const VialoidGame& game, plat::Surface8& surface)
        : g(game), s(surface), lang(game.Config.language), pics(lang == 2), w1(game.GridB.RoundsWon),
          w2(game.GridA.RoundsWon) {}

    const VialoidGame& g;
    plat::Surface8& s;
    const int lang;
    // Initialised from lang, so it must stay declared after it.
    const bool pics;
    const int w1, w2;  // rounds won by the players

    // Centred text; nothing for an empty one.
    void Text(int y, const std::string& t) {
        if (!t.empty()) DrawText(g.lib_, 0, y, s, true, true, t);
    }
    void TextAt(int x, int y, const std::string& t) { DrawText(g.lib_, x, y, s, false, true, t); }
    void Pic(int y, int p) { DrawPictureText(g.lib_, 0, y, s, true, true, p); }
    void PicAt(int x, int y, int p) { DrawPictureText(g.lib_, x, y, s, false, true, p); }
    // The lower edge comes before the right one: Frame(70, 120, 1, 128, 300) runs from x 70 to 300
    // and from y 120 to 128.
    void Frame(int x1, int y1, int style, int y2, int x2) { DrawFrame(g.lib_, x1, y1, s, style, y2, x2); }
    std::string Tr(const char* en, const char* fi, const char* de, const char* fr) const {
        return g.T(lang, en, fi, de, fr);
    }
    // Each line in the screen's language, or its picture.
    void Lines(std::initializer_list<Ln> ls) {
        // In picture mode a line with pic -1 falls back to its English text, if it has one. In
        // text mode, language 0 and any number without its own column use English. The null checks
        // must come before L1, as many lines leave texts out.
        for (const Ln& l : ls) {
            if (pics) {
                if (l.pic >= 0) Pic(l.picY >= 0 ? l.picY : l.y, l.pic);
                else if (l.en) Text(l.y, L1(l.en));
            } else {
                const char* t = lang == 1 ? l.fi : lang == 3 ? l.de : lang == 4 ? l.fr : l.en;
                if (t) Text(l.y, L1(t));
            }
        }
    }
    // The two heights differ because the picture may need another row than the text: EscBack(175,
    // 170) writes text at 175 or sets the picture at 170.
    void EscBack(int y, int picY) {
        Lines({{y, "esc goes back", "esc palaa takaisin", "ESC zurueck", "Esc pour retour", 240, picY}});
    }
    void PageLabel(const char* label) { TextAt(370, 177, label); }
    // The three slider frames of the start-level and rounds screens.
    void ThreeFrames() {
        Frame(20, 40, 1, 48, 350);
        Frame(20, 56, 2, 64, 350);
        Frame(20, 72, 3, 80, 350);
    }
    // The French wording comes from the caller, because it differs before and after a round;
    // picture mode ignores it. With w1 = 2 and w2 = 1 the English line reads "2   -  wins  -   1".
    void WinsLine(int y, const char* frWins) {
        if (pics) {
            Pic(y, 253);
            TextAt(80, y + 1, std::to_string(w1));
            TextAt(170, y + 1, std::to_string(w2));
        } else {
            Text(y, std::to_string(w1) + Tr("   -  wins  -   ", "   -  voitot  -   ", "   -  Gewonnen  -   ", frWins) +
                        std::to_string(w2));
        }
    }
};

// Screen 0 keeps what is already on the surface and gets the mesh without a frame. A number the
// switch does not list gets only the background.
void VialoidGame::PaintTextScreen(plat::Surface8& s, int n, int style) {
    const int h = s.Height(), w = s.Width();
    if (n != 0) s.Fill(0);
    DrawMesh(s, h, w);
    if (n != 0) DrawFrame(lib_, 0, 0, s, style, h - 9, w - 9);
    // This must come before the painters run: some of them set the cursor row to the current
    // level, volume or language, and a later reset would lose that.
    CursorRow() = 0;
    CursorDirection() = 0;

    // Holds references to the game and the surface, so it must not be kept after this call.
    TextScreen screen(*this, s);
    switch (n) {
    case 1: case 2: case 5: case 10: PaintMenuScreen(screen, n); break;
    case 3: case 9: PaintRoundScreen(screen, n); break;
    case 4: case 6: case 7: case 11: PaintSettingScreen(screen, n); break;
    case 12: case 13: PaintBestScoreScreen(screen, n); break;
    case 14: case 22: case 23: case 24: case 25: PaintEndScreen(screen, n); break;
    case 8: case 20: case 21: PaintAboutPage(screen, n); break;
    case 18: PaintOnePlayerControls(screen); break;
    case 19: PaintTwoPlayerControls(screen); break;
    case 26: PaintKeyCommands(screen); break;
    default: break;
    }
}

// The pause menu (1), the main menu (2), settings (5) and the choice of players (10).
void VialoidGame::PaintMenuScreen(TextScreen& w, int n) {
    switch (n) {
    // Pausing also reshapes the star field, which may be absent, hence the test.
    case 1:
        GameState = 3;
        ScreenType = 2;
        CursorImage() = 78;
        M1 = 179;
        M2 = 89;
        if (Stars) {
            Stars->centreX = 320;
            Stars->centreY = 240;
            Stars->speed = 4;
            Stars->count = 2500;
            // For one player the stars keep to the grid at placement 0: it starts at x 170 and is
            // 12 * 25 = 300 wide, so it ends at 470. Its last row also ends at y 470. With two
            // players the stars fill 640 by 480.
            Stars->left = OnePlayer ? 170 : 0;
            Stars->right = OnePlayer ? 470 : 640;
            Stars->bottom = OnePlayer ? 470 : 480;
        }
        // The last number of each line is the picture that replaces it in picture mode.
        w.Lines({{15, "pause", "tauko", "pause", "pause", 243},
                 {60, "continue", "jatka", "Weiter", "Continuer", 244},
                 {80, "end current game", "lopeta peli", "Spiel abbrechen", "Quitter le jeu", 245},
                 {100, "return to windows", "palaa windowsiin", "Programm beenden", "Quitter le programme", 246}});
        break;
    case 2:
        GameState = 0;
        ScreenType = 0;
        CursorImage() = 132;
        w.Lines({{35, "start game", "aloita peli", "Neues spiel starten", "Démarrer un nouveau jeu", 247},
                 {75, "best scores", "parhaat tulokset", "Die Besten", "Meilleurs scores", 249},
                 {115, "settings", "asetukset", "Einstellungen", "Paramètres", 250},
                 {155, "return to windows", "palaa windowsiin", "Programm beenden", "Quitter le programme", 246}});
        break;
    // Settings and the choice of players share GameState 0 with the main menu; ScreenType tells
    // them apart.
    case 5:
        GameState = 0;
        ScreenType = 4;
        CursorImage() = 60;
        w.Lines({{20, "sounds", "äänet", "Soundeffekte", "Sons", 256},
                 {45, "controls", "ohjaus", "Befehle", "Commandes", 257},
                 {70, "language", "kieli", "Sprache", "Langue", 306},
                 {120, "about vialoid", "tietoja", "Vialoid Infos", "Infos sur Vialoid", 258}});
        w.EscBack(175, 170);
        break;
    case 10:
        GameState = 0;
        ScreenType = 1;
        CursorImage() = 60;
        w.Lines({{30, "1 player", "1 pelaaja", "1 Spieler", "1 joueur", 264},
                 {75, "2 players", "2 pelaajaa", "2 Spieler", "2 joueurs", 265}});
        w.EscBack(175, 170);
        break;
    default: break;
    }
}

// The box before a level or round (3) and after it (9).
void VialoidGame::PaintRoundScreen(TextScreen& w, int n) {
    if (n == 3) {
        GameState = 2;
        ScreenType = 2;
        CursorImage() = 0;
        // The coming round is one more than the rounds already won: 2 and 1 give round 4. The
        // speed is read from GridA, also with two players.
        const std::string L = TwoDigits(Level), S = std::to_string(GridA.Speed), R = std::to_string(w.w1 + w.w2 + 1);
        if (w.pics) {
            w.TextAt(158, 35, L);
            w.TextAt(155, 55, S);
            w.PicAt(95, 33, 251);
            w.PicAt(95, 53, 252);
            if (!OnePlayer) {
                w.PicAt(95, 15, 254);
                w.TextAt(155, 16, R);
                // The French text may be empty here because this branch runs only in picture mode.
                w.WinsLine(75, "");
            }
        } else {
            if (!OnePlayer) w.Text(15, w.Tr("round ", "erä ", "Runde ", "Partie ") + R);
            w.Text(35, w.Tr("level ", "taso ", "level ", "Niveau ") + L);
            w.Text(55, w.Tr("speed ", "nopeus ", "Geschwindigkeit ", "Vitesse ") + S);
            if (!OnePlayer) w.WinsLine(75, "   -  Gagnée(s)  -   ");
        }
    } else {
        GameState = 4;
        ScreenType = 2;
        CursorImage() = 0;
        // Runs at every painting of the box, so painting it again calls Play again.
        Play(4);
        if (OnePlayer) {
            w.Lines({{40, "level completed", "taso läpäisty", "Level bestanden", "Niveau réussi", 262}});
        } else {
            // There is no + 1 here, unlike before the round: the win must already be in RoundsWon
            // when this screen is painted, or the number would be one behind.
            const std::string N = std::to_string(w.w1 + w.w2);
            if (w.pics) {
                w.PicAt(80, 30, 263);
                w.TextAt(165, 32, N);
            } else {
                // Finnish puts the number inside the phrase, as in "erän 3 loppu", so it is joined
                // by hand. The empty Finnish text given to Tr is never used, since that branch
                // runs only for other languages.
                w.Text(30, w.lang == 1 ? L1("erän ") + N + " loppu"
                                       : w.Tr("end of round ", "", "Ende der Runde ", "Fin de la partie ") + N);
            }
            w.WinsLine(55, "   -  Gagné  -   ");
        }
    }
    w.Lines({{105, "press enter", "paina enter", "ENTER", "Entrée", 241}});
}

// The start level (4), the volume (6), the language (7) and the rounds to win (11).
void VialoidGame::PaintSettingScreen(TextScreen& w, int n) {
    switch (n) {
    case 4:
        GameState = 0;
        ScreenType = 2;
        CursorImage() = 96;
        w.ThreeFrames();
        if (w.pics) w.PicAt(160, 19, 251);
        else w.TextAt(w.lang == 1 ? 192 : 197, 21, w.Tr("level", "taso", "level", "Niveau"));
        w.Lines({{140, "press enter to start game", "paina enter aloittaaksesi pelin", "ENTER",
                  "Entrée pour commencer le jeu", 255}});
        w.EscBack(175, 170);
        // Puts the slider at the current level, 15 pixels a level: level 2 gives 16 and level 19
        // gives 271. Level 20 jumps to 300, and levels above it start at 0.
        CursorRow() = Level == 1 ? 0 : Level <= 19 ? 15 * (Level - 1) + 1 : Level == 20 ? 300 : 0;
        break;
    case 6:
        ScreenType = 5;
        CursorImage() = 132;
        w.Frame(70, 120, 1, 128, 300);
        w.EscBack(175, 170);
        // The volume serves directly as the cursor position, without scaling.
        CursorRow() = Config.volume;
        break;
    case 7: {
        ScreenType = 6;
        CursorImage() = 96;
        // These names are the same in every language, so a player can find a known one whatever is
        // set now.
        w.Text(20, "suomi");
        w.Text(50, "english");
        w.Pic(80, 307);
        w.Text(110, "german");
        w.Text(140, "french");
        w.EscBack(175, 170);
        // Indexed by language number, while the rows follow the order on screen: Finnish (1) is at
        // 0, English (0) at 30, pictures (2) at 60. Each value is the line's y less 20, so moving
        // a line means changing both. A number above 4 uses the English row.
        static constexpr int kRow[5] = {30, 0, 60, 90, 120};
        CursorRow() = kRow[Config.language <= 4 ? Config.language : 0];
        break;
    }
    case 11:
        GameState = 0;
        ScreenType = 3;
        CursorImage() = 96;
        CursorRow() = 0;
        w.ThreeFrames();
        // Each language has its own start x, so a changed text may need a new one.
        if (w.pics) w.PicAt(140, 19, 266);
        else if (w.lang == 1) w.TextAt(270, 21, L1("voitosta poikki"));
        else if (w.lang == 3) w.TextAt(270, 21, "Runden zum Sieg!");
        else if (w.lang == 4) w.TextAt(295, 21, "partie(s) pour gagner");
        else w.TextAt(255, 21, "rounds to win");
        w.EscBack(175, 170);
        break;
    default: break;
    }
}

// The best scores (12) and the entry of a new name (13).
void VialoidGame::PaintBestScoreScreen(TextScreen& w, int n) {
    if (n == 12) {
        ScreenType = 10;
        CursorImage() = 96;
        w.Frame(35, 40, 2, 150, 340);
        w.Lines({{11, "best scores", "parhaat tulokset", "Die Besten", "Meilleurs scores", 249}});
        // Five entries at y 53 to 133, inside the frame that ends at 150. The names, scores and
        // levels arrays must stay in step, as one index reads all three. A line looks like "name
        // 1200 - l:7", with t: instead of l: in Finnish.
        for (int k = 0; k < 5; ++k)
            w.Text(53 + 20 * k, Config.names[size_t(k)] + " " + std::to_string(Config.scores[size_t(k)]) +
                                    (w.lang == 1 ? " - t:" : " - l:") + std::to_string(Config.levels[size_t(k)]));
        w.EscBack(175, 170);
        // Leaving here keeps the list from starting name entry, which the rest of the method sets
        // up.
        return;
    }
    // Entry starts from an empty name and column 0, so painting this screen again throws away what
    // has been typed. ScreenType is not set here and keeps its former value.
    GameState = 5;
    CursorImage() = 157;
    CursorRow() = 0;
    CursorColumn() = 0;
    TypedName.clear();
    w.Frame(35, 40, 2, 150, 340);
    Play(4);
    w.Lines({{11, "enter your name", "kirjoita nimesi", "Geben Sie Ihren Namen ein", "Entrez votre nom", 267}});
}

// Level 25 passed (14), level 20 passed (22), the winner of a match (23, 24), game over (25).
void VialoidGame::PaintEndScreen(TextScreen& w, int n) {
    switch (n) {
    case 14:
        GameState = 6;
        CursorImage() = 96;
        // The German sentence needs a second row at 105, where the other languages have null and
        // draw nothing.
        w.Lines({{25, "congratulations !", "onnittelut !", "Herzlichen Glueckwunsch!", "Félicitations", 268},
                 {70, "you just passed level 25", "läpäisit juuri tason 25", "Sie haben eben Level 25 gemeistert",
                  "Vous avez juste atteint le niveau 25", 269},
                 {90, "you are a true champion of this game !", "olet todellinen mestari !",
                  "Sie sind ein wahrer Meister", "Vous êtes un vrai champion dans ce jeu!", 270},
                 {105, nullptr, nullptr, "in diesem Spiel!", nullptr, -1},
                 {170, "press enter to continue", "paina enter jatkaaksesi", "ENTER", "Entrée", 241}});
        break;
    case 22:
        // Rows do not match in meaning across the languages. The French sentence begun at 80 ends
        // at 95, which pushes its good-luck line down to 110, a row the others leave empty.
        w.Lines({{15, "congratulations !", "onneksi olkoon !", "Herzlichen Glueckwunsch!", "Félicitations", 268},
                 {65, "you just passed level 20", "läpäisit juuri tason 20", "Sie haben eben Level 20 gemeistert",
                  "Vous avez juste atteint le niveau 20", 285},
                 {80, "there is still 5 more levels to go", "vielä 5 tasoa jäljellä",
                  "Es sind nur noch 5 Level zu bestehen", "Il y a encore seulement 5", 286},
                 {95, "good luck...", "paljon onnea yrityksellesi.", "Viel Glueck...", "niveaux à réussir", 287},
                 {110, nullptr, nullptr, nullptr, "Bonne chance...", -1},
                 {170, "press enter to continue", "paina enter jatkaaksesi", "ENTER", "Entrée", 241}});
        break;
    case 23:
    case 24: {
        // The screen number alone names the winner: 23 is player 1, 24 is player 2.
        const std::string P = n == 23 ? "1" : "2";
        // The picture cannot contain the number, so the number is drawn as text beside it.
        if (w.pics) {
            w.Pic(70, 288);
            w.TextAt(240, 72, P);
            w.Pic(90, 289);
        } else {
            w.Text(70, w.Tr("congratulations player ", "onneksi olkoon pelaaja ", "Herzlichen Glueckwunsch Spieler ",
                            "Félicitations le joueur ") + P);
            w.Text(90, w.Tr("you are a winner !", "olet voittaja !", "Sie sind der Gewinner!", "Vous êtes le vainqueur!"));
        }
        w.Lines({{170, "press enter...", "paina enter...", "ENTER...", "Entrée...", 241}});
        break;
    }
    case 25:
        GameState = 9;
        // Called on each painting of the game over screen, like the state change above it.
        Replay(21);
        w.Lines({{55, "game over !", "peli loppu !", "game over !", "game over !", 290}});
        break;
    default: break;
    }
}

// The three pages about the game: 8, 20 and 21.
void VialoidGame::PaintAboutPage(TextScreen& w, int n) {
    switch (n) {
    case 8:
        ScreenType = 7;
        CursorImage() = 96;
        w.PageLabel("1-3");
        // The version is written out here and again on screen 21, so both must change together.
        w.Text(15, w.lang == 1 ? "vialoidi versio 1.35" : "vialoid version 1.35");
        // The first two pages offer enter for the next page; the third has no such line.
        if (w.pics) w.Pic(160, 261);
        else w.Text(163, w.Tr("enter - next page", "enter - seuraava sivu", "enter", "Entrée - Page suivante"));
        w.Text(40, w.Tr("a game of falling pills", "putoavien pillereiden peli", "ein Spiel mit fallenden Pillen",
                        "un jeu de gélules qui tombent"));
        w.Text(55, w.Tr("for one or two players", "yhdelle tai kahdelle", "fuer einen oder zwei Spieler",
                        "pour un ou deux joueurs"));
        w.Text(90, "qmv games");
        w.Text(105, "2026");
        w.Text(135, w.Tr("have fun !", "pidä hauskaa !", "viel spass!", "amusez-vous bien!"));
        break;
    case 20:
        ScreenType = 8;
        CursorImage() = 96;
        w.PageLabel("2-3");
        if (w.pics) w.Pic(160, 261);
        else w.Text(163, w.Tr("enter - next page", "enter - seuraava sivu", "ENTER", "Entrée - Page suivante"));
        w.Text(15, w.Tr("pictures, sounds and code", "kuvat, äänet ja koodi", "Bilder, Klaenge und Code",
                        "images, sons et code"));
        w.Text(30, w.Tr("made by the qmv team", "qmv-tiimi", "vom qmv Team", "par l'équipe qmv"));
        w.Text(70, w.Tr("every picture is drawn", "kaikki kuvat piirretty", "alle Bilder werden", "toutes les images"));
        w.Text(85, w.Tr("by our own generator", "omalla ohjelmalla", "vom eigenen Generator gemalt",
                        "viennent de notre générateur"));
        w.Text(100, "(c) 2026");
        break;
    case 21:
        ScreenType = 9;
        CursorImage() = 96;
        w.PageLabel("3-3");
        w.Text(15, w.Tr("thanks for playing", "kiitos pelaamisesta", "danke fuers Spielen", "merci d'avoir joué"));
        w.Text(30, "vialoid 1.35");
        w.Text(50, w.Tr("clear the targets", "tuhoa kohteet", "Ziele abraeumen", "détruisez les cibles"));
        w.Text(65, w.Tr("with four in a row", "neljän rivillä", "mit vier in einer Reihe", "avec quatre en ligne"));
        w.Text(80, w.Tr("of the same colour", "samaa väriä", "in gleicher Farbe", "de la même couleur"));
        w.Text(105, w.Tr("good luck !", "onnea !", "viel Glueck!", "bonne chance!"));
        break;
    default: break;
    }
    // Shared by the three pages and set a little lower than on the other screens.
    w.EscBack(177, 175);
}

// The first page of the controls (18): one player's keys.
void VialoidGame::PaintOnePlayerControls(TextScreen& w) {
    ScreenType = 13;
    w.PageLabel("1-3");
    if (w.pics) {
        // The two arrays are read with one index: picture 309 goes to y 15, 311 to y 40. The
        // picture numbers are not in rising order, so they cannot be computed from the row.
        const int ps[9] = {309, 311, 310, 312, 313, 314, 315, 318, 317};
        const int ys[9] = {15, 40, 55, 70, 85, 100, 115, 130, 155};
        for (int i = 0; i < 9; ++i) w.Pic(ys[i], ps[i]);
    } else if (w.lang == 3 || w.lang == 4) {
        const bool de = w.lang == 3;
        // The first column is German, the second French. Entries 4 and 5 form one sentence, split
        // over y 85 and 100, so their order matters.
        const char* g[10][2] = {{"Einzelspieler Steuerung", "Commandes un joueur"},
                                {"Pfeil nach > - bewegt Pille nach rechts", "> - Déplace la gélule vers la droite"},
                                {"Pfeil nach < - bewegt Pille nach links", "< - Déplace la gélule vers la gauche"},
                                {"Pfeil nach | - Pille faellt schneller", "| - Accélère la chute de la gélule"},
                                {"STRG - Pille dreht sich gegen den", "Ctrl - Pivote la gélule dans le sens"},
                                {"Uhrzeigersinn", "horaire inversé"},
                                {"Leertaste - Pille dreht sich im", "Barre d'espacement - Pivote la"},
                                {"Uhrzeigersinn", "gélule dans le sens horaire"},
                                {"esc - pause", "esc - pause"},
                                {"Steuerung fuer zwei Spieler - ENTER", "Commandes deux joueurs - Entrée"}};
        const int ys[10] = {15, 40, 55, 70, 85, 100, 115, 130, 145, 160};
        for (int i = 0; i < 10; ++i) w.Text(ys[i], L1(g[i][de ? 0 : 1]));
    } else {
        // The null German and French texts and the -1 pictures cannot be reached here, as the
        // branches above have taken those languages.
        w.Lines({{15, "single player game controls", "yksinpelin ohjaus", nullptr, nullptr, -1},
                 {40, "arrow > - moves vialoid to right", "nuoli > - liikuttaa vialoidia oikeallle", nullptr, nullptr, -1},
                 {55, "arrow < - moves vialoid to left", "nuoli < - liikuttaa vialoidia vasemmalle", nullptr, nullptr, -1},
                 {70, "arrow | - drops vialoid faster", "nuoli | - tiputtaa vialoidia nopeasti", nullptr, nullptr, -1},
                 {85, "control - turns vialoid anticlockwise", "control - kääntö vastapäivään", nullptr, nullptr, -1},
                 {100, "space - turns vialoid clockwise", "space - kääntö myötäpäivään", nullptr, nullptr, -1},
                 {115, "esc - pause", "esc - tauko", nullptr, nullptr, -1},
                 {155, "two player game controls - press enter", "kaksinpelin ohjaus - paina enter", nullptr, nullptr, -1}});
    }
    w.EscBack(175, 170);
}

// The second page of the controls (19): the two players' keys.
void VialoidGame::PaintTwoPlayerControls(TextScreen& w) {
    ScreenType = 14;
    w.PageLabel("2-3");
    if (w.pics) {
        // The pairs at x 60 and 270 stand side by side, one column for each player; the pictures
        // in the loop below are centred.
        w.PicAt(60, 40, 320);
        w.PicAt(270, 40, 321);
        w.PicAt(60, 130, 318);
        w.PicAt(270, 130, 319);
        const int ps[7] = {242, 322, 323, 324, 325, 326, 328};
        const int ys[7] = {15, 55, 70, 85, 100, 115, 155};
        for (int i = 0; i < 7; ++i) w.Pic(ys[i], ps[i]);
    } else {
        // The two headings are placed by x, whereas each line below is centred and holds both
        // players' keys, player 1's to the left.
        w.TextAt(w.lang == 1 ? 110 : 100, 40, w.Tr("player 1:", "pelaaja 1:", "Spieler 1:", "Joueur 1:"));
        w.TextAt(350, 40, w.Tr("player 2:", "pelaaja 2:", "Spieler 2:", "Joueur 2:"));
        // Only French uses the row at 130, where it finishes the sentence begun at 115.
        w.Lines({{15, "two player game controls", "kaksinpelin ohjaus", "Steuerung fuer zwei Spieler", "Commandes deux joueurs", -1},
                 {55, "x - to the left - arrow <", "x - vasemmalle - nuoli <", "x -Nach links- <", "x - Vers la  gauche - <", -1},
                 {70, "v - to the right - arrow >", "v - oikealle - nuoli >", "v -Nach rechts- >", "v - Vers la  droite - >", -1},
                 {85, "c - drop vialoid - arrow |", "c - tiputus - nuoli |", "c -Fallen lassen- |", "c - Laisser chuter - |", -1},
                 {100, "q - turn clockwise - space", "q - kääntö myötäpäivään - space",
                  "q -Im Uhrzeigersinn drehen- Leertaste", "q -Pivoter dans le sens horaire - Espace", -1},
                 {115, "w - turn anticlockwise - control", "w - kääntö vastapäivään - control",
                  "w -Gegen den Uhrzeigersinn drehen- ctrl", "w -Pivoter dans le sens", -1},
                 {130, nullptr, nullptr, nullptr, "horaire inversé- ctrl", -1},
                 {155, "other key commands - press enter", "muut näppäimet - paina enter",
                  "Andere Tastaturbelegung einstellen-Enter", "Configurer d'autres touches-Entrée", -1}});
    }
    w.EscBack(175, 170);
}

// The third page of the controls (26): the other keys.
void VialoidGame::PaintKeyCommands(TextScreen& w) {
    ScreenType = 15;
    w.PageLabel("3-3");
    if (w.pics) {
        w.Pic(8, 329);
        // Eight pictures follow each other 15 pixels apart, from y 40 to 145. The text version has
        // six commands and leaves the rows at 100 and 115 empty.
        const int ps[8] = {331, 332, 333, 334, 335, 336, 337, 338};
        for (int i = 0; i < 8; ++i) w.Pic(40 + 15 * i, ps[i]);
    } else {
        // The pictures are drawn by the branch above, so -1 stands for each line here.
        w.Lines({{15, "other key commands", "muut näppäinkomennot", "Andere Tastatur-Befehle", "Autres touches de commandes", -1},
                 {40, "f5- decrease volume", "f5- äänenvoimakkuus hiljemmalle", "F5-Lautstärke verkleinern", "F5-Baisser le volume", -1},
                 {55, "f6- increase volume", "f6- äänenvoimakkuus kovemmalle", "F6-Lautstärke erhoehen", "F6-Augmenter le volume", -1},
                 {70, "f7- sound effects on-off", "f7- äänitehosteet päälle-pois", "F7-Ton ein/aus", "F7-Sons oui/non", -1},
                 {85, "f8- show next vialoid on-off", "f8- näytä seuraava vialoidi päälle-pois",
                  "F8-Kommende Steine anzeigen ein/aus", "F8-Visualisation gélule suivante oui/non", -1},
                 {130, "f11- captures screen to file", "f11- kaappaa ruudun tiedostoksi", "F11-Snapshot", "F11-Capture d'écran", -1},
                 {145, "f12- show framerate on-off", "f12- ruudunpäivitysnopeus päälle-pois",
                  "F12-Bildwiederholung anzeigen ein/aus", "F12-Afficher fréquence d'images oui/non", -1}});
    }
    w.EscBack(175, 170);
}

}  // namespace vialoid
