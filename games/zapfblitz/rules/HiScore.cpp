/*
 * Keeps the score table in memory and merges it with its file when saving. Reading goes from bytes
 * through SplitLines and UnscrambleLine to a table, and writing takes the reverse path. Scores are
 * held as text and compared through ScoreValue. New scores are also remembered in Unsaved, so that
 * Save can add them to whatever the file holds by then.
 */
#include "HiScore.h"

#include <cerrno>
#include <charconv>

#include "KeyUtils.h"
#include "fs/FileOps.h"

namespace zapf {

int32_t ScoreValue(const std::string& text) {
    int32_t v = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is skipped first.
    if (first != last && *first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, v);
    // Checking ptr against last refuses trailing characters: "12a" gives 0, not 12.
    if (ec != std::errc() || ptr != last || first == last) return 0;
    return v;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(cur));
            // A moved-from string has an unspecified value, so it is cleared before the next line
            // is collected.
            cur.clear();
            // Takes CR LF as one line end; otherwise an empty line would appear between names and
            // scores and shift every later pair.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    // Keeps a last line without a line end. Text that ends in a line end gets no extra empty line.
    if (!cur.empty()) lines.push_back(std::move(cur));
    return lines;
}

THighScoreTable DecodeHighScores(const std::string& bytes) {
    THighScoreTable t;
    const auto lines = SplitLines(bytes);
    for (size_t i = 0; i < static_cast<size_t>(kHighScoreEntries); ++i) {
        const size_t nameLine = 2 * i, scoreLine = 2 * i + 1;
        t.Names[i] = nameLine < lines.size() ? UnscrambleLine(lines[nameLine]) : std::string();
        // A line missing at the end is an empty score, shown empty; one that is no number counts as 0.
        t.Scores[i] = scoreLine < lines.size() ? std::to_string(ScoreValue(UnscrambleLine(lines[scoreLine])))
                                               : std::string();
    }
    return t;
}

std::string EncodeHighScores(const THighScoreTable& table) {
    std::string out;
    for (size_t i = 0; i < static_cast<size_t>(kHighScoreEntries); ++i) {
        // An empty name still writes its line end, which keeps the alternation of name and score
        // that DecodeHighScores counts on.
        out += ScrambleLine(i < table.Names.size() ? table.Names[i] : std::string()) + "\r\n";
        out += ScrambleLine(i < table.Scores.size() ? table.Scores[i] : std::string("0")) + "\r\n";
    }
    return out;
}

bool ReadHighScoreFile(const std::filesystem::path& path, THighScoreTable& table) {
    if (plat::QueryPathNative(path, true).kind != plat::EntryKind::File) return false;
    auto bytes = plat::ReadWholeFileNative(path);
    if (!bytes) return false;
    if (bytes->size() > kMaxHighScoreFileBytes) bytes->resize(kMaxHighScoreFileBytes);
    // Assigned only after a successful read, so the caller's table is untouched when the result is
    // false.
    table = DecodeHighScores(*bytes);
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
    const auto folder = path.parent_path();
    std::string cause;
    if (!folder.empty() && plat::QueryPathNative(folder, true).kind != plat::EntryKind::Folder) {
        // The folder's own failure names the cause (a read-only parent, a file in the way).
        if (!plat::MakeFolderPathNative(folder, &cause)) {
            error = path.string() + ": " + cause;
            return false;
        }
    }
    // Cleared so that an error left by an earlier call is not reported as the cause; EIO stands in
    // when the write sets none.
    errno = 0;
    if (!plat::WriteFileAtomicNative(path, bytes)) {
        error = path.string() + ": " + plat::ErrorText(errno ? errno : EIO);
        return false;
    }
    return true;
}

THighScoreAccess::THighScoreAccess(std::filesystem::path fileName, std::filesystem::path readFallback,
                                   std::string* createError)
    : FileName_(std::move(fileName)) {
    if (ReadHighScoreFile(FileName_, Table)) return;
    // A table taken from the fallback is not written here; FileName receives it at the next
    // successful Save.
    if (!readFallback.empty() && ReadHighScoreFile(readFallback, Table)) return;
    Table = THighScoreTable{};
    std::string error;
    if (!WriteFileAtomically(FileName_, EncodeHighScores(Table), error) && createError) *createError = error;
}

void THighScoreAccess::SortEntries() {
    for (size_t i = 0; i + 1 < static_cast<size_t>(kHighScoreEntries); ++i) {
        for (size_t j = i + 1; j < static_cast<size_t>(kHighScoreEntries); ++j) {
            // Sorts downwards, swapping only when strictly smaller and moving the name along with
            // its score. A new last entry that equals older scores therefore stays below them.
            if (ScoreValue(Table.Scores[i]) < ScoreValue(Table.Scores[j])) {
                std::swap(Table.Scores[i], Table.Scores[j]);
                std::swap(Table.Names[i], Table.Names[j]);
            }
        }
    }
}

bool THighScoreAccess::IsHighScore(int32_t score) {
    SortEntries();
    // Sorting first puts the lowest score at the end. A score must beat it, so 0 does not enter a
    // table of zeros.
    return score > ScoreValue(Table.Scores[kHighScoreEntries - 1]);
}

bool THighScoreAccess::AddScore(const std::string& name, int32_t score) {
    if (!IsHighScore(score)) return false;
    Table.Scores[kHighScoreEntries - 1] = std::to_string(score);
    Table.Names[kHighScoreEntries - 1] = name;
    SortEntries();
    Unsaved.push_back({name, score});
    return true;
}

bool THighScoreAccess::Save(std::string* error) {
    // Another copy of the game may have written the file since it was read:
    // this run's new entries go into the table as it stands now, under a lock
    // that lets copies saving at once take turns.
    const plat::PathLock lock(FileName_.has_parent_path() ? FileName_.parent_path() : std::filesystem::path("."),
                              true);
    // Works on a copy, so a failed write leaves Table and Unsaved as they were. If the file cannot
    // be read, the copy still holds this run's entries and is written as it is.
    THighScoreAccess merged = *this;
    if (ReadHighScoreFile(FileName_, merged.Table)) {
        merged.Unsaved.clear();
        // Loops over this object's list while AddScore appends to the copy's own. An entry of 50
        // is refused if the file's tenth score is 60 by now.
        for (const auto& [name, score] : Unsaved) merged.AddScore(name, score);
    }
    std::string cause;
    if (WriteFileAtomically(FileName_, EncodeHighScores(merged.Table), cause)) {
        Table = merged.Table;
        Unsaved.clear();
        return true;
    }
    if (error) *error = cause;
    return false;
}

}  // namespace zapf
