/*
 * Holds the German and English interface texts with their help pages, and turns a language's
 * interface texts into the bytes of its file. ShippedLanguages hands out the table, and
 * EncodeLanguageFile flattens the Lines of one entry. Help stays outside that step, since it is a
 * text of its own in another encoding.
 */
#include "Texts.h"

namespace zapf::art {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<TShippedLanguage>& ShippedLanguages() {
    // Entries have no keys: a text is known by its position alone, so both languages must keep the
    // same order and count, 34 each. A new text needs a line at the same place in each list.
    // Non-ASCII letters are escaped bytes, one per letter in Lines (Windows-1252) and several in
    // Help (UTF-8). A literal is split after an escape when the next letter is a hex digit, as in
    // "\xFC" "ckg", because the escape would otherwise swallow the c.
    static const std::vector<TShippedLanguage> kLanguages = {
        {"deu",
         {"Deutsch",
          "OK",
          "Abbrechen",
          "Spiel",
          "Neues Spiel",
          "Spiel beenden",
          "R\xFC" "ckg\xE4ngig",
          "Beenden",
          "Ansicht",
          "Bestenliste",
          "Optionen",
          "Marmoriert",
          "Ton an",
          "Hilfe",
          "\xDC" "ber Zapfblitz!...",
          "Hilfedatei...",
          "Zapfblitz! im Netz",
          "N\xE4" "chste:",
          "Punkte",
          "Soll das laufende Spiel beendet werden?",
          "Das Spiel ist vorbei.",
          "Zapfblitz! wirklich beenden?",
          "Platz",
          "Name",
          "Version",
          "-",
          "-",
          "Bitte Namen eingeben",
          "Sprache",
          "&Ja",
          "&Nein",
          "Die Bestenliste kann nicht angelegt werden:",
          "Die Bestenliste kann nicht gespeichert werden:",
          "Die Einstellungen k\xF6nnen nicht gespeichert werden:"},
         "Zapfblitz! \xE2\x80\x93 Hilfe\n"
         "=====================\n\n"
         "Ziel des Spiels\n"
         "Setzen Sie die Figuren auf das Feld aus 8 \xC3\x97 8 Zellen. Sobald vier oder mehr\n"
         "Zellen gleicher Farbe zusammenh\xC3\xA4ngen (waagerecht oder senkrecht), explodieren\n"
         "sie und bringen Punkte. Das Spiel endet, wenn die n\xC3\xA4" "chste Figur nirgends\n"
         "mehr Platz findet.\n\n"
         "Bedienung\n"
         "  Maus bewegen    Figur zielen\n"
         "  Linke Taste     Figur absetzen\n"
         "  Rechte Taste    Figur im Uhrzeigersinn drehen\n"
         "  Mittlere Taste  Figur gegen den Uhrzeigersinn drehen\n\n"
         "Punkte\n"
         "Jede Explosion z\xC3\xA4hlt die Wege durch ihre Gruppe: eine gerade Reihe aus vier\n"
         "Zellen bringt 4 Punkte, ein Quadrat aus 2 \xC3\x97 2 Zellen schon 7.\n\n"
         "Spiel \xE2\x86\x92 R\xC3\xBC" "ckg\xC3\xA4ngig nimmt das letzte Absetzen zur\xC3\xBC" "ck.\n"},
        {"eng",
         {"English",
          "OK",
          "Cancel",
          "Game",
          "New game",
          "End game",
          "Undo",
          "Quit",
          "View",
          "High Scores",
          "Options",
          "Marbled",
          "Sound On",
          "Help",
          "About...",
          "Help file...",
          "Zapfblitz! Home Page",
          "Next:",
          "Score",
          "Do you really want to end this game?",
          "Game over.",
          "Do you really want to quit Zapfblitz!?",
          "Position",
          "Name",
          "Version",
          "-",
          "-",
          "Enter your name",
          "Language",
          "&Yes",
          "&No",
          "The high score list cannot be created:",
          "The high score list cannot be saved:",
          "The settings cannot be saved:"},
         "Zapfblitz! \xE2\x80\x93 Help\n"
         "===================\n\n"
         "Goal\n"
         "Place the figures on the field of 8 \xC3\x97 8 cells. As soon as four or more cells\n"
         "of one colour touch (side by side or one above the other), they explode and\n"
         "score. The game ends when the new figure fits nowhere on the field.\n\n"
         "Controls\n"
         "  Move the mouse   aim the figure\n"
         "  Left button      place the figure\n"
         "  Right button     turn the figure clockwise\n"
         "  Middle button    turn the figure counter-clockwise\n\n"
         "Scoring\n"
         "Each explosion counts the walks through its group: a straight line of four\n"
         "cells gives 4 points, a square of 2 \xC3\x97 2 cells already 7.\n\n"
         "Game \xE2\x86\x92 Undo takes back the last placement.\n"},
    };
    // The scores quoted in the help texts, 4 for a row and 7 for a square, follow from
    // TField::CountGroup and must change with it.
    return kLanguages;
}

std::string EncodeLanguageFile(const TShippedLanguage& lang) {
    std::string out;
    // The last line gets its CR LF too, so the English file starts with "English", CR LF, "OK" and
    // ends with a line break. A line break inside a text would shift the position of all texts
    // after it.
    for (const auto& line : lang.Lines) out += line + "\r\n";
    return out;
}

}  // namespace zapf::art
