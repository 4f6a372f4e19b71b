/*
 * Holds the wording of both editions as two constant tables and translates between key codes, list
 * positions and key names. Texts picks a table by edition, and the caller reads its fields by
 * name. The key functions share one index order: kKeyCodes[i] is the code whose list entry
 * KeyName(e, i) spells, and KeyIndex goes back from a code to i. Reordering the codes therefore
 * means changing the index ranges in KeyName as well.
 */
#include "Texts.h"

namespace pelto {

namespace {
// The initialisers are matched to the fields of TTexts by position, so a new text must go in at
// the same place here, in the German table and in the struct. A string put in the wrong place
// still compiles and shows up under another label.
const TTexts kEnglish = {
    {"&Game", "&New game", "&Pause", "&High Scores...", "E&xit", "&Mode", "&Horizontal", "&Vertical",
     "&Allow rotation", "&Blocks",
     {"&1 (1 block only)", "&2 (2 blocks)", "&3 (3 blocks)", "&4 (4 blocks)", "&R (random)"}, "&Options",
     "Set &control keys...", "Set blocks skins...", "Set &background...", "&Preferences...", "&Help",
     "&Help Contents", "&Pelto 2000 home page", "&About..."},
    "New game", "Pause", "High scores", "Exit", "Random",
    "New game", "Pause", "High Scores", "Exit", "Random", "Horizontal", "Vertical", "Allow rotation",
    {"1 block only", "2 blocks", "3 blocks", "4 blocks"},
    "Number of blocks:", "Mode:", "Next block", "Score", "Level", "Highest Score", 16,
    "* * * P A U S E D * * *", true,
    "High Scores", "Enter your name", "Clear high scores", "Do you really want to clear the high scores list",
    {"1 block", "2 blocks", "3 blocks", "4 blocks", "Random"},
    "Preferences", "Show &next block", "&Sound on", "&Fast dropping", " Music ", "Music on", "Load Music...",
    " Block size ", "Small", "Large", "Cancel",
    "Set Control Keys", "Move left:", "Move right:", "Drop block:", "Rotate color:", "Rotate block:", "Default",
    "Set Blocks Skins", "Solid (256 colors)", "Solid  (16 colors)", "Pyramid (256 colors)", "Number (16 colors)",
    " Preview ",
    "Set Background", " Inner Background ", " Outer Background ", "Use color:", "Select color...", "Use image:",
    "Select image...", "Tile",
    "Pelto 2000 for Windows 9x/2000", "Pelto2000.html"};

// Umlauts are Windows-1252 bytes written as hex escapes. An escape takes in every hex digit that
// follows it, so "\xE4" "che" has to be split: unsplit, the c would be read as part of the number.
const TTexts kGerman = {
    {"&Spiel", "&Neues Spiel", "&Pause", "&High Scores...", "&Beenden", "&Modus", "&Horizontal", "&Vertikal",
     "&Mit Rotation", "S&pielsteine",
     {"&1 (Nur 1 Segment)", "&2 (2 Segmente)", "&3 (3 Segmente)", "&4 (4 Segmente)", "&R (Zufall)"},
     "&Einstellungen", "&Steuerung einstellen...", "&Oberfl\xE4" "che einstellen...", "&Hintergrund einstellen...",
     "O&ptionen...", "&Hilfe", "&Inhalt", "&Pelto 2000 Homepage", "\xDC&" "ber..."},
    "Neues Spiel", "Pause", "High Scores", "Beenden", "Zufall",
    "", "", "", "", "", "", "", "",
    {"", "", "", ""},
    "Anzahl der Steine:", "Modus:", "Vorschau", "Punkte", "Level", "Beste Punktezahl", 15,
    "* * * P A U S E * * *", false,
    "High Scores", "Bitte geben Sie Ihren Namen ein:", "High Scores l\xF6schen",
    "M\xF6" "chten Sie die High Score Liste wirklich l\xF6schen?",
    {"Nur 1 Segment", "2 Segmente", "3 Segmente", "4 Segmente", "Zufall"},
    "Optionen", "&Vorschau", "&Sound an", "&Fast dropping", " Musik ", "Musik ein", "Musik laden...",
    " Steingr\xF6sse ", "Klein", "Gross", "Abbruch",
    "Steuerung einstellen", "Nach links:", "Nach rechts:", "Nach unten:", "Farbe wechseln:", "Stein drehen:",
    "Standard",
    "Oberfl\xE4" "che einstellen", "Normal (256 Farben)", "Normal (16 Farben)", "Pyramiden (256 Farben)",
    "Zahlen (16 Farben)", "",
    "Hintergrund einstellen", " Hintergrund innen ", " Hintergrund au\xDF" "en ", "Farbe:", "Farbe w\xE4hlen...",
    "Hintergrundbild:", "Bild w\xE4hlen...", "Tile",
    "Pelto 2000", "Pelto2000.html"};
}  // namespace

const TTexts& Texts(Edition e) { return e == Edition::German ? kGerman : kEnglish; }

// Positions 0 to 11 are the named keys, 12 to 21 the numpad digits, 22 to 47 the letters A to Z
// and 48 to 52 the numpad operators. The values are Windows virtual-key codes; 108 is not in the
// list.
const std::array<uint16_t, kKeyCount> kKeyCodes = {
    38, 37, 40, 39, 32, 13, 33, 34, 35, 36, 45, 46, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 65, 66,
    67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90,
    106, 107, 109, 110, 111};

// An index outside 0 to 52 gives an empty string, without the English suffix. Index 14, code 98,
// gives "Numpad 2 key" in English and "Numpad 2" in German; the key names themselves are the same
// in both editions.
std::string KeyName(Edition e, int i) {
    static const char* const kFixed[12] = {"Up arrow", "Left arrow", "Down arrow", "Right arrow",
                                           "Space", "Enter", "Page Up", "Page Down",
                                           "End", "Home", "Insert", "Delete"};
    static const char* const kPad[5] = {"Multiply", "Add", "Subtract", "Decimal", "Divide"};
    std::string s;
    if (i < 0 || i >= kKeyCount) return s;
    if (i < 12)
        s = kFixed[i];
    else if (i < 22)
        s = std::string("Numpad ") + char('0' + (i - 12));
    else if (i < 48)
        s = std::string(1, char('A' + (i - 22)));
    else
        s = kPad[i - 48];
    if (e == Edition::English) s += " key";
    return s;
}

// A plain scan is enough for 53 entries, and the codes are distinct, so the first hit is the sole
// one. Code 65 gives 22, code 108 gives -1.
int KeyIndex(uint16_t code) {
    for (int i = 0; i < kKeyCount; ++i)
        if (kKeyCodes[size_t(i)] == code) return i;
    return -1;
}

}  // namespace pelto
