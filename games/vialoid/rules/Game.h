#pragma once
// The whole game above the platform: states, frame loop, tick, keys, play,
// menus, messages and best scores. Frames, ticks, keys and time are fed by the
// caller; sounds, saving and quitting go out through the host.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Config.h"
#include "Random.h"
#include "Ruudukko.h"
#include "StarField.h"
#include "screen8/DGCScreen.h"
#include "screen8/ImageLib.h"
#include "screen8/SpriteMgr.h"

namespace vialoid {

// Key codes of the platform.
enum Vk : int {
    VK_BACK = 8, VK_RETURN = 13, VK_CONTROL = 17, VK_ESCAPE = 27, VK_SPACE = 32,
    VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
    VK_C = 67, VK_Q = 81, VK_V = 86, VK_W = 87, VK_X = 88,
    VK_F5 = 116, VK_F6 = 117, VK_F7 = 118, VK_F8 = 119, VK_F11 = 122, VK_F12 = 123,
};

constexpr int kSoundCount = 22;
constexpr int kImageCount = 339;

class SoundPort {
public:
    virtual ~SoundPort() = default;
    virtual void Play(int i) = 0;
    virtual void Replay(int i) = 0;
    virtual void Stop(int i) = 0;
    virtual bool IsPlaying(int i) = 0;
    virtual void SetVolume(int i, int hundredthsDb) = 0;
    virtual void SetFrequency(int i, int hz) = 0;
};

class GameHost {
public:
    virtual ~GameHost() = default;
    // Each is false when the file was not written; the host has told the player why.
    virtual bool WriteConfig(const ConfigRecord& c) = 0;
    virtual bool SaveScreenshot(const std::string& bmpBytes) = 0;
    // The window closes once the queued fade has run.
    virtual void Quit() = 0;
};

class VialoidGame {
public:
    VialoidGame(plat::TDGCScreen& screen, const plat::TDGCImageLib& lib, SoundPort* sound, GameHost& host,
                RandomSource& rnd, ConfigRecord config);

    // The screen is ready: animations, grids, surfaces, volume, title.
    void Initialize(uint64_t nowMs);
    // One displayed frame (before the flip).
    void Frame(uint64_t nowMs);
    // The one-second timer; the caller skips it while inactive.
    void Tick();
    void KeyDown(int vk);
    void KeyUp(int vk);
    void KeyPress(char c);
    // Back after a task switch.
    void Restore();
    // The menu's quit: fades out, writes config.dat, ends through the host.
    void Quit();

    // State, readable by the shell and the tests.
    uint8_t GameState = 0;
    uint8_t ScreenType = 0;
    uint8_t Level = 1;
    int32_t Score = 0;
    uint8_t SpeedUpInterval = 90;
    uint8_t RoundsToWin = 1;
    uint8_t OnePlayer = 1;
    uint8_t SoundHardware = 1;
    uint8_t FrameCounter = 0;
    uint8_t FramesPerSecond = 0;
    std::string MessageText;
    uint8_t MessageCounter = 0;
    std::array<int32_t, 360> SineTable{};
    int32_t T1 = 89, T2 = 0, M1 = 179, M2 = 89;
    std::string TypedName;
    ConfigRecord Config;

    TRuudukko GridA, GridB;
    std::unique_ptr<TStarField> Stars;
    plat::Surface8 BackgroundSurface{640, 480}, MenuBox{380, 200}, SmallBox{250, 130};
    plat::TDGCSpriteMgr Sprites;

    // The menu cursor and the title swing live in GridA's fields.
    int32_t& CursorImage() { return GridA.SlideOffset; }
    int32_t& CursorRow() { return GridA.DropOffset; }
    int32_t& CursorColumn() { return GridA.NextPiece; }
    uint8_t& CursorDirection() { return GridA.PieceActive; }
    uint8_t& SwingDivisor() { return GridA.Speed; }
    uint8_t& SwingRising() { return GridA.Settling; }
    int32_t& SwingWait() { return GridA.SpeedUpSeconds; }

    // Operations of the game (public for the tests).
    void ShowTitle();
    void StartLevel();
    void EndGameOrRound(int g);
    void PaintTextScreen(plat::Surface8& s, int n, int style);
    void PieceStep(int p);
    void SpawnPiece(int p);
    void TurnClockwise(int p) { Turn(p, true); }
    void TurnAnticlockwise(int p) { Turn(p, false); }
    void ResolveLanding(int p);
    void ClearMarked(int p);
    void StartSettling();
    void SettleFrame(int p);
    void ShowPreview();
    void MenuUp();
    void MenuDown();
    // Moves the menu cursor one row up (-1) or down (+1), wrapping.
    void MenuStep(int step);
    void PressEnter();
    void PressEscape();
    void ShowMessageScreen();
    void ShowFinalScreen();
    void PlaceBestScore();
    void BurstSparkles(int x1, int x2, int kind, int count, int y2, int y1);
    void BuildPlayBackground1P();
    void BuildPlayBackground2P();
    void DefineAnimations();
    // Targets still to appear one per frame after StartLevel.
    int TargetsToReveal() const { return revealCount_ - revealNext_; }

private:
    TRuudukko& Grid(int p) { return p == 0 ? GridA : GridB; }
    TRuudukko* Current = &GridA;
    int S(int a) const { return SineTable[size_t(((a % 360) + 360) % 360)]; }
    bool HasSprite(int i) const { return i >= 0 && i < const_cast<plat::TDGCSpriteMgr&>(Sprites).Count(); }
    plat::TDGCSprite& Spr(int i) { return Sprites.Sprite(i); }
    SpriteView View(int i) { return HasSprite(i) ? SpriteView{Spr(i).x, Spr(i).y, Spr(i).Animation()} : SpriteView{}; }
    void SetAnim(int i, int a) { if (HasSprite(i)) Sprites.SetAnimation(i, a); }
    const plat::Surface8& Img(int i) const { return lib_.Image(i); }
    std::string T(int lang, const char* en, const char* fi, const char* de, const char* fr) const;

    // The text screens of PaintTextScreen by kind, written through one TextScreen.
    struct TextScreen;
    void PaintMenuScreen(TextScreen& w, int n);
    void PaintRoundScreen(TextScreen& w, int n);
    void PaintSettingScreen(TextScreen& w, int n);
    void PaintBestScoreScreen(TextScreen& w, int n);
    void PaintEndScreen(TextScreen& w, int n);
    void PaintAboutPage(TextScreen& w, int n);
    void PaintOnePlayerControls(TextScreen& w);
    void PaintTwoPlayerControls(TextScreen& w);
    void PaintKeyCommands(TextScreen& w);

    // sounds (only while sound effects are on)
    void Play(int i) { if (Config.soundOn && sound_) sound_->Play(i); }
    void Replay(int i) { if (Config.soundOn && sound_) sound_->Replay(i); }
    void StopSnd(int i) { if (Config.soundOn && sound_) sound_->Stop(i); }
    bool Playing(int i) { return Config.soundOn && sound_ && sound_->IsPlaying(i); }
    void Freq(int i, int hz) { if (Config.soundOn && sound_) sound_->SetFrequency(i, hz); }
    void Vol(int i, int v) { if (Config.soundOn && sound_) sound_->SetVolume(i, v); }
    void VolumeAll(int v) { for (int i = 0; i < kSoundCount; ++i) Vol(i, v); }

    void Turn(int p, bool clockwise);
    void PlayerKeys(int p);
    void PlaceTargets(bool two);
    void RevealTargetFrame();
    void GridCleared(int p);
    void SpeedUpTick();
    void OnAnimationEnd(int index);
    void DrawTitle();
    void DrawMenuCursor();
    void BounceCursor(int lo, int hi);
    void DrawPauseCursor();
    void StartLevelSlider();
    void RoundsSlider();
    void VolumeSlider();
    void RunMessageCutScene();
    // The name-entry screen for the place of Score; makeRoom moves the entries below it down.
    void OpenNameEntry(bool makeRoom);
    void DrawNameEntry();
    void TypeCharacter(char c);
    void NameBackspace();
    void CommitName();
    void Resume();
    void SetMessage(const std::string& text);
    void ToggleShowNext();
    void ToggleSound();
    void ToggleFps();
    void Screenshot();
    void VolumeKey(bool up);
    void DrawHeadUp(int value, int rx, int y, bool twoDigits);
    void DrawLogo(int x, int y, plat::Surface8& s);
    int LogoImage() const { return Config.language == 1 ? 52 : 168; }
    void DrawBestScoresIntoMenu(int skipRow);
    void DrawGrid(TRuudukko& g);
    void BeginPlayBackground();
    void ShowPlayBackground();
    // Star-field window, speed, direction and count.
    void SetStars(plat::Rect8 window, int speed, int direction, int count);
    void RunSlider(int step, int32_t& row);

    plat::TDGCScreen& screen_;
    const plat::TDGCImageLib& lib_;
    SoundPort* sound_;
    GameHost& host_;
    RandomSource& rnd_;
    uint64_t now_ = 0;
    int bestRow_ = 0;
    int revealNext_ = 0, revealCount_ = 0;
    bool quitting_ = false;
};

}  // namespace vialoid
