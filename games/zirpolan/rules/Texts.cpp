/*
 * Holds the long German texts as string literals with CR LF line ends and the letters outside
 * ASCII written as hex escapes. The instructions are built once and shared by reference, while the
 * short start-up message is built anew for each call.
 */
#include "Texts.h"

namespace zirp {

const std::string& AnleitungText() {
    // A hex escape takes in every hex digit that follows it, so a literal is closed after the
    // escape and reopened: in "gedr\xFC""ckt" the c would otherwise become part of the number.
    // Keep that split when a changed word puts a to f or a digit after an escape. The static
    // string is built on the first call, so the returned reference stays valid for later callers.
    static const std::string text =
        "  Spielsteuerung:\r\n"
        "  ---------------\r\n"
        "\r\n"
        "  Pfeil links/rechts  -  Stein wird nach links/rechts bewegt\r\n"
        "  Pfeil oben          -  Drehen des Steins\r\n"
        "  Pfeil unten         -  Stein wird nach unten beschleunigt,\r\n"
        "                         solange die Taste gedr\xFC""ckt ist\r\n"
        "  Leertaste           -  Stein f\xE4""llt nach unten \r\n"
        "\r\n"
        "\r\n"
        "  Spielprinzip:\r\n"
        "  -------------\r\n"
        "\r\n"
        "  Die Hauptaufgabe bei \"Zirpolan 2001\" besteht darin, die\r\n"
        "  herabfallenden Steine so zu verschieben und zu drehen,\r\n"
        "  dass beim Aufsetzen m\xF6""glichst wenige L\xFC""cken entstehen und\r\n"
        "  sich die Reihen l\xFC""ckenlos f\xFC""llen. Ist eine Reihe von links\r\n"
        "  nach rechts vollst\xE4""ndig gef\xFC""llt, so verschwindet sie, und\r\n"
        "  alle dar\xFC""berliegenden Reihen rutschen um eine Reihe nach\r\n"
        "  unten.\r\n"
        "\r\n"
        "  Das Ziel dieses Spiels ist es, eine m\xF6""glichst hohe Punkt-\r\n"
        "  zahl zu erreichen. Das wird umso schwieriger, je l\xE4""nger\r\n"
        "  das Spiel dauert, denn alle 500 Punkte steigt der Level\r\n"
        "  und mit ihm die Geschwindigkeit der fallenden Steine, bis\r\n"
        "  hin zum 10. und damit h\xF6""chsten Level.\r\n"
        "\r\n"
        "  Das Spiel ist zu Ende, wenn die Steine so l\xFC""ckenhaft ge-\r\n"
        "  stapelt sind, dass ein Stein den oberen Rand des Feldes\r\n"
        "  erreicht und kein Platz mehr f\xFC""r weitere Steine \xFC""brig ist.\r\n"
        "\r\n"
        "\r\n"
        "  Tastaturbelegung:\r\n"
        "  -----------------\r\n"
        "\r\n"
        "  P  -  Pause\r\n"
        "  V  -  Vorschau ein/aus\r\n"
        "  S  -  Sound ein/aus\r\n";
    return text;
}

std::string DpiErrorText() {
    // The split before the e is needed for the same reason, as e is a hex digit. The last line has
    // no CR LF, since the lines are joined rather than ended by it.
    return "Sie haben eine benutzerdefinierte Schriftgr\xF6\xDF" "e unter\r\n"
           "Windows eingestellt.\r\n"
           "'Zirpolan 2001' kann allerdings nur mit eingestellter normaler\r\n"
           "Schriftgr\xF6\xDF" "e gestartet werden.";
}

}  // namespace zirp
