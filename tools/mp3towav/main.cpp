// mp3towav IN OUT.wav [--scale N]: decodes an MPEG audio file (Layers I-III)
// into a 16-bit PCM WAV file. Full scale 1.0 is written as N (default 32768),
// rounded half away from zero and clamped to 16 bits.
// Exit codes: 0 done, 1 refused input or failed output, 2 wrong command line.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FrameDecoder.h"
#include "MpegFiles.h"
#include "fs/FileOps.h"
#include "fs/Path.h"

namespace {

int Usage(const char* why) {
    std::fprintf(stderr, "mp3towav: %s\nusage: mp3towav IN OUT.wav [--scale N]\n", why);
    return 2;
}

std::string WinPath(const char* native) { return plat::ToWindowsPath(std::filesystem::absolute(native)); }

}  // namespace

int main(int argc, char** argv) {
    const char* in = nullptr;
    const char* out = nullptr;
    double scale = 32768.0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--scale") {
            if (++i >= argc) return Usage("--scale needs a value");
            char* end = nullptr;
            errno = 0;
            scale = std::strtod(argv[i], &end);
            if (errno || end == argv[i] || *end || !std::isfinite(scale) || scale <= 0.0 || scale > 1e9)
                return Usage("--scale needs a positive number");
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage(("unknown option " + a).c_str());
        } else if (!in) {
            in = argv[i];
        } else if (!out) {
            out = argv[i];
        } else {
            return Usage("too many arguments");
        }
    }
    if (!in || !out) return Usage("input and output files are needed");

    std::string message;
    mpeg::Report report = [&](std::string_view text, std::string_view, uint32_t) {
        if (message.empty()) message = std::string(text);
    };
    std::string inPath = WinPath(in);
    std::string outPath = WinPath(out);
    if (inPath.empty() || outPath.empty()) {
        std::fprintf(stderr, "mp3towav: path outside every drive\n");
        return 1;
    }
    std::unique_ptr<mpeg::Ibitstream> stream = mpeg::OpenBitstream(inPath, report);
    mpeg::Header header(report);
    mpeg::Crc16* crc = nullptr;
    if (!header.ReadNextFrame(*stream, &crc)) {
        std::fprintf(stderr, "mp3towav: %s: %s\n", in, message.empty() ? "no MPEG audio frame found" : message.c_str());
        return 1;
    }
    int channels = mpeg::FrameDecoder::OutputChannels(header, 0);
    bool outputFailed = false;
    {
        mpeg::Wavefile_Obuffer wav(channels, header.Frequency(), header.SamplesPerFrame(),
                                   mpeg::CreateFileSink(outPath), report);
        if (!wav.Failed()) {
            mpeg::FrameDecoder decoder(*stream, header, wav, 0, float(scale));
            do {
                if (decoder.DecodeFrame(crc) == mpeg::FrameDecoder::Result::OutputFailed) break;
            } while (header.ReadNextFrame(*stream, &crc));
        }
        outputFailed = !wav.Close();
    }
    if (outputFailed) {
        plat::RemoveFile(outPath);
        std::fprintf(stderr, "mp3towav: %s: %s\n", out, message.empty() ? "cannot write" : message.c_str());
        return 1;
    }
    return 0;
}
