#include <QAudioOutput>
#include <QElapsedTimer>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>
#include <cerrno>
#include <cmath>

#include "audio/MediaBackend.h"
#include "audio/WaveOut.h"
#include "media/Mci.h"
#include "media/MciBackends.h"
#include "media/MediaFileUrl.h"
#include "media/PlayerSource.h"
#include "media/VideoSurface.h"
#include "sys/EventLoop.h"

namespace plat {

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void VideoSurface::SetFrame(const QImage& frame) {
    frame_ = frame;
    update();
}

void VideoSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (frame_.isNull()) p.fillRect(rect(), Qt::black);
    else p.drawImage(rect(), frame_);
}

namespace {

// Runs the event loop until done() holds or the time is up (real time: the
// media framework runs on its own clock). Our own timers and posted events,
// keys and closes of windows wait for its end, so nothing of the page runs
// meanwhile and nothing the user asked for is lost; the mouse is dropped.
template <class F>
bool WaitFor(F done, int ms) {
    QElapsedTimer t;
    t.start();
    plat::WaitUntil([&] { return done() || t.elapsed() > ms; }, UINT64_MAX, plat::WaitMode::KeepInput);
    return done();
}

class Video : public MciBackend {
public:
    Video() { Build(); }
    ~Video() override {
        Teardown();
        delete surface_.data();
    }

    // Loads the file `opened` holds; the device keeps it open for its life and
    // a reload reads the same file, never the name again.
    bool Load(FileHandle opened) {
        source_ = std::move(opened);
        return Load();
    }
    bool Load() {
        frames_ = 0;
        if (!source_) return false;
        if (!SetPlayerSourceOrRenew(player_, sink_, MediaFileUrl(source_), [this] { Build(); })) return false;
        const bool loaded = WaitFor(
            [this] {
                const auto s = player_->mediaStatus();
                return s == QMediaPlayer::LoadedMedia || Failed();
            },
            10000);
        if (!loaded || Failed()) return false;
        const auto meta = player_->metaData();
        fps_ = meta.value(QMediaMetaData::VideoFrameRate).toDouble();
        size_ = meta.value(QMediaMetaData::Resolution).toSize();
        // The first frame gives the size when the container does not, and the picture shown while stopped.
        // A stream the backend cannot decode fails here, as soon as it says so.
        player_->pause();
        WaitFor([this] { return frames_ > 0 || Failed(); }, 3000);
        if (Failed()) return false;
        if (!size_.isValid() && !frame_.isNull()) size_ = frame_.size();
        if (fps_ <= 0 && frameUs_ > 0) fps_ = 1e6 / double(frameUs_);
        if (fps_ <= 0) fps_ = 25;
        dest_ = QRect(QPoint(0, 0), size_.isValid() ? size_ : QSize(160, 120));
        return player_->duration() > 0;
    }

    uint64_t LengthMs() const override { return uint64_t(std::max<qint64>(0, player_->duration())); }
    uint64_t PositionMs() const override {
        return atEnd_ ? LengthMs() : uint64_t(std::max<qint64>(0, player_->position()));
    }

    bool Play(uint64_t from, uint64_t to) override {
        if (!Recovered()) return false;
        atEnd_ = false;
        to_ = to;
        if (from >= to) {
            player_->setPosition(qint64(from));
            Ended();
            return true;
        }
        player_->setPosition(qint64(from));
        playing_ = true;
        if (!surface_) SetWindow(nullptr);
        if (ownWindow_ && surface_ && !surface_->isVisible()) surface_->show();
        player_->play();
        return true;
    }
    void Stop() override {
        playing_ = false;
        player_->pause();
    }
    bool Seek(uint64_t ms) override {
        playing_ = false;
        player_->pause();
        // The player shows no picture at its very end: the end is the last frame's start.
        atEnd_ = ms >= LengthMs();
        player_->setPosition(qint64(atEnd_ ? LastFrameMs() : ms));
        return true;
    }
    bool Pause() override {
        player_->pause();
        return true;
    }
    bool Resume() override {
        if (!Recovered()) return false;
        atEnd_ = false;
        player_->play();
        return true;
    }
    double FramesPerSecond() const override { return fps_; }

    bool HasWindow() const override { return true; }
    bool SetWindow(QWidget* parent) override {
        delete surface_.data();
        ownWindow_ = parent == nullptr;
        surface_ = new VideoSurface(parent);
        if (ownWindow_) {
            surface_->setWindowTitle(QStringLiteral("Video"));
            surface_->resize(dest_.size());
        } else {
            surface_->setGeometry(dest_);
            surface_->show();
        }
        if (!frame_.isNull()) surface_->SetFrame(frame_);
        return true;
    }
    QWidget* Window() const override { return ownWindow_ ? surface_.data() : (surface_ ? surface_->parentWidget() : nullptr); }
    bool SetWindowState(MciWindowState s) override {
        QWidget* w = ownWindow_ ? surface_.data() : Window();
        if (!w) return false;
        if (s == MciWindowState::Hide) w->hide();
        else w->show();
        return true;
    }
    bool PutRect(MciRect which, const QRect& r) override {
        if (which == MciRect::Source) return true;
        if (which == MciRect::Destination) {
            dest_ = r;
            if (surface_ && !ownWindow_) surface_->setGeometry(r);
            if (surface_ && ownWindow_) surface_->resize(r.size());
            return true;
        }
        if (surface_ && ownWindow_) surface_->setGeometry(r);
        return surface_ != nullptr;
    }
    std::optional<QRect> WhereRect(MciRect which) const override {
        switch (which) {
        case MciRect::Source: return QRect(QPoint(0, 0), size_);
        case MciRect::Destination: return dest_;
        case MciRect::Window: return surface_ ? surface_->geometry() : dest_;
        }
        return std::nullopt;
    }
    bool UpdatePaint(QPainter* p) override {
        if (frame_.isNull()) return true;
        p->drawImage(dest_, frame_);
        return true;
    }
    bool SetAudio(bool on) override {
        muted_ = !on;
        if (audio_) audio_->setMuted(muted_);
        return true;
    }

private:
    // A player and sink of their own: one whose stream broke cannot be trusted again.
    void Build() {
        player_ = std::make_unique<QMediaPlayer>();
        sink_ = std::make_unique<QVideoSink>();
        player_->setVideoSink(sink_.get());
        audio_ = nullptr;
        if (ChooseSink().kind == SinkKind::Device) {
            audio_ = new QAudioOutput(player_.get());
            audio_->setMuted(muted_);
            player_->setAudioOutput(audio_);
        }
        QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, player_.get(), [this](const QVideoFrame& f) {
            if (!f.isValid()) return;
            if (f.endTime() > f.startTime()) frameUs_ = f.endTime() - f.startTime();
            frame_ = f.toImage();
            ++frames_;
            if (surface_) surface_->SetFrame(frame_);
        });
        QObject::connect(player_.get(), &QMediaPlayer::positionChanged, player_.get(), [this](qint64 pos) {
            if (playing_ && uint64_t(pos) >= to_ && to_ < LengthMs()) Finish();
        });
        QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, player_.get(), [this](QMediaPlayer::MediaStatus s) {
            // At its end the player has stopped on the last frame; a pause now would seek it back to the first.
            if (s == QMediaPlayer::EndOfMedia && playing_) {
                playing_ = false;
                Ended();
            }
        });
    }
    void Teardown() {
        QObject::disconnect(sink_.get(), nullptr, player_.get(), nullptr);
        QObject::disconnect(player_.get(), nullptr, player_.get(), nullptr);
        player_->stop();
        player_.reset();
        sink_.reset();
    }
    // A stream can break after it loaded (a decoder or sink gives up while the
    // program is busy); the next play opens it again instead of staying dead.
    bool Recovered() {
        if (!Failed()) return true;
        const qint64 at = player_->position();
        Teardown();
        Build();
        if (!Load()) return false;
        if (at > 0) player_->setPosition(at);
        return true;
    }
    uint64_t LastFrameMs() const {
        const uint64_t frame = uint64_t(std::ceil(1000.0 / fps_));
        return LengthMs() > frame ? LengthMs() - frame : 0;
    }
    bool Failed() const {
        return player_->error() != QMediaPlayer::NoError || player_->mediaStatus() == QMediaPlayer::InvalidMedia;
    }
    void Finish() {
        playing_ = false;
        player_->pause();
        Ended();
    }

    FileHandle source_;
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QVideoSink> sink_;
    bool muted_ = false;
    QAudioOutput* audio_ = nullptr;
    QPointer<VideoSurface> surface_;
    bool ownWindow_ = false;
    QImage frame_;
    uint64_t frames_ = 0;
    qint64 frameUs_ = 0;
    QSize size_;
    QRect dest_;
    double fps_ = 0;
    uint64_t to_ = 0;
    bool playing_ = false;
    bool atEnd_ = false;  // sought to the end: the last frame shows
};

}  // namespace

std::unique_ptr<MciBackend> OpenVideo(const MciOpenRequest& req, uint32_t* error) {
    FileHandle file = OpenNativeFile(req.file, NativeAccess{});
    if (!file) {
        *error = errno == ENOENT ? MCIERR_FILE_NOT_FOUND
                 : errno == kNotRegularFile || errno == EISDIR ? MCIERR_NOT_REGULAR_FILE
                                                               : MCIERR_INVALID_FILE;
        return nullptr;
    }
    if (!MediaBackendUsable()) {
        *error = MCIERR_INVALID_FILE;
        return nullptr;
    }
    auto v = std::make_unique<Video>();
    if (!v->Load(std::move(file))) {
        *error = MCIERR_INVALID_FILE;
        return nullptr;
    }
    return v;
}

}  // namespace plat
