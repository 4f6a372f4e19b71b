#pragma once
// The game's settings and best scores under HKCU "Software\Morvenholt\Pelto2000".
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace plat {
class Registry;
}

namespace pelto {

inline constexpr const char* kRegKey = "Software\\Morvenholt\\Pelto2000";

// The two cell sizes of the Preferences dialog.
struct TCellSize {
    int32_t width, height;
};
inline constexpr TCellSize kSmallCell{26, 22}, kLargeCell{32, 27};

// "NumOfBlock" past the four block lengths: a random length each time.
inline constexpr int kRandomBlockCount = 5;
// "BlockPicture": the four skins, 1 to 4.
inline constexpr int kSkinCount = 4;
// "GameMode": 1 horizontal, 2 vertical, 3 rotation allowed.
inline constexpr int kModeHorizontal = 1, kModeVertical = 2, kModeRotate = 3;
// "InnerMode" and "OuterMode": the background is a colour or an image.
inline constexpr int kFillColour = 1, kFillImage = 2;

struct TSettings {
    int32_t ColNumber = 9, RowNumber = 17;
    uint8_t NumOfBlock = 5;
    int32_t NumOfColor = 7;
    int32_t BlockWidth = 26, BlockHeight = 22;
    uint8_t StartLevel = 1, BlockPicture = 1, GameMode = 3;
    uint8_t FastDropping = 1, SoundOn = 1, MusicOn = 1;
    std::string MusicFile;
    uint8_t ShowNext = 1;
    uint8_t InnerMode = 2, OuterMode = 2;
    uint32_t InnerColor = 0, OuterColor = 8421504;
    std::string InnerImage, OuterImage;
    uint8_t InnerTile = 1, OuterTile = 1;
    uint16_t LeftKey = 37, RightKey = 39, DropKey = 40, RColorKey = 38, RBlockKey = 32;

    // Every value but ShowNext to its default; deep = more than 8 bits per pixel;
    // folder = the program folder with its trailing backslash.
    void SetDefaults(bool deep, const std::string& folder);
    // Reads in the fixed order; any missing or mistyped number gives all defaults
    // (ShowNext keeps what was read). Then CheckPlayable. False when the
    // defaults were taken.
    bool Read(plat::Registry& reg, bool deep, const std::string& folder);
    // Every value no command of the game can make takes its default (deep and
    // folder as for SetDefaults): a well that is not one of the well sizes, a
    // cell that is neither the small nor the large one (both judged as pairs), a
    // block count outside 1..5, a colour count outside 1..7, a start level
    // outside 1..12, a skin outside 1..4, a game mode outside 1..3, a background
    // mode outside 1..2, a key not in the key lists, and no music file while
    // the music is on.
    void CheckPlayable(bool deep, const std::string& folder);
    // Writes the 28 values; false when the key cannot be made or a value not
    // stored (the registry's LastWriteError tells why).
    bool Write(plat::Registry& reg) const;
};

// Five best scores of one block count, as the table shows them.
class TScoreTable {
public:
    uint8_t Mode = 5;
    std::array<int32_t, 5> Scores{};
    std::array<std::string, 5> Names, ScoreTexts;
    std::string LastName;
    int NewRow = -1;  // the row just entered (0-based), -1 none

    void SelectMode(plat::Registry& reg, int m);
    void LoadScores(plat::Registry& reg);
    // False when the table could not be written (it keeps what it shows).
    bool SaveScores(plat::Registry& reg);
    // Offers a score. askName returns the typed name, or nothing for Cancel.
    // Returns the new best score, or 0 when it does not enter; an entered
    // score is saved, and saved (when given) is false when that failed.
    int32_t AddScore(plat::Registry& reg, int32_t s, const std::function<std::optional<std::string>(const std::string&)>& askName,
                     bool* saved = nullptr);
    int32_t GetScore(int p) const { return Scores[size_t(p <= 1 ? 0 : (p > 5 ? 4 : p - 1))]; }
    bool Clear(plat::Registry& reg);
};

// Decimal text to number, 0 when it is not one.
int32_t ScoreFromText(const std::string& s);

}  // namespace pelto
