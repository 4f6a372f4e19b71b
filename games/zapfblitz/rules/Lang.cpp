/*
 * Finds language files, checks and splits them, and hands their texts out by line number. Both
 * readers cut the bytes at a size limit and then use ParseLanguageLines, but only ReadLanguageFile
 * tests the content and reports a cause. Line positions carry the meaning throughout, so the order
 * of LangLine, the built-in captions and the files must agree.
 */
#include "Lang.h"

#include "fs/FileOps.h"
#include "fs/Path.h"

#include <algorithm>
#include <cctype>

#include "HiScore.h"

namespace zapf {
namespace {
constexpr size_t kMaxLanguageBytes = 1 << 20;

}  // namespace

bool IsLanguageFileName(const std::string& name) {
    // As the folder search matches "messages.*": any case, and "messages" without an extension too.
    return plat::MatchWildcard("messages.*", plat::NativeNameTo1252(name));
}

std::vector<std::string> ParseLanguageLines(const std::string& bytes) {
    auto lines = SplitLines(bytes);
    // Only ever shortens. A short file keeps its smaller count, so users of the result must check
    // the size before indexing.
    if (lines.size() > static_cast<size_t>(kLangLineCountWithExtras)) lines.resize(kLangLineCountWithExtras);
    return lines;
}

bool IsLanguageText(std::string_view bytes) {
    bool visible = false;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '\t' || u == '\r' || u == '\n' || u == ' ') continue;
        // Bytes from 0x80 up pass, as Windows-1252 letters such as 0xFC need them. The unsigned
        // copy matters: as a signed char they would be negative and count as below 0x20.
        if (u < 0x20 || u == 0x7F) return false;
        visible = true;
    }
    return visible;
}

bool ReadLanguageFile(const std::filesystem::path& path, std::vector<std::string>& lines, std::string& cause) {
    // Cleared first, so a failed read leaves no lines of an earlier file behind.
    lines.clear();
    auto bytes = plat::ReadWholeFileNative(path, &cause);
    if (!bytes) return false;
    if (bytes->size() > kMaxLanguageBytes) bytes->resize(kMaxLanguageBytes);
    if (!IsLanguageText(*bytes)) {
        // A file of nothing but blanks and line ends is not empty, so it gets the second text.
        cause = bytes->empty() ? "empty file" : "not a language file";
        return false;
    }
    lines = ParseLanguageLines(*bytes);
    return true;
}

std::string BuiltInCaption(int line) {
    // Indexed by LangLine, so a new line needs its text at the same position. Too few texts would
    // leave null pointers at the end, from which no std::string may be built.
    static constexpr const char* kCaptions[kLangLineCount] = {
        "", "OK", "Cancel", "Game", "New game", "End game", "Undo", "Quit", "View", "High Scores...",
        "Options", "Marbled", "Sound On", "Help", "About...", "Help file...", "Zapfblitz! Home Page", "Next:",
        "Score", "", "", "", "Position", "Name", "Version", "", "", "Enter your name", "Language"};
    // The extra lines from kLineYes on lie outside the table and give "".
    return line >= 0 && line < kLangLineCount ? kCaptions[line] : "";
}

// An unreadable file and an empty one both give an empty list, and the content is not tested.
std::vector<std::string> ReadLanguageLines(const std::filesystem::path& path) {
    auto bytes = plat::ReadWholeFileNative(path);
    if (!bytes) return {};
    if (bytes->size() > kMaxLanguageBytes) bytes->resize(kMaxLanguageBytes);
    return ParseLanguageLines(*bytes);
}

TLanguageList FindLanguages(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& file : plat::FilesInFolderNative(folder))
        if (IsLanguageFileName(file.filename().string())) files.push_back(file);
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    TLanguageList list;
    for (const auto& f : files) {
        std::vector<std::string> lines;
        std::string cause;
        // Each file adds exactly one entry to both lists, whether or not it can be read, so one
        // index serves both.
        list.LanguageFiles.push_back(f);
        // a file that is no language file is listed by its name; picking it tells why
        if (!ReadLanguageFile(f, lines, cause)) list.LanguageNames.push_back(plat::NativeNameTo1252(f.filename().string()));
        else list.LanguageNames.push_back(lines.empty() ? std::string() : lines[0]);
    }
    return list;
}

std::string QtLanguageOfFile(const std::filesystem::path& languageFile) {
    static constexpr std::pair<const char*, const char*> kCodes[] = {
        {"deu", "de"}, {"ger", "de"}, {"eng", "en"}, {"fra", "fr"}, {"fre", "fr"}, {"fin", "fi"},
        {"ita", "it"}, {"esp", "es"}, {"spa", "es"}, {"nld", "nl"}, {"dut", "nl"},
    };
    std::string ext = languageFile.extension().string();
    // Drops the dot that extension() includes: "messages.DEU" gives ".DEU", then "DEU", then
    // "deu", which the table turns into "de". A name without an extension ends at "en".
    if (!ext.empty()) ext.erase(0, 1);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [three, two] : kCodes)
        if (ext == three) return two;
    return "en";
}

std::filesystem::path HelpFileName(const std::filesystem::path& languageFile) {
    std::string name = languageFile.filename().string();
    // Replaces the eight characters of "messages" whatever their case, so plain "messages" leads
    // to "help.txt".
    name.replace(0, std::min<size_t>(8, name.size()), "help");
    return languageFile.parent_path() / (name + ".txt");
}

std::filesystem::path ExistingNameIgnoringCase(const std::filesystem::path& file) {
    plat::NativeNameIndex names;
    return names.Child(file.parent_path(), plat::NativeNameTo1252(file.filename().string()), true);
}

// Starts again from the built-in texts, so nothing of the previous language remains where the new
// file is short. A file of 29 lines, for example, gets "&Yes" and "&No".
void TLangTexts::Apply(const std::vector<std::string>& lines) {
    *this = TLangTexts{};
    auto take = [&](int line, std::string& target) {
        // A line that is present but empty does replace the built-in text.
        if (static_cast<size_t>(line) < lines.size()) target = lines[static_cast<size_t>(line)];
    };
    take(kLineOk, TextOk);
    take(kLineCancel, TextCancel);
    take(kLineHighScores, TextHighScores);
    take(kLineScore, TextScore);
    take(kLineEndGameQuestion, TextEndGameQuestion);
    take(kLineGameOver, TextGameOver);
    take(kLineQuitQuestion, TextQuitQuestion);
    take(kLineYes, TextYes);
    take(kLineNo, TextNo);
    take(kLineScoresNotCreated, TextScoresNotCreated);
    take(kLineScoresNotSaved, TextScoresNotSaved);
    take(kLineSettingsNotSaved, TextSettingsNotSaved);
}

}  // namespace zapf
