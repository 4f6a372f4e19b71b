#pragma once
// The game window: reads config.dat and the two data libraries, opens the
// mixer, shows the 8-bit screen full-screen and feeds the game its frames,
// ticks and keys.
#include <memory>
#include <string>
#include <string_view>

#include "Game.h"
#include "audio/Mixer.h"
#include "audio/SoundLib.h"
#include "screen8/ScreenWindow.h"
#include "sys/Timer.h"

namespace vialoid {

class TForm1 : public GameHost, public SoundPort {
public:
    TForm1();
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The start-up of the window; false (after its message box) when a data file fails.
    bool FormCreate();
    // Shows the window full-screen and starts the game.
    void Show();
    bool Closed() const { return closed_; }

    plat::ScreenWindow* Window() { return window_.get(); }
    VialoidGame* Game() { return game_.get(); }
    plat::TDGCScreen& Screen() { return screen_; }
    plat::TDGCAudio* Audio() { return audio_.get(); }
    void Timer1Timer();

    // GameHost
    bool WriteConfig(const ConfigRecord& c) override;
    bool SaveScreenshot(const std::string& bmp) override;
    void Quit() override;
    // SoundPort
    void Play(int i) override { if (audio_) audio_->Play(i); }
    void Replay(int i) override { if (audio_) audio_->Replay(i); }
    void Stop(int i) override { if (audio_) audio_->Stop(i); }
    bool IsPlaying(int i) override { return audio_ && audio_->IsPlaying(i); }
    void SetVolume(int i, int v) override { if (audio_) audio_->SetVolume(i, v); }
    void SetFrequency(int i, int hz) override { if (audio_) audio_->SetFrequency(i, hz); }

private:
    ConfigRecord ReadConfig();
    bool Running() const { return started_ && !quitting_; }
    // Writes a file of the per-user data folder; when that fails a box names
    // the file and the cause (play stands still meanwhile).
    bool WriteUserFile(const char* name, std::string_view bytes, int language);
    // The write alone (false with the system's cause), and the box that tells its failure.
    bool StoreUserFile(const std::string& path, std::string_view bytes, std::string& cause);
    void ReportUnsaved(const char* name, const std::string& path, const std::string& cause, int language);
    // The window closes once the quit's fade has run.
    void CloseWhenFaded();
    void TraceKey(const char* what, int vk);
    void TraceStars();

    plat::TDGCScreen screen_;
    plat::TDGCImageLib images_;
    plat::TDGCSoundLib sounds_;
    std::unique_ptr<plat::TDGCAudio> audio_;
    std::unique_ptr<RandomSource> rnd_;
    std::unique_ptr<VialoidGame> game_;
    std::unique_ptr<plat::ScreenWindow> window_;
    plat::Timer timer1_;
    plat::Timer wait_;
    bool started_ = false;
    bool quitting_ = false;
    bool closed_ = false;
    std::string tracedStars_;
    // config.dat as last read or written: what this run's best scores are told from.
    ConfigRecord stored_;
};

}  // namespace vialoid
