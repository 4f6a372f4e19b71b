#pragma once
// The ten best scores and their file "hiscore.res": 20 scrambled hex lines,
// name and score of entry 1, then entry 2, and so on.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zapf {

inline constexpr int kHighScoreEntries = 10;
// The name box's limit (a Windows edit box's default): ten names of it, two
// hex digits a character, fit in the part of the file that is read.
inline constexpr int kMaxNameLength = 32767;
inline constexpr std::uintmax_t kMaxHighScoreFileBytes = 1 << 20;
static_assert(2 * kMaxNameLength * kHighScoreEntries + 64 * kHighScoreEntries < kMaxHighScoreFileBytes);

// A score text as a signed 32-bit number; anything that is not a whole
// number in range (empty, letters, overflow) is 0.
int32_t ScoreValue(const std::string& text);

// Splits text into lines ended by CR LF, a lone LF or a lone CR.
std::vector<std::string> SplitLines(const std::string& text);

struct THighScoreTable {
    std::vector<std::string> Names = std::vector<std::string>(kHighScoreEntries);
    std::vector<std::string> Scores = std::vector<std::string>(kHighScoreEntries, "0");
};

// Decodes the file's bytes: missing or damaged lines give empty names and score "0".
THighScoreTable DecodeHighScores(const std::string& bytes);
// The 20 lines of a table, each ended by CR LF.
std::string EncodeHighScores(const THighScoreTable& table);

// Reads a table file; false when it does not exist or cannot be read.
bool ReadHighScoreFile(const std::filesystem::path& path, THighScoreTable& table);

class THighScoreAccess {
public:
    // Loads FileName, else readFallback (an older copy, read only), else
    // creates FileName with ten empty entries scoring "0". A failure to
    // create says why in createError; the table then holds the defaults.
    explicit THighScoreAccess(std::filesystem::path fileName, std::filesystem::path readFallback = {},
                              std::string* createError = nullptr);

    bool IsHighScore(int32_t score);
    bool AddScore(const std::string& name, int32_t score);
    void SortEntries();
    // Reads FileName again, adds the entries made since the last save to what
    // it holds now (as AddScore does), writes that whole table to a temporary
    // file beside FileName and renames it over FileName, with the folder
    // locked meanwhile; the table then is the one written. On failure the old
    // file stays, the entries wait for the next save and error says why.
    bool Save(std::string* error = nullptr);

    const std::filesystem::path& FileName() const { return FileName_; }
    const std::vector<std::string>& Names() const { return Table.Names; }
    const std::vector<std::string>& Scores() const { return Table.Scores; }
    // The table as the game holds it, saved or not.
    const THighScoreTable& Entries() const { return Table; }

private:
    std::filesystem::path FileName_;
    THighScoreTable Table;
    std::vector<std::pair<std::string, int32_t>> Unsaved;
};

// Writes bytes to path whole or not at all: temporary file in the same
// folder (created exclusively), flushed, then renamed. Folders are created.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string& error);

}  // namespace zapf
