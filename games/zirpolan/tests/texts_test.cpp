/*
 * Checks the instructions and the DPI message as raw bytes: length, line breaks, indentation and
 * some fixed lines. Lines cuts the text at each CR LF and reports a failure if text is left after
 * the last one; the instructions test then addresses the lines by index.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "Texts.h"

namespace zirp {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0, pos;
    while ((pos = text.find("\r\n", start)) != std::string::npos) {
        out.push_back(text.substr(start, pos - start));
        start = pos + 2;
    }
    // This is an EXPECT because an ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return out;
}

TEST(Texts, InstructionsShape) {
    const std::string& t = AnleitungText();
    EXPECT_EQ(t.size(), 1304u);
    const auto lines = Lines(t);
    // A wrong count must stop the test here, since the indexes below reach 37.
    ASSERT_EQ(lines.size(), 38u);
    for (const auto& l : lines) {
        if (!l.empty() && l.find_first_not_of(' ') != std::string::npos) {
            EXPECT_EQ(l.substr(0, 2), "  ") << l;
        }
        EXPECT_LE(l.size(), 61u) << l;
    }
    EXPECT_EQ(lines[0], "  Spielsteuerung:");
    EXPECT_EQ(lines[10], "  Spielprinzip:");
    EXPECT_EQ(lines[32], "  Tastaturbelegung:");
    EXPECT_EQ(lines[7], "  Leertaste           -  Stein f\xE4llt nach unten ");
    EXPECT_EQ(lines[37], "  S  -  Sound ein/aus");
    // Key column: hyphen in column 23, meaning from column 26.
    for (int i : {3, 4, 5, 7}) {
        EXPECT_EQ(lines[i][22], '-') << i;
        EXPECT_NE(lines[i][25], ' ') << i;
    }
    EXPECT_EQ(lines[6].find_first_not_of(' '), 25u);
    EXPECT_EQ(lines[13].rfind("  Die Hauptaufgabe bei", 0), 0u);
    EXPECT_NE(lines[13].find("\"Zirpolan 2001\""), std::string::npos);
    EXPECT_EQ(lines[21].rfind("  Das Ziel dieses Spiels ist es", 0), 0u);
    EXPECT_EQ(lines[27].rfind("  Das Spiel ist zu Ende", 0), 0u);
}

TEST(Texts, DpiMessageHasFourLines) {
    std::string t = DpiErrorText();
    int breaks = 0;
    for (std::size_t p = 0; (p = t.find("\r\n", p)) != std::string::npos; p += 2) ++breaks;
    EXPECT_EQ(breaks, 3);
    // The literal is split after \xDF because the following e is a hex digit and would be read as
    // part of the escape.
    EXPECT_EQ(t.rfind("Sie haben eine benutzerdefinierte Schriftgr\xF6\xDF" "e unter\r\n", 0), 0u);
}

}  // namespace
}  // namespace zirp
