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

const plat::ToolCall kCall{
    "mp3towav", "[--scale=N] IN OUT.wav",
    "Decodes the MPEG audio file IN (MPEG-1 and LSF, Layers I to III) with the\n"
    "player's decoder into OUT.wav, 16-bit PCM with the stream's channels and rate.\n",
    {{"--scale", "N", "write full scale 1.0 as N (a positive number; 32768 when not\ngiven)"}}, 2, 2,
    "Exit status: 0 decoded; 1 an input that cannot be read or holds no frame, or\n"
    "an output that cannot be written (one line on standard error; a previous OUT\n"
    "stays); 2 a wrong call.\n"};

std::string WinPath(const char* native) { return plat::ToWindowsPath(std::filesystem::absolute(native)); }

// The exit code comes from plat::ToolFailure, so ToolMain can return a failure in one statement.
int Fail(const char* file, const std::string& cause) { return plat::ToolFailure("mp3towav", file, cause); }

// The WAV file beside its target, renamed over it when whole; the first failure's errno is kept.
class StagedSink : public mpeg::ByteSink {
public:
    // The caller owns both the staged file and the error variable. They must outlive the sink,
    // which is handed over to the WAV writer, because ToolMain reads the error after that writer
    // is gone.
    StagedSink(plat::StagedFile& file, int& error) : error_(error), file_(file) {}
    // Appends at end_ whatever the file position is, since WriteAt may have moved it. end_ grows
    // only after a complete write.
    bool Write(const void* buf, size_t n) override {
        if (!Check(file_.File().Seek(end_, SEEK_SET) == end_ && file_.File().Write(buf, n))) return false;
        end_ += int64_t(n);
        return true;
    }
    // Replaces bytes already written and never lengthens the file. With end_ at 44, four bytes at
    // 40 pass (40 + 4 = 44), but eight are refused. Such a refusal leaves error_ at 0, as no
    // system call failed.
    bool WriteAt(int64_t pos, const void* buf, size_t n) override {
        if (pos < 0 || pos + int64_t(n) > end_) return false;
        return Check(file_.File().Seek(pos, SEEK_SET) == pos && file_.File().Write(buf, n));
    }
    // After an earlier failure the commit is skipped, so a damaged file does not take the target's
    // place.
    bool Close() override { return error_ == 0 && Check(file_.Commit()); }

private:
    bool Check(bool ok) {
        // EIO stands in when errno is 0, so that a nonzero error_ marks every failed file
        // operation.
        if (!ok && !error_) error_ = errno ? errno : EIO;
        return ok;
    }
    int& error_;
    plat::StagedFile& file_;
    int64_t end_ = 0;
};


}  // namespace

static int ToolMain(int argc, char** argv) {
    plat::ToolArguments args;
    if (const int code = plat::ReadToolCall(kCall, argc, argv, args); code != plat::kToolGoesOn) return code;
    plat::IgnoreFileSizeSignal();
    plat::CleanUpOnSignals();
    double scale = 32768.0;
    if (const char* value = args.Value("--scale")) {
        char* end = nullptr;
        errno = 0;
        scale = std::strtod(value, &end);
        // strtod also accepts "inf" and "nan" and stops quietly at trailing characters, as in
        // "1.5x", hence the tests beyond errno.
        if (errno || end == value || *end || !std::isfinite(scale) || scale <= 0.0 || scale > 1e9)
            return plat::WrongCall(kCall.tool, "option --scale needs a positive number");
    }
    const char* in = args.operands[0];
    const char* out = args.operands[1];

    std::string message;
    // Keeps the first text reported, as later ones may only follow from it.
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
    // The first frame is read before the output is opened: its header supplies the channels, rate
    // and frame size for the WAV writer, and an input without a frame leaves OUT alone.
    if (!header.ReadNextFrame(*stream, &crc))
        return Fail(in, message.empty() ? "no MPEG audio frame found" : message);
    plat::StagedFile target;
    if (!target.Open(out, nullptr, plat::SpecialTarget::WriteInPlace)) return Fail(out, plat::ErrorText(errno));
    int writeError = 0;
    auto sink = std::make_unique<StagedSink>(target, writeError);
    int channels = mpeg::FrameDecoder::OutputChannels(header, 0);
    bool outputFailed = false;
    // A remark from the header search must not be shown as the cause of an output failure.
    message.clear();
    {
        mpeg::Wavefile_Obuffer wav(channels, header.Frequency(), header.SamplesPerFrame(), std::move(sink), report);
        // A test stands in for hours of sound with a lower limit.
        if (const char* limit = std::getenv("MP3TOWAV_TEST_DATA_LIMIT")) wav.SetDataLimit(std::strtoull(limit, nullptr, 10));
        if (!wav.Failed()) {
            mpeg::FrameDecoder decoder(*stream, header, wav, 0, float(scale));
            // The first frame's header has been read already, so decoding comes before the next
            // read. crc is refreshed by each ReadNextFrame and belongs to the frame about to be
            // decoded.
            do {
                if (decoder.DecodeFrame(crc) == mpeg::FrameDecoder::Result::OutputFailed) break;
            } while (header.ReadNextFrame(*stream, &crc));
        }
        // Also reached after the break above, which sets no flag itself: the result of Close
        // decides whether the run failed.
        outputFailed = !wav.Close();
    }
    // The system's error is the most exact cause; a reported text comes next, and the fixed words
    // serve when neither exists.
    if (outputFailed)
        return Fail(out, writeError ? plat::ErrorText(writeError) : message.empty() ? "cannot write" : message);
    return 0;
}

int main(int argc, char** argv) {
    return plat::RunTool("mp3towav", [&] { return ToolMain(argc, argv); });
}
