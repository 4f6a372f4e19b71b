// mp3towav against the reference decoder on streams made here by outside
// encoders (and Layer I by our seeded writer), and its command-line interface.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "RunProgram.h"
#include "mpeg/FrameDecoder.h"
#include "MpegTestStreams.h"
#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

// The code stays -1 if the program did not finish normally, so a crash or a timeout cannot be
// mistaken for an exit code that a test expects.
struct ToolRun {
    int code = -1;
    std::string out, err;
};

// Starts the program directly with an argument list, without a shell, so paths need no quoting.
// Output is collected after the process has ended; on a timeout or a crash both strings stay
// empty.
ToolRun Exec(const std::string& program, const std::vector<std::string>& args) {
    QProcess p;
    QStringList a;
    for (const std::string& s : args) a << QString::fromStdString(s);
    p.start(QString::fromStdString(program), a);
    ToolRun r;
    if (!testenv::WaitFinished(p, 60000) || p.exitStatus() != QProcess::NormalExit) return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

std::string Tool() { return std::string(QMV_BINARY_DIR) + "/bin/mp3towav/mp3towav"; }

// Asks for all six programs even where a test uses two of them, so a machine with a partial set
// skips those tests as a whole.
bool HaveTools() {
    for (const char* t : {"sox", "soxi", "lame", "twolame", "ffmpeg", "mpg123"})
        if (QStandardPaths::findExecutable(t).isEmpty()) return false;
    return true;
}

// A file that cannot be opened gives an empty vector and no error; callers notice it through their
// size checks.
std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The errors are relative to a full scale of 1.0, whatever scale the WAV was written with. The
// counts are single samples over all channels, not sample frames.
struct Stats {
    double rms = 0, max = 0;
    size_t ours = 0, ref = 0;
};

// Our 16-bit WAV (data at byte 46) at the given scale against the reference's
// floats, clipped as 16 bits clip at that scale.
Stats Compare(const fs::path& wav, const fs::path& raw, double scale) {
    std::vector<uint8_t> w = ReadBytes(wav), r = ReadBytes(raw);
    Stats s;
    // A file shorter than its header leaves all fields zero. The errors then look perfect, so the
    // caller must check the sample counts as well.
    if (w.size() < 46) return s;
    s.ours = (w.size() - 46) / 2;
    s.ref = r.size() / 4;
    size_t n = std::min(s.ours, s.ref);
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        // WAV samples are little-endian: the low byte comes first, and the cast restores the sign.
        int16_t v = int16_t(w[46 + 2 * i] | (w[47 + 2 * i] << 8));
        float f;
        // Copying the bytes avoids reading a float through a byte pointer, which would break the
        // aliasing and alignment rules.
        std::memcpy(&f, r.data() + 4 * i, 4);
        // At scale 262144 a 16-bit sample reaches its limit at 32768 / 262144 = 0.125. Clipping
        // the reference the same way keeps louder peaks from counting as decoder errors.
        double ref = std::clamp(double(f), -32768.0 / scale, 32767.0 / scale);
        double e = v / scale - ref;
        sum += e * e;
        s.max = std::max(s.max, std::fabs(e));
    }
    // With nothing to compare, the error is set to 1.0, which fails the accuracy limits.
    s.rms = n ? std::sqrt(sum / double(n)) : 1.0;
    return s;
}

// One stream of the accuracy test. The output rate and channel count are stated separately because
// the encoder may resample: the 16 kHz case starts from a 44.1 kHz signal. With layerI at 0 or
// above the encoder list is left empty and unused.
struct Case {
    const char* name;
    int rate;
    int channels;       // of the signal
    bool bursts;        // noise bursts over the sweep (short blocks)
    std::vector<std::string> encoder;  // program and arguments; "IN" and "OUT" replaced
    int outRate, outChannels;
    int layerI = -1;  // Layer I from our writer: mode (0 stereo, 1 joint, 3 single)
    bool layerICrc = false;
};

// Layer III granules with short blocks (block type 2) in a stream.
int ShortBlockGranules(const std::vector<uint8_t>& bytes) {
    mpeg::Ibitstream s(std::make_unique<mpeg::MemorySource>(bytes));
    mpeg::Header h;
    mpeg::Crc16* crc;
    if (!h.ReadNextFrame(s, &crc) || h.Layer() != 3) return 0;
    mpegtest::CountingObuffer out;
    mpeg::FrameDecoder d(s, h, out);
    int n = 0;
    do {
        // The side information belongs to the frame decoded last, so it has to be read after this
        // call and before the next frame.
        d.DecodeFrame(crc);
        const mpeg::III_side_info_t& si = d.LayerIII()->SideInfo();
        // MPEG-1 frames have two granules and LSF frames one. The block type is sent only with a
        // window switch, so the flag is tested first. Each channel counts separately.
        for (int gr = 0; gr < (h.Version() ? 2 : 1); ++gr)
            for (int ch = 0; ch < h.Channels(); ++ch)
                n += si.ch[ch].gr[gr].window_switching_flag && si.ch[ch].gr[gr].block_type == mpeg::kBlockShort;
    } while (h.ReadNextFrame(s, &crc));
    return n;
}

// Lets GoogleTest print a failing parameter by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& o, const Case& c) { return o << c.name; }

// The lame rows pass -t, which suppresses its info tag frame, so the stream holds nothing but
// audio frames and both decoders should give the same number of samples. Rows that leave out the
// last two fields get layerI = -1 and use an outside encoder.
const Case kCases[] = {
    {"lame_stereo", 44100, 2, false, {"lame", "-t", "--quiet", "-m", "s", "IN", "OUT"}, 44100, 2},
    {"lame_joint", 44100, 2, true, {"lame", "-t", "--quiet", "-m", "j", "IN", "OUT"}, 44100, 2},
    {"lame_midside", 44100, 2, true, {"lame", "-t", "--quiet", "-m", "f", "IN", "OUT"}, 44100, 2},
    {"lame_dual", 48000, 2, false, {"lame", "-t", "--quiet", "-m", "d", "IN", "OUT"}, 48000, 2},
    {"lame_mono", 32000, 1, true, {"lame", "-t", "--quiet", "-m", "m", "IN", "OUT"}, 32000, 1},
    {"lame_crc", 48000, 2, true, {"lame", "-t", "--quiet", "-p", "IN", "OUT"}, 48000, 2},
    {"lame_vbr", 44100, 2, true, {"lame", "-t", "--quiet", "-V", "2", "IN", "OUT"}, 44100, 2},
    {"lame_16k", 44100, 2, true, {"lame", "-t", "--quiet", "--resample", "16", "IN", "OUT"}, 16000, 2},
    {"lame_22k", 44100, 1, true, {"lame", "-t", "--quiet", "--resample", "22.05", "IN", "OUT"}, 22050, 1},
    {"lame_24k", 48000, 2, false, {"lame", "-t", "--quiet", "--resample", "24", "-m", "j", "IN", "OUT"}, 24000, 2},
    {"twolame_stereo", 44100, 2, false, {"twolame", "--quiet", "-m", "s", "IN", "OUT"}, 44100, 2},
    {"twolame_joint", 44100, 2, true, {"twolame", "--quiet", "-m", "j", "IN", "OUT"}, 44100, 2},
    {"twolame_dual", 48000, 2, false, {"twolame", "--quiet", "-m", "d", "IN", "OUT"}, 48000, 2},
    {"twolame_mono", 32000, 1, true, {"twolame", "--quiet", "-m", "m", "IN", "OUT"}, 32000, 1},
    {"twolame_crc", 44100, 2, true, {"twolame", "--quiet", "-p", "IN", "OUT"}, 44100, 2},
    {"twolame_low_rate", 32000, 2, false, {"twolame", "--quiet", "-b", "96", "IN", "OUT"}, 32000, 2},
    {"twolame_lsf_22k", 22050, 2, true, {"twolame", "--quiet", "IN", "OUT"}, 22050, 2},
    {"twolame_lsf_16k", 16000, 1, false, {"twolame", "--quiet", "IN", "OUT"}, 16000, 1},
    {"twolame_lsf_24k_joint", 24000, 2, true, {"twolame", "--quiet", "-m", "j", "IN", "OUT"}, 24000, 2},
    {"ffmpeg_mp2", 48000, 2, false, {"ffmpeg", "-loglevel", "error", "-y", "-i", "IN", "-c:a", "mp2", "-f", "mp2", "OUT"}, 48000, 2},
    {"layer1_stereo", 44100, 2, false, {}, 44100, 2, 0},
    {"layer1_joint_crc", 48000, 2, false, {}, 48000, 2, 1, true},
    {"layer1_mono", 32000, 1, false, {}, 32000, 1, 3},
};

class Mp3ToWavAccuracy : public ::testing::TestWithParam<Case> {};

TEST_P(Mp3ToWavAccuracy, MatchesTheReferenceDecoder) {
    if (!HaveTools()) GTEST_SKIP() << "sox, lame, twolame, ffmpeg or mpg123 missing";
    const Case& c = GetParam();
    fs::path dir = testenv::MakeDir(c.name);
    fs::path signal = dir / "signal.wav", mp3 = dir / "stream.mp3";
    if (c.layerI >= 0) {
        int freqIndex = c.rate == 44100 ? 0 : c.rate == 48000 ? 1 : 2;
        WriteBytes(mp3, mpegtest::LayerIStream(uint32_t(c.rate), 40, freqIndex, c.layerI, 1, c.layerICrc));
    } else {
        std::string rate = std::to_string(c.rate), ch = std::to_string(c.channels);
        fs::path sweep = dir / "sweep.wav";
        // 20 dB down is an amplitude of 0.1, which stays below the 0.125 at which the larger
        // output scale clips.
        ASSERT_EQ(Exec("sox", {"-n", "-r", rate, "-c", ch, sweep, "synth", "0.6", "sine", "100-8000", "gain", "-20"}).code, 0);
        if (c.bursts) {
            fs::path bursts = dir / "bursts.wav";
            // 0.02 s of noise and 0.13 s of silence, played once and repeated three times, last 4
            // * 0.15 = 0.6 s, the length of the sweep. The sudden starts push the encoder to short
            // blocks.
            ASSERT_EQ(Exec("sox", {"-n", "-r", rate, "-c", ch, bursts, "synth", "0.02", "whitenoise", "gain", "-20",
                                   "pad", "0", "0.13", "repeat", "3"}).code, 0);
            ASSERT_EQ(Exec("sox", {"-m", sweep, bursts, signal}).code, 0);
        } else {
            fs::rename(sweep, signal);
        }
        std::vector<std::string> args(c.encoder.begin() + 1, c.encoder.end());
        // Replaces an argument only if it is exactly IN or OUT, so options that contain these
        // letters are not touched.
        for (std::string& a : args) a = a == "IN" ? signal.string() : a == "OUT" ? mp3.string() : a;
        ToolRun enc = Exec(c.encoder[0], args);
        ASSERT_EQ(enc.code, 0) << enc.err;
        // Makes sure that the bursts did their work; otherwise the comparison could pass without
        // having decoded a short block. The other encoders produce Layer II, which has no block
        // switching.
        if (c.bursts && c.encoder[0] == "lame") {
            EXPECT_GT(ShortBlockGranules(ReadBytes(mp3)), 0);
        }
    }
    fs::path raw = dir / "reference.raw", full = dir / "full.wav", plain = dir / "plain.wav";
    // Without --no-gapless the reference could trim encoder delay and padding, and its samples
    // would no longer line up with ours.
    ASSERT_EQ(Exec("mpg123", {"--no-gapless", "-q", "-e", "f32", "-O", raw, mp3}).code, 0);
    // 262144 is 8 * 32768. The 16-bit steps are then 2^-18 of full scale instead of 2^-15, so
    // rounding does not hide the decoder's own error.
    ASSERT_EQ(Exec(Tool(), {mp3, full, "--scale", "262144"}).code, 0);
    ASSERT_EQ(Exec(Tool(), {mp3, plain}).code, 0);

    for (const fs::path& w : {full, plain}) {
        EXPECT_EQ(Exec("soxi", {"-r", w}).out, std::to_string(c.outRate) + "\n");
        EXPECT_EQ(Exec("soxi", {"-c", w}).out, std::to_string(c.outChannels) + "\n");
    }
    // ISO/IEC 11172-4: full accuracy with three more bits, limited accuracy at 16 bits.
    Stats f = Compare(full, raw, 262144.0);
    // Compare stops at the shorter of the two, so a missing or surplus tail shows up here and not
    // in the errors.
    EXPECT_EQ(f.ours, f.ref);
    EXPECT_GT(f.ours, 0u);
    // About 8.8e-6 of full scale. Rounding to ordinary 16-bit samples causes an error of about
    // this size by itself, which is why this limit is applied to the scaled file.
    EXPECT_LT(f.rms, std::ldexp(1.0, -15) / std::sqrt(12.0));
    EXPECT_LE(f.max, std::ldexp(1.0, -14));
    Stats p = Compare(plain, raw, 32768.0);
    EXPECT_EQ(p.ours, p.ref);
    // About 1.4e-4, sixteen times the limit above, which leaves room for the rounding to 16 bits.
    EXPECT_LT(p.rms, std::ldexp(1.0, -11) / std::sqrt(12.0));
}

// The case name becomes part of the test name and, in the test body, of the working directory, so
// names have to be unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Streams, Mp3ToWavAccuracy, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mp3ToWavInterface, RefusedInputLeavesNoWav) {
    fs::path dir = testenv::MakeDir("refused");
    std::mt19937 rng(1);
    std::vector<uint8_t> noise(5000);
    for (auto& b : noise) b = uint8_t(rng());
    mpegtest::HeaderFields good{1, 3, 1, 9, 0, 0, 3, 0};
    // Builds four valid 417-byte frames and then overwrites their headers with that of h. The
    // frame size thus comes from the good header, as a free-format header does not state one.
    auto frames = [&](mpegtest::HeaderFields h) {
        std::vector<uint8_t> v;
        for (int i = 0; i < 4; ++i) mpegtest::Append(v, mpegtest::SilentFrame(good));
        uint32_t bad = mpegtest::MakeHeader(h);
        for (size_t off = 0; off < v.size(); off += 417)
            for (int i = 0; i < 4; ++i) v[off + size_t(i)] = uint8_t(bad >> (24 - 8 * i));
        return v;
    };
    mpegtest::HeaderFields freeFormat = good, rate3 = good;
    freeFormat.bitrate = 0;
    rate3.frequency = 3;
    std::vector<uint8_t> mpeg25 = frames(good);
    // Clears two bits of the second header byte, FB to E3. The eleven sync bits stay set, so the
    // frames still look like audio to a simple search.
    for (size_t off = 0; off < mpeg25.size(); off += 417) mpeg25[off + 1] &= 0xE7;  // version bits 00
    std::vector<uint8_t> truncated = mpegtest::SilentFrame(good);
    truncated.resize(200);
    // free-format frames whose data hold a sync word with sampling index 3
    std::vector<uint8_t> freeSyncInData = frames(freeFormat);
    for (size_t off = 0; off < freeSyncInData.size(); off += 417)
        for (int i = 0; i < 3; ++i) freeSyncInData[off + 200 + size_t(i)] = std::array<uint8_t, 3>{0xFF, 0xFB, 0x9C}[i];
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* cause;  // null: any
    } cases[] = {{"empty", {}, nullptr},
                 {"random", noise, nullptr},
                 {"mpeg25", mpeg25, nullptr},
                 {"freeformat", frames(freeFormat), "no MPEG audio frame found"},
                 {"freeformat_sync_in_data", freeSyncInData, "no MPEG audio frame found"},
                 {"rate3", frames(rate3), "Unknown sample frequency in header"},
                 {"truncated", truncated, nullptr}};
    for (const Case& c : cases) {
        fs::path in = dir / (std::string(c.name) + ".mp3"), out = dir / (std::string(c.name) + ".wav");
        WriteBytes(in, c.bytes);
        ToolRun r = Exec(Tool(), {in, out});
        // Code 1 stands for input that cannot be converted; a wrong command line gives 2, as the
        // next test checks.
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_FALSE(r.err.empty()) << c.name;
        if (c.cause) {
            EXPECT_NE(r.err.find(c.cause), std::string::npos) << c.name << ": " << r.err;
        }
        // A refused stream must not leave an empty or partial WAV behind.
        EXPECT_FALSE(fs::exists(out)) << c.name;
    }
    EXPECT_EQ(Exec(Tool(), {dir / "missing.mp3", dir / "x.wav"}).code, 1);
}

TEST(Mp3ToWavInterface, CommandLine) {
    fs::path dir = testenv::MakeDir("cli");
    fs::path in = dir / "in.mp3";
    std::vector<uint8_t> v;
    mpegtest::HeaderFields h{1, 3, 1, 9, 0, 0, 3, 0};
    for (int i = 0; i < 3; ++i) mpegtest::Append(v, mpegtest::SilentFrame(h));
    WriteBytes(in, v);
    // In order: no arguments, no output, one name too many, an option without its value, a scale
    // of zero, a scale that is no number, and an unknown option.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {in}, {in, dir / "a.wav", dir / "b.wav"}, {in, dir / "a.wav", "--scale"},
             {in, dir / "a.wav", "--scale", "0"}, {in, dir / "a.wav", "--scale", "x"}, {"--bogus", in, dir / "a.wav"}}) {
        ToolRun r = Exec(Tool(), args);
        EXPECT_EQ(r.code, 2) << args.size();
        // one line naming the cause, with the hint at the help
        EXPECT_NE(r.err.find("try 'mp3towav --help'"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    fs::path out = dir / "ok.wav";
    ASSERT_EQ(Exec(Tool(), {in, out, "--scale", "1000"}).code, 0);
    std::vector<uint8_t> w = ReadBytes(out);
    // 3 mono frames of 1152 samples at 2 bytes each are 6912 bytes, after a header of 12 + 8 + 18
    // + 8 = 46. Compare depends on this header size.
    ASSERT_EQ(w.size(), 46u + 3 * 1152 * 2);
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    EXPECT_EQ(w[16], 18);  // fmt chunk of 18 bytes
    EXPECT_EQ(std::string(w.begin() + 38, w.begin() + 42), "data");
    // The size is little-endian. Three of its four bytes are enough for 6912.
    EXPECT_EQ(w[42] | w[43] << 8 | w[44] << 16, 3 * 1152 * 2);
    // The RIFF size leaves out the first 8 bytes, the tag and the size field itself: 6958 - 8 =
    // 6950.
    EXPECT_EQ(w[4] | w[5] << 8 | w[6] << 16, int(w.size()) - 8);
}

TEST(Mp3ToWavInterface, Utf16TagBeforeA44kStream) {
    if (!HaveTools()) GTEST_SKIP() << "sox or lame missing";
    fs::path dir = testenv::MakeDir("id3");
    fs::path sig = dir / "s.wav", mp3 = dir / "s.mp3", tagged = dir / "tagged.mp3", out = dir / "o.wav";
    ASSERT_EQ(Exec("sox", {"-n", "-r", "44100", "-c", "2", sig, "synth", "0.3", "sine", "440", "gain", "-20"}).code, 0);
    ASSERT_EQ(Exec("lame", {"-t", "--quiet", sig, mp3}).code, 0);
    std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> body = {'T', 'I', 'T', '2', 0, 0, 0, 40, 0, 0, 1, 0xFF, 0xFE};
    // FF F3 has the form of an MPEG-2 Layer III sync word. If the decoder locked on to it, the
    // output would get one of the lower LSF rates, not 44100.
    for (int i = 0; i < 9; ++i) mpegtest::Append(body, {0xFF, 0xFE, 0xFF, 0xF3});
    body.resize(64, 0);
    tag[9] = uint8_t(body.size());
    mpegtest::Append(tag, body);
    mpegtest::Append(tag, ReadBytes(mp3));
    WriteBytes(tagged, tag);
    ASSERT_EQ(Exec(Tool(), {tagged, out}).code, 0);
    EXPECT_EQ(Exec("soxi", {"-r", out}).out, "44100\n");
    // The tone lasts 0.3 s, and 0.25 s of 4-byte stereo sample frames are required, so locking
    // late and losing much of the audio would fail.
    EXPECT_GT(fs::file_size(out), 46u + 0.25 * 44100 * 4);
}

// The frame checksum over header and side information of `lame -p` frames
// (the decoder checks it only for Layers I and II).
TEST(Mp3ToWavInterface, LayerIIIChecksumsOfEncoderFrames) {
    if (!HaveTools()) GTEST_SKIP() << "sox or lame missing";
    fs::path dir = testenv::MakeDir("l3crc");
    fs::path sig = dir / "s.wav", mp3 = dir / "s.mp3";
    ASSERT_EQ(Exec("sox", {"-n", "-r", "44100", "-c", "2", sig, "synth", "0.3", "sine", "440", "gain", "-20"}).code, 0);
    ASSERT_EQ(Exec("lame", {"-t", "--quiet", "-p", sig, mp3}).code, 0);
    mpeg::Ibitstream s(std::make_unique<mpeg::MemorySource>(ReadBytes(mp3)));
    mpeg::Header h;
    mpeg::Crc16* crc;
    int frames = 0;
    while (h.ReadNextFrame(s, &crc)) {
        ASSERT_NE(crc, nullptr);
        // Size of the MPEG-1 side information for two channels and for one. The input is 44.1 kHz,
        // so the LSF sizes do not occur.
        int sideBytes = h.Channels() == 2 ? 32 : 17;
        // The stream stands at the first side information byte, behind the stored checksum. The
        // header's share is already in crc when ReadNextFrame returns, so these bytes complete the
        // protected range.
        for (int i = 0; i < sideBytes; ++i) crc->AddBits(s.GetBits(8), 8);
        ASSERT_EQ(crc->Checksum(), h.Checksum()) << frames;
        ++frames;
    }
    // 0.3 s are about 11 frames of 1152 samples; the check keeps the loop from passing without
    // having tested anything.
    EXPECT_GT(frames, 5);
}

}  // namespace
