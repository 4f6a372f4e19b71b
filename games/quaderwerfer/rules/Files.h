#pragma once
// The game's files: the settings, save slots of 600 bytes, the high-score
// file of 108-byte records with its in-memory table, language files and skin
// texts. Plain bytes in and out; the caller reads and writes the files.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Rules.h"

namespace qw {

// ---- save slots ----
constexpr size_t kSaveRecSize = 600;
struct TSaveRec {
    TBoard Board{};
    TNexts Nexts{};
    int32_t Score = 0;
    int32_t RefillCount = 0;
};
std::string EncodeSaveRec(const TSaveRec& rec);
// The record of a save file, or nothing when the bytes are short or hold a
// game that cannot be played with numCol colours (colours beyond ±numCol,
// directions above 4, lane bricks outside 1..numCol, a negative refill count).
std::optional<TSaveRec> DecodeSaveRec(std::string_view bytes, int numCol);
// "qw.g" + (numCol - 4) + slot
std::string SaveFileName(int numCol, int slot);

// ---- high scores ----
constexpr size_t kHighRecSize = 108;
constexpr int kHighLines = 71;
extern const char* const kHighHeader;

// The memo `High`: line 0 the header; table n (5..10), place i (1..5): name on
// line 10(n - 5) + 2i - 1, score on the next; lines 61..70 spare.
class THighTable {
public:
    THighTable();
    std::array<std::string, kHighLines> Lines;

    static int NameLine(int n, int place) { return 10 * (n - 5) + 2 * place - 1; }
    static int ScoreLine(int n, int place) { return NameLine(n, place) + 1; }
    // The score must be strictly above the fifth place's.
    bool Qualifies(int n, int32_t score) const;
    void Insert(int n, int32_t score, const std::string& name);
    void SortHigh(int n);
    // name 1, score 1, …, score 5
    std::array<std::string, 10> Table(int n) const;
};

// An entry made at game over: the table of n colours, the score, the name.
struct THighEntry {
    int n = 0;
    int32_t score = 0;
    std::string name;
};
// Enters each entry as the game over does (when it beats the fifth place:
// Insert, then SortHigh); entries of tables outside 5..10 are skipped.
void AddHighEntries(THighTable& table, const std::vector<THighEntry>& entries);

// Decimal text with an optional sign; 0 on any conversion error.
int32_t ScoreValue(std::string_view text);

// Reads the file's records into the table: record 0 the header, record k lines
// 2k - 1 and 2k. A name ends at its stored length (at most 100) or at the first
// control character; a record with a negative score or a name byte that
// Windows-1252 does not define is left out. Each of the six tables is then
// sorted best-first (SortHigh) with the places left out or missing from the
// file at the bottom, holding the built-in entries of the places they end on. Returns the number of whole
// records; damaged counts the damaged ones (a length above 100, a control
// character, an undefined byte, a negative score, a partial last record).
size_t ReadHighFile(std::string_view bytes, THighTable& table, int* damaged = nullptr);
// The file's bytes: the header and 30 records, unused bytes as zeros. Stops at
// a score line that is not a whole number (ok = false, the records before kept).
std::string WriteHighFile(const THighTable& table, bool& ok);

// ---- settings (qw15.ini) ----
// Timer intervals the game can be played at; others take the default.
constexpr int32_t kMinTimerMs = 10;
constexpr int32_t kMaxTimerMs = 1000;
constexpr int32_t kDefaultTimerMs = 50;
struct TSettings {
    bool Sounds = true;
    std::array<std::string, 3> GameCaptions{"Game #1", "Game #2", "Game #3"};
    int32_t GameSpeed = kDefaultTimerMs;
    int32_t DisappearSpeed = kDefaultTimerMs;
    int32_t Skin = 0;
    int32_t NumberOfColors = 7;
    std::string SkinFile;  // Windows form
    bool Fullscreen = true;
    int32_t CurrentGame = 1;
    int32_t LangFile = 0;
};
// Reads "qw15.ini" through the platform's ini service; the colour count is
// clamped to 5..10, timer intervals outside kMinTimerMs..kMaxTimerMs take 50.
TSettings ReadSettings(const std::string& iniFile, const std::string& startDir);
bool WriteSettings(const TSettings& s, const std::string& iniFile);
constexpr const char* kIniFile = "qw15.ini";

// ---- language files ----
using TLangTexts = std::array<std::string, 17>;  // [1]..[16]
// The game's own English texts, used for the lines a language file lacks.
const TLangTexts& BuiltInLangTexts();
// The first sixteen lines (CR, CR LF or LF); missing lines take the built-in texts.
TLangTexts ParseLangFile(std::string_view bytes);
// Whether bytes can be a language file: some visible text, and no control
// characters besides tab and the line ends.
bool IsLangText(std::string_view bytes);
std::string LangFileName(int index);  // "lang" + index + ".lng"

// ---- skins ----
// The six picture lines (4, 6, 8, 10, 12, 15) of a skin text; empty strings
// for missing lines.
struct TSkinText {
    std::vector<std::string> Lines{"skn"};
    bool Empty() const { return Lines.empty() || Lines[0] == "skn"; }
    std::string Line(size_t i) const { return i < Lines.size() ? Lines[i] : std::string(); }
};
TSkinText ParseSkinText(std::string_view bytes);
constexpr int kSkinPictureLines[6] = {4, 6, 8, 10, 12, 15};
// The smallest size each of the six pictures may have: the bricks hold six
// columns of ten colours in 30-pixel cells, the font one row of 84 cells of
// 20 x 38; the others have no size of their own.
struct TPictureSize {
    int Width, Height;
};
constexpr TPictureSize kSkinPictureMinimum[6] = {{1, 1}, {180, 300}, {1, 1}, {1, 1}, {1, 1}, {1680, 38}};
// False for a BMP file whose pixel rows end before the rows its header
// promises; other formats are left to their reader.
bool PictureBytesWhole(std::string_view bytes);
// The skin file of a language entry (0 English, 1 German, 2 French).
const char* SkinForLanguage(int index);

// ---- geometry ----
// Cell of the bitmap font (1..84) for a 1252 character; characters outside
// the table give the question mark's cell.
int LetterCell(unsigned char c, int font);
inline constexpr int kUnknownLetterCell = 71;
// The text as it fits into that many letter cells: cut, with "..." as its last
// three, when it is longer.
std::string FitToCells(const std::string& text, size_t cells);
// Client position of waiting brick k (0..2) of lane p on edge e.
struct TPoint { int x, y; };
TPoint EdgeCellPos(int e, int p, int k, int L, int T);
TPoint CentreCellPos(int x, int y, int L, int T);
bool InBox(int left, int top, int right, int bottom, int x, int y);
// The lane under a click (edge 0 when none).
struct TLane { int edge = 0, lane = 0; };
TLane LaneAt(int X, int Y, int L, int T);
// The colour count whose zone of the options window's row holds x (relative
// to OptLeft), 0 when none.
int ColourZone(int xRel);
int ColourMarkerOffset(int numCol);

}  // namespace qw
