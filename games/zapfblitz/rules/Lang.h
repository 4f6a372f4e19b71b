#pragma once
// Language files "messages.<ext>": one text per line, lines 0..28 used.
#include <filesystem>
#include <string>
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
    kLangLineCount
};

struct TLanguageList {
    std::vector<std::string> LanguageNames;             // line 0 of each file (Windows-1252)
    std::vector<std::filesystem::path> LanguageFiles;   // same order
};

// True for "messages.<anything>", compared without regard to ASCII case.
bool IsLanguageFileName(const std::string& name);

// The language files of folder, sorted by file name so that a stored index
// keeps naming the same file whatever order the folder lists them in.
TLanguageList FindLanguages(const std::filesystem::path& folder);

// The first kLangLineCount lines of a language file (fewer when it is
// shorter); empty when it cannot be read.
std::vector<std::string> ReadLanguageLines(const std::filesystem::path& path);
std::vector<std::string> ParseLanguageLines(const std::string& bytes);

// messages.deu -> help.deu.txt in the same folder.
std::filesystem::path HelpFileName(const std::filesystem::path& languageFile);

// The message texts a loaded language provides; lines a short file lacks
// leave the earlier value.
struct TLangTexts {
    std::string TextOk, TextCancel, TextHighScores, TextScore;
    std::string TextEndGameQuestion, TextGameOver, TextQuitQuestion;
    void Apply(const std::vector<std::string>& lines);
};

}  // namespace zapf
