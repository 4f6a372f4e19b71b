/*
 * Plays one WAV file at a time through a single shared player, made on first use and deleted with
 * the application object. Starting or stopping a sound raises the player's generation, and
 * callbacks carry the number they were made for, so a late one from an earlier sound changes
 * nothing.
 */
#include "audio/Sound.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "audio/WaveOut.h"
#include "sys/EventLoop.h"

namespace plat {
namespace {
struct Player {
    std::unique_ptr<WaveOut> out;
    bool playing = false;
    uint64_t generation = 0;
};


Player* g_player = nullptr;

Player& ThePlayer() {
    if (!g_player) {
        g_player = new Player;
        // The sink must go before the application object does.
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QObject::destroyed, [] {
                delete g_player;
                g_player = nullptr;
            });
    }
    return *g_player;
}
}  // namespace

void StopSound() {
    Player& p = ThePlayer();
    ++p.generation;
    p.playing = false;
    // The output is taken out of the player first, so p.out is already empty while Close runs.
    if (auto out = std::move(p.out)) out->Close();
}

bool IsSoundPlaying() { return g_player && g_player->playing; }

bool PlayWavFile(const std::filesystem::path& path, bool async, std::string* error) {
    StopSound();
    auto wav = ReadWavFile(path, error);
    if (!wav) return false;
    auto out = WaveOut::Open(wav->format, error);
    if (!out) return false;

    Player& p = ThePlayer();
    const uint64_t gen = ++p.generation;
    p.playing = true;
    WaveOut* raw = out.get();
    p.out = std::move(out);
    raw->Write(std::move(wav->samples), [gen](bool) {
        Player& pl = ThePlayer();
        if (pl.generation != gen) return;
        pl.playing = false;
        // Let go of the output once this callback has returned.
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [gen] {
                // Checked again, since another sound may have begun before the queued call runs.
                if (g_player && g_player->generation == gen && !g_player->playing) g_player->out.reset();
            }, Qt::QueuedConnection);
    });
    // The wait also ends when another sound replaces this one or the player is deleted.
    if (!async)
        WaitUntil([gen] { return !g_player || g_player->generation != gen || !g_player->playing; }, UINT64_MAX,
                  WaitMode::KeepInput);
    return true;
}

}  // namespace plat
