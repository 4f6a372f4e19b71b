/*
 * Plays WAV data held wholly in memory as an MCI backend. OpenWaveAudio reads the requested file
 * and MakePcmBackend moves the samples into a WaveAudio, whose Render copies out the frames the
 * streaming base asks for.
 */
#include "audio/WavFile.h"
#include "media/Mci.h"
#include "media/MciBackends.h"

#include <cstring>

namespace plat {
namespace {

class WaveAudio : public PcmStreamBackend {
public:
    // The base is initialised before data_, so format and size are read before the move empties
    // data. The division drops a partial last frame: 10 bytes at a block align of 4 give 2 frames.
    explicit WaveAudio(WavData data)
        : PcmStreamBackend(data.format, data.samples.size() / data.format.BlockAlign()), data_(std::move(data)) {}

    std::optional<std::string> StatusItem(const std::string& item) const override {
        const WaveFormat& f = data_.format;
        if (item == "channels") return std::to_string(f.channels);
        if (item == "bitspersample") return std::to_string(f.bitsPerSample);
        if (item == "samplespersec") return std::to_string(f.sampleRate);
        if (item == "bytespersec") return std::to_string(f.BytesPerSecond());
        if (item == "alignment") return std::to_string(f.BlockAlign());
        if (item == "format tag") return std::string("pcm");
        return std::nullopt;
    }

protected:
    void Render(uint64_t frame, uint32_t count, uint8_t* out) override {
        const size_t align = data_.format.BlockAlign();
        // The range is not checked here: frame + count must stay within the frame count given to
        // the base.
        std::memcpy(out, data_.samples.data() + frame * align, size_t(count) * align);
    }

private:
    WavData data_;
};

}  // namespace

std::unique_ptr<MciBackend> MakePcmBackend(WavData data) { return std::make_unique<WaveAudio>(std::move(data)); }

std::unique_ptr<MciBackend> OpenWaveAudio(const MciOpenRequest& req, uint32_t* error) {
    std::string why;
    auto wav = ReadWavFile(req.file, &why);
    if (!wav) {
        *error = MCIERR_INVALID_FILE;
        // The reason in why is dropped; the caller learns only the error code.
        return nullptr;
    }
    return MakePcmBackend(std::move(*wav));
}

}  // namespace plat
