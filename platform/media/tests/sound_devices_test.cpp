/*
 * Drives the waveaudio and sequencer devices with MCI command strings and judges them by their
 * replies and by the sound they record. FileSink points QMV_AUDIO at a WAV file, FakeClock lets a
 * test decide how much time has passed, and Send issues a command and checks that it succeeded.
 * Sink and clock are set up before the device is opened, and a recording is read back after the
 * device is closed, then compared with the source's samples, the expected length or a level. The
 * sequencer cases are skipped where there is no synthesizer.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "RunProgram.h"
#include "TestEnv.h"
#include "audio/WavFile.h"
#include "fs/Path.h"
#include "media/Mci.h"
#include "media/Smf.h"
#include "media/SoundFont.h"
#include "sys/Clock.h"
#include "sys/PostedEvent.h"

using namespace plat;

namespace {

// A file that can't be opened gives an empty vector, not an error, so callers check the size or
// the content.
std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The exit code means something only after a normal exit, so a crashed tool is ruled out first.
bool RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return testenv::WaitFinished(p) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Sends the audio output to a file for as long as the object lives. The destructor also runs when
// an ASSERT leaves the test early, so the setting doesn't reach the next case. It removes the
// variable and doesn't bring back an earlier value.
struct FileSink {
    std::filesystem::path path;
    explicit FileSink(const std::filesystem::path& p) : path(p) { setenv("QMV_AUDIO", ("file:" + p.string()).c_str(), 1); }
    ~FileSink() { unsetenv("QMV_AUDIO"); }
};

// Collects the flag of each MM_MCINOTIFY message in order of arrival. The handler holds this
// object's address, so the object must stay where it was made and outlive the playing it is told
// about.
struct Notes {
    std::vector<uintptr_t> flags;
    MessageTarget target{[this](uint32_t msg, uintptr_t w, intptr_t) {
        if (msg == MM_MCINOTIFY) flags.push_back(w);
    }};
};

// A failed command is recorded as a test failure, but the test goes on with whatever reply there
// is. Callers that turn the reply into a number rely on std::stoul or std::stoi to throw if it
// holds none.
std::string Send(const std::string& cmd, QObject* target = nullptr) {
    std::string reply;
    const uint32_t e = MciSendString(cmd, &reply, target);
    EXPECT_EQ(e, 0u) << cmd << ": " << MciErrorText(e);
    return reply;
}

// The peak and the RMS of a recording, on a 16-bit scale.
struct Level {
    int peak = 0;
    double rms = 0;
};
// Takes the samples of all channels together. Eight-bit samples are unsigned around 128 and are
// scaled by 256, so that a byte of 228 counts as 100 * 256 = 25600 and both widths can be
// compared.
Level LevelOf(const WavData& w) {
    Level l;
    double sum = 0;
    size_t n = 0;
    const bool wide = w.format.bitsPerSample == 16;
    // For 16 bits the bound asks for a second byte too, so an odd byte at the end is left out and
    // never read past.
    for (size_t i = 0; i + (wide ? 1 : 0) < w.samples.size(); i += wide ? 2 : 1, ++n) {
        const int v = wide ? int(int16_t(w.samples[i] | w.samples[i + 1] << 8)) : (int(w.samples[i]) - 128) * 256;
        l.peak = std::max(l.peak, std::abs(v));
        sum += double(v) * v;
    }
    // No samples at all give an RMS of 0 instead of a division by zero.
    l.rms = n ? std::sqrt(sum / double(n)) : 0.0;
    return l;
}

}  // namespace

TEST(WaveAudioDevice, PlaysTheFilePcmIntoTheSinkAndNotifies) {
    const auto dir = testenv::MakeDir("wave");
    const auto src = dir / "tone.wav";
    ASSERT_TRUE(RunTool("sox", {"-n", "-r", "11025", "-c", "2", "-b", "16", QString::fromStdString(src.string()), "synth",
                            "0.37", "sine", "440", "sine", "660"}));
    ASSERT_TRUE(RunTool("sox", {QString::fromStdString(src.string()), "-t", "raw",
                            QString::fromStdString((dir / "tone.raw").string())}));
    // The same samples without a header: the reference for both the length and the recorded bytes.
    const auto pcm = ReadAll(dir / "tone.raw");
    ASSERT_GT(pcm.size(), 1000u);

    FileSink sink(dir / "out.wav");
    FakeClock clock(1000);
    Notes notes;
    const std::string name = "\"" + ToWindowsPath(src) + "\"";
    const auto id = std::stoul(Send("open " + name + " type waveaudio alias snd wait"));
    // Four bytes make a frame (two channels of 16 bits). The division rounds down: 4079 frames,
    // for example, are 369 ms.
    EXPECT_EQ(Send("status snd length"), std::to_string(pcm.size() / 4 * 1000 / 11025));
    EXPECT_EQ(Send("status snd channels"), "2");
    EXPECT_EQ(Send("status snd bitspersample"), "16");
    EXPECT_EQ(Send("status snd samplespersec"), "11025");
    Send("set snd time format samples");
    const uint64_t ms = pcm.size() / 4 * 1000 / 11025;
    // The length in samples is expected to come from the whole milliseconds, not from the frame
    // count: 369 ms give 369 * 11025 / 1000 = 4068 samples, though the file may hold 4079.
    EXPECT_EQ(Send("status snd length"), std::to_string(ms * 11025 / 1000));
    Send("set snd time format ms");
    Send("play snd notify", &notes.target);
    EXPECT_EQ(Send("status snd mode"), "playing");
    // The sound plays for 100 ms, rests for 1000 ms and then has more time than the remaining 270
    // ms or so need. The position must not move during the rest.
    clock.Advance(100);
    Send("pause snd");
    const std::string paused = Send("status snd position");
    clock.Advance(1000);
    EXPECT_EQ(Send("status snd position"), paused);
    Send("resume snd");
    clock.Advance(1000);
    // The notification arrives as a posted event; without this call it would not yet be in the
    // list. Comparing the whole list also rules out a second one.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(notes.flags, std::vector<uintptr_t>{MCI_NOTIFY_SUCCESSFUL});
    EXPECT_EQ(Send("status snd mode"), "stopped");
    Send("close snd");

    // The file's PCM, with the second's pause as silence where it was taken.
    const auto out = ReadWavFile(sink.path);
    ASSERT_TRUE(out);
    // Stops the test before the unsigned subtraction below could wrap round, and keeps the
    // comparison loop inside the recording.
    ASSERT_GT(out->samples.size(), pcm.size());
    const size_t gap = out->samples.size() - pcm.size();
    // 44.1 is bytes per millisecond here, 11025 frames of 4 bytes a second, and not a sample rate.
    EXPECT_NEAR(double(gap) / 44.1, 1000.0, 5.0);
    size_t at = 0;
    while (at < pcm.size() && out->samples[at] == pcm[at]) ++at;
    // The first difference may fall inside a frame, as single bytes of the tone can match the
    // silence. Going back to the frame's start, say from 4411 to 4408, puts the cut where the
    // pause began.
    at -= at % 4;
    EXPECT_NEAR(double(at) / 44.1, 100.0, 5.0);
    EXPECT_TRUE(std::all_of(out->samples.begin() + at, out->samples.begin() + at + gap, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(pcm.begin() + at, pcm.end(), out->samples.begin() + at + gap));
    (void)id;
}

TEST(WaveAudioDevice, SeekToStartAndReplayAfterStop) {
    const auto dir = testenv::MakeDir("wave2");
    // One second of sound: 8000 samples of one byte at 8000 a second, so a position in
    // milliseconds can go up to 1000.
    std::vector<uint8_t> samples(8000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 7);
    const auto wav = BuildWav(WaveFormat{1, 8000, 8}, samples);
    std::ofstream(dir / "a.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    FileSink sink(dir / "out.wav");
    FakeClock clock(0);
    Send("open \"" + ToWindowsPath(dir / "a.wav") + "\" alias w");
    Send("play w");
    clock.Advance(300);
    Send("stop w");
    const auto stoppedAt = std::stoul(Send("status w position"));
    // The reported position may lag behind the 300 ms of the clock by up to 100 ms, but must not
    // run ahead of it.
    EXPECT_GE(stoppedAt, 200u);
    EXPECT_LE(stoppedAt, 300u);
    Send("seek w to start");
    EXPECT_EQ(Send("status w position"), "0");
    // The clock goes 400 ms further than the range needs, so this also shows that playing ends at
    // 600 and that the position stays there.
    Send("play w from 500 to 600");
    clock.Advance(500);
    EXPECT_EQ(Send("status w mode"), "stopped");
    EXPECT_EQ(Send("status w position"), "600");
    // "wait" returns once the sound has played.
    clock.SetAutoAdvance(true);
    // A waiting play keeps this thread, which then can't call Advance, so the clock has to move by
    // itself until the sound is over.
    const uint64_t before = NowMs();
    Send("play w from 0 to 400 wait");
    EXPECT_EQ(Send("status w mode"), "stopped");
    EXPECT_GE(NowMs() - before, 400u);
    clock.SetAutoAdvance(false);
    Send("close w");
    // A non-PCM file cannot be opened.
    auto bad = wav;
    // The format tag follows the 12 bytes of the RIFF header and the 8 of the chunk header, hence
    // offset 20.
    bad[20] = 3;  // format tag: IEEE float
    std::ofstream(dir / "f.wav", std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), std::streamsize(bad.size()));
    EXPECT_EQ(MciSendString("open \"" + ToWindowsPath(dir / "f.wav") + "\" alias f", nullptr, nullptr), MCIERR_INVALID_FILE);
}

TEST(SequencerDevice, RendersNonSilentAudioOfTheSongLength) {
    if (!HasMidiSynth()) GTEST_SKIP() << "no General MIDI sound font";
    const auto dir = testenv::MakeDir("midi");
    const SmfNote notes[] = {{0, 60, 110, 192}, {0, 64, 110, 192}, {0, 67, 110, 384}};
    const auto rmid = BuildRmid(BuildSmf(96, 500000, notes));  // 768 ticks at 120 bpm = 4000 ms
    std::ofstream(dir / "song.rmi", std::ios::binary).write(reinterpret_cast<const char*>(rmid.data()), std::streamsize(rmid.size()));

    FileSink sink(dir / "out.wav");
    FakeClock clock(0);
    Notes n;
    Send("open \"" + ToWindowsPath(dir / "song.rmi") + "\" alias mid wait");
    EXPECT_EQ(Send("status mid length"), "4000");
    EXPECT_EQ(Send("status mid division type"), "PPQN");
    EXPECT_EQ(Send("status mid tempo"), "120");
    Send("play mid notify", &n.target);
    // 100 ms more than the song, so that its end is surely passed; the size checked below shows
    // that the extra time adds no sound.
    clock.Advance(4100);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(n.flags, std::vector<uintptr_t>{MCI_NOTIFY_SUCCESSFUL});
    Send("close mid");

    const auto out = ReadWavFile(sink.path);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->format, (WaveFormat{2, 44100, 16}));
    // 44100 frames a second, 4 bytes a frame, 4 seconds: 705600 bytes.
    EXPECT_EQ(out->samples.size(), size_t(44100) * 4 * 4);
    int peak = 0;
    for (size_t i = 0; i + 1 < out->samples.size(); i += 2)
        peak = std::max(peak, std::abs(int(int16_t(out->samples[i] | out->samples[i + 1] << 8))));
    EXPECT_GT(peak, 1000);
}

TEST(SequencerDevice, DemoSongPlaysAboutAsLoudAsTheDemoTone) {
    if (!HasMidiSynth()) GTEST_SKIP() << "no General MIDI sound font";
    const std::filesystem::path examples = std::filesystem::path(QMV_BINARY_DIR) / "examples";
    const auto tone = ReadWavFile(examples / "medien_ton.wav");
    ASSERT_TRUE(tone) << "the demo's files are built with the demo book";
    const auto dir = testenv::MakeDir("demosong");
    FileSink sink(dir / "out.wav");
    FakeClock clock(0);
    Send("open \"" + ToWindowsPath(examples / "medien_lied.mid") + "\" type sequencer alias lied wait");
    const int length = std::stoi(Send("status lied length"));
    Send("play lied");
    clock.Advance(uint64_t(length) + 100);
    Send("close lied");
    const auto song = ReadWavFile(sink.path);
    ASSERT_TRUE(song);
    const Level t = LevelOf(*tone), m = LevelOf(*song);
    // A silent song has a peak of 0, which gives minus infinity and fails the lower bound. The
    // bounds of -4 and 3 dB let the song's peak be about 0.63 to 1.41 times the tone's.
    const double peakDb = 20.0 * std::log10(double(m.peak) / t.peak);
    const std::string levels = "tone peak " + std::to_string(t.peak) + " rms " + std::to_string(int(t.rms)) +
                               ", song peak " + std::to_string(m.peak) + " rms " + std::to_string(int(m.rms));
    // The peak within a few dB of the tone's, and not cut flat at full scale;
    // the song rests between notes, the tone does not.
    EXPECT_GT(peakDb, -4.0) << levels;
    EXPECT_LT(peakDb, 3.0) << levels;
    EXPECT_LT(m.peak, 32767) << levels;
    // An eighth of the tone's RMS is about 18 dB below it, which leaves room for the rests.
    EXPECT_GT(m.rms, t.rms / 8) << levels;
}

namespace {
// Four instruments, six keys each, all at velocity 127: twice one second of
// the loudest chord a song is likely to hold.
std::vector<uint8_t> DenseSong() {
    std::vector<uint8_t> trk = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};  // 120 bpm
    const uint8_t programs[] = {0, 48, 19, 61};
    for (uint8_t ch = 0; ch < 4; ++ch) trk.insert(trk.end(), {0x00, uint8_t(0xC0 | ch), programs[ch]});
    const uint8_t keys[] = {48, 52, 55, 60, 64, 67};
    for (int round = 0; round < 2; ++round) {
        // All 24 notes start on one tick. Each channel is moved up by two semitones from the one
        // before, so the instruments don't just double the same keys.
        for (uint8_t ch = 0; ch < 4; ++ch)
            for (uint8_t k : keys) trk.insert(trk.end(), {0x00, uint8_t(0x90 | ch), uint8_t(k + 2 * ch), 127});
        // Only the first note-off carries the time, 81 40 = 128 + 64 = 192 ticks; the others
        // follow with a delta of 0, so the chord ends at once. The next round starts on that same
        // tick, and the two make 384 ticks, or 2000 ms.
        bool first = true;
        for (uint8_t ch = 0; ch < 4; ++ch)
            for (uint8_t k : keys) {
                // 192 ticks (one second) after the chord starts.
                if (first) trk.insert(trk.end(), {0x81, 0x40});
                else trk.push_back(0x00);
                first = false;
                trk.insert(trk.end(), {uint8_t(0x80 | ch), uint8_t(k + 2 * ch), 0x40});
            }
    }
    trk.insert(trk.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    // Taken after the end-of-track event is added, since the length must cover it; it is written
    // high byte first.
    const uint32_t n = uint32_t(trk.size());
    smf.insert(smf.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    smf.insert(smf.end(), trk.begin(), trk.end());
    return smf;
}
}  // namespace

TEST(SequencerDevice, ADenseLoudPassageIsNotCutFlat) {
    if (!HasMidiSynth()) GTEST_SKIP() << "no General MIDI sound font";
    const auto dir = testenv::MakeDir("dense");
    const auto smf = DenseSong();
    std::ofstream(dir / "dicht.mid", std::ios::binary).write(reinterpret_cast<const char*>(smf.data()), std::streamsize(smf.size()));
    FileSink sink(dir / "out.wav");
    FakeClock clock(0);
    Send("open \"" + ToWindowsPath(dir / "dicht.mid") + "\" alias dicht wait");
    const int length = std::stoi(Send("status dicht length"));
    EXPECT_EQ(length, 2000);
    Send("play dicht");
    clock.Advance(uint64_t(length) + 100);
    Send("close dicht");
    const auto out = ReadWavFile(sink.path);
    ASSERT_TRUE(out);
    // The loops below step through frames of 4 bytes, so another format must stop the test here.
    ASSERT_EQ(out->format, (WaveFormat{2, 44100, 16}));
    // Per channel: samples at full scale, and the longest run of one value high up.
    int atFullScale = 0;
    size_t longestFlat = 0;
    const size_t frames = out->samples.size() / 4;
    for (size_t ch = 0; ch < 2; ++ch) {
        int previous = 0;
        size_t run = 0;
        for (size_t f = 0; f < frames; ++f) {
            // The channels alternate, two bytes each: in frame 10 the left sample is at byte 40,
            // the right one at 42.
            const size_t i = 4 * f + 2 * ch;
            const int v = int(int16_t(out->samples[i] | out->samples[i + 1] << 8));
            if (std::abs(v) >= 32767) ++atFullScale;
            // Counts equal neighbours within one channel, and only above three quarters of full
            // scale, so silence doesn't count as flat. Four samples of 30000 in a row give a run
            // of 4 and fail; up to three pass, as the rounded crest of a smooth wave can repeat a
            // value.
            run = (v == previous && std::abs(v) > 24576) ? run + 1 : 1;
            longestFlat = std::max(longestFlat, run);
            previous = v;
        }
    }
    const Level level = LevelOf(*out);
    EXPECT_EQ(atFullScale, 0) << "of " << 2 * frames;
    EXPECT_LT(longestFlat, 4u);
    // Still loud: the limiter lowers peaks, not the whole passage to a whisper.
    EXPECT_GT(level.peak, 24576);
    EXPECT_GT(level.rms, 4000.0);
}

TEST(SequencerDevice, PlaysFromTheMiddle) {
    if (!HasMidiSynth()) GTEST_SKIP() << "no General MIDI sound font";
    const auto dir = testenv::MakeDir("midi2");
    const SmfNote notes[] = {{0, 60, 110, 192}, {0, 72, 110, 192}};
    const auto smf = BuildSmf(96, 500000, notes);
    std::ofstream(dir / "s.mid", std::ios::binary).write(reinterpret_cast<const char*>(smf.data()), std::streamsize(smf.size()));
    FileSink sink(dir / "out.wav");
    FakeClock clock(0);
    Send("open \"" + ToWindowsPath(dir / "s.mid") + "\" alias m");
    // The second note starts at tick 192, which is 1000 ms, so playing begins exactly on it.
    Send("play m from 1000");
    clock.Advance(1100);
    EXPECT_EQ(Send("status m mode"), "stopped");
    Send("close m");
    const auto out = ReadWavFile(sink.path);
    ASSERT_TRUE(out);
    // One of the song's two seconds is left after the start at 1000 ms: 44100 frames of 4 bytes,
    // with nothing recorded for the part skipped.
    EXPECT_EQ(out->samples.size(), size_t(44100) * 4);
}
