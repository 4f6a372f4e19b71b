/*
 * Checks how language files are recognised by name and by content, cut into numbered lines and
 * turned into interface texts. Texts are found by line number, so the split must keep positions,
 * and TLangTexts::Apply fills the fields from those lines, with built-in texts where the lines run
 * out. The tests that need real files write them through testenv into a folder made first.
 */
#include <gtest/gtest.h>

#include "Lang.h"
#include "TestEnv.h"

namespace zapf {
namespace {

TEST(ZapfLangTest, LineEndings) {
    // CR LF, LF and a lone CR each end one line, and the last line counts without an end.
    EXPECT_EQ(ParseLanguageLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // The blank line in the middle stays, since texts are found by position; the closing line end
    // adds no empty line.
    EXPECT_EQ(ParseLanguageLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
    std::string many;
    for (int i = 0; i < 40; ++i) many += "line" + std::to_string(i) + "\r\n";
    const auto lines = ParseLanguageLines(many);
    // 40 lines go in and 34 come out, indexes 0 to 33, so the two constants below name the last
    // two lines kept.
    ASSERT_EQ(lines.size(), 34u);  // the 29 of the format and the five extra lines
    EXPECT_EQ(lines[28], "line28");
    EXPECT_EQ(lines[kLineScoresNotSaved], "line32");
    EXPECT_EQ(lines[kLineSettingsNotSaved], "line33");
}

TEST(ZapfLangTest, FileNames) {
    struct Case {
        const char* name;
        bool language;
    };
    // Case does not matter, and an extension, a bare dot or nothing may follow the name; a letter
    // straight after it, as in messagesx, or before it is refused.
    for (const auto& c : {Case{"messages.deu", true}, Case{"Messages.ENG", true}, Case{"messages.", true},
                          Case{"messages", true}, Case{"MESSAGES", true}, Case{"messagesx", false}, Case{"mymessages.deu", false}, Case{"help.deu.txt", false}}) {
        EXPECT_EQ(IsLanguageFileName(c.name), c.language) << c.name;
    }
    EXPECT_EQ(HelpFileName("/opt/zapf/messages.deu"), std::filesystem::path("/opt/zapf/help.deu.txt"));
    EXPECT_EQ(HelpFileName("/opt/zapf/messages.eng"), std::filesystem::path("/opt/zapf/help.eng.txt"));
    EXPECT_EQ(HelpFileName("/opt/zapf/messages"), std::filesystem::path("/opt/zapf/help.txt"));
    for (const auto& [file, code] : {std::pair{"/z/messages.deu", "de"}, {"/z/Messages.ENG", "en"},
                                     {"/z/messages.fra", "fr"}, {"/z/messages.xyz", "en"}, {"/z/messages", "en"}})
        EXPECT_EQ(QtLanguageOfFile(file), code) << file;
}

TEST(ZapfLangTest, FindLanguagesSortsByFileName) {
    const auto dir = testenv::MakeDir("langs");
    // The literal is split after \xE7 because the following a is a hex digit and would be read as
    // part of the escape.
    testenv::WriteFile("langs/messages.fra", "Fran\xE7" "ais\r\nOK\r\n");
    testenv::WriteFile("langs/messages.deu", "Deutsch\r\nOK\r\n");
    testenv::WriteFile("langs/messages.eng", "English\r\n");
    testenv::WriteFile("langs/help.deu.txt", "Hilfe");
    testenv::WriteFile("langs/messages.empty", "");
    const auto list = FindLanguages(dir);
    // a file that is no language file is listed by its name
    const std::vector<std::string> names = {"Deutsch", "messages.empty", "English", "Fran\xE7" "ais"};
    // By file name, messages.empty lands between .deu and .eng (m before n); by shown name,
    // English would come before it.
    EXPECT_EQ(list.LanguageNames, names);
    ASSERT_EQ(list.LanguageFiles.size(), 4u);
    EXPECT_EQ(list.LanguageFiles[0], dir / "messages.deu");
    EXPECT_EQ(list.LanguageFiles[3], dir / "messages.fra");
    EXPECT_TRUE(FindLanguages(dir / "missing").LanguageFiles.empty());
}

TEST(ZapfLangTest, LinesAFileLacksTakeTheBuiltInTexts) {
    const TLangTexts builtIn;
    // Before any language file: the built-in captions, never empty.
    for (const std::string* s : {&builtIn.TextOk, &builtIn.TextCancel, &builtIn.TextEndGameQuestion,
                                 &builtIn.TextGameOver, &builtIn.TextQuitQuestion, &builtIn.TextYes, &builtIn.TextNo,
                                 &builtIn.TextScoresNotSaved, &builtIn.TextSettingsNotSaved})
        EXPECT_FALSE(s->empty());
    TLangTexts t;
    std::vector<std::string> full(29);
    for (int i = 0; i < 29; ++i) full[static_cast<size_t>(i)] = "L" + std::to_string(i);
    t.Apply(full);
    EXPECT_EQ(t.TextOk, "L1");
    EXPECT_EQ(t.TextCancel, "L2");
    EXPECT_EQ(t.TextHighScores, "L9");
    EXPECT_EQ(t.TextScore, "L18");
    EXPECT_EQ(t.TextEndGameQuestion, "L19");
    EXPECT_EQ(t.TextGameOver, "L20");
    EXPECT_EQ(t.TextQuitQuestion, "L21");
    EXPECT_EQ(t.TextYes, builtIn.TextYes);
    std::vector<std::string> extras = full;
    for (const char* e : {"&Ja", "&Nein", "angelegt", "gespeichert", "Einstellungen"}) extras.push_back(e);
    t.Apply(extras);
    EXPECT_EQ(t.TextYes, "&Ja");
    EXPECT_EQ(t.TextNo, "&Nein");
    EXPECT_EQ(t.TextScoresNotCreated, "angelegt");
    EXPECT_EQ(t.TextScoresNotSaved, "gespeichert");
    EXPECT_EQ(t.TextSettingsNotSaved, "Einstellungen");
    // a short file after a full one: its lines, then the built-in texts
    t.Apply({"Short", "Jawohl", "Nein"});
    // t still held L20 and &Ja from the calls before, so Apply has to reset the fields a file does
    // not reach, not just skip them.
    EXPECT_EQ(t.TextOk, "Jawohl");
    EXPECT_EQ(t.TextCancel, "Nein");
    EXPECT_EQ(t.TextGameOver, builtIn.TextGameOver);
    EXPECT_EQ(t.TextYes, builtIn.TextYes);
    EXPECT_EQ(t.TextSettingsNotSaved, builtIn.TextSettingsNotSaved);
    EXPECT_EQ(BuiltInCaption(kLineGame), "Game");
    EXPECT_EQ(BuiltInCaption(kLineLangs), "Language");
    // The game-over text has its default in TLangTexts, not among the captions.
    EXPECT_EQ(BuiltInCaption(kLineGameOver), "");
}

TEST(ZapfLangTest, FilesThatCannotBeLanguageFilesAreRefused) {
    struct Case {
        const char* name;
        std::string bytes;
        bool language;
    };
    std::string random;
    // 73 is odd, so the 256 steps hit each byte value once, zero and control bytes included.
    for (int i = 0; i < 256; ++i) random += static_cast<char>((i * 73 + 11) & 0xFF);
    const Case cases[] = {
        {"full", "Deutsch\r\nOK\r\n\tAbbrechen\r\n", true},
        {"one line, no end", "Deutsch", true},
        {"1252 letters", "Fran\xE7" "ais\r\n", true},
        {"empty", "", false},
        {"only line ends", "\r\n\r\n  \n", false},
        {"zero byte", std::string("Deutsch\r\n\0OK\r\n", 13), false},
        {"random bytes", random, false},
        {"escape", "Deutsch\x1B[2J\r\n", false},
    };
    const auto dir = testenv::MakeDir("refused");
    for (const Case& c : cases) {
        EXPECT_EQ(IsLanguageText(c.bytes), c.language) << c.name;
        testenv::WriteFile("refused/messages.x", c.bytes);
        // The stale entry shows that a refused file also clears what the caller passed in.
        std::vector<std::string> lines{"stale"};
        std::string cause;
        EXPECT_EQ(ReadLanguageFile(dir / "messages.x", lines, cause), c.language) << c.name;
        EXPECT_EQ(lines.empty(), !c.language) << c.name;
        if (!c.language) {
            EXPECT_EQ(cause, c.bytes.empty() ? "empty file" : "not a language file") << c.name;
        }
    }
    std::vector<std::string> lines;
    std::string cause;
    EXPECT_FALSE(ReadLanguageFile(dir / "messages.missing", lines, cause));
    EXPECT_EQ(cause, "No such file or directory");
}

}  // namespace
}  // namespace zapf
