/*
 * Checks the MCI device classes by the command strings they send and the state they are left in,
 * without a real device. The fixture puts a Recorder in place of the MCI sender; a test loads it
 * with replies or failures keyed by the exact command, drives a device object and compares the
 * recorded commands with the expected list. Device ids come from the reply to the open command,
 * and notifications are delivered by calling OnNotify by hand with such an id. Devices of one kind
 * share an alias counter, so the expected strings depend on the order of the opens inside a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "media/Mci.h"
#include "media/mci/TMCI.h"
#include "fs/Path.h"
#include "sys/MessageBox.h"

namespace {

// Records every command; answers from a table of replies, failing the
// commands it is told to fail.
struct Recorder {
    // In sending order. Tests clear it between steps, so that a comparison covers the commands of
    // one step only.
    std::vector<std::string> sent;
    // The key must match to the space. A command without an entry still succeeds, with an empty
    // reply.
    std::map<std::string, std::string> replies;  // command -> reply
    // Looked up before the replies: a command listed in both fails, and the reply buffer is left
    // untouched.
    std::map<std::string, uint32_t> failures;    // command -> error
    uint32_t operator()(const std::string& cmd, char* reply, uint32_t size, QObject*) {
        sent.push_back(cmd);
        if (auto f = failures.find(cmd); f != failures.end()) return f->second;
        if (reply && size) {
            const std::string r = replies.count(cmd) ? replies[cmd] : std::string();
            // snprintf cuts a reply that is too long for the caller's buffer and still terminates
            // it.
            std::snprintf(reply, size, "%s", r.c_str());
        }
        return 0;
    }
};

// The installed sender captures the fixture, so it must be taken out again before rec goes away.
// Devices are locals of the test bodies and die before TearDown, so whatever they send while being
// destroyed still reaches rec.
class TMCITest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counters outlive a test. Without the reset the aliases would run on from the test
        // before and no string with "#1" would match.
        ResetMciAliasCounters();
        SetMciSender([this](const std::string& c, char* r, uint32_t s, QObject* n) { return rec(c, r, s, n); });
    }
    void TearDown() override { SetMciSender(nullptr); }
    Recorder rec;
};

TEST_F(TMCITest, AliasesAreFreshPerKindAndQuotedPathsOpen) {
    TMCIAviVideo a(nullptr), b(nullptr);
    // The reply to open is the device id as text: "12" becomes DeviceId 12.
    rec.replies["open \"C:\\Film 1.avi\" alias avi#1  wait"] = "12";
    EXPECT_EQ(a.Open("C:\\Film 1.avi", 0), 1);
    EXPECT_EQ(a.DeviceId, 12u);
    EXPECT_EQ(a.State, kMciReady);
    // The file name holds the word "notify", which is also a flag of the play command; the open
    // must still end in "wait".
    EXPECT_EQ(b.Open("C:\\notify.avi", 0), 1);
    TMCIWaveAudio w(nullptr);
    EXPECT_EQ(w.Open("C:\\x.wav", 0), 1);
    EXPECT_EQ(rec.sent, (std::vector<std::string>{"open \"C:\\Film 1.avi\" alias avi#1  wait",
                                                  "open \"C:\\notify.avi\" alias avi#2  wait",
                                                  "open \"C:\\x.wav\" alias wav#1  wait"}));
    // A null path opens nothing; a path holding a quote is refused.
    rec.sent.clear();
    TMCISequencer s(nullptr);
    EXPECT_EQ(s.Open(nullptr, 0), 0);
    // The quote would end the quoted path early, and the rest would be read as an alias clause of
    // the command.
    EXPECT_EQ(s.Open("C:\\a\" alias x.mid", 0), 0);
    EXPECT_TRUE(rec.sent.empty());
    // Re-opening takes another alias and closes first.
    EXPECT_EQ(a.Open("C:\\b.avi", 0), 1);
    // The close names the old alias, avi#1. The new one is avi#3 because b has already taken
    // avi#2.
    EXPECT_EQ(rec.sent, (std::vector<std::string>{"close  avi#1 ", "open \"C:\\b.avi\" alias avi#3  wait"}));
}

// One device is walked through a table of steps. Each row starts from the state the row before
// left, so rows can't be reordered or removed alone.
TEST_F(TMCITest, PlayStopPauseResumeSendTheirStrings) {
    TMCIWaveAudio d(nullptr);
    d.Open("C:\\a.wav", 0);
    // Pause asks for the time format and then the position; the 1234 given here must come back in
    // the "from 1234" of Resume.
    rec.replies["status  wav#1 time format wait"] = "milliseconds";
    rec.replies["status wav#1 position wait"] = "1234";
    // One call with its return value, the state afterwards and the exact commands it may send; an
    // empty list means that it must send nothing.
    struct Step {
        std::function<int()> op;
        int result;
        int state;
        std::vector<std::string> sent;
    };
    // A play without a range seeks to the start and names no "from"; with a range, or on pause and
    // resume, the time format is queried, set to milliseconds and set again after the work.
    // Step(-3) turns the sign into the word "reverse" and stops the playing device first. The
    // closing rows show that a closed device refuses to play with 0, while closing it again
    // answers 1 and sends nothing.
    const Step steps[] = {
        {[&] { return d.Play(-1, -1, 0, 1); }, 1, kMciPlaying, {"seek  wav#1 to start wait", "play  wav#1  notify"}},
        {[&] { return d.Play(-1, -1, 0, 1); }, 1, kMciPlaying, {}},  // playing: nothing sent
        {[&] { return d.Pause(); },
         1,
         kMciPaused,
         {"status  wav#1 time format wait", "set  wav#1 time format milliseconds wait", "status wav#1 position wait",
          "stop wav#1  wait", "set  wav#1 time format milliseconds wait"}},
        {[&] { return d.Resume(); },
         1,
         kMciPlaying,
         {"status  wav#1 time format wait", "set  wav#1 time format milliseconds wait", "play  wav#1 from 1234 notify",
          "set  wav#1 time format milliseconds wait"}},
        {[&] { return d.Stop(); }, 1, kMciReady, {"stop  wav#1  wait"}},
        {[&] { return d.Stop(); }, 1, kMciReady, {}},
        {[&] { return d.Play(0, -1, 1, 1); },
         1,
         kMciPlaying,
         {"seek  wav#1 to start wait", "status  wav#1 time format wait", "set  wav#1 time format milliseconds wait",
          "play  wav#1 from 0 notify", "set  wav#1 time format milliseconds wait"}},
        {[&] { return d.SetWindowState(1); }, 0, kMciPlaying, {}},
        {[&] { return d.GetWindowHandle() == 0 ? 1 : 0; }, 1, kMciPlaying, {}},  // no window for sound
        {[&] { return d.Step(-3); }, 1, kMciReady, {"stop  wav#1  wait", "step wav#1 by 3 reverse wait"}},
        {[&] { return d.SeekTo(500); }, 1, kMciReady, {"seek  wav#1 to 500 wait"}},
        {[&] { return d.Close(); }, 1, kMciClosed, {"close  wav#1 "}},
        {[&] { return d.Play(-1, -1, 0, 1); }, 0, kMciClosed, {}},
        {[&] { return d.Close(); }, 1, kMciClosed, {}},
    };
    // Drops the open command, which is not part of the first row.
    rec.sent.clear();
    int i = 0;
    for (const auto& s : steps) {
        // The row number is the only clue to which lambda failed, so it goes into each message.
        EXPECT_EQ(s.op(), s.result) << "step " << i;
        EXPECT_EQ(d.State, s.state) << "step " << i;
        EXPECT_EQ(rec.sent, s.sent) << "step " << i;
        rec.sent.clear();
        ++i;
    }
}

TEST_F(TMCITest, RepeatAndNotifications) {
    TMCIAviVideo d(nullptr);
    // Gives the device id 5, against which the notifications below are matched.
    rec.replies["open \"C:\\v.avi\" alias avi#1  wait"] = "5";
    d.Open("C:\\v.avi", 0);
    // The third argument switches repeat on, the fourth asks for the "notify" flag.
    d.Play(-1, -1, 1, 1);
    rec.sent.clear();
    // Another device's notification changes nothing.
    d.OnNotify(plat::MCI_NOTIFY_SUCCESSFUL, 6);
    EXPECT_EQ(d.State, kMciPlaying);
    EXPECT_TRUE(rec.sent.empty());
    // The end with repeat on restarts (high bits of the device argument ignored).
    d.OnNotify(plat::MCI_NOTIFY_SUCCESSFUL, 0x10005);
    // Two seeks are right: a play without a range already sends one, and the restart puts another
    // ahead of it.
    EXPECT_EQ(rec.sent, (std::vector<std::string>{"seek  avi#1 to start wait", "seek  avi#1 to start wait",
                                                  "play  avi#1  notify"}));
    EXPECT_EQ(d.State, kMciPlaying);
    // A stop with repeat on blocks the restart; the next notified play clears it.
    d.Stop();
    EXPECT_EQ(d.StopRequested, 1);
    rec.sent.clear();
    // This would restart the device if the stop had left no mark; instead the state stays ready.
    d.OnNotify(plat::MCI_NOTIFY_SUCCESSFUL, 5);
    EXPECT_EQ(d.State, kMciReady);
    EXPECT_TRUE(rec.sent.empty());
    d.Play(-1, -1, 1, 1);
    EXPECT_EQ(d.StopRequested, 0);
    // Stop on a ready device still asks for no restart.
    d.Stop();
    // Cleared by hand, so that the check below proves that the second Stop, on a device already
    // stopped, sets the flag itself.
    d.StopRequested = 0;
    d.Stop();
    EXPECT_EQ(d.StopRequested, 1);
    // Aborted and other flags do nothing.
    d.Play(-1, -1, 0, 1);
    rec.sent.clear();
    // Only a successful end may change the state; an aborted play leaves it at playing.
    d.OnNotify(plat::MCI_NOTIFY_ABORTED, 5);
    EXPECT_EQ(d.State, kMciPlaying);
    EXPECT_TRUE(rec.sent.empty());
}

// Callers count frames from 0 while the command counts from 1, so both ends of a range move up by
// one: 0 to 9 is sent as 1 to 10.
TEST_F(TMCITest, QuickTimeAndAnimationCountFromOne) {
    TMCIQtwVideo q(nullptr);
    q.Open("C:\\m.mov", 0);
    rec.replies["status  qtw#1 time format wait"] = "frames";
    rec.sent.clear();
    q.Play(0, 9, 0, 0);
    // Index 3 is the play: the seek, the format query and the format setting come before it.
    EXPECT_EQ(rec.sent[3], "play  qtw#1 from 1 to 10");
    q.Stop();
    rec.sent.clear();
    q.Play(-1, -1, 0, 0);
    // With -1 for both ends there is no range to shift, so neither "from" nor "to" may appear.
    EXPECT_EQ(rec.sent.back(), "play  qtw#1 ");
}

TEST_F(TMCITest, WindowRectanglesAndWhere) {
    TMCIAviVideo d(nullptr);
    d.Open("C:\\v.avi", 0);
    rec.sent.clear();
    // Handle 0 stands for the device's own window and is sent as the word "default", not as a
    // number.
    EXPECT_EQ(d.SetWindowHandle(0), 1);
    EXPECT_EQ(d.SetWindowHandle(42), 1);
    EXPECT_EQ(d.SetWindowState(kMciSwShowNoActivate), 1);
    EXPECT_EQ(d.PutRect(0, 0, 320, 240, kMciDestination), 1);
    // 3 is no known kind of rectangle: the call answers 0, and the list below shows that no
    // command went out.
    EXPECT_EQ(d.PutRect(0, 0, 1, 1, 3), 0);
    EXPECT_EQ(d.SetAudio(0), 1);
    // The device context is handed over by address; its value, 9, appears in the update command.
    const uint32_t dc = 9;
    d.UpdatePaint(&dc);
    EXPECT_EQ(rec.sent, (std::vector<std::string>{"window  avi#1 handle default wait", "window  avi#1 handle 42 wait",
                                                  "window  avi#1 state deactivate wait",
                                                  "put  avi#1 destination at 0 0 320 240 wait",
                                                  "set avi#1 audio all off wait", "update  avi#1 paint hdc 9 wait"}));
    struct Case {
        const char* reply;
        plat::TRect rect;
    };
    // Numbers missing from the reply become 0 and a fifth one is ignored. Even an empty reply
    // counts as success.
    const Case cases[] = {{"0 0 320 240", {0, 0, 320, 240}}, {"5 6", {5, 6, 0, 0}}, {"", {0, 0, 0, 0}}, {"1 2 3 4 5", {1, 2, 3, 4}}};
    for (const auto& c : cases) {
        rec.replies["where  avi#1 source wait"] = c.reply;
        // Starts with nines, so that a field left unwritten shows up where 0 is expected.
        plat::TRect r{9, 9, 9, 9};
        EXPECT_EQ(d.GetWhereRect(r, kMciSource), 1);
        EXPECT_EQ(r, c.rect) << c.reply;
    }
}

TEST_F(TMCITest, InfoFillsSixTexts) {
    TMCIAviVideo v(nullptr);
    v.Open("C:\\nope.avi", 0);
    rec.replies["status  avi#1 time format wait"] = "frames";
    rec.replies["status  avi#1 length wait"] = "2000";
    rec.replies["where  avi#1 source wait"] = "0 0 640 480";
    // The same structure is passed to three kinds of device in turn, which also shows whether old
    // texts survive.
    MCI_INFO_STRUCT info;
    // The length reply is the same for both formats here: 2000 frames in 2000 ms.
    v.GetInfo(info);
    EXPECT_EQ(info.Text[0], "C:\\nope.avi");
    EXPECT_EQ(info.Text[1], "");  // no such file
    EXPECT_EQ(info.Text[2], "2000");
    // Made from the source rectangle "0 0 640 480".
    EXPECT_EQ(info.Text[3], "640 x 480");
    // 2000 frames in 2000 ms is one frame per millisecond, which makes 1000 frames per second.
    EXPECT_EQ(info.Text[5], "1000");
    // Length 0: no frame rate.
    rec.replies["status  avi#1 length wait"] = "0";
    v.GetInfo(info);
    // The rate divides by the length, so a length of 0 has to give an empty text.
    EXPECT_EQ(info.Text[5], "");

    TMCIWaveAudio w(nullptr);
    w.Open("C:\\w.wav", 0);
    rec.replies["status  wav#1 channels wait"] = "2";
    rec.replies["status  wav#1 bitspersample wait"] = "16";
    rec.replies["status  wav#1 samplespersec wait"] = "22050";
    // For wave sound the last three texts are channels, bits per sample and sample rate instead of
    // picture size and frame rate.
    w.GetInfo(info);
    EXPECT_EQ(info.Text[3], "2");
    EXPECT_EQ(info.Text[4], "16");
    EXPECT_EQ(info.Text[5], "22050");
    TMCISequencer s(nullptr);
    s.Open("C:\\s.mid", 0);
    rec.replies["status  mid#1 division type wait"] = "PPQN";
    rec.replies["status  mid#1 tempo wait"] = "120";
    s.GetInfo(info);
    EXPECT_EQ(info.Text[3], "PPQN");
    EXPECT_EQ(info.Text[4], "120");
    // The wave device left "22050" here; a sequencer has nothing for this text and must empty it.
    EXPECT_EQ(info.Text[5], "");
}

// Wave, sequencer and CD audio devices refuse the time format "frames": their
// information asks only for what they know, so a device that reports errors shows no box.
TEST_F(TMCITest, InfoAsksNoFramesOfDevicesWithout) {
    std::vector<std::string> boxes;
    // Takes the place of the real message box: it keeps the text and answers 1, so the test never
    // waits for a user.
    plat::MessageBoxResponder responder([&](const plat::MessageBoxCall& c) {
        boxes.push_back(c.text);
        return 1;
    });
    TMCIWaveAudio w(nullptr);
    TMCISequencer s(nullptr);
    TMCICDAudio cd(nullptr);
    TMCIAviVideo v(nullptr);
    struct Case {
        TMCI* device;
        const char* path;
        bool frames;
    };
    // CD audio is opened without a path, as it plays a disc and not a file.
    const Case cases[] = {
        {&w, "C:\\w.wav", false}, {&s, "C:\\s.mid", false}, {&cd, nullptr, false}, {&v, "C:\\v.avi", true}};
    for (const Case& c : cases) {
        // The second argument, 1, asks for error boxes. The test stops here on failure, since the
        // strings below need the alias of an open device.
        ASSERT_EQ(c.device->Open(c.path, 1), 1) << c.device->GetDeviceType();
        // Alias carries a space on both sides, hence the double space after the verb: "set  wav#1
        // time format frames wait".
        const std::string frames = "set " + c.device->Alias + "time format frames wait";
        // Set for the sound devices too, so that a wrong question from one of them would add a box
        // and break the count at the end.
        rec.failures[frames] = plat::MCIERR_BAD_TIME_FORMAT;
        rec.replies["status " + c.device->Alias + "length wait"] = "2000";
        rec.sent.clear();
        MCI_INFO_STRUCT info;
        c.device->GetInfo(info);
        EXPECT_EQ(info.Text[2], "2000") << c.device->GetDeviceType();
        const bool asked = std::find(rec.sent.begin(), rec.sent.end(), frames) != rec.sent.end();
        EXPECT_EQ(asked, c.frames) << c.device->GetDeviceType();
    }
    // Only the video was asked, and its refusal is its one box.
    EXPECT_EQ(boxes.size(), 1u);
}

// A device whose open failed answers every query with nothing at once, and a
// device without a window is given nothing to paint: neither sends a command
// or shows a box, though each asks for boxes.
TEST_F(TMCITest, UnopenedDevicesAndWindowlessPaintsSendNothing) {
    std::vector<std::string> boxes;
    plat::MessageBoxResponder responder([&](const plat::MessageBoxCall& c) {
        boxes.push_back(c.text);
        return 1;
    });
    // Both entries name alias number 1, which is right only while these are the first opens of
    // their kind in the test.
    rec.failures["open cdaudio alias cda#1 shareable wait"] = plat::MCIERR_DEVICE_NOT_READY;
    rec.failures["open \"C:\\w.wav\" alias wav#1  wait"] = plat::MCIERR_FILE_NOT_FOUND;
    TMCICDAudio cd(nullptr);
    TMCIWaveAudio w(nullptr);
    EXPECT_EQ(cd.Open(nullptr, 1), 0);
    EXPECT_EQ(w.Open("C:\\w.wav", 1), 0);
    ASSERT_EQ(boxes.size(), 2u);  // the opens' own
    boxes.clear();
    rec.sent.clear();
    std::string reply;
    MCI_INFO_STRUCT info;
    // The casts give both pointers one common type, which the braced list needs.
    for (TMCI* d : {static_cast<TMCI*>(&cd), static_cast<TMCI*>(&w)}) {
        EXPECT_FALSE(d->Status("position", reply)) << d->GetDeviceType();
        d->GetInfo(info);
        const uint32_t dc = 9;
        d->UpdatePaint(&dc);
    }
    // The CD queries must fall back to 0, false and an empty text when there is no open device to
    // ask.
    EXPECT_EQ(cd.GetNumberOfTracks(), 0);
    EXPECT_FALSE(cd.IsMediaPresent());
    EXPECT_EQ(cd.GetTrackText(1), "");
    // An open wave device in a video object's window: nothing to paint.
    TMCIWaveAudio open(nullptr);
    // This open takes alias wav#2, so the failure set up for wav#1 doesn't touch it.
    ASSERT_EQ(open.Open("C:\\t.wav", 1), 1);
    rec.sent.clear();
    const uint32_t dc = 9;
    open.UpdatePaint(&dc);
    EXPECT_EQ(rec.sent, std::vector<std::string>{});
    // Cleared after the two failed opens, so this covers each query and paint since then.
    EXPECT_EQ(boxes, std::vector<std::string>{});
}

// The failing command has a new alias each time, because a failed open uses up its number as well.
TEST_F(TMCITest, ErrorsShowOneBoxEachWhenAsked) {
    std::vector<std::string> boxes;
    plat::MessageBoxResponder responder([&](const plat::MessageBoxCall& c) {
        boxes.push_back(c.caption + ": " + c.text);
        return 1;
    });
    TMCIWaveAudio d(nullptr);
    rec.failures["open \"C:\\a.wav\" alias wav#1  wait"] = plat::MCIERR_FILE_NOT_FOUND;
    EXPECT_EQ(d.Open("C:\\a.wav", 1), 0);
    EXPECT_EQ(d.State, kMciClosed);
    // A code without a known text, which leads to the general message checked below.
    rec.failures["open \"C:\\a.wav\" alias wav#2  wait"] = 9999;
    EXPECT_EQ(d.Open("C:\\a.wav", 1), 0);
    rec.failures["open \"C:\\a.wav\" alias wav#3  wait"] = plat::MCIERR_FILE_NOT_FOUND;
    EXPECT_EQ(d.Open("C:\\a.wav", 0), 0);
    // The device's text, then the file by its native path.
    const std::string file = "\n" + plat::ToNativePath("C:\\a.wav").string();
    // Three opens failed but only two asked for a box; the last one passed 0.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "MCI: " + plat::MciErrorText(plat::MCIERR_FILE_NOT_FOUND) + file);
    EXPECT_EQ(boxes[1], "MCI: Unbekannter MCI-Fehler!" + file);
}

TEST_F(TMCITest, CdTrackListPlaysSkipsAndRepeats) {
    TMCICDAudio cd(nullptr);
    // Gives the CD the id 3, used by the notifications below.
    rec.replies["open cdaudio alias cda#1 shareable wait"] = "3";
    EXPECT_EQ(cd.Open(nullptr, 0), 1);
    EXPECT_EQ(rec.sent.back(), "open cdaudio alias cda#1 shareable wait");
    rec.replies["status  cda#1 time format wait"] = "msf";
    // 0x105 is 261; only its low byte, 5, is kept as the track number.
    const int32_t list[] = {2, 0x105, 7};
    rec.sent.clear();
    EXPECT_EQ(cd.PlayTrack(list, 3, 0), 1);
    // The position is written as track:minute:second:frame, so track 2 starts at 02:00:00:00. Two
    // other commands go out ahead of the play.
    EXPECT_EQ(rec.sent[2], "play  cda#1  from 02:00:00:00 notify");
    EXPECT_EQ(cd.TrackList[1], 5);  // low byte
    // Finds the newest command that begins with "play", or an empty string if none was sent since
    // the last clear.
    auto lastPlay = [&] {
        for (auto it = rec.sent.rbegin(); it != rec.sent.rend(); ++it)
            if (it->rfind("play", 0) == 0) return *it;
        return std::string();
    };
    // A successful end moves on to the next list entry, track 5.
    cd.OnNotify(plat::MCI_NOTIFY_SUCCESSFUL, 3);
    EXPECT_EQ(lastPlay(), "play  cda#1  from 05:00:00:00 notify");
    // A jump while playing: its stop's notification is ignored once.
    cd.SeekToEnd();
    EXPECT_EQ(cd.CurrentEntry, 2);
    EXPECT_EQ(cd.NextRequested, 1);
    // Without this the play sent by the jump would still be found by lastPlay() below.
    rec.sent.clear();
    cd.OnNotify(plat::MCI_NOTIFY_ABORTED, 4);  // another device: flags kept
    EXPECT_EQ(cd.NextRequested, 1);
    cd.OnNotify(plat::MCI_NOTIFY_ABORTED, 3);
    EXPECT_EQ(cd.NextRequested, 0);
    // The notification used up the flag and started nothing; otherwise the jump would have moved
    // on twice.
    EXPECT_EQ(lastPlay(), "");
    // While paused the notifications are ignored and the flags survive.
    cd.NextRequested = 1;
    cd.State = kMciPaused;
    cd.OnNotify(plat::MCI_NOTIFY_SUCCESSFUL, 3);
    EXPECT_EQ(cd.NextRequested, 1);
    EXPECT_EQ(cd.State, kMciPaused);
    // Puts back by hand what a playing last entry without a pending jump looks like.
    cd.State = kMciPlaying;
    cd.NextRequested = 0;
    // The end of the last entry without repeat stops.
    cd.OnNotify(plat::MCI_NOTIFY_SUCCESSFUL, 3);
    EXPECT_EQ(cd.State, kMciReady);
    EXPECT_EQ(lastPlay(), "");
    // SeekToEnd on the last entry plays entry 0, also without repeat; SeekToStart on 0 plays 0.
    cd.SeekToEnd();
    // From entry 2, the last of three, the jump wraps round to 0.
    EXPECT_EQ(cd.CurrentEntry, 0);
    EXPECT_EQ(lastPlay(), "play  cda#1  from 02:00:00:00 notify");
    cd.SeekToStart();
    EXPECT_EQ(cd.CurrentEntry, 0);
    EXPECT_EQ(cd.BackRequested, 1);
    // Count 0 plays nothing; a count above 99 is cut.
    TMCICDAudio c2(nullptr);
    c2.Open(nullptr, 0);
    rec.sent.clear();
    EXPECT_EQ(c2.PlayTrack(list, 0, 1), 0);
    // With an empty list there is no entry to jump to.
    EXPECT_EQ(c2.SeekToEnd(), 0);
    EXPECT_EQ(lastPlay(), "");
    std::vector<int32_t> many(150, 1);
    c2.PlayTrack(many.data(), 150, 0);
    // 99 is the highest track number a CD can have.
    EXPECT_EQ(c2.Count, 99);
}

TEST_F(TMCITest, CdDoorAndQueries) {
    TMCICDAudio cd(nullptr);
    cd.Open(nullptr, 0);
    struct Case {
        const char* mode;
        bool fails;
        const char* sent;
    };
    // A drive reporting "Not Ready" is taken to have its door open, so toggling closes it. Another
    // mode, or a query that fails, leads to opening it.
    const Case cases[] = {{"Not Ready", false, "set  cda#1 door closed wait"},
                          {"stopped", false, "set  cda#1 door open wait"},
                          {"", true, "set  cda#1 door open wait"}};
    for (const auto& c : cases) {
        // Failures from one row must not reach the next.
        rec.failures.clear();
        rec.replies["status  cda#1 mode wait"] = c.mode;
        if (c.fails) rec.failures["status  cda#1 mode wait"] = plat::MCIERR_HARDWARE;
        cd.ToggleDoor();
        EXPECT_EQ(rec.sent.back(), c.sent) << c.mode;
    }
    rec.failures.clear();
    rec.replies["status  cda#1 number of tracks wait"] = "3";
    EXPECT_EQ(cd.GetNumberOfTracks(), 3);
    rec.replies["status  cda#1 media present wait"] = "TRUE";
    EXPECT_TRUE(cd.IsMediaPresent());
    rec.replies["status  cda#1 length track 2 wait"] = "03:25:10";
    uint32_t tmsf = 0;
    EXPECT_EQ(cd.GetTrackText(2, &tmsf), " Track 02 - 03:25:10");
    // Packed from the low byte up as track, minute, second, frame: 2, 3, 25 (0x19) and 10 (0x0A)
    // give 0x0A190302.
    EXPECT_EQ(tmsf, 0x0A190302u);
    // Closed: every CD operation answers 0.
    TMCICDAudio closed(nullptr);
    const int32_t one[] = {1};
    EXPECT_EQ(closed.PlayTrack(one, 1, 0), 0);
    EXPECT_EQ(closed.SeekToStart(), 0);
    EXPECT_EQ(closed.ToggleDoor(), 0);
}

}  // namespace
