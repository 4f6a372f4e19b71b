#pragma once
// The two editions' texts (Windows-1252 bytes). The program links its edition
// as a constant; everything else takes the edition as a value.
#include <array>
#include <cstdint>
#include <string>

namespace pelto {

enum class Edition { English, German };

// Set by the program that is linked: kubrix English, kubrix-de German.
extern const Edition kBuildEdition;

inline constexpr const char* kCaption = "Pelto 2000";
inline constexpr const char* kGameOver = "Game over";
inline constexpr const char* kNoMidi = "Cannot play MIDI file.";
inline constexpr const char* kCannotOpen = "Cannot open ";
// Followed by the file and the cause of the failed write.
inline constexpr const char* kCannotSave = "Cannot save settings and high scores to ";
inline constexpr const char* kExitQuestion = "Do you really want to exit Pelto 2000?";
inline constexpr const char* kVersion = "Version 1.1";

struct TMenuText {
    const char *Game, *New, *Pause, *HiScores, *Exit;
    const char *Mode, *Horizontal, *Vertical, *Rotation;
    const char* Blocks;
    std::array<const char*, 5> BlockItems;
    const char *Options, *Keys, *Skins, *Background, *Preferences;
    const char *Help, *HelpContents, *HomePage, *About;
};

struct TTexts {
    TMenuText Menu;
    // Tool buttons and their hints (hints empty in the German edition).
    const char *BtnNew, *BtnPause, *BtnScores, *BtnExit, *BtnRandom;
    const char *HintNew, *HintPause, *HintScores, *HintExit, *HintRandom, *HintHorizontal, *HintVertical,
        *HintRotation;
    std::array<const char*, 4> HintModes;
    const char *LabBlocks, *LabMode, *LabNext, *LabScore, *LabLevel, *LabHigh;
    int LabelPixels;
    const char* PauseBanner;
    bool AskOnClose;
    // High scores.
    const char *ScoreCaption, *ScorePrompt, *ScoreClear, *ScoreClearQuestion;
    std::array<const char*, 5> ScoreItems;
    // Preferences.
    const char *OptCaption, *OptNext, *OptSound, *OptFast, *OptMusicGroup, *OptMusic, *OptLoadMusic, *OptSizeGroup,
        *OptSmall, *OptLarge, *Cancel;
    // Keys.
    const char *KeyCaption, *KeyLeft, *KeyRight, *KeyDrop, *KeyRColor, *KeyRBlock, *Default;
    // Skins.
    const char *SkinCaption, *SkinSolid256, *SkinSolid, *SkinPyramid, *SkinNumber, *SkinPreview;
    // Background.
    const char *BgCaption, *BgInner, *BgOuter, *BgUseColor, *BgSelectColor, *BgUseImage, *BgSelectImage, *BgTile;
    // About.
    const char *AboutTitle;
    const char* HelpFile;  // page of this edition
};

const TTexts& Texts(Edition e);

// The 53 keys of the key lists and their codes.
inline constexpr int kKeyCount = 53;
extern const std::array<uint16_t, kKeyCount> kKeyCodes;
// Entry text i of an edition's key list.
std::string KeyName(Edition e, int i);
// The first entry of a code, -1 when it is not in the list.
int KeyIndex(uint16_t code);

}  // namespace pelto
