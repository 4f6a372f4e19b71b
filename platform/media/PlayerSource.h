#pragma once

#include <QMediaPlayer>
#include <QUrl>
#include <QVideoSink>
#include <functional>
#include <memory>

namespace plat {

// Runs `work` on a thread of its own while this thread waits for it, handling
// no events; false when it has not come back within `ms` (it then goes on, or
// waits, on its own).
bool RunAside(std::function<void()> work, int ms);

// Gives `player` its source through RunAside. This Qt version's media back end
// seeks its new pipeline inside setSource while the pipeline's own threads may
// already be linking the streams they found; now and then the two wait for
// each other for ever, more often on a busy machine. False when setSource has
// not come back: the player is then lost and goes to AbandonPlayer.
bool SetPlayerSource(QMediaPlayer& player, const QUrl& url);

// Keeps a player that never came back from SetPlayerSource, and the sink it
// draws into, to the end of the program without touching them again (freeing
// them would wait with their threads); nothing it sent is delivered any more.
void AbandonPlayer(std::unique_ptr<QMediaPlayer> player, std::unique_ptr<QVideoSink> sink);

// SetPlayerSource; a player lost in it is abandoned, `rebuild` makes `player`
// and `sink` anew and the new player tries once more. False when both were lost.
bool SetPlayerSourceOrRenew(std::unique_ptr<QMediaPlayer>& player, std::unique_ptr<QVideoSink>& sink, const QUrl& url,
                            const std::function<void()>& rebuild);

}  // namespace plat
