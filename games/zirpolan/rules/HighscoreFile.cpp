/*
 * Keeps the table of ten high scores as text, one header line and ten rows. HighscoreStore finds,
 * reads and writes the file, and holds the bytes in memory when a write fails, so that later reads
 * still see them. NameEntryList copies the table when a name entry begins, makes room at the new
 * rank, takes the typed name and saves. Before saving it reads the table again and ranks the score
 * anew if the table has changed.
 */
#include "HighscoreFile.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "fs/FileOps.h"
#include "fs/Path.h"

namespace zirp {
namespace fs = std::filesystem;

namespace {
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

// Cutting comes before trimming, because the cut can leave a space at the end.
std::string ClampName(std::string name) {
    if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
    return TrimSpaces(name);
}
}  // namespace

std::string TrimSpaces(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

// Reads leading digits after an optional sign and stops at the first other character: "12a4" gives
// 12, while empty text and negative numbers give 0.
long ScoreFieldValue(std::string_view field) {
    std::string t = TrimSpaces(field);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    long v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        v = v * 10 + (t[i] - '0');
        // Capping inside the loop keeps a long run of digits from overflowing; one above the
        // maximum is enough for the final min to bring it down.
        if (v > kMaxScore) v = kMaxScore + 1;
    }
    if (negative) return 0;
    return std::min<long>(v, kMaxScore);
}

long HighscoreRow::Score() const { return ScoreFieldValue(scoreText); }

// Pads the score to five characters, so the comma is the sixth and the name starts at offset 6,
// where ParseTable looks for it. The maximum score must not exceed five digits, or the unsigned
// padding length would wrap around.
std::string FormatRow(long score, std::string_view name) {
    std::string d = std::to_string(std::clamp<long>(score, 0, kMaxScore));
    d.append(5 - d.size(), ' ');
    return d + "," + TrimSpaces(name);
}

std::string FormatTable(const std::array<long, 10>& scores, const std::array<std::string, 10>& names) {
    std::string out = "[Highscore]\r\n";
    for (int i = 0; i < 10; ++i) out += FormatRow(scores[i], names[i]) + "\r\n";
    return out;
}

namespace {
constexpr const char* kDefaultName = "Gerold Brinkam";
// Row 0 gets 500 and row 9 gets 50.
long DefaultScore(std::size_t row) { return 500 - 50 * long(row); }

// Control characters cannot come from the name entry: such a row is damaged.
bool Damaged(std::string_view line) {
    return std::any_of(line.begin(), line.end(), [](char c) {
        // Without the cast, letters above 0x7F would be negative where char is signed, and names
        // with umlauts would count as damaged.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}
}  // namespace

std::string DefaultTableBytes() {
    std::array<long, 10> scores{};
    std::array<std::string, 10> names;
    for (std::size_t i = 0; i < 10; ++i) {
        scores[i] = DefaultScore(i);
        names[i] = kDefaultName;
    }
    return FormatTable(scores, names);
}

// Returns ten rows whatever the input. The first line is skipped unchecked, a damaged row gets the
// default entry for its place, and missing rows repeat the last one: with three rows present, rows
// 4 to 10 equal the third.
HighscoreTable ParseTable(std::string_view bytes) {
    // Lines end with CR LF, CR or LF; a last line without an end still counts.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            lines.push_back(bytes.substr(start, i - start));
            // A CR LF pair is one line end; otherwise each row would be followed by an empty one.
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < bytes.size()) lines.push_back(bytes.substr(start));

    HighscoreTable table;
    for (std::size_t row = 0; row < 10; ++row) {
        if (row + 1 >= lines.size()) {
            // A line that cannot be read leaves the last row read (empty when there was none).
            if (row > 0) table[row] = table[row - 1];
            continue;
        }
        std::string_view line = lines[row + 1];
        if (Damaged(line)) {
            table[row].scoreText = std::to_string(DefaultScore(row));
            table[row].name = kDefaultName;
            continue;
        }
        table[row].scoreText = TrimSpaces(line.substr(0, std::min<std::size_t>(5, line.size())));
        std::string whole = TrimSpaces(line);
        // A row shorter than the score field and comma keeps an empty name.
        if (whole.size() >= 6) table[row].name = ClampName(TrimSpaces(std::string_view(whole).substr(6)));
    }
    return table;
}

// Returns a rank from 1 to 10, or 0 for no place. An equal score ranks below the older entry: in
// the default table 450 takes rank 3.
int RankFor(long score, const HighscoreTable& table) {
    for (int i = 0; i < 10; ++i)
        if (score > table[i].Score()) return i + 1;
    return 0;
}

std::optional<fs::path> HighscoreStore::Find() const {
    fs::path exact = folder_ / kHighscoreFileName;
    if (plat::QueryPathNative(exact, true).kind == plat::EntryKind::File) return exact;
    std::optional<fs::path> variant;
    for (const fs::path& file : plat::FilesInFolderNative(folder_)) {
        std::string name = file.filename().string();
        if (SameIgnoringCase(name, kHighscoreFileName)) {
            // Several files may differ only in case. Taking the smallest name makes the choice
            // independent of the order in which the folder is listed.
            if (!variant || name < variant->filename().string()) variant = file;
        }
    }
    return variant;
}

// Writes go to the file that reads would find, so a differently cased name does not lead to a
// second table.
fs::path HighscoreStore::WritePath() const {
    if (auto found = Find()) return *found;
    return folder_ / kHighscoreFileName;
}

bool HighscoreStore::CreateDefaultIfMissing(std::string* error) const {
    if (Present()) return true;
    // An earlier write has failed and its table is still held. Returning without an error text
    // keeps the caller from reporting it again.
    if (unsaved_) return false;
    if (Write(DefaultTableBytes(), error)) return true;
    unsaved_ = DefaultTableBytes();
    return false;
}

std::optional<HighscoreTable> HighscoreStore::Read() const {
    // The held table is newer than the file, so it goes first.
    if (unsaved_) return ParseTable(*unsaved_);
    auto path = Find();
    if (!path) return std::nullopt;
    const auto bytes = plat::ReadWholeFileNative(*path);
    if (!bytes) return std::nullopt;
    return ParseTable(*bytes);
}

bool HighscoreStore::Write(const std::string& bytes, std::string* error) const {
    const fs::path target = WritePath();
    std::string cause;
    if (plat::QueryPathNative(folder_, true).kind != plat::EntryKind::Folder &&
        !plat::MakeFolderPathNative(folder_, &cause)) {
        if (error) *error = plat::NativeNameTo1252(target.string()) + ": " + cause;
        return false;
    }
    // Cleared so that an older error is not reported as the cause; if the write leaves no code,
    // EIO stands in.
    errno = 0;
    if (!plat::WriteFileAtomicNative(target, bytes)) {
        if (error) *error = plat::NativeNameTo1252(target.string()) + ": " + plat::ErrorText(errno ? errno : EIO);
        return false;
    }
    return true;
}

// On failure the bytes are kept for Read, and a later successful save drops them.
bool HighscoreStore::Save(const std::string& bytes, std::string* error) const {
    if (Write(bytes, error)) {
        unsaved_.reset();
        return true;
    }
    unsaved_ = bytes;
    return false;
}

// The entry arrays count from 1, unlike the table. The old name stays at the new place until
// SetName or a merge replaces it.
void NameEntryList::NeueEingabe(int place, long score, const HighscoreStore& store) {
    EintragPlatz = std::clamp(place, 1, 10);
    ReadAtEntry = store.Read();
    if (const auto& table = ReadAtEntry) {
        for (int i = 1; i <= 10; ++i) {
            EintragPunkte[i] = (*table)[i - 1].Score();
            EintragNamen[i] = (*table)[i - 1].name;
        }
    }
    // Runs from the bottom up so that no row is overwritten before it is copied. The tenth entry
    // drops out; for place 10 nothing moves.
    for (int i = 9; i >= EintragPlatz; --i) {
        EintragPunkte[i + 1] = EintragPunkte[i];
        EintragNamen[i + 1] = EintragNamen[i];
    }
    EintragPunkte[EintragPlatz] = std::clamp<long>(score, 0, kMaxScore);
}

bool NameEntryList::SetName(std::string_view typed) {
    std::string name = TrimSpaces(typed);
    if (name.empty()) return false;
    EintragNamen[EintragPlatz] = ClampName(name);
    return true;
}

std::string NameEntryList::Bytes() const {
    std::array<long, 10> scores{};
    std::array<std::string, 10> names;
    for (int i = 0; i < 10; ++i) {
        scores[i] = EintragPunkte[i + 1];
        names[i] = EintragNamen[i + 1];
    }
    return FormatTable(scores, names);
}

// The lock is taken before the table is read again and held until the save is done, so the
// comparison and the write belong together.
bool NameEntryList::HSSpeichern(const HighscoreStore& store, std::string* error) const {
    const plat::PathLock lock(store.Folder(), true);
    const auto now = store.Read();
    if (!now || now == ReadAtEntry) return store.Save(Bytes(), error);
    // Another copy saved while the name was typed: its entries stay.
    const long score = EintragPunkte[size_t(EintragPlatz)];
    const int place = RankFor(score, *now);
    // The score no longer makes the changed table, so there is nothing to write, and this counts
    // as success.
    if (place == 0) return true;
    NameEntryList merged;
    merged.NeueEingabe(place, score, store);
    merged.EintragNamen[size_t(place)] = EintragNamen[size_t(EintragPlatz)];
    return store.Save(merged.Bytes(), error);
}

}  // namespace zirp
