// A play list loaded from a list file with a nested list and %BASE_DIR%
// entries plays its items one after another through TMP3 into the file sink:
// the current item moves on at each end of play, and the file holds every
// item's sound in list order.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "RunProgram.h"
#include "mpeg/TMP3.h"
#include "TestEnv.h"
#include "TimeFactor.h"
#include "audio/WavFile.h"
#include "audio/WaveOut.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "playlist/PlayList.h"
#include "sys/MessageBox.h"
#include "sys/PostedEvent.h"

namespace {

// An MP3 of a tone made by lame; empty when lame is missing or fails.
std::filesystem::path MakeMp3(const std::filesystem::path& dir, const std::string& name, double hz, int ms) {
    const uint32_t rate = 22050;
    std::vector<uint8_t> pcm;
    for (uint32_t i = 0; i < rate * uint32_t(ms) / 1000; ++i) {
        const int16_t s = int16_t(8000 * std::sin(2 * M_PI * hz * i / rate));
        pcm.push_back(uint8_t(s));
        pcm.push_back(uint8_t(s >> 8));
    }
    const auto wav = plat::BuildWav(plat::WaveFormat{1, rate, 16}, pcm);
    std::ofstream(dir / (name + ".wav"), std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                                  std::streamsize(wav.size()));
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir.string()));
    p.start("lame", {"--quiet", "-b", "64", QString::fromStdString(name + ".wav"), QString::fromStdString(name + ".mp3")});
    if (!testenv::WaitFinished(p, 60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return dir / (name + ".mp3");
}

// One sink for the whole list: each play's output goes on where the last one ended.
class SharedSink : public plat::WaveOut {
public:
    SharedSink(std::shared_ptr<plat::WaveOut> real) : WaveOut(real->Format()), real_(std::move(real)) {}
    bool Write(std::vector<uint8_t> b, DoneCallback d) override { return real_->Write(std::move(b), std::move(d)); }
    void Pause() override { real_->Pause(); }
    void Restart() override { real_->Restart(); }
    void Reset() override { real_->Reset(); }
    void Close() override { real_->Reset(); }
    plat::SinkKind Kind() const override { return real_->Kind(); }
    bool IsPaused() const override { return real_->IsPaused(); }
    size_t Pending() const override { return real_->Pending(); }
    uint64_t PlayedBytes() const override { return real_->PlayedBytes(); }

private:
    std::shared_ptr<plat::WaveOut> real_;
};

std::vector<uint8_t> Samples(const std::filesystem::path& wav) {
    auto w = plat::ReadWavFile(wav);
    return w ? w->samples : std::vector<uint8_t>{};
}

// Plays one file alone into its own sink file (the reference).
std::vector<uint8_t> PlayAlone(const std::string& file, const std::filesystem::path& out) {
    setenv("QMV_AUDIO", ("file:" + out.string()).c_str(), 1);
    bool ended = false;
    plat::MessageTarget window([&](uint32_t m, uintptr_t, intptr_t) { ended |= m == mpeg::kMsgEndOfPlay; });
    {
        mpeg::TMP3 mp3;
        mp3.SetWindow(&window);
        mp3.LoadFile(file.c_str());
        mp3.Play();
        QElapsedTimer t;
        t.start();
        while (!ended && t.elapsed() < testenv::Scaled(30000)) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(ended) << "the end of play of " << file;
        mp3.EndOfPlay();
    }
    return Samples(out);
}

// The 16-bit samples with every run of at least 2,000 silent ones left out:
// the recording places a play that starts later than its join window after the
// last one as silence, which a slow build (the sanitizers) makes between items.
std::vector<uint8_t> WithoutLongSilences(const std::vector<uint8_t>& bytes) {
    constexpr size_t kLong = 2000 * 2;
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i + 1 < bytes.size()) {
        size_t j = i;
        while (j + 1 < bytes.size() && bytes[j] == 0 && bytes[j + 1] == 0) j += 2;
        if (j - i < kLong) out.insert(out.end(), bytes.begin() + std::ptrdiff_t(i), bytes.begin() + std::ptrdiff_t(j));
        if (j + 1 < bytes.size()) {
            out.push_back(bytes[j]);
            out.push_back(bytes[j + 1]);
            j += 2;
        }
        i = j;
    }
    return out;
}

}  // namespace

TEST(PlayListPlayback, ItemsPlayInListOrderThroughOneSink) {
    const auto dir = testenv::MakeDir("liste");
    std::filesystem::create_directories(dir / "innen");
    const auto a = MakeMp3(dir, "a", 440, 400);
    const auto b = MakeMp3(dir / "innen", "b", 660, 700);
    const auto c = MakeMp3(dir, "c", 880, 300);
    if (a.empty() || b.empty() || c.empty()) GTEST_SKIP() << "lame missing";
    testenv::WriteFile("liste/innen/innen.m3u", "%BASE_DIR%\\b.mp3\r\n");
    testenv::WriteFile("liste/alle.lst", "#n Drei Lieder\r\n%BASE_DIR%\\a.mp3\r\n%BASE_DIR%\\innen\\innen.m3u\r\n"
                                         "%BASE_DIR%\\c.mp3\r\n");
    plat::MessageBoxResponder boxes;
    PlayList list;
    ASSERT_EQ(list.LoadFromFile(plat::ToWindowsPath(dir / "alle.lst"), false, true), 3);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(1)->Path, plat::ToWindowsPath(b));

    std::vector<uint8_t> expected;
    for (int i = 0; i < 3; ++i) {
        const auto one = PlayAlone(list.Item(i)->Path, dir / ("ref" + std::to_string(i) + ".wav"));
        ASSERT_GT(one.size(), 1000u) << i;
        expected.insert(expected.end(), one.begin(), one.end());
    }

    const auto out = dir / "liste.wav";
    setenv("QMV_AUDIO", ("file:" + out.string()).c_str(), 1);
    std::shared_ptr<plat::WaveOut> sink;
    std::vector<int> playedIndex;
    bool finished = false;
    {
        mpeg::TMP3 mp3;
        mp3.SetWaveOpener([&](const plat::WaveFormat& f) -> std::unique_ptr<plat::WaveOut> {
            if (!sink) sink = plat::WaveOut::Open(f);
            return std::make_unique<SharedSink>(sink);
        });
        auto start = [&] {
            playedIndex.push_back(list.Current());
            mp3.LoadFile(list.Item(list.Current())->Path.c_str());
            mp3.Play();
        };
        plat::MessageTarget window([&](uint32_t m, uintptr_t, intptr_t) {
            if (m != mpeg::kMsgEndOfPlay) return;
            mp3.EndOfPlay();
            if (list.Advance()) start();
            else finished = true;
        });
        mp3.SetWindow(&window);
        start();
        QElapsedTimer t;
        t.start();
        while (!finished && t.elapsed() < testenv::Scaled(60000)) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(finished) << "the end of the list's last item";
    EXPECT_EQ(playedIndex, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.Current(), 2);
    sink->Close();
    const auto got = WithoutLongSilences(Samples(out));
    expected = WithoutLongSilences(expected);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
    unsetenv("QMV_AUDIO");
}
