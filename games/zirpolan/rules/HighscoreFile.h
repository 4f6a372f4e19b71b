#pragma once
// The ten-row score table "ZIRPOLAN.INI": its exact text form, the reading
// rules, the rank of a new score and the name-entry list that rewrites it.
// Strings are Windows-1252 bytes.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zirp {

inline constexpr const char* kHighscoreFileName = "ZIRPOLAN.INI";
inline constexpr int kMaxScore = 99999;
inline constexpr std::size_t kMaxNameLength = 20;

struct HighscoreRow {
    std::string scoreText;  // the first five columns, trimmed, shown as they stand
    std::string name;
    long Score() const;     // the number at the start of scoreText, 0..99999
    bool operator==(const HighscoreRow&) const = default;
};
using HighscoreTable = std::array<HighscoreRow, 10>;

// Spaces (only) removed from both ends.
std::string TrimSpaces(std::string_view s);
// The number a score field stands for: digits after an optional sign, whole
// part only, clamped to 0..99999; no number gives 0.
long ScoreFieldValue(std::string_view field);
// One entry line without its line end: score left-aligned in five columns, ",", name.
std::string FormatRow(long score, std::string_view name);
// Header plus ten rows, every line ended by CR LF.
std::string FormatTable(const std::array<long, 10>& scores, const std::array<std::string, 10>& names);
std::string DefaultTableBytes();
// The header line is skipped unread; rows missing at the end repeat the last
// row read (empty when none was); a damaged row (control characters) reads as
// the default table's row.
HighscoreTable ParseTable(std::string_view bytes);
// First rank 1..10 whose score the new score strictly exceeds, 0 for none.
int RankFor(long score, const HighscoreTable& table);

// The file in the Windows folder. A file whose name differs from
// "ZIRPOLAN.INI" only in letter case counts as the score file.
class HighscoreStore {
public:
    explicit HighscoreStore(std::filesystem::path folder) : folder_(std::move(folder)) {}
    const std::filesystem::path& Folder() const { return folder_; }
    // The existing file (exact name first, then any case variant).
    std::optional<std::filesystem::path> Find() const;
    bool Present() const { return Find().has_value(); }
    // The path to write: the existing file, else the folder plus "ZIRPOLAN.INI".
    std::filesystem::path WritePath() const;
    // Writes the default table when no score file exists and no table of the
    // run waits to be saved; true when a score file exists afterwards. A
    // default table that cannot be written is the run's table from then on
    // (the error, file and cause, comes with that first failure only).
    bool CreateDefaultIfMissing(std::string* error = nullptr) const;
    // The table: one of this run that could not be saved, else the file's;
    // nothing when the file is missing or unreadable.
    std::optional<HighscoreTable> Read() const;
    // Replaces the file whole (temporary file, then rename); on failure the
    // error names the file (native, in 1252) and the cause.
    bool Write(const std::string& bytes, std::string* error = nullptr) const;
    // Writes a table of the run; one that cannot be written is kept and read
    // back for the rest of the run (until a later save works).
    bool Save(const std::string& bytes, std::string* error = nullptr) const;

private:
    std::filesystem::path folder_;
    mutable std::optional<std::string> unsaved_;
};

// The name-entry window's list (`Eingabe`): positions 1..10, position 0 unused.
struct NameEntryList {
    std::array<long, 11> EintragPunkte{};
    std::array<std::string, 11> EintragNamen{};
    int EintragPlatz = 0;
    // The table NeueEingabe read: a save that finds another one (another copy
    // of the game saved meanwhile) enters the score into that one instead.
    std::optional<HighscoreTable> ReadAtEntry;

    // Loads the list when the file is present and makes room at the place.
    void NeueEingabe(int place, long score, const HighscoreStore& store);
    // Stores the trimmed name at the place; false (and nothing stored) when it is empty.
    bool SetName(std::string_view typed);
    std::string Bytes() const;
    // Writes the whole list, the score at the rank it earns in the table the
    // file holds now when that is no longer the one read (the folder locked
    // meanwhile); a list that cannot be written stays the run's table.
    bool HSSpeichern(const HighscoreStore& store, std::string* error = nullptr) const;
};

}  // namespace zirp
