/*
 * Drives TMusicPlayer through its Send hook against a fake sequencer that logs every command and
 * tracks the playing mode, so the tests compare exact command text and order without any sound.
 * What Play sends depends on what the fake reports: play at the start, resume after a pause, and
 * play from 0 once the song stands at its length. Status queries are dropped before the
 * comparison, so the number of polls does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Music.h"

namespace pelto {
namespace {

// A recording MCI layer with the modes a sequencer goes through.
struct FakeMci {
    std::vector<std::string> log;
    std::string mode = "stopped";
    std::string position = "0", length = "60000";
    uint32_t openError = 0;
    uint32_t operator()(const std::string& cmd, std::string* reply) {
        log.push_back(cmd);
        auto has = [&](const char* w) { return cmd.find(w) != std::string::npos; };
        // An open is logged first and then answered with the configured code, 0 meaning success;
        // the mode stays as it was.
        if (cmd.rfind("open", 0) == 0) return openError;
        if (has("status") && has("mode")) *reply = mode;
        else if (has("status") && has("position")) *reply = position;
        else if (has("status") && has("length")) *reply = length;
        else if (cmd.rfind("play", 0) == 0 || cmd.rfind("resume", 0) == 0) mode = "playing";
        else if (cmd.rfind("pause", 0) == 0) mode = "paused";
        else if (cmd.rfind("stop", 0) == 0) mode = "stopped";
        return 0;
    }
};

std::vector<std::string> Verbs(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const auto& l : log)
        if (l.rfind("status", 0) != 0) out.push_back(l);
    return out;
}

TEST(PeltoMusic, OpenPlayPauseResumeStopAndLoop) {
    FakeMci mci;
    TMusicPlayer m;
    m.Send = [&](const std::string& c, std::string* r) { return mci(c, r); };
    m.FileName = "D:\\pelto2000.mid";
    EXPECT_EQ(m.Open(), 0u);
    EXPECT_EQ(m.Play(), 0u);
    EXPECT_EQ(m.Mode(), TPlayerMode::Playing);
    m.Pause();
    EXPECT_EQ(m.Mode(), TPlayerMode::Paused);
    m.Play();
    EXPECT_EQ(m.Mode(), TPlayerMode::Playing);
    // The end of the song: stopped at its length; playing again starts over.
    mci.mode = "stopped";
    // Position equal to the length of 60000 turns the next Play into a play from 0; the first Play
    // was made at position 0.
    mci.position = "60000";
    m.Play();
    m.Stop();
    m.Close();
    EXPECT_EQ(Verbs(mci.log), (std::vector<std::string>{
                                  "open \"D:\\pelto2000.mid\" type sequencer alias peltomusic",
                                  "play peltomusic notify", "pause peltomusic", "resume peltomusic notify",
                                  "play peltomusic from 0 notify", "stop peltomusic", "close peltomusic"}));
}

TEST(PeltoMusic, OpenErrorsAndUnsafeNames) {
    FakeMci mci;
    mci.openError = 275;
    TMusicPlayer m;
    m.Send = [&](const std::string& c, std::string* r) { return mci(c, r); };
    m.FileName = "D:\\missing.mid";
    EXPECT_EQ(m.Open(), 275u);
    EXPECT_FALSE(m.IsOpen());
    EXPECT_EQ(m.Play(), 0u);
    EXPECT_EQ(m.Mode(), TPlayerMode::NotOpen);
    mci.log.clear();
    // The inner quote would end the quoted name in the open command, so Open has to refuse it
    // before anything reaches Send.
    m.FileName = "D:\\a\" alias x";
    EXPECT_NE(m.Open(), 0u);
    EXPECT_TRUE(mci.log.empty());
}

}  // namespace
}  // namespace pelto
