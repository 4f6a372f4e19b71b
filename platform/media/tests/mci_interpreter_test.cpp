/*
 * Drives the MCI command interpreter end to end against fake devices that play nothing. The
 * fixture registers a video-like and a CD-like type, Send passes a command string through
 * MciSendString, and the devices write the calls that reach them into g_log, in milliseconds.
 * Tests compare that log, the reply text and the error code. Notifications arrive as posted
 * messages and are gathered by Notes. The interpreter's devices and types outlive a single test,
 * so TearDown must close and unregister them.
 */
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

#include "TestEnv.h"
#include "fs/Path.h"
#include "media/Mci.h"
#include "media/MciDevice.h"
#include "sys/PostedEvent.h"

using namespace plat;

namespace {

// Records what the interpreter asks of a device; ends a play when told to.
struct FakeLog {
    std::vector<std::string> calls;
    // The device built last, or null once it is gone; tests use it to end a play by hand. The
    // inline "class" also declares FakeDevice, which is defined further down.
    class FakeDevice* last = nullptr;
    MciOpenRequest lastRequest;
};
FakeLog g_log;

// Two devices in one, chosen by cd_: a 10-second film at 10 frames a second with a window, or a
// 9-second disc with tracks and a door but no frame rate. Time never advances by itself: the
// position changes only in Play, Seek and ReachEnd, which keeps the tests free of timing.
class FakeDevice : public MciBackend {
public:
    explicit FakeDevice(bool cd) : cd_(cd) { g_log.last = this; }
    ~FakeDevice() override {
        // With several devices open, closing an older one must not clear the pointer to a newer
        // one.
        if (g_log.last == this) g_log.last = nullptr;
    }
    uint64_t LengthMs() const override { return cd_ ? 9000 : 10000; }
    uint64_t PositionMs() const override { return pos_; }
    bool Play(uint64_t from, uint64_t to) override {
        g_log.calls.push_back("play " + std::to_string(from) + "-" + std::to_string(to));
        pos_ = from;
        to_ = to;
        // An empty range has nothing to wait for, so it ends before Play returns.
        if (from == to) Ended();
        return true;
    }
    void Stop() override { g_log.calls.push_back("stop"); }
    bool Seek(uint64_t ms) override {
        g_log.calls.push_back("seek " + std::to_string(ms));
        pos_ = ms;
        return true;
    }
    bool Pause() override {
        g_log.calls.push_back("pause");
        return true;
    }
    bool Resume() override {
        g_log.calls.push_back("resume");
        return true;
    }
    double FramesPerSecond() const override { return cd_ ? 0 : 10; }
    std::vector<MciTrackSpan> Tracks() const override {
        if (!cd_) return {};
        // Start and length of each track in milliseconds; the third ends at 5000 + 4000 = 9000,
        // which matches LengthMs.
        return {{0, 2000}, {2000, 3000}, {5000, 4000}};
    }
    std::optional<std::string> StatusItem(const std::string& item) const override {
        if (item == "division type") return std::string("PPQN");
        // Items the device does not know yield nullopt, which the status test expects to surface
        // as an unrecognized keyword.
        return std::nullopt;
    }
    bool Ready() const override { return !doorOpen_; }
    bool SetDoor(bool open) override {
        doorOpen_ = open;
        return cd_;
    }
    bool HasWindow() const override { return !cd_; }
    bool SetWindow(QWidget* w) override {
        window_ = w;
        g_log.calls.push_back(w ? "window" : "window default");
        return true;
    }
    QWidget* Window() const override { return window_; }
    bool SetWindowState(MciWindowState s) override {
        g_log.calls.push_back("state " + std::to_string(int(s)));
        return true;
    }
    bool PutRect(MciRect r, const QRect& q) override {
        g_log.calls.push_back("put " + std::to_string(int(r)) + " " + std::to_string(q.x()) + "," +
                              std::to_string(q.y()) + "," + std::to_string(q.width()) + "," + std::to_string(q.height()));
        return true;
    }
    std::optional<QRect> WhereRect(MciRect) const override { return QRect(0, 0, 320, 240); }
    bool UpdatePaint(QPainter*) override {
        g_log.calls.push_back("paint");
        return true;
    }
    bool SetAudio(bool on) override {
        g_log.calls.push_back(on ? "audio on" : "audio off");
        return true;
    }

    // Stands in for the passing of time: jumps to the end of the last range played and reports the
    // end as a real device would. Call it while a play is under way.
    void ReachEnd() {
        pos_ = to_;
        Ended();
    }

private:
    bool cd_;
    uint64_t pos_ = 0, to_ = 0;
    bool doorOpen_ = false;
    QWidget* window_ = nullptr;
};

// Keeps the two parameters of each MM_MCINOTIFY message, the outcome and the device id, in order
// of arrival. The target's callback captures this, so the object must stay where it was built.
struct Notes {
    std::vector<std::pair<uintptr_t, intptr_t>> got;
    MessageTarget target{[this](uint32_t msg, uintptr_t w, intptr_t l) {
        if (msg == MM_MCINOTIFY) got.push_back({w, l});
    }};
    // Delivers the messages still queued, then hands over the list and leaves it empty, so each
    // call returns just what came since the one before.
    std::vector<std::pair<uintptr_t, intptr_t>> Take() {
        QCoreApplication::sendPostedEvents();
        return std::exchange(got, {});
    }
};

class MciInterpreter : public ::testing::Test {
protected:
    void SetUp() override {
        g_log = {};
        // The .fak extension leads to this type when a command names none. The formats listed are
        // those "set time format" accepts, and the first is in force after an open.
        RegisterMciDeviceType({"fakevideo",
                               [](const MciOpenRequest& r, uint32_t*) -> std::unique_ptr<MciBackend> {
                                   g_log.lastRequest = r;
                                   return std::make_unique<FakeDevice>(false);
                               },
                               {".fak"},
                               true,
                               {"frames", "milliseconds"}});
        // No extensions and no file: this type is opened by its name, and a file name given with
        // it is an error.
        RegisterMciDeviceType({"fakecd",
                               [](const MciOpenRequest& r, uint32_t*) -> std::unique_ptr<MciBackend> {
                                   g_log.lastRequest = r;
                                   return std::make_unique<FakeDevice>(true);
                               },
                               {},
                               false,
                               {"msf", "tmsf", "milliseconds"}});
        dir_ = testenv::MakeDir("mci");
        testenv::WriteFile("mci/clip.fak", "x");
        testenv::WriteFile("mci/my notify clip.fak", "x");
        clip_ = ToWindowsPath(dir_ / "clip.fak");
    }
    void TearDown() override {
        // Closing comes first, while the types are still registered; a device left open would also
        // keep its alias taken for the next test.
        MciCloseAll();
        UnregisterMciDeviceType("fakevideo");
        UnregisterMciDeviceType("fakecd");
    }
    // Without err, a failing command fails the test and shows its text; with err, the caller
    // judges the code. Notifications go to notes_ in both cases.
    std::string Send(const std::string& cmd, uint32_t* err = nullptr) {
        std::string reply;
        const uint32_t e = MciSendString(cmd, &reply, &notes_.target);
        if (err) *err = e;
        else EXPECT_EQ(e, 0u) << cmd << ": " << MciErrorText(e);
        return reply;
    }
    uint32_t Error(const std::string& cmd) {
        uint32_t e = 0;
        Send(cmd, &e);
        return e;
    }

    std::filesystem::path dir_;
    std::string clip_;
    Notes notes_;
};

TEST_F(MciInterpreter, OpenChoosesTheTypeAndAnswersTheDeviceId) {
    const std::string id = Send("open \"" + clip_ + "\" alias v1 wait");
    EXPECT_NE(std::stoul(id), 0u);
    EXPECT_EQ(g_log.lastRequest.type, "fakevideo");
    EXPECT_EQ(g_log.lastRequest.file, dir_ / "clip.fak");
    EXPECT_EQ(Send("info v1 product"), "fakevideo");
    // Aliases ignore case: V1 finds v1 here, and opening a second V1 below is a duplicate.
    EXPECT_EQ(Send("status V1 time format"), "frames");
    const std::string id2 = Send("open \"" + clip_ + "\" type fakevideo alias v2");
    EXPECT_NE(id, id2);
    EXPECT_EQ(Error("open \"" + clip_ + "\" alias V1"), MCIERR_DUPLICATE_ALIAS);
}

TEST_F(MciInterpreter, OpenErrors) {
    struct Case {
        std::string command;
        uint32_t error;
    };
    const std::string missing = ToWindowsPath(dir_ / "none.fak");
    // Something other than a file at the path: said as such, never "not found".
    std::filesystem::remove(dir_ / "pipe.fak");
    // mkfifo fails on a path that exists, hence the removal before it; create_directory accepts an
    // existing folder.
    ASSERT_EQ(mkfifo((dir_ / "pipe.fak").c_str(), 0600), 0);
    std::filesystem::create_directory(dir_ / "ordner.fak");
    // The .xyz file does not exist either, yet the unknown extension is what gets reported: the
    // type is settled before the file is looked for.
    const Case cases[] = {
        {"open \"" + missing + "\" alias a", MCIERR_FILE_NOT_FOUND},
        {"open \"" + ToWindowsPath(dir_ / "pipe.fak") + "\" alias a", MCIERR_NOT_REGULAR_FILE},
        {"open \"" + ToWindowsPath(dir_ / "ordner.fak") + "\" alias a", MCIERR_NOT_REGULAR_FILE},
        {"open \"" + clip_ + ".xyz\" alias a", MCIERR_EXTENSION_NOT_FOUND},
        {"open \"" + clip_ + "\" type nosuchtype alias a", MCIERR_INVALID_DEVICE_NAME},
        {"open \"" + clip_ + "\" alias", MCIERR_MISSING_PARAMETER},
        {"open \"" + clip_ + "\" alias a bogus", MCIERR_UNRECOGNIZED_KEYWORD},
        {"open fakevideo alias a", MCIERR_FILENAME_REQUIRED},
        {"open \"" + clip_ + "\" type fakecd alias a", MCIERR_NO_ELEMENT_ALLOWED},
        {"open", MCIERR_MISSING_DEVICE_NAME},
        {"frobnicate a", MCIERR_UNRECOGNIZED_COMMAND},
        {"play nobody", MCIERR_INVALID_DEVICE_NAME},
    };
    for (const auto& c : cases) EXPECT_EQ(Error(c.command), c.error) << c.command;
}

TEST_F(MciInterpreter, AQuotedNameWithBlanksAndNotifyOpensThatFile) {
    const std::string path = ToWindowsPath(dir_ / "my notify clip.fak");
    Send("open \"" + path + "\" alias a wait");
    EXPECT_EQ(g_log.lastRequest.file, dir_ / "my notify clip.fak");
    EXPECT_TRUE(notes_.Take().empty());  // the word inside the quotes is no flag
    EXPECT_EQ(Send("info a file"), path);
}

TEST_F(MciInterpreter, PlayRangesInTimeFormats) {
    Send("open \"" + clip_ + "\" alias v");
    struct Case {
        const char* format;
        const char* command;
        const char* call;
        uint32_t error;
    };
    // The device sees milliseconds whatever the format: at 10 frames a second, frames 5 to 20
    // become 500-2000. A missing end means the full length, 10000, and 10001 is already out of
    // range.
    const Case cases[] = {
        {"frames", "play v from 5 to 20", "play 500-2000", 0},
        {"frames", "play v from 0", "play 0-10000", 0},
        {"milliseconds", "play v from 250 to 260", "play 250-260", 0},
        {"ms", "play v to 10001", nullptr, MCIERR_OUTOFRANGE},
        {"ms", "play v from 300 to 200", nullptr, MCIERR_OUTOFRANGE},
        {"ms", "play v from x", nullptr, MCIERR_BAD_INTEGER},
        {"ms", "play v from", nullptr, MCIERR_MISSING_PARAMETER},
        {"ms", "play v backwards", nullptr, MCIERR_UNRECOGNIZED_KEYWORD},
    };
    for (const auto& c : cases) {
        Send(std::string("set v time format ") + c.format);
        // Cleared after the format is set, so that back() can only come from the command under
        // test.
        g_log.calls.clear();
        EXPECT_EQ(Error(c.command), c.error) << c.command;
        if (c.call) {
            ASSERT_FALSE(g_log.calls.empty()) << c.command;
            EXPECT_EQ(g_log.calls.back(), c.call) << c.command;
        }
        // Comes after the check, because Stop() adds a log entry of its own and would replace the
        // play as the last one.
        Send("stop v");
    }
    // A format the interpreter can parse is still refused when the type does not list it.
    EXPECT_EQ(Error("set v time format tmsf"), MCIERR_BAD_TIME_FORMAT);
}

TEST_F(MciInterpreter, StatusRepliesInTheCurrentFormat) {
    Send("open \"" + clip_ + "\" alias v");
    EXPECT_EQ(Send("status v length"), "100");  // frames at 10 per second
    // Frame 37 is sent as 3700 ms, then read back as 37 in frames and 3700 in milliseconds, so
    // both directions of the conversion are covered.
    Send("seek v to 37");
    EXPECT_EQ(Send("status v position"), "37");
    Send("set v time format milliseconds");
    EXPECT_EQ(Send("status v position"), "3700");
    EXPECT_EQ(Send("status v mode"), "stopped");
    EXPECT_EQ(Send("status v division type"), "PPQN");
    EXPECT_EQ(Error("status v colour"), MCIERR_UNRECOGNIZED_KEYWORD);
    EXPECT_EQ(Send("where v source"), "0 0 320 240");
    EXPECT_EQ(Send("status v ready"), "true");
    Send("play v");
    EXPECT_EQ(Send("status v mode"), "playing");
    Send("pause v");
    EXPECT_EQ(Send("status v mode"), "paused");
    Send("resume v");
    EXPECT_EQ(Send("status v mode"), "playing");
    // A seek during a play leaves the device stopped, not playing on from the new place.
    Send("seek v to start");
    EXPECT_EQ(Send("status v mode"), "stopped");
}

TEST_F(MciInterpreter, CdPositionsInTmsfAndMsf) {
    Send("open fakecd alias cd shareable wait");
    EXPECT_EQ(Send("status cd time format"), "msf");
    EXPECT_EQ(Send("status cd number of tracks"), "3");
    Send("set cd time format tmsf");
    // Lengths are given as minutes, seconds and frames even under tmsf: track 2 lasts 3000 ms,
    // hence 00:03:00.
    EXPECT_EQ(Send("status cd length track 2"), "00:03:00");
    EXPECT_EQ(Send("status cd length"), "00:09:00");
    // Tracks count from 1, so with three of them both 0 and 4 are out of range.
    EXPECT_EQ(Error("status cd length track 4"), MCIERR_OUTOFRANGE);
    EXPECT_EQ(Error("status cd length track 0"), MCIERR_OUTOFRANGE);
    g_log.calls.clear();
    // A track position without an end plays that track only.
    Send("play cd from 02:00:00:00 notify");
    // Track 2 starts at 2000 and lasts 3000, so the play ends at 5000, where track 3 begins.
    EXPECT_EQ(g_log.calls.back(), "play 2000-5000");
    EXPECT_EQ(Send("status cd position"), "02:00:00:00");
    EXPECT_EQ(Send("status cd current track"), "2");
    Send("play cd from 3 to 03:00:02:00");  // packed integer track 3
    // A bare 3 has the track in its lowest byte and zeros for the rest, so it means the start of
    // track 3, 5000; two seconds into that track is 7000.
    EXPECT_EQ(g_log.calls.back(), "play 5000-7000");
    EXPECT_EQ(Error("play cd from 04:00:00:00"), MCIERR_OUTOFRANGE);
    Send("set cd time format msf");
    Send("seek cd to 00:01:15");
    // A second has 75 CD frames: 15 of them are 200 ms, which added to 1 second gives 1200.
    EXPECT_EQ(g_log.calls.back(), "seek 1200");
    EXPECT_EQ(Send("status cd position"), "00:01:15");
    Send("set cd door open");
    // The open door makes Ready() false, which overrides the mode and blocks a play until the door
    // is closed.
    EXPECT_EQ(Send("status cd mode"), "not ready");
    EXPECT_EQ(Error("play cd"), MCIERR_DEVICE_NOT_READY);
    Send("set cd door closed");
    EXPECT_EQ(Send("status cd mode"), "stopped");
    // The fake would answer WhereRect for a disc too; the refusal rests on HasWindow() being
    // false.
    EXPECT_EQ(Error("where cd source"), MCIERR_UNSUPPORTED_FUNCTION);
}

TEST_F(MciInterpreter, NotificationsCarryTheDeviceIdAndTheirOutcome) {
    // The id that open replies with is the one each notification carries as its second value.
    const auto id = intptr_t(std::stoul(Send("open \"" + clip_ + "\" alias v")));
    Send("play v notify");
    // Starting a play must not notify yet; the message waits for the end.
    EXPECT_TRUE(notes_.Take().empty());
    g_log.last->ReachEnd();
    EXPECT_EQ(notes_.Take(), (std::vector<std::pair<uintptr_t, intptr_t>>{{MCI_NOTIFY_SUCCESSFUL, id}}));
    EXPECT_EQ(Send("status v mode"), "stopped");

    Send("play v from 0 notify");
    Send("play v from 10 notify");  // the second takes over
    Send("stop v");                 // and is aborted
    // Order matters: the first play is superseded when the second starts, and the second is
    // aborted by the later stop. Each notify request gets exactly one outcome.
    EXPECT_EQ(notes_.Take(), (std::vector<std::pair<uintptr_t, intptr_t>>{{MCI_NOTIFY_SUPERSEDED, id},
                                                                          {MCI_NOTIFY_ABORTED, id}}));
    // A pause keeps the notification; the end after resume reports it.
    Send("play v notify");
    Send("pause v");
    Send("resume v");
    g_log.last->ReachEnd();
    EXPECT_EQ(notes_.Take(), (std::vector<std::pair<uintptr_t, intptr_t>>{{MCI_NOTIFY_SUCCESSFUL, id}}));
    // Commands that finish at once notify at once.
    Send("seek v to end notify");
    EXPECT_EQ(notes_.Take(), (std::vector<std::pair<uintptr_t, intptr_t>>{{MCI_NOTIFY_SUCCESSFUL, id}}));
    Send("play v from 0 notify");
    Send("close v");
    // Closing during a play must still answer the pending request, although the device is going
    // away.
    EXPECT_EQ(notes_.Take(), (std::vector<std::pair<uintptr_t, intptr_t>>{{MCI_NOTIFY_ABORTED, id}}));
}

TEST_F(MciInterpreter, WindowsAndPaintByHandle) {
    Send("open \"" + clip_ + "\" alias v");
    QWidget w;
    const uint32_t h = WindowHandleOf(&w);
    g_log.calls.clear();
    Send("window v handle " + std::to_string(h) + " wait");
    EXPECT_EQ(Send("status v window handle"), std::to_string(h));
    Send("window v handle default");
    // A number that belongs to no window is turned down before the device is asked, so it leaves
    // no entry in the log.
    EXPECT_EQ(Error("window v handle 999999"), MCIERR_NO_WINDOW);
    Send("window v state hide");
    EXPECT_EQ(Error("window v state maximized"), MCIERR_BAD_CONSTANT);
    Send("put v destination at 1 2 30 40");
    EXPECT_EQ(Error("put v destination at 1 2 30"), MCIERR_MISSING_PARAMETER);
    Send("set v audio all off");
    QImage img(4, 4, QImage::Format_RGB32);
    QPainter p(&img);
    Send("update v paint hdc " + std::to_string(DcHandleOf(&p)) + " wait");
    // The handle is dropped while the painter still exists; p is a local and dies at the end of
    // the test.
    ForgetDcHandle(&p);
    // The exact list also proves that the three refused commands never reached the device: the bad
    // handle, the unknown state and the rectangle with three numbers.
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"window", "window default", "state 0", "put 1 1,2,30,40",
                                                     "audio off", "paint"}));
}

TEST_F(MciInterpreter, StepMovesByFrames) {
    Send("open \"" + clip_ + "\" alias v");
    Send("seek v to 10");
    Send("step v by 5");
    EXPECT_EQ(Send("status v position"), "15");
    // 15 - 20 would fall below zero; the position stops at 0 instead of wrapping round as an
    // unsigned value.
    Send("step v by 20 reverse");
    EXPECT_EQ(Send("status v position"), "0");
    // Without "by" the step is a single frame.
    Send("step v");
    EXPECT_EQ(Send("status v position"), "1");
}

TEST_F(MciInterpreter, ReplyBufferIsCutAndReported) {
    Send("open \"" + clip_ + "\" alias v");
    char small[3];
    // "100" needs four bytes with its terminator. Three hold "10", still terminated, and the error
    // tells the caller that the text was cut.
    EXPECT_EQ(MciSendString("status v length", small, sizeof small, nullptr), MCIERR_PARAM_OVERFLOW);
    EXPECT_STREQ(small, "10");
    char big[16];
    EXPECT_EQ(MciSendString("status v length", big, sizeof big, nullptr), 0u);
    EXPECT_STREQ(big, "100");
    EXPECT_EQ(MciSendString("status v bogus", big, sizeof big, nullptr), MCIERR_UNRECOGNIZED_KEYWORD);
    // The "100" of the call before must not survive a failed command.
    EXPECT_STREQ(big, "");
}

TEST_F(MciInterpreter, CloseAllAndReopen) {
    Send("open \"" + clip_ + "\" alias a");
    Send("open fakecd alias b");
    Send("close all");
    EXPECT_EQ(Error("status a mode"), MCIERR_INVALID_DEVICE_NAME);
    // Send expects success here, which shows that "close all" has freed the alias.
    Send("open \"" + clip_ + "\" alias a");
}

}  // namespace
