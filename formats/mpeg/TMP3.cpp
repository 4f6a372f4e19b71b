/*
 * Plays one MPEG audio file on a worker thread and steers that thread from the UI side. Prepare
 * opens the file and reads its first frame header, Play uses that header to open the wave output
 * and starts the thread, which then alternates between decoding a frame and reading the next
 * header. Stop, seek and done pass under one mutex, pausing under a second. The thread uses the
 * playback's stream and header through raw pointers, so EndThread must join it before Prepare
 * replaces them.
 */
#include "TMP3.h"

#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <utility>

#include "FrameDecoder.h"
#include "MpegFiles.h"
#include "fs/FileOps.h"
#include "sys/EventLoop.h"
#include "sys/MessageBox.h"
#include "sys/PostedEvent.h"

namespace mpeg {
namespace {

void Post(QObject* window, uint32_t message, uintptr_t wParam = 0) {
    if (window) plat::PostAppMessage(window, message, wParam, 0);
}

// The working objects of one decoding thread (they belong to its playback).
struct Working {
    std::unique_ptr<Obuffer> output;
    std::unique_ptr<FrameDecoder> decoder;
};

// Frees the working objects; a stop first tells the output not to play out.
void FreeDecoderObjects(Working& w, bool stopping) {
    if (stopping && w.output) w.output->MarkStopped();
    w.decoder.reset();
    w.output.reset();
}

}  // namespace

int MP3DecodeThread(MPEG_Args* args) {
    // Declared first and so destroyed last: finished turns true on each return path, after the
    // lock is released and the working objects are gone.
    struct Finish {
        MPEG_Args* a;
        ~Finish() { a->finished = true; }
    } finish{args};
    Ibitstream& stream = *args->stream;
    Header& header = *args->header;
    QObject* window = args->window;
    int choice = header.GetMode() == Header::SingleChannel ? 1 : int(args->channelChoice);
    float scale = args->useOwnScale ? args->scale : 32768.0f;
    int channels = FrameDecoder::OutputChannels(header, choice);
    Report report = args->waveOut ? args->waveOut->report : Report();

    Working w;
    if (args->rawOutput) {
        if (args->rawSink) w.output = std::make_unique<FileObuffer>(channels, header.SamplesPerFrame(), *args->rawSink);
    } else if (args->outputMode == 2) {
        std::shared_ptr<WaveLink> link = args->waveOut;
        Report boxes = [link](std::string_view text, std::string_view caption, uint32_t flags) {
            if (!link) return;
            // The views may be gone by the time the UI thread shows the box, so the text is
            // copied; the captured link stays alive with it.
            std::string t(text), c(caption);
            link->OnUi([link, t, c, flags] {
                if (link->report) link->report(t, c, flags);
            });
        };
        auto wav = std::make_unique<Wavefile_Obuffer>(channels, header.Frequency(), header.SamplesPerFrame(),
                                                      CreateFileSink(args->outputFileName), boxes);
        if (!wav->Failed()) w.output = std::move(wav);
    } else if (args->waveOut) {
        auto mci = std::make_unique<MCIbuffer>(channels, header.SamplesPerFrame(), args->waveOut);
        if (mci->Opened()) w.output = std::move(mci);
    }
    if (!w.output) {
        FreeDecoderObjects(w, false);
        return 1;
    }
    w.decoder = std::make_unique<FrameDecoder>(stream, header, *w.output, choice, scale);
    Crc16* crc = args->crc;

    for (;;) {
        {
            // Released before the decoding below, so the UI thread can set stop or a seek while a
            // frame is being decoded.
            std::lock_guard<std::mutex> lock(*args->mutex);
            if (args->stop) {
                FreeDecoderObjects(w, true);
                return 0;
            }
            if (args->seekRequest) {
                w.output->Discard();
                if (!header.SeekToFrame(stream, int(args->seekFrame))) {
                    FreeDecoderObjects(w, false);
                    return 1;
                }
                crc = header.ProtectionBit() ? nullptr : header.Crc();
                args->seekRequest = false;
                w.decoder->Reset();
                Post(window, kMsgSeekDone);
                Post(window, kMsgFramePosition, uintptr_t(stream.CurrentFrame()));
            }
            if ((stream.CurrentFrame() & 15) == 0 && !args->stop)
                Post(window, kMsgFramePosition, uintptr_t(stream.CurrentFrame()));
        }
        {
            // A paused thread holds only the gate's mutex, so RequestSeek does not block on it.
            // The seek is carried out in the next round, after the frame already read has been
            // decoded.
            std::unique_lock<std::mutex> gate(args->gateMutex);
            args->gate.wait(gate, [&] { return !args->paused; });
        }
        if (w.decoder->DecodeFrame(crc) == FrameDecoder::Result::OutputFailed) break;
        if (!header.ReadNextFrame(stream, &crc)) break;
    }

    // The mutex stays held while the output plays out, and done is set before it is released.
    // EndThread therefore either gets in earlier and sets stop, or finds done set and leaves the
    // device's queue alone.
    std::lock_guard<std::mutex> lock(*args->mutex);
    if (!args->stop) Post(window, kMsgFramePosition, uintptr_t(stream.CurrentFrame()));
    FreeDecoderObjects(w, false);  // plays out what is queued
    args->done = true;
    if (!args->stop) Post(window, kMsgEndOfPlay, args->run);
    return 0;
}

TMP3::TMP3() : ui_(std::make_unique<QObject>()) {
    opener_ = [](const plat::WaveFormat& f) { return plat::WaveOut::Open(f); };
}

TMP3::~TMP3() {
    // The thread uses members of this object, and destroying a joinable std::thread terminates the
    // program, so it is joined before the members go.
    EndThread(false);
    spare_ = false;
}

void TMP3::ShowBox(std::string_view text, std::string_view caption, uint32_t flags) {
    if (HoldBoxes) {
        HeldBoxes.push_back({std::string(text), std::string(caption), flags});
        return;
    }
    plat::MessageBox(qobject_cast<QWidget*>(window_), text, caption, flags);
}

void TMP3::ShowHeldBoxes() {
    // The list is emptied before the first box shows, so a box held meanwhile goes into a new list
    // and does not disturb this loop.
    for (const THeldBox& b : std::exchange(HeldBoxes, {})) ShowBox(b.text, b.caption, b.flags);
}

void TMP3::LoadFile(const char* path) {
    if (!path || !plat::IsFile(path)) return;
    fileName_ = path;
    spare_ = false;
    playing_ = false;
    EndThread();
    if (Prepare()) {
        ready_ = true;
        running_ = playing_ = started_ = false;
    }
}

// Opens the file afresh and reads its first frame, so the next run starts from the beginning. The
// shared flags are reset without locking, so no decoding thread may be running.
bool TMP3::Prepare() {
    prepared_ = false;
    argsPtr_ = &args_;
    args_.window = window_;
    args_.mutex = &mutex_;
    args_.stop = args_.done = args_.seekRequest = false;
    args_.seekFrame = 0;
    args_.paused = false;
    args_.finished = false;
    Report boxes = [this](std::string_view t, std::string_view c, uint32_t f) { ShowBox(t, c, f); };
    stream_ = OpenBitstream(fileName_, boxes);
    header_ = std::make_unique<Header>(boxes);
    args_.stream = stream_.get();
    args_.header = header_.get();
    args_.channelChoice = channelChoice_;
    args_.useOwnScale = useOwnScale_;
    args_.scale = scale_;
    args_.rawOutput = false;
    args_.outputMode = wavFileOutput_ ? 2 : uint32_t(outputMode_);
    if (!header_->ReadNextFrame(*stream_, &crc_)) {
        ShowBox("No header found!", "File format error", plat::MB_ICONERROR);
        return false;
    }
    args_.crc = crc_;
    prepared_ = true;
    return true;
}

void TMP3::Play() {
    if (!ready_ && !paused_) return;
    ready_ = false;
    running_ = started_ = true;
    if (paused_ && thread_.joinable()) {
        playing_ = true;
        paused_ = false;
        {
            // Changing the flag under the gate's mutex keeps the wake-up from falling between the
            // thread's test and its sleep, where it would be lost.
            std::lock_guard<std::mutex> g(args_.gateMutex);
            args_.paused = false;
        }
        args_.gate.notify_all();
        if (waveOut_) waveOut_->Restart();
        return;
    }
    if (!prepared_) return;  // the last Prepare failed: nothing to decode
    CloseWave();
    link_ = std::make_shared<WaveLink>();
    link_->ui = ui_.get();
    link_->report = [this](std::string_view t, std::string_view c, uint32_t f) { ShowBox(t, c, f); };
    if (args_.outputMode != 2) {
        plat::WaveFormat format;
        format.channels = uint16_t(FrameDecoder::OutputChannels(*header_, int(channelChoice_)));
        format.sampleRate = uint32_t(header_->Frequency());
        format.bitsPerSample = 16;
        waveOut_ = opener_ ? opener_(format) : nullptr;
        link_->wave = waveOut_.get();
    }
    args_.waveOut = link_;
    args_.finished = false;
    // The first run is number 1, since 0 in liveRun_ stands for none. It is set before the thread
    // starts, because the thread posts it with the end of play.
    args_.run = liveRun_ = ++runs_;
    thread_ = std::thread(MP3DecodeThread, &args_);
    playing_ = true;
}

void TMP3::Pause() {
    if (!running_) return;
    running_ = false;
    paused_ = true;
    {
        std::lock_guard<std::mutex> g(args_.gateMutex);
        args_.paused = true;
    }
    if (waveOut_) waveOut_->Pause();
}

void TMP3::Stop() {
    if (started_) {
        spare_ = false;
        playing_ = false;
        EndThread();
        // Cleared before Prepare, which derives the output mode from wavFileOutput_: after a stop,
        // the next run no longer goes to the WAV file.
        started_ = paused_ = wavFileOutput_ = false;
        if (Prepare()) ready_ = true;
    }
    running_ = playing_ = started_ = false;
}

void TMP3::RequestSeek(uint32_t frame) {
    // A second request replaces one the thread has not picked up yet. A request made between
    // Prepare and Play is carried out before any frame is decoded.
    std::lock_guard<std::mutex> lock(mutex_);
    args_.seekFrame = frame;
    args_.seekRequest = true;
}


void TMP3::CloseWave() {
    if (link_) link_->wave = nullptr;
    if (waveOut_) {
        waveOut_->Close();
        waveOut_.reset();
    }
}

void TMP3::EndThread(bool playOut) {
    // The waits below run the event queue, and an event may lead back here; the nested call
    // returns and leaves the work to the outer one.
    if (inEndThread_) return;
    inEndThread_ = true;
    liveRun_ = 0;
    if (thread_.joinable()) {
        // A thread waiting at the gate would not see stop, so the gate is opened first. The device
        // is reset before it restarts, so that buffers queued at the pause end instead of playing
        // on.
        if (paused_) {
            paused_ = false;
            if (waveOut_) {
                waveOut_->Reset();
                waveOut_->Restart();
            }
            {
                std::lock_guard<std::mutex> g(args_.gateMutex);
                args_.paused = false;
            }
            args_.gate.notify_all();
        }
        // The wave output runs on this thread: a wait that lets the thread play
        // out runs the queue, without user input (it waits for later) and with
        // page changes held. The destructor's does not: the thread no longer
        // waits for a buffer, so no event reaches a page while its objects are
        // taken apart.
        auto wait = [&](const std::function<bool()>& ready) {
            if (!playOut) return;
            plat::ModalHold hold;
            while (!ready()) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        // The thread may hold the mutex while it waits for its buffers to play out. No events run
        // in this case, so those waits must end or the lock below would block.
        if (!playOut && link_) link_->semaphore.EndWaits();
        // The mutex is held after these two lines either way: by the try_lock that succeeds, or by
        // the plain lock.
        wait([&] { return mutex_.try_lock(); });
        if (!playOut) mutex_.lock();
        if (args_.done) {
            mutex_.unlock();
        } else {
            args_.stop = true;
            mutex_.unlock();
            // Buffers still queued end at once, so a thread waiting for one goes on.
            if (waveOut_) waveOut_->Reset();
        }
        wait([&] { return args_.finished.load(); });
        thread_.join();
    }
    CloseWave();
    stream_.reset();
    header_.reset();
    prepared_ = false;
    inEndThread_ = false;
}

void TMP3::EndOfPlay(bool endless) {
    if (inEndThread_) return;
    running_ = playing_ = started_ = false;
    EndThread();
    // EndThread freed the stream and header, so the file is prepared again; an endless Play then
    // starts from the first frame.
    if (Prepare()) ready_ = true;
    if (endless) Play();
}

}  // namespace mpeg
