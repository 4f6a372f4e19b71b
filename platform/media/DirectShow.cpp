/*
 * Plays films and sounds as numbered elements behind the DXS_ functions, which forward to a
 * DxsLibrary: the replacement if one is set, otherwise a Qt one made on first use. An element is
 * added first and then loaded, and loading decides who plays the file. MIDI goes to the sequencer,
 * kinds with a decoder of their own are decoded to memory, and the rest is tried in a
 * QMediaPlayer, which keeps films. Whatever is chosen sits behind the Medium interface, so the
 * later calls need not know the kind. When playback reaches its end, a message is posted to the
 * element's window.
 */
#include "media/DirectShow.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioOutput>
#include <QElapsedTimer>
#include <QMediaFormat>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "audio/MediaBackend.h"
#include "audio/WavFile.h"
#include "audio/WaveOut.h"
#include "fs/Path.h"
#include "media/MciBackends.h"
#include "media/MediaFileUrl.h"
#include "media/PlayerSource.h"
#include "media/VideoSurface.h"
#include "sys/EventLoop.h"
#include "sys/PostedEvent.h"

namespace plat {
namespace {

// One loaded file of an element.
class Medium {
public:
    virtual ~Medium() = default;
    // The defaults suit sound: there is no picture, and the caller's width and height stay
    // untouched.
    virtual bool VideoSize(int32_t& w, int32_t& h) const { (void)w; (void)h; return false; }
    virtual void SetRect(const DxsRect&) {}
    virtual void Show(bool) {}
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Seek(double ms) = 0;
    virtual double Length() const = 0;
    virtual double Position() const = 0;
};

using EndHandler = std::function<void()>;

// Plays through a QMediaPlayer whose frames go by way of a video sink to a child widget of the
// window. playing_ tells a running medium from one halted on purpose, so only an end reached while
// playing is reported. Load must succeed before the other calls make sense.
class VideoMedium : public Medium {
public:
    // The surface stays hidden and empty until the element's rectangle and visibility are applied.
    // Without a window there is none, and the surface_ checks below cover that.
    VideoMedium(QWidget* window, EndHandler ended) : ended_(std::move(ended)) {
        if (window) {
            surface_ = new VideoSurface(window);
            surface_->setGeometry(0, 0, 0, 0);
            surface_->hide();
        }
        Build();
    }
    ~VideoMedium() override {
        // The handlers use this object, so they are cut off before stop() can cause another status
        // change or frame.
        QObject::disconnect(sink_.get(), nullptr, player_.get(), nullptr);
        QObject::disconnect(player_.get(), nullptr, player_.get(), nullptr);
        player_->stop();
        // The window may have deleted its child already; the QPointer is then null and the delete
        // does nothing.
        delete surface_.data();
    }

    // Loads the file `opened` holds; the medium keeps it open for its life.
    bool Load(FileHandle opened) {
        source_ = std::move(opened);
        // An empty source_ lets the caller tell a file that did not open from one the player could
        // not read.
        if (!source_) return false;
        // The callback builds a new player and sink. The old audio output was a child of the old
        // player, and Build sets audio_ only for a device sink, so the pointer is cleared first.
        if (!SetPlayerSourceOrRenew(player_, sink_, MediaFileUrl(source_), [this] {
                audio_ = nullptr;
                Build();
            }))
            return false;
        auto settled = [this] {
            const auto s = player_->mediaStatus();
            return s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::InvalidMedia ||
                   player_->error() != QMediaPlayer::NoError;
        };
        // Loading is asynchronous. An error also ends the wait, and after ten seconds without a
        // result the status check below fails the load.
        Wait(settled, 10000);
        if (player_->mediaStatus() != QMediaPlayer::LoadedMedia) return false;
        size_ = player_->metaData().value(QMediaMetaData::Resolution).toSize();
        fps_ = player_->metaData().value(QMediaMetaData::VideoFrameRate).toDouble();
        // LastFrameMs divides by the rate, so it must be positive; 25 makes a frame 40 ms.
        if (fps_ <= 0) fps_ = 25;
        if (player_->hasVideo()) {
            // The first frame: the picture shown while stopped, and the size when the container has none.
            player_->pause();
            // The sink's handler counts the frames. If none comes within three seconds the load
            // still succeeds, and the size from the metadata is used if there is one.
            Wait([this] { return frames_ > 0; }, 3000);
            if (!size_.isValid() && surface_ && !surface_->Frame().isNull()) size_ = surface_->Frame().size();
        }
        return true;
    }

    bool VideoSize(int32_t& w, int32_t& h) const override {
        if (!player_->hasVideo() || !size_.isValid() || size_.isEmpty()) return false;
        w = size_.width();
        h = size_.height();
        return true;
    }
    void SetRect(const DxsRect& r) override {
        // Edges become a position and a size; a rectangle turned inside out gives zero, not a
        // negative size.
        if (surface_) surface_->setGeometry(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
    }
    void Show(bool on) override {
        if (surface_) surface_->setVisible(on && player_->hasVideo());
    }
    bool HasVideo() const { return player_->hasVideo(); }
    bool HasAudioOutput() const { return audio_ != nullptr; }
    const FileHandle& Source() const { return source_; }
    void Start() override {
        // Started again after its end, the film runs from the beginning.
        if (player_->mediaStatus() == QMediaPlayer::EndOfMedia) player_->setPosition(0);
        atEnd_ = false;
        playing_ = true;
        player_->play();
    }
    // Pauses the player, because stopping it would lose the position and go back to the start. The
    // flag is cleared first, so an end status arriving now is not reported.
    void Stop() override {
        playing_ = false;
        player_->pause();
    }
    void Pause() override {
        playing_ = false;
        player_->pause();
    }
    void Seek(double ms) override {
        // Stopped at its end the player shows no picture and seeks no more: the end is the last frame's start.
        if (!playing_ || player_->mediaStatus() == QMediaPlayer::EndOfMedia) player_->pause();
        // For 10000 ms at 25 frames a second, a seek to 10000 puts the player at 9960, while
        // Position reports 10000 until playback starts.
        atEnd_ = ms >= Length();
        player_->setPosition(atEnd_ ? LastFrameMs() : qint64(std::max(ms, 0.0)));
    }
    double Length() const override { return double(std::max<qint64>(0, player_->duration())); }
    double Position() const override {
        return atEnd_ && !playing_ ? Length() : double(std::max<qint64>(0, player_->position()));
    }

private:
    // Used by the constructor and again when Load needs a new player. The old player is destroyed
    // before its sink is replaced. The handlers have the player as their context, so they vanish
    // with it.
    void Build() {
        player_ = std::make_unique<QMediaPlayer>();
        sink_ = std::make_unique<QVideoSink>();
        player_->setVideoSink(sink_.get());
        // On any other kind of sink the player gets no audio output; Load in the library looks at
        // this to decide about files without a picture.
        if (ChooseSink().kind == SinkKind::Device) {
            audio_ = new QAudioOutput(player_.get());
            player_->setAudioOutput(audio_);
        }
        QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, player_.get(), [this](const QVideoFrame& f) {
            if (!f.isValid()) return;
            // Counted even without a surface, since Load waits for the first frame either way.
            ++frames_;
            if (surface_) surface_->SetFrame(f.toImage());
        });
        QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, player_.get(), [this](QMediaPlayer::MediaStatus s) {
            // A seek to the end while paused must not look like a film that has played through.
            if (s == QMediaPlayer::EndOfMedia && playing_) {
                playing_ = false;
                if (ended_) ended_();
            }
        });
    }

    // Waits until the condition holds or the time is up, with the limit built into the condition.
    // It does not say which of the two happened, so callers check the state themselves.
    template <class F>
    static void Wait(F done, int ms) {
        QElapsedTimer t;
        t.start();
        WaitUntil([&] { return done() || t.elapsed() > ms; }, UINT64_MAX, WaitMode::KeepInput);
    }

    qint64 LastFrameMs() const {
        // Rounded up so the target lies no later than the last frame's start: at 30 frames a
        // second it is 34 ms before the end. A film shorter than one frame gives 0.
        const qint64 frame = qint64(std::ceil(1000.0 / fps_));
        return std::max<qint64>(0, player_->duration() - frame);
    }

    EndHandler ended_;
    // Declared ahead of the player, so it is destroyed after it and the file stays open as long as
    // the player may read.
    FileHandle source_;
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QVideoSink> sink_;
    // Owned by the player, not by this class.
    QAudioOutput* audio_ = nullptr;
    QPointer<VideoSurface> surface_;
    QSize size_;
    uint64_t frames_ = 0;
    double fps_ = 25;
    bool atEnd_ = false;
    bool playing_ = false;
};

// Sound through an MCI backend into the wave-out shim: MIDI on the sequencer,
// decoded audio from memory.
class SoundMedium : public Medium {
public:
    SoundMedium(std::unique_ptr<MciBackend> b, EndHandler ended) : backend_(std::move(b)) {
        // At the end the medium is stopped at 0 before the handler runs, so the next Start plays
        // from the beginning.
        backend_->SetEndCallback([this, ended = std::move(ended)] {
            state_ = State::Stopped;
            position_ = 0;
            if (ended) ended();
        });
    }
    // A paused backend resumes; a stopped one plays from the remembered position to the end, held
    // within the length. A second Start while playing changes nothing.
    void Start() override {
        if (state_ == State::Playing) return;
        if (state_ == State::Paused) {
            backend_->Resume();
        } else {
            const uint64_t len = backend_->LengthMs();
            backend_->Play(std::min(position_, len), len);
        }
        state_ = State::Playing;
    }
    void Stop() override {
        if (state_ == State::Stopped) return;
        // Read before the backend stops, so that Start can go on from here.
        position_ = backend_->PositionMs();
        backend_->Stop();
        state_ = State::Stopped;
    }
    void Pause() override {
        if (state_ != State::Playing) return;
        backend_->Pause();
        state_ = State::Paused;
    }
    // The backend is stopped, moved and, if it was playing, started again. A paused sound ends up
    // stopped, and its next Start plays from the new position. Values outside the sound are held
    // to its ends, so -5 becomes 0.
    void Seek(double ms) override {
        const bool wasPlaying = state_ == State::Playing;
        if (state_ != State::Stopped) backend_->Stop();
        state_ = State::Stopped;
        position_ = uint64_t(std::clamp(ms, 0.0, Length()));
        backend_->Seek(position_);
        if (wasPlaying) Start();
    }
    double Length() const override { return double(backend_->LengthMs()); }
    // The backend is asked only while it plays or is paused; otherwise the remembered position
    // counts.
    double Position() const override {
        return state_ == State::Stopped ? double(position_) : double(backend_->PositionMs());
    }

private:
    enum class State { Stopped, Playing, Paused };
    std::unique_ptr<MciBackend> backend_;
    State state_ = State::Stopped;
    uint64_t position_ = 0;
};

// The extension of a path's file name, lower case, with its point; empty when it has none.
std::string LowerExtension(const std::string& path) {
    // Both kinds of separator count. A point before the last one belongs to a folder, so
    // "a.b\film" has no extension.
    const size_t name = path.find_last_of("\\/");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (name != std::string::npos && dot < name)) return {};
    std::string e = path.substr(dot);
    // The cast matters for bytes above 127: tolower is undefined for negative values other than
    // EOF.
    for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

bool IsMidiFile(const std::string& path) {
    const std::string e = LowerExtension(path);
    return e == ".mid" || e == ".rmi";
}

// Made on first use, so a decoder can be registered at any time, even before main. Keys are lower
// case with the point, as LowerExtension returns them.
std::map<std::string, DxsAudioDecoder>& AudioDecoders() {
    static std::map<std::string, DxsAudioDecoder> decoders = {
        {".wav", [](const std::string& path) { return ReadWavFile(ToNativePath(path)); }},
    };
    return decoders;
}

// Interleaved frames of the first two channels of a Qt buffer, as 16-bit PCM.
void AppendPcm16(const QAudioBuffer& b, int channels, std::vector<uint8_t>& out) {
    const QAudioFormat f = b.format();
    const int n = f.channelCount();
    const auto* raw = b.constData<uint8_t>();
    const int bytes = f.bytesPerSample();
    for (qsizetype i = 0; i < b.frameCount(); ++i)
        for (int c = 0; c < channels; ++c) {
            // A source with fewer channels than wanted repeats its last one. With six channels of
            // 2 bytes, the second channel of frame 3 is at (3 * 6 + 1) * 2 = 38.
            const uint8_t* p = raw + (i * n + std::min(c, n - 1)) * bytes;
            int32_t s = 0;
            int16_t i16;
            int32_t i32;
            float fl;
            switch (f.sampleFormat()) {
            // Unsigned samples are centred on 128: 0 becomes -32768 and 255 becomes 32512.
            case QAudioFormat::UInt8: s = (int32_t(*p) - 128) * 256; break;
            case QAudioFormat::Int16: std::memcpy(&i16, p, 2), s = i16; break;
            case QAudioFormat::Int32: std::memcpy(&i32, p, 4), s = i32 >> 16; break;
            case QAudioFormat::Float:
                std::memcpy(&fl, p, 4);
                // Clamped before scaling, as float samples may exceed 1 and would not fit 16 bits.
                s = int32_t(std::lround(std::clamp(fl, -1.0f, 1.0f) * 32767.0f));
                break;
            // An unknown format adds silence, which keeps the timing.
            default: break;
            }
            // Low byte first: -2 is stored as 0xFE, 0xFF.
            out.push_back(uint8_t(s));
            out.push_back(uint8_t(uint16_t(s) >> 8));
        }
}

// Decodes the sound of an open file with Qt's decoder (input held meanwhile, bounded).
std::optional<WavData> DecodeWithQt(const FileHandle& file) {
    QAudioDecoder decoder;
    WavData pcm;
    bool done = false;
    bool failed = false;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, [&] {
        const QAudioBuffer b = decoder.read();
        if (!b.isValid() || b.format().channelCount() < 1) return;
        if (pcm.samples.empty()) {
            // The first usable buffer fixes the format, with two channels at most. Later buffers
            // of another rate are left out, because the samples carry one rate for the whole
            // sound.
            pcm.format = {uint16_t(std::min(2, b.format().channelCount())), uint32_t(b.format().sampleRate()), 16};
        } else if (uint32_t(b.format().sampleRate()) != pcm.format.sampleRate) {
            return;
        }
        AppendPcm16(b, pcm.format.channels, pcm.samples);
    });
    QObject::connect(&decoder, &QAudioDecoder::finished, [&] { done = true; });
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), [&] { failed = true; });
    decoder.setSource(MediaFileUrl(file));
    decoder.start();
    QElapsedTimer t;
    t.start();
    // The handlers above capture locals by reference, so the function stays here until the decoder
    // finishes, fails or has used up a minute.
    WaitUntil([&] { return done || failed || t.elapsed() > 60000; }, UINT64_MAX, WaitMode::KeepInput);
    decoder.stop();
    // Without the finished signal the samples gathered so far are thrown away, so half a sound is
    // not passed on as a whole one.
    if (!done || pcm.samples.empty() || !pcm.format.IsValid()) return std::nullopt;
    return pcm;
}

class QtDxsLibrary : public DxsLibrary {
public:
    int32_t Init() override { return 1; }
    int32_t Avail() override {
        if (!MediaBackendUsable()) return 0;
        return QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty() ? 0 : 1;
    }
    // Applies to files loaded from now on; a medium already loaded keeps the message it was given.
    int32_t SetUserMessage(uint32_t m) override {
        message_ = m;
        return 1;
    }
    int32_t AddEle(QWidget* window) override {
        // Numbers count up from 1 and are not used again, so the id of a deleted element does not
        // reach a newer one.
        const int32_t id = next_++;
        elements_[id].window = window;
        return id;
    }
    int32_t Load(int32_t id, const char* path, QWidget* window, int32_t show) override {
        Element* e = Find(id);
        if (!e || !path) return 0;
        if (window) e->window = window;
        // The old medium goes before the new file is looked at, so a failed load leaves the
        // element empty but still usable for another try.
        e->medium.reset();
        const std::string native = ToNativePath(path).string();
        // A FIFO or device would hold the media back ends in their open for ever:
        // refused here, and one that takes the file's place later is refused by our
        // readers' opens, which never wait; Qt's readers get the file opened below.
        if (QueryPathNative(native, true).kind != EntryKind::File) return 0;
        // The handler holds a guarded pointer and a copy of the message, not the element, so it
        // still works when the element is gone and posts nothing once the window is.
        QPointer<QWidget> target = e->window.data();
        const uint32_t message = message_;
        EndHandler ended = [target, message] {
            if (target && message) PostAppMessage(target, message);
        };
        if (IsMidiFile(path)) {
            MciOpenRequest req;
            req.type = "sequencer";
            req.element = path;
            req.file = native;
            uint32_t error = 0;
            auto b = OpenSequencer(req, &error);
            if (!b) return 0;
            e->medium = std::make_unique<SoundMedium>(std::move(b), std::move(ended));
        } else if (auto pcm = DecodeOwn(path)) {
            // A file its own decoder cannot read does not end up here but goes on to the player
            // below.
            e->medium = std::make_unique<SoundMedium>(MakePcmBackend(std::move(*pcm)), std::move(ended));
        } else {
            if (!MediaBackendUsable()) return 0;
            // The handler is copied here, not moved, because a sound medium may still need it
            // below.
            auto v = std::make_unique<VideoMedium>(e->window.data(), ended);
            const bool loaded = v->Load(OpenNativeFile(native, NativeAccess{}));
            // The file itself did not open, so there is nothing for the decoder to try either.
            if (!v->Source()) return 0;
            // Sound without a picture goes through the wave-out shim too. Without an
            // audio output the player links no sink to a sound track, and a file that
            // holds nothing else ends in a stream error ("not-linked") at its load or
            // right after it, whichever the player's thread reports first: Qt's
            // decoder tells whether it is sound.
            // Sound that neither decoder reads cannot be heard without an audio output,
            // and the player would never end it: such a file does not load.
            std::optional<WavData> decoded;
            // Decoding is tried in two cases: the file loaded but has no picture, or it failed to
            // load and there was no audio output. A failed load with an audio output is simply
            // refused.
            if (!v->HasVideo() && (loaded || !v->HasAudioOutput())) decoded = DecodeWithQt(v->Source());
            if (decoded)
                e->medium = std::make_unique<SoundMedium>(MakePcmBackend(std::move(*decoded)), std::move(ended));
            else if (loaded && (v->HasVideo() || v->HasAudioOutput()))
                e->medium = std::move(v);
            else
                return 0;
        }
        // The rectangle may have been set before there was a medium. It is applied before showing,
        // so the picture does not appear in the wrong place first.
        e->medium->SetRect(e->rect);
        e->medium->Show(show != 0);
        return 1;
    }
    int32_t GetVideoSize(int32_t id, int32_t* w, int32_t* h) override {
        Medium* m = MediumOf(id);
        // On failure the caller gets zeros along with the result 0; either pointer may be null.
        int32_t ww = 0, hh = 0;
        const bool ok = m && m->VideoSize(ww, hh);
        if (w) *w = ww;
        if (h) *h = hh;
        return ok ? 1 : 0;
    }
    int32_t SetEleRect(int32_t id, const DxsRect* r) override {
        Element* e = Find(id);
        if (!e || !r) return 0;
        // Kept even while nothing is loaded, for Load to apply.
        e->rect = *r;
        if (e->medium) e->medium->SetRect(*r);
        return 1;
    }
    int32_t ShowEle(int32_t id, int32_t show) override { return Do(id, [&](Medium& m) { m.Show(show != 0); }); }
    int32_t StartEle(int32_t id) override { return Do(id, [](Medium& m) { m.Start(); }); }
    int32_t StopEle(int32_t id) override { return Do(id, [](Medium& m) { m.Stop(); }); }
    int32_t PauseEle(int32_t id) override { return Do(id, [](Medium& m) { m.Pause(); }); }
    int32_t Seek(int32_t id, double ms) override { return Do(id, [&](Medium& m) { m.Seek(ms); }); }
    int32_t SeekToBegin(int32_t id) override { return Do(id, [](Medium& m) { m.Seek(0); }); }
    // Aiming at exactly the length is what makes a film count as being at its end.
    int32_t SeekToEnd(int32_t id) override { return Do(id, [](Medium& m) { m.Seek(m.Length()); }); }
    double GetPlayTime(int32_t id) override {
        Medium* m = MediumOf(id);
        return m ? m->Length() : 0;
    }
    double GetCurPos(int32_t id) override {
        Medium* m = MediumOf(id);
        return m ? m->Position() : 0;
    }
    // Destroying the element destroys its medium too, which ends playback.
    int32_t DeleteEle(int32_t id) override { return elements_.erase(id) ? 1 : 0; }

private:
    struct Element {
        QPointer<QWidget> window;
        std::unique_ptr<Medium> medium;
        DxsRect rect;
    };
    Element* Find(int32_t id) {
        auto it = elements_.find(id);
        return it == elements_.end() ? nullptr : &it->second;
    }
    Medium* MediumOf(int32_t id) {
        Element* e = Find(id);
        return e ? e->medium.get() : nullptr;
    }
    // Returns 0 for an unknown id and for an element with nothing loaded; otherwise 1, whatever
    // the medium made of the call.
    template <class F>
    int32_t Do(int32_t id, F f) {
        Medium* m = MediumOf(id);
        if (!m) return 0;
        f(*m);
        return 1;
    }

    // Our own decoder of the file's kind, when it reads the file.
    static std::optional<WavData> DecodeOwn(const std::string& path) {
        const auto& decoders = AudioDecoders();
        const auto it = decoders.find(LowerExtension(path));
        // An empty function may have been registered; it counts as no decoder.
        if (it == decoders.end() || !it->second) return std::nullopt;
        return it->second(path);
    }

    std::map<int32_t, Element> elements_;
    int32_t next_ = 1;
    uint32_t message_ = 0;
};

// Not owned: whoever sets it must keep it alive until it is replaced.
DxsLibrary* g_replacement = nullptr;

// The Qt library is created only when a call finds no replacement, and then lives to the end of
// the program. Its elements survive while a replacement is set, but the replacement does not know
// their ids.
DxsLibrary& Lib() {
    if (g_replacement) return *g_replacement;
    static std::unique_ptr<DxsLibrary> real = MakeQtDxsLibrary();
    return *real;
}

}  // namespace

std::unique_ptr<DxsLibrary> MakeQtDxsLibrary() { return std::make_unique<QtDxsLibrary>(); }

// Returns the previous replacement so the caller can put it back; null leads back to the Qt
// library.
DxsLibrary* SetDxsLibrary(DxsLibrary* library) { return std::exchange(g_replacement, library); }

void RegisterDxsAudioDecoder(const std::vector<std::string>& extensions, DxsAudioDecoder decode) {
    // Extensions need their point: ".OGG" is stored as ".ogg", while "ogg" would give an empty
    // key. A decoder registered for a known extension, ".wav" included, takes the place of the old
    // one.
    for (const auto& e : extensions) AudioDecoders()[LowerExtension(e)] = decode;
}

// The library is looked up anew on each call, so a replacement takes effect at once.
int32_t DXS_Init() { return Lib().Init(); }
int32_t DXS_Avail() { return Lib().Avail(); }
int32_t DXS_SetUserMessage(uint32_t message) { return Lib().SetUserMessage(message); }
int32_t DXS_AddEle(QWidget* window) { return Lib().AddEle(window); }
int32_t DXS_Load(int32_t id, const char* path, QWidget* window, int32_t show) { return Lib().Load(id, path, window, show); }
int32_t DXS_GetVideoSize(int32_t id, int32_t* w, int32_t* h) { return Lib().GetVideoSize(id, w, h); }
int32_t DXS_SetEleRect(int32_t id, const DxsRect* rect) { return Lib().SetEleRect(id, rect); }
int32_t DXS_ShowEle(int32_t id, int32_t show) { return Lib().ShowEle(id, show); }
int32_t DXS_StartEle(int32_t id) { return Lib().StartEle(id); }
int32_t DXS_StopEle(int32_t id) { return Lib().StopEle(id); }
int32_t DXS_PauseEle(int32_t id) { return Lib().PauseEle(id); }
int32_t DXS_Seek(int32_t id, double ms) { return Lib().Seek(id, ms); }
int32_t DXS_SeekToBegin(int32_t id) { return Lib().SeekToBegin(id); }
int32_t DXS_SeekToEnd(int32_t id) { return Lib().SeekToEnd(id); }
double DXS_GetPlayTime(int32_t id) { return Lib().GetPlayTime(id); }
double DXS_GetCurPos(int32_t id) { return Lib().GetCurPos(id); }
int32_t DXS_DeleteEle(int32_t id) { return Lib().DeleteEle(id); }

}  // namespace plat
