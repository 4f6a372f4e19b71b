#pragma once
// Language files "messages.<ext>": one text per line, lines 0..28 used.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zapf {

enum LangLine : int {
    kLineName = 0,
    kLineOk,
    kLineCancel,
    kLineGame,
    kLineNewGame,
    kLineEndGame,
    kLineUndo,
    kLineQuit,
    kLineView,
    kLineHighScores,
    kLineOptions,
    kLineMarbled,
    kLineSound,
    kLineHelp,
    kLineAbout,
    kLineHelpFile,
    kLineHomePage,
    kLineNext,
    kLineScore,
    kLineEndGameQuestion,
    kLineGameOver,
    kLineQuitQuestion,
    kLinePosition,
    kLineNameHeader,
    kLineVersion,
    kLineReserved1,
    kLineReserved2,
    kLineEnterName,
    kLineLangs,
    kLangLineCount,
    // Lines after the 29 of the format, read when a file has them: the
    // message-box buttons and the file errors in the file's language.
    kLineYes = kLangLineCount,
    kLineNo,
    kLineScoresNotCreated,
    kLineScoresNotSaved,
    kLineSettingsNotSaved,
    kLangLineCountWithExtras
};

struct TLanguageList {
    std::vector<std::string> LanguageNames;             // line 0 of each file (Windows-1252)
    std::vector<std::filesystem::path> LanguageFiles;   // same order
};

// True for the names the folder search "messages.*" finds: "messages.<anything>"
// and "messages", in any case.
bool IsLanguageFileName(const std::string& name);

// The language files of folder, sorted by file name so that a stored index
// keeps naming the same file whatever order the folder lists them in.
TLanguageList FindLanguages(const std::filesystem::path& folder);

// The first kLangLineCountWithExtras lines of a language file (fewer when it
// is shorter); empty when it cannot be read.
std::vector<std::string> ReadLanguageLines(const std::filesystem::path& path);
std::vector<std::string> ParseLanguageLines(const std::string& bytes);

// Whether bytes can be a language file: some visible text, and no control
// characters besides tab and the line ends.
bool IsLanguageText(std::string_view bytes);
// The lines of a language file; false with the cause when it cannot be read
// or is no language file.
bool ReadLanguageFile(const std::filesystem::path& path, std::vector<std::string>& lines, std::string& cause);

// What the targets of a line show without a language ("" for the message
// lines, whose built-in texts TLangTexts holds).
std::string BuiltInCaption(int line);

// The two-letter code of a language file's extension (messages.deu -> "de");
// "en" for an extension the table does not know.
std::string QtLanguageOfFile(const std::filesystem::path& languageFile);

// messages.deu -> help.deu.txt in the same folder.
std::filesystem::path HelpFileName(const std::filesystem::path& languageFile);
// The file of the folder whose name equals file's ignoring case (an exact
// name wins); file itself when there is none.
std::filesystem::path ExistingNameIgnoringCase(const std::filesystem::path& file);

// The message texts a loaded language provides; lines a short file lacks
// take the built-in texts, which also hold before any language.
struct TLangTexts {
    std::string TextOk = "OK", TextCancel = "Cancel", TextHighScores = "High Scores", TextScore = "Score";
    std::string TextEndGameQuestion = "End the current game?", TextGameOver = "Game over.";
    std::string TextQuitQuestion = "Really quit Zapfblitz!?";
    std::string TextYes = "&Yes", TextNo = "&No";
    std::string TextScoresNotCreated = "The high score list cannot be created:";
    std::string TextScoresNotSaved = "The high score list cannot be saved:";
    std::string TextSettingsNotSaved = "The settings cannot be saved:";
    // Built in only: shown when a language cannot be loaded.
    std::string TextNoLanguage = "The language file cannot be used:";
    void Apply(const std::vector<std::string>& lines);
};

}  // namespace zapf
