/*
 * Plays audio CDs through libcdio as a PCM stream. OpenCdAudio chooses an image or a drive and
 * hands the open handle to CdAudio, which reads the table of contents into track times for the
 * caller and sector ranges for itself. Both count from the start of the first track. The stream
 * then asks for frames through Render, which turns them back into disc sectors and leaves silence
 * where there is no audio to read.
 */
#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "media/Mci.h"
#include "media/MciBackends.h"

namespace plat {
namespace {

// At 75 sectors a second this gives 75 * 588 = 44100 frames, the sample rate of the stream.
constexpr uint32_t kFramesPerSector = CDIO_CD_FRAMESIZE_RAW / 4;  // 588 stereo 16-bit frames

// Red Book audio from a drive or a BIN/CUE image. The door of an image is
// only a state: opened, the medium reads as not ready.
class CdAudio : public PcmStreamBackend {
public:
    // Takes over the handle and destroys it at the end. The length starts at 0 and is set by
    // ReadToc.
    CdAudio(CdIo_t* cdio, bool image) : PcmStreamBackend(WaveFormat{2, 44100, 16}, 0), cdio_(cdio), image_(image) {
        ReadToc();
    }
    ~CdAudio() override {
        // Playback has to end first: Render reads through cdio_, and it is an override that is
        // gone once this destructor is done.
        Stop();
        cdio_destroy(cdio_);
    }

    std::vector<MciTrackSpan> Tracks() const override { return doorOpen_ ? std::vector<MciTrackSpan>{} : tracks_; }
    bool Ready() const override { return !doorOpen_ && !tracks_.empty(); }
    bool MediaPresent() const override { return Ready(); }
    bool SetDoor(bool open) override {
        if (!image_) {
            if (open) {
                cdio_eject_media_drive(device_.c_str());
            } else {
                driver_id_t driver = DRIVER_DEVICE;
                cdio_close_tray(device_.c_str(), &driver);
            }
        }
        // Opening keeps the old table and merely hides it through doorOpen_; closing reads it
        // afresh, as the disc may be another one.
        doorOpen_ = open;
        if (!open) ReadToc();
        return true;
    }
    std::optional<std::string> StatusItem(const std::string& item) const override {
        if (item == "type track") return std::string("audio");
        return std::nullopt;
    }

    void SetDevice(std::string d) { device_ = std::move(d); }

protected:
    uint64_t MsToFrame(uint64_t ms) const override {
        // Rounds up to undo the rounding down in ReadToc: sector 100 starts at 1333 ms, and (1333
        // * 75 + 999) / 1000 is 100 again. Rounding down would land in sector 99, before the
        // track.
        const uint64_t sector = (ms * 75 + 999) / 1000;
        return std::min<uint64_t>(sector * kFramesPerSector, TotalFrames());
    }

    void Render(uint64_t frame, uint32_t count, uint8_t* out) override {
        // Silence first, so data sectors, gaps and failed reads need no handling of their own.
        std::memset(out, 0, size_t(count) * 4);
        uint64_t done = 0;
        while (done < count) {
            const uint64_t f = frame + done;
            const lsn_t lsn = lsn_t(f / kFramesPerSector);
            // A request may begin inside a sector: frame 600 is sector 1 with 12 frames skipped,
            // which leaves 576 to take.
            const uint32_t skip = uint32_t(f % kFramesPerSector);
            const uint32_t take = uint32_t(std::min<uint64_t>(kFramesPerSector - skip, count - done));
            uint8_t sector[CDIO_CD_FRAMESIZE_RAW];
            // Ranges count from the first track, the disc does not, hence the added firstLsn_.
            if (IsAudio(lsn) && cdio_read_audio_sectors(cdio_, sector, lsn + firstLsn_, 1) == DRIVER_OP_SUCCESS)
                std::memcpy(out + done * 4, sector + skip * 4, size_t(take) * 4);
            done += take;
        }
    }

private:
    void ReadToc() {
        tracks_.clear();
        audio_.clear();
        const track_t first = cdio_get_first_track_num(cdio_);
        const track_t n = cdio_get_num_tracks(cdio_);
        if (first == CDIO_INVALID_TRACK || n == CDIO_INVALID_TRACK || n == 0) {
            // Without a readable table the length is 0 and the track list empty, so Ready reports
            // false.
            SetTotalFrames(0);
            return;
        }
        firstLsn_ = cdio_get_track_lsn(cdio_, first);
        if (firstLsn_ == CDIO_INVALID_LSN) firstLsn_ = 0;
        lsn_t end = 0;
        for (track_t t = first; t < first + n && t <= 99; ++t) {
            const lsn_t s = cdio_get_track_lsn(cdio_, t);
            const lsn_t e = cdio_get_track_last_lsn(cdio_, t);
            // The first unreadable track ends the list; those before it stay playable.
            if (s == CDIO_INVALID_LSN || e == CDIO_INVALID_LSN || e < s) break;
            // The last sector is inclusive in libcdio; the + 1 makes the end exclusive.
            const lsn_t rs = s - firstLsn_, re = e - firstLsn_ + 1;
            MciTrackSpan span;
            span.startMs = uint64_t(rs) * 1000 / 75;
            // The length is the difference of two rounded positions, so start plus length is
            // exactly the rounded end: sectors 100 to 250 give 1333 and 2000, ending at 3333.
            span.lengthMs = uint64_t(re) * 1000 / 75 - span.startMs;
            span.audio = cdio_get_track_format(cdio_, t) == TRACK_FORMAT_AUDIO;
            tracks_.push_back(span);
            audio_.push_back({rs, re, span.audio});
            end = re;
        }
        SetTotalFrames(uint64_t(end) * kFramesPerSector);
    }

    bool IsAudio(lsn_t lsn) const {
        for (const auto& a : audio_)
            if (lsn >= a.start && lsn < a.end) return a.audio;
        return false;
    }

    struct Range {
        lsn_t start, end;
        bool audio;
    };
    CdIo_t* cdio_;
    bool image_;
    bool doorOpen_ = false;
    std::string device_;
    lsn_t firstLsn_ = 0;
    std::vector<MciTrackSpan> tracks_;
    std::vector<Range> audio_;
};

}  // namespace

std::unique_ptr<MciBackend> OpenCdAudio(const MciOpenRequest&, uint32_t* error) {
    // Runs once, ahead of the first libcdio call made here.
    static bool quiet = [] {
        cdio_loglevel_default = CDIO_LOG_ERROR;
        return true;
    }();
    (void)quiet;
    const char* env = std::getenv("QMV_CDAUDIO");
    std::string source = env ? env : "";
    // The extension counts in all lower or all upper case, and needs a name before it.
    const bool image = source.size() > 4 && (source.compare(source.size() - 4, 4, ".cue") == 0 ||
                                             source.compare(source.size() - 4, 4, ".CUE") == 0);
    CdIo_t* cdio = nullptr;
    if (image) {
        cdio = cdio_open(source.c_str(), DRIVER_BINCUE);
    } else {
        if (source.empty()) {
            char** drives = cdio_get_devices(DRIVER_DEVICE);
            // The name is copied before the list that holds it is freed.
            if (drives && drives[0]) source = drives[0];
            cdio_free_device_list(drives);
        }
        if (!source.empty()) cdio = cdio_open(source.c_str(), DRIVER_DEVICE);
    }
    if (!cdio) {
        *error = MCIERR_HARDWARE;
        return nullptr;
    }
    auto cd = std::make_unique<CdAudio>(cdio, image);
    cd->SetDevice(source);
    return cd;
}

}  // namespace plat
