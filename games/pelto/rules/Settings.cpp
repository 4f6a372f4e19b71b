/*
 * Loads, repairs and saves the preferences and the high-score tables, which share one per-user
 * registry key. Read goes through a reader that fails for good at the first bad number and then
 * takes the defaults as a whole; otherwise CheckPlayable replaces just the values the game cannot
 * use. The score table holds five rows of one mode at a time, with the score kept both as text and
 * as a number. SelectMode loads those rows, and AddScore inserts a new one and saves.
 */
#include "Settings.h"

#include <algorithm>
#include <charconv>

#include "Game.h"
#include "Texts.h"
#include "store/Registry.h"

namespace pelto {

using plat::HKey;

// Resets everything but ShowNext, which is carried over the assignment. The file names are
// appended directly, so folder must end with a separator. deep chooses the texture images; without
// it both image names are empty.
void TSettings::SetDefaults(bool deep, const std::string& folder) {
    const uint8_t show = ShowNext;
    *this = TSettings{};
    ShowNext = show;
    BlockPicture = deep ? 1 : 2;
    MusicFile = folder + "pelto2000.mid";
    InnerMode = OuterMode = deep ? 2 : 1;
    InnerImage = deep ? folder + "texture2.bmp" : "";
    OuterImage = deep ? folder + "texture1.bmp" : "";
    InnerTile = OuterTile = deep ? 1 : 0;
}

namespace {
// Reads value by value, like a stream: a number that is missing or not a DWORD
// marks the reader failed, and from then on every number reads as 0 unasked.
struct TReader {
    plat::Registry& reg;
    bool ok = true;
    uint32_t Int(const char* name) {
        if (!ok) return 0;
        auto v = reg.GetDword(HKey::CurrentUser, kRegKey, name);
        ok = bool(v);
        return v ? *v : 0;
    }
    // Unlike a number, a missing string does not fail the reader and reads as empty. Longer text
    // is cut to 1024 bytes.
    std::string Str(const char* name) {
        if (!ok) return {};
        auto v = reg.GetString(HKey::CurrentUser, kRegKey, name);
        if (!v) return {};
        if (v->size() > 1024) v->resize(1024);
        return *v;
    }
};
}  // namespace

// Returns true only when the stored values were used, perhaps with repairs; false means the
// defaults are in place.
bool TSettings::Read(plat::Registry& reg, bool deep, const std::string& folder) {
    if (!reg.CreateKey(HKey::CurrentUser, kRegKey)) {
        SetDefaults(deep, folder);
        return false;
    }
    TReader r{reg};
    ColNumber = int32_t(r.Int("ColNumber"));
    RowNumber = int32_t(r.Int("RowNumber"));
    NumOfBlock = uint8_t(r.Int("NumOfBlock"));
    NumOfColor = int32_t(r.Int("NumOfColor"));
    BlockWidth = int32_t(r.Int("BlockWidth"));
    BlockHeight = int32_t(r.Int("BlockHeight"));
    StartLevel = uint8_t(r.Int("StartLevel"));
    BlockPicture = uint8_t(r.Int("BlockPicture"));
    GameMode = uint8_t(r.Int("GameMode"));
    FastDropping = r.Int("FastDropping") != 0;
    SoundOn = r.Int("SoundOn") != 0;
    MusicOn = r.Int("MusicOn") != 0;
    MusicFile = r.Str("MusicFile");
    // ShowNext survives the defaults: it takes what was read only when every
    // number up to it was there.
    const bool showNext = r.Int("ShowNext") != 0;
    if (r.ok) ShowNext = showNext;
    InnerMode = uint8_t(r.Int("InnerMode"));
    OuterMode = uint8_t(r.Int("OuterMode"));
    // Keeps the low 24 bits, the three colour bytes.
    InnerColor = r.Int("InnerColor") & 0xFFFFFF;
    OuterColor = r.Int("OuterColor") & 0xFFFFFF;
    InnerImage = r.Str("InnerImage");
    OuterImage = r.Str("OuterImage");
    InnerTile = r.Int("InnerTile") != 0;
    OuterTile = r.Int("OuterTile") != 0;
    LeftKey = uint16_t(r.Int("LeftKey"));
    RightKey = uint16_t(r.Int("RightKey"));
    DropKey = uint16_t(r.Int("DropKey"));
    RColorKey = uint16_t(r.Int("RColorKey"));
    RBlockKey = uint16_t(r.Int("RBlockKey"));
    // After a failure the later numbers have read as 0, so the half-read settings are dropped as a
    // whole.
    if (!r.ok) {
        SetDefaults(deep, folder);
        return false;
    }
    CheckPlayable(deep, folder);
    return true;
}

// Repairs value by value, taking replacements from a fresh set of defaults, so one bad entry does
// not cost the player the others.
void TSettings::CheckPlayable(bool deep, const std::string& folder) {
    TSettings d;
    d.SetDefaults(deep, folder);
    bool wellKnown = false;
    for (int n = 1; n <= 5; ++n) {
        const TWellSize w = WellSizeFor(n);
        wellKnown = wellKnown || (ColNumber == w.cols && RowNumber == w.rows);
    }
    // Columns and rows are judged as a pair: 5 by 15 passes, 5 by 16 does not, and then both are
    // replaced. The game indexes a fixed 9 by 17 grid without bounds checks, so no larger size may
    // get through.
    if (!wellKnown) {
        ColNumber = d.ColNumber;
        RowNumber = d.RowNumber;
    }
    const bool cellKnown = (BlockWidth == kSmallCell.width && BlockHeight == kSmallCell.height) ||
                           (BlockWidth == kLargeCell.width && BlockHeight == kLargeCell.height);
    if (!cellKnown) {
        BlockWidth = d.BlockWidth;
        BlockHeight = d.BlockHeight;
    }
    // An outlier becomes the default, not the nearest bound: NumOfColor 9 turns into d.NumOfColor
    // rather than 7.
    const auto bound = [](auto& v, int lo, int hi, auto def) {
        if (v < lo || v > hi) v = def;
    };
    bound(NumOfBlock, 1, kRandomBlockCount, d.NumOfBlock);
    bound(NumOfColor, 1, 7, d.NumOfColor);
    // This range keeps the game's fall delay, 15 minus the level, between 3 and 14.
    bound(StartLevel, 1, 12, d.StartLevel);
    bound(BlockPicture, 1, kSkinCount, d.BlockPicture);
    bound(GameMode, kModeHorizontal, kModeRotate, d.GameMode);
    bound(InnerMode, kFillColour, kFillImage, d.InnerMode);
    bound(OuterMode, kFillColour, kFillImage, d.OuterMode);
    // the Preferences dialog turns the music off when it has no file
    if (MusicOn && MusicFile.empty()) MusicFile = d.MusicFile;
    uint16_t* keys[] = {&LeftKey, &RightKey, &DropKey, &RColorKey, &RBlockKey};
    const uint16_t defaults[] = {d.LeftKey, d.RightKey, d.DropKey, d.RColorKey, d.RBlockKey};
    // A key that KeyIndex does not know is replaced by the default for the same action, so both
    // arrays must keep the same order.
    for (size_t k = 0; k < std::size(keys); ++k)
        if (KeyIndex(*keys[k]) < 0) *keys[k] = defaults[k];
}

bool TSettings::Write(plat::Registry& reg) const {
    if (!reg.CreateKey(HKey::CurrentUser, kRegKey)) return false;
    bool ok = true;
    // The call stands before && ok, so a failed value does not stop the later ones from being
    // written, yet the result still reports it.
    auto i = [&](const char* n, uint32_t v) { ok = reg.SetDword(HKey::CurrentUser, kRegKey, n, v) && ok; };
    auto s = [&](const char* n, const std::string& v) { ok = reg.SetString(HKey::CurrentUser, kRegKey, n, v) && ok; };
    s("Version", "1.0");
    i("NumOfBlock", NumOfBlock);
    i("NumOfColor", uint32_t(NumOfColor));
    i("ColNumber", uint32_t(ColNumber));
    i("RowNumber", uint32_t(RowNumber));
    i("BlockWidth", uint32_t(BlockWidth));
    i("BlockHeight", uint32_t(BlockHeight));
    i("StartLevel", StartLevel);
    i("BlockPicture", BlockPicture);
    i("GameMode", GameMode);
    i("FastDropping", FastDropping ? 1 : 0);
    i("SoundOn", SoundOn ? 1 : 0);
    i("MusicOn", MusicOn ? 1 : 0);
    s("MusicFile", MusicFile);
    i("ShowNext", ShowNext ? 1 : 0);
    i("InnerMode", InnerMode);
    i("OuterMode", OuterMode);
    i("InnerColor", InnerColor);
    i("OuterColor", OuterColor);
    i("InnerTile", InnerTile ? 1 : 0);
    i("OuterTile", OuterTile ? 1 : 0);
    s("InnerImage", InnerImage);
    s("OuterImage", OuterImage);
    i("LeftKey", LeftKey);
    i("RightKey", RightKey);
    i("DropKey", DropKey);
    i("RColorKey", RColorKey);
    i("RBlockKey", RBlockKey);
    return ok;
}

// The whole text must be one number that fits 32 bits; an empty text, "12a" or an overflow gives
// 0. A leading plus is skipped by hand because from_chars does not accept it.
int32_t ScoreFromText(const std::string& s) {
    int32_t v = 0;
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e || b == e) return 0;
    return v;
}

namespace {
// Mode and place become one digit each, so "Name", 2, 3 gives "Name23". Both must stay within
// 0..9.
std::string ValueName(const char* what, int m, int p) { return std::string(what) + char('0' + m) + char('0' + p); }
}  // namespace

void TScoreTable::SelectMode(plat::Registry& reg, int m) {
    Mode = uint8_t(std::clamp(m, 1, 5));
    LoadScores(reg);
}

// Missing entries read as an empty name and a score of 0, so an unused table loads without error.
// The new-row mark is cleared because it may no longer fit the rows.
void TScoreTable::LoadScores(plat::Registry& reg) {
    reg.CreateKey(HKey::CurrentUser, kRegKey);
    for (int p = 1; p <= 5; ++p) {
        auto n = reg.GetString(HKey::CurrentUser, kRegKey, ValueName("Name", Mode, p));
        auto s = reg.GetString(HKey::CurrentUser, kRegKey, ValueName("Score", Mode, p));
        Names[p - 1] = n ? n->substr(0, 255) : "";
        ScoreTexts[p - 1] = s ? s->substr(0, 32) : "";
        Scores[p - 1] = ScoreFromText(ScoreTexts[p - 1]);
    }
    NewRow = -1;
}

// Saves the texts, not the numbers, so a change to Scores must be made in ScoreTexts too.
bool TScoreTable::SaveScores(plat::Registry& reg) {
    bool ok = reg.CreateKey(HKey::CurrentUser, kRegKey);
    for (int p = 1; p <= 5; ++p) {
        ok = reg.SetString(HKey::CurrentUser, kRegKey, ValueName("Name", Mode, p), Names[p - 1]) && ok;
        ok = reg.SetString(HKey::CurrentUser, kRegKey, ValueName("Score", Mode, p), ScoreTexts[p - 1]) && ok;
    }
    return ok;
}

// Returns the best score after the insertion, or 0 when s does not beat the fifth place; a tie
// with the fifth is not enough. saved may be null and is set only when a save was tried.
int32_t TScoreTable::AddScore(plat::Registry& reg, int32_t s,
                              const std::function<std::optional<std::string>(const std::string&)>& askName,
                              bool* saved) {
    if (s <= Scores[4]) return 0;
    if (askName) {
        // With no name given, the score is still entered, under the last name used.
        if (auto name = askName(LastName)) LastName = name->substr(0, 255);
        // Another copy of the game may have saved while the name was typed:
        // the score goes into the table as it stands now.
        LoadScores(reg);
        if (s <= Scores[4]) return 0;
    }
    // The place is one more than the number of higher scores, so a tie goes above the older entry:
    // 500 into 900, 700, 500, 300, 100 takes third place and 100 drops out. The fifth needs no
    // look, as s already beats it.
    int p = 1;
    for (int k = 0; k < 4; ++k)
        if (Scores[size_t(k)] > s) ++p;
    // Moves rows down from the bottom, so that each is copied before it is overwritten.
    for (int q = 5; q >= p + 1; --q) {
        Scores[size_t(q - 1)] = Scores[size_t(q - 2)];
        Names[size_t(q - 1)] = Names[size_t(q - 2)];
        ScoreTexts[size_t(q - 1)] = ScoreTexts[size_t(q - 2)];
    }
    Scores[size_t(p - 1)] = s;
    Names[size_t(p - 1)] = LastName;
    ScoreTexts[size_t(p - 1)] = std::to_string(s);
    NewRow = p - 1;
    const bool ok = SaveScores(reg);
    if (saved) *saved = ok;
    return Scores[0];
}

// Empties the stored rows of the current mode only; the other modes keep theirs.
bool TScoreTable::Clear(plat::Registry& reg) {
    for (auto& n : Names) n.clear();
    for (auto& t : ScoreTexts) t.clear();
    return SaveScores(reg);
}

}  // namespace pelto
