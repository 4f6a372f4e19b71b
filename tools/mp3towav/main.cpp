// mp3towav IN OUT.wav [--scale N]: decodes an MPEG audio file (Layers I-III)
// into a 16-bit PCM WAV file. Full scale 1.0 is written as N (default 32768),
// rounded half away from zero and clamped to 16 bits.
// Exit codes: 0 done, 1 refused input or failed output, 2 wrong command line.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mpeg/FrameDecoder.h"
#include "mpeg/MpegFiles.h"
#include "fs/StagedFile.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "sys/ProgramStart.h"
#include "sys/ToolRun.h"
#include "fs/SignalCleanup.h"

namespace {

constexpr char kUsage[] = "usage: mp3towav IN OUT.wav [--scale N]\n";

int Usage(const char* why) {
    std::fprintf(stderr, "mp3towav: %s\n", why);
    return plat::ShowUsage(kUsage, false);
}

std::string WinPath(const char* native) { return plat::ToWindowsPath(std::filesystem::absolute(native)); }

int Fail(const char* file, const std::string& cause) { return plat::ToolFailure("mp3towav", file, cause); }

// The WAV file beside its target, renamed over it when whole; the first failure's errno is kept.
class StagedSink : public mpeg::ByteSink {
public:
    StagedSink(plat::StagedFile& file, int& error) : error_(error), file_(file) {}
    bool Write(const void* buf, size_t n) override {
        if (!Check(file_.File().Seek(end_, SEEK_SET) == end_ && file_.File().Write(buf, n))) return false;
        end_ += int64_t(n);
        return true;
    }
    bool WriteAt(int64_t pos, const void* buf, size_t n) override {
        if (pos < 0 || pos + int64_t(n) > end_) return false;
        return Check(file_.File().Seek(pos, SEEK_SET) == pos && file_.File().Write(buf, n));
    }
    bool Close() override { return error_ == 0 && Check(file_.Commit()); }

private:
    bool Check(bool ok) {
        if (!ok && !error_) error_ = errno ? errno : EIO;
        return ok;
    }
    int& error_;
    plat::StagedFile& file_;
    int64_t end_ = 0;
};


}  // namespace

static int ToolMain(int argc, char** argv) {
    if (plat::AsksForHelp(argc, argv)) return plat::ShowUsage(kUsage, true);
    plat::IgnoreFileSizeSignal();
    plat::CleanUpOnSignals();
    plat::ToolArguments args;
    if (!plat::SplitToolArguments(argc, argv, {{"--scale", true}}, args)) {
        if (args.wrong == "--scale") return Usage("--scale needs a value");
        return Usage(("unknown option " + args.wrong).c_str());
    }
    double scale = 32768.0;
    if (const char* value = args.Value("--scale")) {
        char* end = nullptr;
        errno = 0;
        scale = std::strtod(value, &end);
        if (errno || end == value || *end || !std::isfinite(scale) || scale <= 0.0 || scale > 1e9)
            return Usage("--scale needs a positive number");
    }
    if (args.operands.size() > 2) return Usage("too many arguments");
    const char* in = args.operands.size() > 0 ? args.operands[0] : nullptr;
    const char* out = args.operands.size() > 1 ? args.operands[1] : nullptr;
    if (!in || !out) return Usage("input and output files are needed");
    if (args.HasEmptyOperand()) return Usage("an empty file name");

    std::string message;
    mpeg::Report report = [&](std::string_view text, std::string_view, uint32_t) {
        if (message.empty()) message = std::string(text);
    };
    std::string inPath = WinPath(in);
    if (const std::string fault = plat::ReadableFileFault(in); !fault.empty()) return Fail(in, fault);
    if (inPath.empty()) return Fail(in, "outside every drive");
    if (plat::NameOneFile(out, in)) return Fail(out, "would replace the input " + plat::ShownName(in));
    std::unique_ptr<mpeg::Ibitstream> stream = mpeg::OpenBitstream(inPath, report);
    mpeg::Header header(report);
    mpeg::Crc16* crc = nullptr;
    if (!header.ReadNextFrame(*stream, &crc))
        return Fail(in, message.empty() ? "no MPEG audio frame found" : message);
    plat::StagedFile target;
    if (!target.Open(out, nullptr, plat::SpecialTarget::WriteInPlace)) return Fail(out, plat::ErrorText(errno));
    int writeError = 0;
    auto sink = std::make_unique<StagedSink>(target, writeError);
    int channels = mpeg::FrameDecoder::OutputChannels(header, 0);
    bool outputFailed = false;
    message.clear();
    {
        mpeg::Wavefile_Obuffer wav(channels, header.Frequency(), header.SamplesPerFrame(), std::move(sink), report);
        // A test stands in for hours of sound with a lower limit.
        if (const char* limit = std::getenv("MP3TOWAV_TEST_DATA_LIMIT")) wav.SetDataLimit(std::strtoull(limit, nullptr, 10));
        if (!wav.Failed()) {
            mpeg::FrameDecoder decoder(*stream, header, wav, 0, float(scale));
            do {
                if (decoder.DecodeFrame(crc) == mpeg::FrameDecoder::Result::OutputFailed) break;
            } while (header.ReadNextFrame(*stream, &crc));
        }
        outputFailed = !wav.Close();
    }
    if (outputFailed)
        return Fail(out, writeError ? plat::ErrorText(writeError) : message.empty() ? "cannot write" : message);
    return 0;
}

int main(int argc, char** argv) {
    return plat::RunTool("mp3towav", [&] { return ToolMain(argc, argv); });
}
