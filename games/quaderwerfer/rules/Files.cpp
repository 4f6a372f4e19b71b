/*
 * Turns the game's state into file bytes and back, and maps between window positions and board
 * cells, lanes and option zones. The save decoder refuses a record with an unplayable value, while
 * the high-score, settings and language readers replace what they cannot use with built-in values.
 * High scores live as text lines, which Insert and SortHigh change in place and which are parsed
 * again at each comparison. A table therefore has to be sorted before Qualifies is asked, since
 * that looks at the fifth place alone. The geometry functions share one grid of 30-pixel cells
 * measured from the corner (L, T).
 */
#include "Files.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>
#include <vector>

#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"
#include "dib/Dib.h"
#include "store/Profile.h"
#include "text/Cp1252.h"

namespace qw {
namespace {

// Optional sign and decimal digits only, within 32 bits.
std::optional<int32_t> StrictInt(std::string_view t) {
    if (t.empty()) return std::nullopt;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    // from_chars accepts a minus but no plus, so a leading plus is stepped over first.
    if (*first == '+') ++first;
    int32_t v = 0;
    const auto r = std::from_chars(first, last, v);
    // Requiring r.ptr to reach the end refuses trailing text such as "12 ", and 2147483648 fails
    // with a range error instead of wrapping.
    if (r.ec != std::errc() || r.ptr != last || first == last) return std::nullopt;
    return v;
}

}  // namespace

// The board and the lanes are copied as raw memory, so the layout of TBoard and TNexts is the file
// format. Together they must take 592 bytes, because DecodeSaveRec looks for the score at 592 and
// the refill count at 596. Changing either type breaks existing saves.
std::string EncodeSaveRec(const TSaveRec& rec) {
    std::string out(reinterpret_cast<const char*>(&rec.Board), sizeof(TBoard));
    out.append(reinterpret_cast<const char*>(&rec.Nexts), sizeof(TNexts));
    plat::ByteWriter(out).I32(rec.Score).I32(rec.RefillCount);
    return out;
}

std::optional<TSaveRec> DecodeSaveRec(std::string_view bytes, int numCol) {
    // Only a short file is refused here; bytes after the first 600 are ignored.
    if (bytes.size() < kSaveRecSize) return std::nullopt;
    TSaveRec rec;
    std::memcpy(&rec.Board, bytes.data(), sizeof(TBoard));
    std::memcpy(&rec.Nexts, bytes.data() + sizeof(TBoard), sizeof(TNexts));
    rec.Score = plat::ByteReader(bytes).I32At(592);
    rec.RefillCount = plat::ByteReader(bytes).I32At(596);
    // A board cell may hold 0 or a negative colour, but its magnitude must fit the colour count:
    // with numCol 7, -7 passes and 8 fails.
    for (const auto& column : rec.Board)
        for (const TCell& c : column)
            if (c.Col > numCol || c.Col < -numCol || c.Dir > 4) return std::nullopt;
    // Unlike board cells, waiting bricks must have a colour, so 0 is refused here.
    for (const auto& edge : rec.Nexts)
        for (const auto& lane : edge)
            for (int8_t b : lane)
                if (b < 1 || b > numCol) return std::nullopt;
    if (rec.RefillCount < 0) return std::nullopt;
    return rec;
}

// Each colour count has its own set of slots: 7 colours and slot 2 give "qw.g32".
std::string SaveFileName(int numCol, int slot) {
    return "qw.g" + std::to_string(numCol - 4) + std::to_string(slot);
}

const char* const kHighHeader = "Quaderwerfer hall of fame";

THighTable::THighTable() {
    Lines[0] = kHighHeader;
    for (int n = 5; n <= 10; ++n)
        for (int i = 1; i <= 5; ++i) {
            Lines[size_t(NameLine(n, i))] = "Empty";
            Lines[size_t(ScoreLine(n, i))] = std::to_string(6 - i);
        }
}

// An unreadable score line counts as 0, so comparing and sorting still work on a damaged table.
int32_t ScoreValue(std::string_view text) { return StrictInt(text).value_or(0); }

// Relies on the table being sorted, because the fifth place stands for the lowest score. Equalling
// it is not enough.
bool THighTable::Qualifies(int n, int32_t score) const {
    return ScoreValue(Lines[size_t(ScoreLine(n, 5))]) < score;
}

// Overwrites the fifth place, whose old entry is lost. SortHigh must follow, or the next Qualifies
// would compare with this new score instead of the lowest one. n must be 5 to 10, as it is not
// checked here.
void THighTable::Insert(int n, int32_t score, const std::string& name) {
    Lines[size_t(ScoreLine(n, 5))] = std::to_string(score);
    Lines[size_t(NameLine(n, 5))] = name;
}

// Exchange sort, best score first, moving each name together with its score. As the comparison is
// strict, an entry just inserted at the fifth place ends up below older entries with the same
// score.
void THighTable::SortHigh(int n) {
    for (int i = 1; i <= 5; ++i)
        for (int j = i; j <= 5; ++j)
            if (ScoreValue(Lines[size_t(ScoreLine(n, i))]) < ScoreValue(Lines[size_t(ScoreLine(n, j))])) {
                std::swap(Lines[size_t(NameLine(n, i))], Lines[size_t(NameLine(n, j))]);
                std::swap(Lines[size_t(ScoreLine(n, i))], Lines[size_t(ScoreLine(n, j))]);
            }
}

void AddHighEntries(THighTable& table, const std::vector<THighEntry>& entries) {
    for (const THighEntry& e : entries) {
        // The range test has to come first, since Qualifies uses n to index Lines. Each entry is
        // measured against the table as the entries before it left it.
        if (e.n < 5 || e.n > 10 || !table.Qualifies(e.n, e.score)) continue;
        table.Insert(e.n, e.score, e.name);
        table.SortHigh(e.n);
    }
}

std::array<std::string, 10> THighTable::Table(int n) const {
    std::array<std::string, 10> t;
    for (int i = 0; i < 10; ++i) t[size_t(i)] = Lines[size_t(10 * (n - 5) + 1 + i)];
    return t;
}

namespace {
// The five bytes 1252 leaves undefined keep their C1 code point.
bool IsDefined1252(uint8_t c) {
    // Byte 0x80 becomes the euro sign U+20AC and counts as defined, while 0x81 stays U+0081,
    // inside the C1 range, and does not.
    const char32_t u = plat::Cp1252ToUnicode(c);
    return u < 0x80 || u > 0x9F;
}
}  // namespace

size_t ReadHighFile(std::string_view bytes, THighTable& table, int* damaged) {
    const size_t records = bytes.size() / kHighRecSize;
    int bad = bytes.size() % kHighRecSize ? 1 : 0;
    std::array<bool, kHighLines / 2 + 1> read{};  // by record: read whole and kept
    for (size_t k = 0; k < records; ++k) {
        const std::string_view r = bytes.substr(k * kHighRecSize, kHighRecSize);
        const size_t stored = uint8_t(r[0]);
        // The stored length is capped at 100 before it is used, so a wrong length byte cannot pull
        // the score bytes at 104 into the name.
        std::string_view name = r.substr(1, std::min<size_t>(stored, 100));
        const size_t control = std::find_if(name.begin(), name.end(), [](char c) {
                                   return uint8_t(c) < 0x20 || uint8_t(c) == 0x7F;
                               }) - name.begin();
        // A name with both faults still counts as one damaged record; its readable start is kept.
        const bool cut = stored > 100 || control < name.size();
        name = name.substr(0, control);
        const int32_t score = plat::ByteReader(r).I32At(104);
        if (std::any_of(name.begin(), name.end(), [](char c) { return !IsDefined1252(uint8_t(c)); })) {
            ++bad;  // not a name the game wrote
        } else if (k == 0) {
            table.Lines[0] = std::string(name);
            bad += cut;
        } else if (score < 0) {
            ++bad;  // no game scores below 0
        } else {
            bad += cut;
            // Records from 36 on have no lines in the table. They are still checked and counted,
            // but not stored.
            if (2 * k < size_t(kHighLines)) {
                table.Lines[2 * k - 1] = std::string(name);
                table.Lines[2 * k] = std::to_string(score);
                read[k] = true;
            }
        }
    }
    const THighTable builtIn;
    for (int n = 5; n <= 10; ++n) {
        // The entries that were read are collected first, because the second loop overwrites the
        // same lines. If only places 2 and 4 were read, with 900 and 400, they move to places 1
        // and 2, and places 3 to 5 take the built-in 3, 2 and 1.
        std::vector<std::pair<std::string, std::string>> kept;
        for (int i = 1; i <= 5; ++i) {
            const auto name = size_t(THighTable::NameLine(n, i)), score = size_t(THighTable::ScoreLine(n, i));
            // A score line is always 2k, so halving it gives the record number.
            if (read[score / 2]) kept.emplace_back(table.Lines[name], table.Lines[score]);
        }
        for (int i = 1; i <= 5; ++i) {
            const auto name = size_t(THighTable::NameLine(n, i)), score = size_t(THighTable::ScoreLine(n, i));
            const bool have = size_t(i) <= kept.size();
            table.Lines[name] = have ? kept[size_t(i - 1)].first : builtIn.Lines[name];
            table.Lines[score] = have ? kept[size_t(i - 1)].second : builtIn.Lines[score];
        }
        table.SortHigh(n);
    }
    if (damaged) *damaged = bad;
    return records;
}

std::string WriteHighFile(const THighTable& table, bool& ok) {
    ok = true;
    std::string out;
    // Lays out one record: the length byte, the name padded with zeros up to offset 104, then the
    // score. Names over 100 bytes are cut to the length ReadHighFile accepts.
    auto record = [&out](const std::string& text, int32_t score) {
        const size_t length = std::min<size_t>(text.size(), 100);
        std::string r(kHighRecSize, '\0');
        r[0] = char(length);
        std::memcpy(r.data() + 1, text.data(), length);
        out += r.substr(0, 104);
        plat::ByteWriter(out).I32(score);
    };
    record(table.Lines[0], -1);
    for (size_t k = 1; k <= 30; ++k) {
        const std::optional<int32_t> score = StrictInt(table.Lines[2 * k]);
        if (!score) {
            ok = false;
            break;
        }
        record(table.Lines[2 * k - 1], *score);
    }
    return out;
}

TSettings ReadSettings(const std::string& iniFile, const std::string& startDir) {
    TSettings s;
    auto integer = [&](const char* section, const char* key, int32_t def) {
        return plat::GetPrivateProfileInt(section, key, def, iniFile);
    };
    s.Sounds = integer("Sound", "Sounds", 1) != 0;
    for (int i = 0; i < 3; ++i) {
        const std::string key = "Game" + std::to_string(i + 1);
        s.GameCaptions[size_t(i)] =
            plat::GetPrivateProfileString("SaveGame", key, s.GameCaptions[size_t(i)], iniFile);
    }
    // An interval out of range falls back to the default rather than to the nearest limit: 5 and
    // 2000 both give 50. The clamped settings below behave differently, so 12 colours become 10.
    auto interval = [&](const char* key) {
        const int32_t v = integer("Graphics", key, kDefaultTimerMs);
        return v >= kMinTimerMs && v <= kMaxTimerMs ? v : kDefaultTimerMs;
    };
    s.GameSpeed = interval("GameSpeed");
    s.DisappearSpeed = interval("DisappearSpeed");
    s.Skin = integer("Graphics", "Skin", 0);
    s.NumberOfColors = std::clamp(integer("GameSettings", "NumberOfColors", 7), 5, 10);
    // startDir is joined as it stands, so it must already end in a separator.
    s.SkinFile = plat::GetPrivateProfileString("Skin", "SkinFile", startDir + SkinForLanguage(0), iniFile);
    s.Fullscreen = integer("GameSettings", "Fullscreen", 1) != 0;
    s.CurrentGame = std::clamp(integer("GameSettings", "CurrentGame", 1), 1, 3);
    s.LangFile = std::clamp(integer("Language", "LangFile", 0), 0, 2);
    return s;
}

bool WriteSettings(const TSettings& s, const std::string& iniFile) {
    bool ok = true;
    auto put = [&](const char* section, const std::string& key, const std::string& value) {
        // The write stands before "&& ok" so that the remaining keys are still written after one
        // has failed.
        ok = plat::WritePrivateProfileString(section, key, value, iniFile) && ok;
    };
    put("Sound", "Sounds", s.Sounds ? "1" : "0");
    for (int i = 0; i < 3; ++i) put("SaveGame", "Game" + std::to_string(i + 1), s.GameCaptions[size_t(i)]);
    put("Graphics", "GameSpeed", std::to_string(s.GameSpeed));
    put("Graphics", "DisappearSpeed", std::to_string(s.DisappearSpeed));
    put("Graphics", "Skin", std::to_string(s.Skin));
    put("GameSettings", "NumberOfColors", std::to_string(s.NumberOfColors));
    put("GameSettings", "Fullscreen", s.Fullscreen ? "1" : "0");
    put("GameSettings", "CurrentGame", std::to_string(s.CurrentGame));
    put("Skin", "SkinFile", s.SkinFile);
    put("Language", "LangFile", std::to_string(s.LangFile));
    return ok;
}

const TLangTexts& BuiltInLangTexts() {
    // Entry 0 is a filler that lets the index equal the line number in a language file.
    static const TLangTexts texts{"",
                                  "GAME OVER",
                                  "Please enter your name for the hall of fame!",
                                  "Colours:",
                                  "Sound:",
                                  "Full screen:",
                                  "Skin:",
                                  "Do you want to start a new game?",
                                  "Rename slots",
                                  "Rename slot #",
                                  "Current time",
                                  "The help file does not exist.",
                                  "The help file cannot be shown.",
                                  "The hall of fame could not be read.",
                                  "The skin file cannot be read.",
                                  "The hall of fame could not be written.",
                                  "There is nothing to undo."};
    return texts;
}

// Bytes from 0x80 up count as visible text, which lets accented 1252 letters through. Empty or
// blank input gives false.
bool IsLangText(std::string_view bytes) {
    bool visible = false;
    for (const char c : bytes) {
        const auto u = uint8_t(c);
        if (u == '\t' || u == '\r' || u == '\n' || u == ' ') continue;
        if (u < 0x20 || u == 0x7F) return false;
        visible = true;
    }
    return visible;
}

TLangTexts ParseLangFile(std::string_view bytes) {
    TLangTexts t = BuiltInLangTexts();
    size_t pos = 0;
    for (int line = 1; line <= 16 && pos < bytes.size(); ++line) {
        size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = bytes.size();
        // An empty line inside the file replaces the built-in text with an empty one; only lines
        // past the end of the file keep it.
        t[size_t(line)] = std::string(bytes.substr(pos, end - pos));
        pos = end;
        // Taking an optional CR and then an optional LF makes CR LF a single line end, while two
        // CRs in a row enclose an empty line.
        if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
        if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    }
    return t;
}

std::string LangFileName(int index) { return "lang" + std::to_string(index) + ".lng"; }

TSkinText ParseSkinText(std::string_view bytes) {
    TSkinText s;
    s.Lines.clear();
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = bytes.size();
        s.Lines.emplace_back(bytes.substr(pos, end - pos));
        pos = end;
        if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
        if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    }
    // Guarantees at least one line, so Lines[0] exists even for an empty file.
    if (s.Lines.empty()) s.Lines.emplace_back();
    return s;
}

bool PictureBytesWhole(std::string_view bytes) {
    const plat::ByteReader r(bytes);
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') return true;
    const uint64_t bits = r.U32At(10);
    const uint32_t headerSize = r.U32At(14);
    uint64_t rows = 0;
    if (headerSize == 12) {  // the OS/2 header: 16-bit sizes
        rows = uint64_t(plat::DibRowBytes(r.U16At(18), r.U16At(24))) * r.U16At(20);
    } else if (headerSize >= 40) {
        // Held in 64 bits so that negating the lowest 32-bit height cannot overflow. A negative
        // height marks a bitmap stored top row first.
        const int64_t width = r.I32At(18), height = r.I32At(22);
        const uint16_t bitCount = r.U16At(28);
        const uint32_t compression = r.U32At(30);
        if (width <= 0 || bitCount == 0 || bitCount > 32) return false;
        if (compression == plat::BI_RGB || compression == plat::BI_BITFIELDS)
            rows = uint64_t(plat::DibRowBytes(width, bitCount)) * uint64_t(height < 0 ? -height : height);
        else
            rows = r.U32At(34);  // packed rows: the size the header gives
    } else {
        return false;
    }
    // A 180 x 300 picture at 24 bits has rows of 540 bytes, 162000 in all; with its pixels at
    // offset 54 the file needs at least 162054 bytes.
    return bits + rows <= bytes.size();
}

const char* SkinForLanguage(int index) {
    switch (index) {
        case 1: return "Deutsch.skn";
        case 2: return "Francais.skn";
        default: return "Scoarching red.skn";
    }
}

// Font 1 uses cells 1 to 72 for letters, digits and signs, plus 83 and 84 for the two quote marks.
// Font 2 has only its own digits in cells 73 to 82, and other characters give cell 1.
int LetterCell(unsigned char c, int font) {
    if (font == 2) return (c >= '0' && c <= '9') ? 73 + (c - '0') : 1;
    if (c >= 'A' && c <= 'Z') return 1 + (c - 'A');
    if (c >= 'a' && c <= 'z') return 27 + (c - 'a');
    if (c >= '0' && c <= '9') return 53 + (c - '0');
    static constexpr char signs[] = ".,:;-+/*?!";
    // The order of the signs fixes their cells: '?' is at index 8 and gives 71, which must stay
    // equal to kUnknownLetterCell.
    for (int i = 0; i < 10; ++i)
        if (c == static_cast<unsigned char>(signs[i])) return 63 + i;
    if (c == '`') return 83;
    if (c == '\'') return 84;
    return kUnknownLetterCell;
}

std::string FitToCells(const std::string& text, size_t cells) {
    if (text.size() <= cells) return text;
    // Below three cells there is no room for the dots, so the text is simply cut. With 8 cells,
    // "Scoarching" becomes "Scoar...".
    if (cells < 3) return text.substr(0, cells);
    return text.substr(0, cells - 3) + "...";
}

// Edges 1 to 4 are right, top, left and bottom. Lanes count from 1, and brick 0 lies next to the
// centre field with higher k further out: on edge 3, k = 0 gives L + 60 and k = 2 gives L.
TPoint EdgeCellPos(int e, int p, int k, int L, int T) {
    switch (e) {
        case 1: return {L + 30 * (k + 13), T + 30 * (p + 2)};
        case 2: return {L + 30 * (p + 2), T + 30 * (2 - k)};
        case 3: return {L + 30 * (2 - k), T + 30 * (p + 2)};
        default: return {L + 30 * (p + 2), T + 30 * (k + 13)};
    }
}

// Cells count from 1, so cell 1 starts at offset 90, where the three waiting bricks of the left or
// top edge end.
TPoint CentreCellPos(int x, int y, int L, int T) { return {L + 30 * x + 60, T + 30 * y + 60}; }

bool InBox(int left, int top, int right, int bottom, int x, int y) {
    return left <= x && x <= right && top <= y && y <= bottom;
}

// Uses the edge numbers of EdgeCellPos. The comparisons are strict, so a click exactly on a border
// or in a corner square finds no lane. In the left strip, Y = T + 125 gives 35 / 30 + 1, lane 2,
// whichever of the three waiting bricks was hit.
TLane LaneAt(int X, int Y, int L, int T) {
    const bool midY = T + 90 < Y && Y < T + 390;
    const bool midX = L + 90 < X && X < L + 390;
    if (L < X && X < L + 90 && midY) return {3, (Y - T - 90) / 30 + 1};
    if (L + 390 < X && X < L + 480 && midY) return {1, (Y - T - 90) / 30 + 1};
    if (midX && T < Y && Y < T + 90) return {2, (X - L - 90) / 30 + 1};
    if (midX && T + 390 < Y && Y < T + 480) return {4, (X - L - 90) / 30 + 1};
    return {};
}

namespace {
constexpr int kZoneStart[6] = {1, 32, 66, 102, 135, 178};
constexpr int kMarker[6] = {10, 40, 72, 106, 137, 172};
}  // namespace

int ColourZone(int xRel) {
    for (int v = 5; v <= 10; ++v) {
        const int e = kZoneStart[v - 5];
        // Each zone is 25 pixels wide, with gaps between them that return 0. For 7 colours the
        // start is 66, so xRel 447 to 471 matches.
        if (380 + e < xRel && xRel < 406 + e) return v;
    }
    return 0;
}

// The clamp keeps the index inside the six entries, so a count of 4 gets the marker of 5.
int ColourMarkerOffset(int numCol) { return kMarker[std::clamp(numCol, 5, 10) - 5]; }

}  // namespace qw
