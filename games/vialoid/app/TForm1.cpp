/*
 * Connects the platform's window, timers, mixer and data files to the game object, and serves that
 * object as its host for saving, sound and quitting. FormCreate has to return true before Show is
 * called, because Show uses the window and game that it builds. Frames, keys, restores and timer
 * ticks reach the game only while Running() holds: from the end of Show's opening wait until Quit.
 * Saves share stored_, the config as last read or written, from which WriteConfig tells this run's
 * new scores. Closing takes two steps, Quit and then the end of the fade.
 */
#include "TForm1.h"

#include <QApplication>
#include <QScreen>
#include <cerrno>
#include <cstring>

#include "Draw.h"
#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "sys/Clock.h"
#include "sys/MessageBox.h"
#include "sys/Trace.h"

namespace vialoid {

TForm1::TForm1() = default;

TForm1::~TForm1() {
    // The order matters: timer callbacks use the window and the game, and window events call into
    // the game, so each caller goes before what it calls. The game holds this object as its sound
    // port, so the mixer goes last.
    timer1_.Stop();
    wait_.Stop();
    window_.reset();
    game_.reset();
    audio_.reset();
}

ConfigRecord TForm1::ReadConfig() {
    const std::string path = plat::ProgramFileForRead("config.dat");
    if (!plat::IsFile(path)) {
        // With no file yet, the defaults are written at once. If that write fails a box appears,
        // but the defaults are still returned and start-up goes on.
        const ConfigRecord c = ConfigRecord::Defaults();
        WriteUserFile("config.dat", c.Serialize(), c.language);
        return c;
    }
    const auto bytes = plat::ReadWholeFile(path);
    std::optional<ConfigRecord> c;
    // An unreadable file and one that Parse rejects both leave c empty, so they share the message
    // below.
    if (bytes) c = ConfigRecord::Parse(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    if (!c) {
        // a damaged file is left as it is until the next save replaces it
        plat::MessageBox(nullptr, "File config.dat is corrupted. Vialoid is using default settings.",
                         "Vialoid - File Error", plat::MB_OK);
        return ConfigRecord::Defaults();
    }
    return *c;
}

bool TForm1::FormCreate() {
    ConfigRecord config = ReadConfig();
    // Taken before soundOn may be cleared below, so stored_ keeps what the file gave.
    stored_ = config;
    const bool fi = config.language == 1;
    const std::filesystem::path dir = plat::ProgramFolderNative();
    if (!images_.LoadFile((dir / "graphs.dat").string(), kImageCount)) {
        plat::MessageBox(nullptr,
                         fi ? "Virhe ladattaessa tiedostoa graphs.dat. tiedosto puuttuu tai on viallinen"
                            : "Error loading file graphs.dat. File missing or invalid",
                         fi ? "Vialoidi - Virhe Ladattaessa Grafiikkaa" : "Vialoid - Error Loading Graphics",
                         plat::MB_OK);
        return false;
    }
    if (!sounds_.LoadFile((dir / "sounds.dat").string(), kSoundCount)) {
        plat::MessageBox(nullptr,
                         fi ? "Virhe ladattaessa tiedostoa sounds.dat. Tiedosto puuttuu tai on virheellinen"
                            : "Error loading file sounds.dat. File Missing or invalid",
                         fi ? L1("Vialoidi - Virhe Ladattaessa Äänitehosteita") : "Vialoid - Error Loading Sounds",
                         plat::MB_OK);
        return false;
    }
    audio_ = plat::TDGCAudio::Create();
    if (audio_)
        for (const auto& s : sounds_.Sounds()) audio_->AddBuffer(s);
    if (!audio_) {
        plat::MessageBox(nullptr,
                         fi ? L1("Äänikorttia ei löydy. Äänitehosteet on pois päältä")
                            : "Soundcard not found. Unable to play sound effects",
                         fi ? L1("Vialoidi - Äänikorttia Ei Löydy") : "Vialoid - Soundcard Not Found", plat::MB_OK);
        // Changes only the copy handed to the game, which also gets a null sound port below.
        config.soundOn = 0;
    }
    rnd_ = std::make_unique<MtRandom>(uint32_t(plat::NowMs() ^ 0x5EED));
    // The game is given the screen, images and random source owned by this object, so they must
    // outlive it.
    game_ = std::make_unique<VialoidGame>(screen_, images_, audio_ ? static_cast<SoundPort*>(this) : nullptr, *this,
                                          *rnd_, config);
    screen_.SetPalette(images_.GetPalette());

    plat::ScreenWindow::Events ev;
    ev.frame = [this] {
        if (!Running()) return;
        game_->Frame(plat::NowMs());
        if (plat::TraceOn()) TraceStars();
    };
    ev.keyDown = [this](int vk) {
        if (!Running()) return;
        game_->KeyDown(vk);
        if (plat::TraceOn()) TraceKey("keydown", vk);
    };
    ev.keyUp = [this](int vk) {
        if (!Running()) return;
        game_->KeyUp(vk);
        if (plat::TraceOn()) TraceKey("keyup", vk);
    };
    ev.character = [this](char c) { if (Running()) game_->KeyPress(c); };
    ev.restore = [this] { if (Running()) game_->Restore(); };
    // Not gated by Running(), which is already false once Quit has been called, just when this
    // event is needed.
    ev.fadeDone = [this] { CloseWhenFaded(); };
    window_ = std::make_unique<plat::ScreenWindow>(screen_, std::move(ev));
    const char* caption = fi ? "Vialoidi" : "Vialoid";
    window_->setWindowTitle(caption);
    timer1_.SetCallback([this] { Timer1Timer(); });
    return true;
}

void TForm1::Show() {
    // without a window manager full-screen alone keeps the default size
    if (QScreen* scr = QGuiApplication::primaryScreen()) window_->setGeometry(scr->geometry());
    window_->showFullScreen();
    window_->activateWindow();
    // the screen stays black for a second before the title; keys typed meanwhile follow it
    window_->HoldInput(true);
    // Initialize comes before started_, so no event reaches a game that is not set up. Input is
    // released after started_ is set, since the key handlers drop whatever arrives while Running()
    // is false.
    wait_.SetCallback([this] {
        game_->Initialize(plat::NowMs());
        started_ = true;
        window_->SetFlipping(true);
        window_->HoldInput(false);
        timer1_.Start(1000);
    });
    wait_.Start(1000, true);
}

// The checks' record (QMV_TRACE): each key the game acted on with the menu
// row it left, and the star field's settings whenever they change.
void TForm1::TraceKey(const char* what, int vk) {
    plat::Trace(std::string(what) + " " + std::to_string(vk) + " state=" + std::to_string(game_->GameState) +
                " screen=" + std::to_string(game_->ScreenType) + " row=" + std::to_string(game_->CursorRow()));
}

void TForm1::TraceStars() {
    const TStarField& s = *game_->Stars;
    const std::string line = "stars state=" + std::to_string(game_->GameState) +
                             " screen=" + std::to_string(game_->ScreenType) + " count=" + std::to_string(s.count) +
                             " speed=" + std::to_string(s.speed) + " direction=" + std::to_string(s.direction) +
                             " window=" + std::to_string(s.left) + "," + std::to_string(s.top) + "," +
                             std::to_string(s.right) + "," + std::to_string(s.bottom);
    // This runs on each traced frame, so an unchanged line is dropped. tracedStars_ starts empty,
    // which lets the first line through.
    if (line == tracedStars_) return;
    tracedStars_ = line;
    plat::Trace(line);
}

void TForm1::Timer1Timer() {
    // Ticks that fall in a fade or while the window is inactive are dropped, not made up later.
    if (!Running() || !window_->Active() || screen_.Fading()) return;
    game_->Tick();
}

bool TForm1::WriteConfig(const ConfigRecord& c) {
    // Another copy of the game may have written config.dat since this one read
    // it: this run's new best scores join the table the file holds now, the
    // copies taking turns on the folder's lock.
    const std::string path = plat::ProgramFileForWrite("config.dat");
    const std::filesystem::path native = plat::ToNativePath(path);
    // Starts as the caller's record, which is written whole when the file is missing or can't be
    // parsed.
    ConfigRecord merged = c;
    std::string cause;
    bool written;
    {
        // Held from the read to the write, so that no other copy can save in between and have its
        // scores overwritten. The block ends before the error box, so a waiting box doesn't keep
        // the lock.
        const plat::PathLock lock(native.has_parent_path() ? native.parent_path() : std::filesystem::path("."), true);
        const auto bytes = plat::IsFile(path) ? plat::ReadWholeFile(path) : std::nullopt;
        const auto now = bytes ? ConfigRecord::Parse(std::span(reinterpret_cast<const uint8_t*>(bytes->data()),
                                                                bytes->size()))
                               : std::nullopt;
        // Only the score table comes from the file; other settings stay as in c. Say stored_ held
        // 500, c holds 700 and 500, and the file now holds 900 and 500: just the 700 counts as new
        // and is offered to the file's table.
        if (now) {
            merged.names = now->names;
            merged.scores = now->scores;
            merged.levels = now->levels;
            AddBestEntries(merged, NewBestEntries(stored_, c));
        }
        written = StoreUserFile(path, merged.Serialize(), cause);
    }
    // stored_ stays unchanged on failure, so the unsaved scores still count as new at the next
    // save.
    if (!written) {
        ReportUnsaved("config.dat", path, cause, c.language);
        return false;
    }
    // Moving the baseline on keeps scores already saved from being added again next time. The
    // game's table then takes in what other copies saved.
    stored_ = merged;
    if (game_) {
        game_->Config.names = merged.names;
        game_->Config.scores = merged.scores;
        game_->Config.levels = merged.levels;
    }
    return true;
}

bool TForm1::SaveScreenshot(const std::string& bmp) {
    return WriteUserFile("1.bmp", bmp, game_ ? game_->Config.language : 0);
}

bool TForm1::WriteUserFile(const char* name, std::string_view bytes, int language) {
    const std::string path = plat::ProgramFileForWrite(name);
    std::string cause;
    if (StoreUserFile(path, bytes, cause)) return true;
    ReportUnsaved(name, path, cause, language);
    return false;
}

bool TForm1::StoreUserFile(const std::string& path, std::string_view bytes, std::string& cause) {
    const std::string folder = path.substr(0, path.find_last_of('\\'));
    // Cleared so that an older error is not reported as the cause; EIO stands in when the failing
    // call sets none.
    errno = 0;
    if (plat::MakeFolderPath(folder) && plat::WriteFileAtomic(path, bytes)) return true;
    cause = plat::ErrorText(errno ? errno : EIO);
    return false;
}

void TForm1::ReportUnsaved(const char* name, const std::string& path, const std::string& cause, int language) {
    const std::filesystem::path native = plat::ToNativePath(path);
    const std::string shown = native.empty() ? path : plat::NativeNameTo1252(native.string());
    const bool fi = language == 1;
    const std::string text = (fi ? "Tiedostoa " + std::string(name) + " ei voitu tallentaa."
                                 : "Cannot save file " + std::string(name) + ".") +
                             "\n" + shown + ": " + cause;
    // The earlier state is remembered because a box can come up before Show's wait has turned
    // flipping on, and it must then stay off.
    const bool flipping = window_ && window_->Flipping();
    if (window_) window_->SetFlipping(false);
    plat::MessageBox(window_.get(), text, fi ? "Vialoidi - Tiedostovirhe" : "Vialoid - File Error",
                     plat::MB_OK | plat::MB_ICONERROR);
    if (window_) window_->SetFlipping(flipping);
}

void TForm1::Quit() {
    // Set first, because CloseWhenFaded does nothing without it. If a fade is still running, its
    // fadeDone event does the closing instead.
    quitting_ = true;
    // a box about the save may have held the window while the fade ran out
    if (!screen_.Fading()) CloseWhenFaded();
}

void TForm1::CloseWhenFaded() {
    // Both Quit and fadeDone can lead here; closed_ lets the closing happen once.
    if (!quitting_ || closed_) return;
    closed_ = true;
    window_->close();
    QApplication::quit();
}

}  // namespace vialoid
