#include "Draw.h"
#include "Game.h"

namespace vialoid {

namespace {
struct Ln {
    int y;
    const char *en, *fi, *de, *fr;
    int pic;        // picture language: picture number, -1 none
    int picY = -1;  // when the picture stands at another y
};
}  // namespace

void VialoidGame::PaintTextScreen(plat::Surface8& s, int n, int style) {
    const int h = s.Height(), w = s.Width();
    const int lang = Config.language;
    const bool pics = lang == 2;
    if (n != 0) s.Fill(0);
    DrawMesh(s, h, w);
    if (n != 0) DrawFrame(lib_, 0, 0, s, style, h - 9, w - 9);
    CursorRow() = 0;
    CursorDirection() = 0;

    auto text = [&](int y, const std::string& t) { if (!t.empty()) DrawText(lib_, 0, y, s, true, true, t); };
    auto right = [&](int x, int y, const std::string& t) { DrawText(lib_, x, y, s, false, true, t); };
    auto pic = [&](int y, int p) { DrawPictureText(lib_, 0, y, s, true, true, p); };
    auto picAt = [&](int x, int y, int p) { DrawPictureText(lib_, x, y, s, false, true, p); };
    auto lines = [&](std::initializer_list<Ln> ls) {
        for (const Ln& l : ls) {
            if (pics) {
                if (l.pic >= 0) pic(l.picY >= 0 ? l.picY : l.y, l.pic);
                else if (l.en) text(l.y, L1(l.en));
            } else {
                const char* t = lang == 1 ? l.fi : lang == 3 ? l.de : lang == 4 ? l.fr : l.en;
                if (t) text(l.y, L1(t));
            }
        }
    };
    auto tr = [&](const char* en, const char* fi, const char* de, const char* fr) { return T(lang, en, fi, de, fr); };
    auto escBack = [&](int y, int picY) { lines({{y, "esc goes back", "esc palaa takaisin", "ESC zurueck", "Esc pour retour", 240, picY}}); };
    auto pageLabel = [&](const char* label) { right(370, 177, label); };
    auto threeFrames = [&] {
        DrawFrame(lib_, 20, 40, s, 1, 48, 350);
        DrawFrame(lib_, 20, 56, s, 2, 64, 350);
        DrawFrame(lib_, 20, 72, s, 3, 80, 350);
    };
    const int w1 = GridB.RoundsWon, w2 = GridA.RoundsWon;
    auto winsLine = [&](int y, const char* frWins) {
        if (pics) {
            pic(y, 253);
            right(80, y + 1, std::to_string(w1));
            right(170, y + 1, std::to_string(w2));
        } else {
            text(y, std::to_string(w1) + tr("   -  wins  -   ", "   -  voitot  -   ", "   -  Gewonnen  -   ", frWins) +
                        std::to_string(w2));
        }
    };

    switch (n) {
    case 0: break;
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
            Stars->left = OnePlayer ? 170 : 0;
            Stars->right = OnePlayer ? 470 : 640;
            Stars->bottom = OnePlayer ? 470 : 480;
        }
        lines({{15, "pause", "tauko", "pause", "pause", 243},
               {60, "continue", "jatka", "Weiter", "Continuer", 244},
               {80, "end current game", "lopeta peli", "Spiel abbrechen", "Quitter le jeu", 245},
               {100, "return to windows", "palaa windowsiin", "Programm beenden", "Quitter le programme", 246}});
        break;
    case 2:
        GameState = 0;
        ScreenType = 0;
        CursorImage() = 132;
        lines({{35, "start game", "aloita peli", "Neues spiel starten", "Démarrer un nouveau jeu", 247},
               {75, "best scores", "parhaat tulokset", "Die Besten", "Meilleurs scores", 249},
               {115, "settings", "asetukset", "Einstellungen", "Paramètres", 250},
               {155, "return to windows", "palaa windowsiin", "Programm beenden", "Quitter le programme", 246}});
        break;
    case 3: {
        GameState = 2;
        ScreenType = 2;
        CursorImage() = 0;
        const std::string L = TwoDigits(Level), S = std::to_string(GridA.Speed), R = std::to_string(w1 + w2 + 1);
        if (pics) {
            right(158, 35, L);
            right(155, 55, S);
            picAt(95, 33, 251);
            picAt(95, 53, 252);
            if (!OnePlayer) {
                picAt(95, 15, 254);
                right(155, 16, R);
                winsLine(75, "");
            }
        } else {
            if (!OnePlayer) text(15, tr("round ", "erä ", "Runde ", "Partie ") + R);
            text(35, tr("level ", "taso ", "level ", "Niveau ") + L);
            text(55, tr("speed ", "nopeus ", "Geschwindigkeit ", "Vitesse ") + S);
            if (!OnePlayer) winsLine(75, "   -  Gagnée(s)  -   ");
        }
        lines({{105, "press enter", "paina enter", "ENTER", "Entrée", 241}});
        break;
    }
    case 4: {
        GameState = 0;
        ScreenType = 2;
        CursorImage() = 96;
        threeFrames();
        if (pics) picAt(160, 19, 251);
        else right(lang == 1 ? 192 : 197, 21, tr("level", "taso", "level", "Niveau"));
        lines({{140, "press enter to start game", "paina enter aloittaaksesi pelin", "ENTER",
                "Entrée pour commencer le jeu", 255}});
        escBack(175, 170);
        CursorRow() = Level == 1 ? 0 : Level <= 19 ? 15 * (Level - 1) + 1 : Level == 20 ? 300 : 0;
        break;
    }
    case 5:
        GameState = 0;
        ScreenType = 4;
        CursorImage() = 60;
        lines({{20, "sounds", "äänet", "Soundeffekte", "Sons", 256},
               {45, "controls", "ohjaus", "Befehle", "Commandes", 257},
               {70, "language", "kieli", "Sprache", "Langue", 306},
               {120, "about vialoid", "tietoja", "Vialoid Infos", "Infos sur Vialoid", 258}});
        escBack(175, 170);
        break;
    case 6:
        ScreenType = 5;
        CursorImage() = 132;
        DrawFrame(lib_, 70, 120, s, 1, 128, 300);
        escBack(175, 170);
        CursorRow() = Config.volume;
        break;
    case 7: {
        ScreenType = 6;
        CursorImage() = 96;
        text(20, "suomi");
        text(50, "english");
        pic(80, 307);
        text(110, "german");
        text(140, "french");
        escBack(175, 170);
        static constexpr int kRow[5] = {30, 0, 60, 90, 120};
        CursorRow() = kRow[Config.language <= 4 ? Config.language : 0];
        break;
    }
    case 8:
        ScreenType = 7;
        CursorImage() = 96;
        pageLabel("1-3");
        text(15, lang == 1 ? "vialoidi versio 1.35" : "vialoid version 1.35");
        if (pics) pic(160, 261);
        else text(163, tr("enter - next page", "enter - seuraava sivu", "enter", "Entrée - Page suivante"));
        text(40, tr("a game of falling pills", "putoavien pillereiden peli", "ein Spiel mit fallenden Pillen",
                    "un jeu de gélules qui tombent"));
        text(55, tr("for one or two players", "yhdelle tai kahdelle", "fuer einen oder zwei Spieler",
                    "pour un ou deux joueurs"));
        text(90, "qmv games");
        text(105, "2026");
        text(135, tr("have fun !", "pidä hauskaa !", "viel spass!", "amusez-vous bien!"));
        escBack(177, 175);
        break;
    case 9:
        GameState = 4;
        ScreenType = 2;
        CursorImage() = 0;
        Play(4);
        if (OnePlayer) {
            lines({{40, "level completed", "taso läpäisty", "Level bestanden", "Niveau réussi", 262}});
        } else {
            const std::string N = std::to_string(w1 + w2);
            if (pics) {
                picAt(80, 30, 263);
                right(165, 32, N);
            } else {
                text(30, lang == 1 ? L1("erän ") + N + " loppu"
                                   : tr("end of round ", "", "Ende der Runde ", "Fin de la partie ") + N);
            }
            winsLine(55, "   -  Gagné  -   ");
        }
        lines({{105, "press enter", "paina enter", "ENTER", "Entrée", 241}});
        break;
    case 10:
        GameState = 0;
        ScreenType = 1;
        CursorImage() = 60;
        lines({{30, "1 player", "1 pelaaja", "1 Spieler", "1 joueur", 264},
               {75, "2 players", "2 pelaajaa", "2 Spieler", "2 joueurs", 265}});
        escBack(175, 170);
        break;
    case 11:
        GameState = 0;
        ScreenType = 3;
        CursorImage() = 96;
        CursorRow() = 0;
        threeFrames();
        if (pics) picAt(140, 19, 266);
        else if (lang == 1) right(270, 21, L1("voitosta poikki"));
        else if (lang == 3) right(270, 21, "Runden zum Sieg!");
        else if (lang == 4) right(295, 21, "partie(s) pour gagner");
        else right(255, 21, "rounds to win");
        escBack(175, 170);
        break;
    case 12:
        ScreenType = 10;
        CursorImage() = 96;
        DrawFrame(lib_, 35, 40, s, 2, 150, 340);
        lines({{11, "best scores", "parhaat tulokset", "Die Besten", "Meilleurs scores", 249}});
        for (int k = 0; k < 5; ++k)
            text(53 + 20 * k, Config.names[size_t(k)] + " " + std::to_string(Config.scores[size_t(k)]) +
                                  (lang == 1 ? " - t:" : " - l:") + std::to_string(Config.levels[size_t(k)]));
        escBack(175, 170);
        break;
    case 13:
        GameState = 5;
        CursorImage() = 157;
        CursorRow() = 0;
        CursorColumn() = 0;
        TypedName.clear();
        DrawFrame(lib_, 35, 40, s, 2, 150, 340);
        Play(4);
        lines({{11, "enter your name", "kirjoita nimesi", "Geben Sie Ihren Namen ein", "Entrez votre nom", 267}});
        break;
    case 14:
        GameState = 6;
        CursorImage() = 96;
        lines({{25, "congratulations !", "onnittelut !", "Herzlichen Glueckwunsch!", "Félicitations", 268},
               {70, "you just passed level 25", "läpäisit juuri tason 25", "Sie haben eben Level 25 gemeistert",
                "Vous avez juste atteint le niveau 25", 269},
               {90, "you are a true champion of this game !", "olet todellinen mestari !",
                "Sie sind ein wahrer Meister", "Vous êtes un vrai champion dans ce jeu!", 270},
               {105, nullptr, nullptr, "in diesem Spiel!", nullptr, -1},
               {170, "press enter to continue", "paina enter jatkaaksesi", "ENTER", "Entrée", 241}});
        break;
    case 18:
        ScreenType = 13;
        pageLabel("1-3");
        if (pics) {
            const int ps[9] = {309, 311, 310, 312, 313, 314, 315, 318, 317};
            const int ys[9] = {15, 40, 55, 70, 85, 100, 115, 130, 155};
            for (int i = 0; i < 9; ++i) pic(ys[i], ps[i]);
        } else if (lang == 3 || lang == 4) {
            const bool de = lang == 3;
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
            for (int i = 0; i < 10; ++i) text(ys[i], L1(g[i][de ? 0 : 1]));
        } else {
            lines({{15, "single player game controls", "yksinpelin ohjaus", nullptr, nullptr, -1},
                   {40, "arrow > - moves vialoid to right", "nuoli > - liikuttaa vialoidia oikeallle", nullptr, nullptr, -1},
                   {55, "arrow < - moves vialoid to left", "nuoli < - liikuttaa vialoidia vasemmalle", nullptr, nullptr, -1},
                   {70, "arrow | - drops vialoid faster", "nuoli | - tiputtaa vialoidia nopeasti", nullptr, nullptr, -1},
                   {85, "control - turns vialoid anticlockwise", "control - kääntö vastapäivään", nullptr, nullptr, -1},
                   {100, "space - turns vialoid clockwise", "space - kääntö myötäpäivään", nullptr, nullptr, -1},
                   {115, "esc - pause", "esc - tauko", nullptr, nullptr, -1},
                   {155, "two player game controls - press enter", "kaksinpelin ohjaus - paina enter", nullptr, nullptr, -1}});
        }
        escBack(175, 170);
        break;
    case 19:
        ScreenType = 14;
        pageLabel("2-3");
        if (pics) {
            picAt(60, 40, 320);
            picAt(270, 40, 321);
            picAt(60, 130, 318);
            picAt(270, 130, 319);
            const int ps[7] = {242, 322, 323, 324, 325, 326, 328};
            const int ys[7] = {15, 55, 70, 85, 100, 115, 155};
            for (int i = 0; i < 7; ++i) pic(ys[i], ps[i]);
        } else {
            right(lang == 1 ? 110 : 100, 40,
                  tr("player 1:", "pelaaja 1:", "Spieler 1:", "Joueur 1:"));
            right(350, 40, tr("player 2:", "pelaaja 2:", "Spieler 2:", "Joueur 2:"));
            lines({{15, "two player game controls", "kaksinpelin ohjaus", "Steuerung fuer zwei Spieler", "Commandes deux joueurs", -1},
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
        escBack(175, 170);
        break;
    case 20:
        ScreenType = 8;
        CursorImage() = 96;
        pageLabel("2-3");
        if (pics) pic(160, 261);
        else text(163, tr("enter - next page", "enter - seuraava sivu", "ENTER", "Entrée - Page suivante"));
        text(15, tr("pictures, sounds and code", "kuvat, äänet ja koodi", "Bilder, Klaenge und Code",
                    "images, sons et code"));
        text(30, tr("made by the qmv team", "qmv-tiimi", "vom qmv Team", "par l'équipe qmv"));
        text(70, tr("every picture is drawn", "kaikki kuvat piirretty", "alle Bilder werden", "toutes les images"));
        text(85, tr("by our own generator", "omalla ohjelmalla", "vom eigenen Generator gemalt",
                    "viennent de notre générateur"));
        text(100, "(c) 2026");
        escBack(177, 175);
        break;
    case 21:
        ScreenType = 9;
        CursorImage() = 96;
        pageLabel("3-3");
        text(15, tr("thanks for playing", "kiitos pelaamisesta", "danke fuers Spielen", "merci d'avoir joué"));
        text(30, "vialoid 1.35");
        text(50, tr("clear the targets", "tuhoa kohteet", "Ziele abraeumen", "détruisez les cibles"));
        text(65, tr("with four in a row", "neljän rivillä", "mit vier in einer Reihe", "avec quatre en ligne"));
        text(80, tr("of the same colour", "samaa väriä", "in gleicher Farbe", "de la même couleur"));
        text(105, tr("good luck !", "onnea !", "viel Glueck!", "bonne chance!"));
        escBack(177, 175);
        break;
    case 22:
        lines({{15, "congratulations !", "onneksi olkoon !", "Herzlichen Glueckwunsch!", "Félicitations", 268},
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
        const std::string P = n == 23 ? "1" : "2";
        if (pics) {
            pic(70, 288);
            right(240, 72, P);
            pic(90, 289);
        } else {
            text(70, tr("congratulations player ", "onneksi olkoon pelaaja ", "Herzlichen Glueckwunsch Spieler ",
                        "Félicitations le joueur ") + P);
            text(90, tr("you are a winner !", "olet voittaja !", "Sie sind der Gewinner!", "Vous êtes le vainqueur!"));
        }
        lines({{170, "press enter...", "paina enter...", "ENTER...", "Entrée...", 241}});
        break;
    }
    case 25:
        GameState = 9;
        Replay(21);
        lines({{55, "game over !", "peli loppu !", "game over !", "game over !", 290}});
        break;
    case 26:
        ScreenType = 15;
        pageLabel("3-3");
        if (pics) {
            pic(8, 329);
            const int ps[8] = {331, 332, 333, 334, 335, 336, 337, 338};
            for (int i = 0; i < 8; ++i) pic(40 + 15 * i, ps[i]);
        } else {
            lines({{15, "other key commands", "muut näppäinkomennot", "Andere Tastatur-Befehle", "Autres touches de commandes", -1},
                   {40, "f5- decrease volume", "f5- äänenvoimakkuus hiljemmalle", "F5-Lautstärke verkleinern", "F5-Baisser le volume", -1},
                   {55, "f6- increase volume", "f6- äänenvoimakkuus kovemmalle", "F6-Lautstärke erhoehen", "F6-Augmenter le volume", -1},
                   {70, "f7- sound effects on-off", "f7- äänitehosteet päälle-pois", "F7-Ton ein/aus", "F7-Sons oui/non", -1},
                   {85, "f8- show next vialoid on-off", "f8- näytä seuraava vialoidi päälle-pois",
                    "F8-Kommende Steine anzeigen ein/aus", "F8-Visualisation gélule suivante oui/non", -1},
                   {130, "f11- captures screen to file", "f11- kaappaa ruudun tiedostoksi", "F11-Snapshot", "F11-Capture d'écran", -1},
                   {145, "f12- show framerate on-off", "f12- ruudunpäivitysnopeus päälle-pois",
                    "F12-Bildwiederholung anzeigen ein/aus", "F12-Afficher fréquence d'images oui/non", -1}});
        }
        escBack(175, 170);
        break;
    default: break;
    }
}

}  // namespace vialoid
