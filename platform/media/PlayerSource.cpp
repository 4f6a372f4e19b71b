/*
 * Gives a media player its source on a helper thread with a time limit, so a call that never
 * returns costs one player and not the calling thread. A timed-out player may still be in use on
 * that thread, so it is parked for good and a rebuilt one gets the next try.
 */
#include "media/PlayerSource.h"

#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "sys/Trace.h"

namespace plat {

bool RunAside(std::function<void()> work, int ms) {
    struct Shared {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    // Owned by both threads: after a timeout the worker still locks and signals here when this
    // call has long returned.
    auto s = std::make_shared<Shared>();
    std::thread([s, work = std::move(work)] {
        work();
        std::lock_guard<std::mutex> l(s->m);
        s->done = true;
        s->cv.notify_all();
    }).detach();
    std::unique_lock<std::mutex> l(s->m);
    return s->cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return s->done; });
}

bool SetPlayerSource(QMediaPlayer& player, const QUrl& url) {
    // Far above what a setSource takes on a slow machine: it never reads the file.
    constexpr int kMs = 20000;
    QMediaPlayer* p = &player;
    // The url is copied because the lambda can outlive this call; the player is not, so after
    // false it must stay alive.
    if (RunAside([p, url] { p->setSource(url); }, kMs)) return true;
    Trace("media: the player never came back from its source; a new one takes its place");
    return false;
}

void AbandonPlayer(std::unique_ptr<QMediaPlayer> player, std::unique_ptr<QVideoSink> sink) {
    struct Lost {
        std::unique_ptr<QMediaPlayer> player;
        std::unique_ptr<QVideoSink> sink;
    };
    // Never freed: the program's end must not wait for their threads.
    static auto* lost = new std::vector<Lost>;
    for (QObject* o : {static_cast<QObject*>(player.get()), static_cast<QObject*>(sink.get())}) {
        if (!o) continue;
        QObject::disconnect(o, nullptr, nullptr, nullptr);
        QCoreApplication::removePostedEvents(o);
    }
    lost->push_back({std::move(player), std::move(sink)});
}

bool SetPlayerSourceOrRenew(std::unique_ptr<QMediaPlayer>& player, std::unique_ptr<QVideoSink>& sink, const QUrl& url,
                            const std::function<void()>& rebuild) {
    // Each failure rebuilds, the second too, so the caller holds a rebuilt pair even on false,
    // after up to 40 seconds.
    for (int tries = 2; !SetPlayerSource(*player, url);) {
        AbandonPlayer(std::move(player), std::move(sink));
        rebuild();
        if (--tries == 0) return false;
    }
    return true;
}

}  // namespace plat
