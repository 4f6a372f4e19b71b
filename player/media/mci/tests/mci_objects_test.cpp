/*
 * Drives the video, sound and CD objects and checks the MCI command strings they send, the device
 * state they end in and the play-ended events they post. No real device takes part: TMciRecorder
 * answers by exact command text, failures before replies, and TRecordingHost collects the posts.
 * Notifications do not arrive by themselves, so tests call EvMciNotify by hand. Creating an object
 * already opens its device, so a failing open must be scripted beforehand, and Take() afterwards
 * drops the opening commands.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>

#include "core/BookEvent.h"
#include "core/DrawInfo.h"
#include "core/ObjectKind.h"
#include "core/PlayerServices.h"
#include "gdi/Gdi.h"
#include "media/Mci.h"
#include "media/mci/MCIObjects.h"
#include "media/mci/MediaAssets.h"
#include "media/mci/MediaKinds.h"
#include "media_fakes.h"
#include "fs/Path.h"
#include "sys/MessageBox.h"
#include "TestEnv.h"

namespace {

// Type -1 leaves the choice of device to the object. The id is 3000 plus the kind, and the
// rectangle is 200 x 150; kinds other than video and sound go to the CD factory. The record is
// handed over and not deleted here.
std::unique_ptr<TMCIObject> Make(int16_t kind, const std::string& file, int16_t type = -1, int16_t mediaFlags = 0x10,
                                 int32_t style = kStyleDefault) {
    auto* d = new TMCIData;
    d->FileName = file;
    d->DeviceType = type;
    d->MediaFlags = mediaFlags;
    TObjectInfo info = MediaInfo(kind, 3000 + kind, {10, 20, 210, 170}, style);
    TObjectElement* o = kind == ObjectKind::Video   ? CreateMCIVideoObject(nullptr, info, d)
                        : kind == ObjectKind::Sound ? CreateMCISoundObject(nullptr, info, d)
                                    : CreateMCICDAudioObject(nullptr, info, d);
    return std::unique_ptr<TMCIObject>(static_cast<TMCIObject*>(o));
}

// The recorder resets the alias counters for each test, so the first AVI device is avi#1 again and
// command texts can be written out in full. The sound switch is global and is therefore cleared
// both before and after a test.
class MCIObjects : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterMediaKinds();
        SoundOff() = 0;
    }
    void TearDown() override { SoundOff() = 0; }
    // Counts play-ended posts from the object whose id is in sender, so a test has to set that
    // first and change it when it turns to another object.
    int Events13() const {
        int n = 0;
        for (const auto& m : host.posts) n += m.Kind == BookEvent::PlayEnded && m.Sender == sender && m.Delay == 0 && m.LifeTime == 600000;
        return n;
    }
    TMciRecorder rec;
    TRecordingHost host;
    uint32_t sender = 0;
};

TEST_F(MCIObjects, OpeningChoosesTheDeviceByExtensionAndStoresIt) {
    auto o = Make(ObjectKind::Sound, "C:\\Ton.WAV");
    EXPECT_EQ(o->GetMCIData()->DeviceType, kMciWave);
    ASSERT_TRUE(o->Device);
    EXPECT_STREQ(o->Device->GetDeviceType(), "waveaudio");
    const auto sent = rec.Take();
    ASSERT_GE(sent.size(), 1u);
    // The alias carries a blank on either side, hence the two blanks before wait. Keys in replies
    // and failures need the same spacing; otherwise the recorder reports success with an empty
    // reply.
    EXPECT_EQ(sent[0], "open \"C:\\Ton.WAV\" alias wav#1  wait");
    // Factories of sound and CD objects take the symbol's size.
    EXPECT_EQ(o->Info.Geometry.Rect, (TRect{10, 20, 43, 54}));
    // The symbol follows the chosen type.
    QImage page(100, 100, QImage::Format_RGB32);
    plat::TDC dc(page);
    TObjectDrawInfo info;
    info.Dc = &dc;
    o->Paint(info);
    // Both sides are converted because QImage's comparison fails for different formats even when
    // the pixels look alike.
    EXPECT_EQ(static_cast<TMCISoundObject*>(o.get())->Symbol().convertToFormat(QImage::Format_RGB32),
              DrawMediaSymbol(IDB_WAVE_SYMBOL).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(page.pixelColor(10, 20), QColor(0, 0, 0));  // the symbol's frame at the object's corner

    auto v = Make(ObjectKind::Video, "C:\\FILM.MPG");
    EXPECT_EQ(v->GetMCIData()->DeviceType, kMciMpeg);
    EXPECT_EQ(v->Info.Geometry.Rect, (TRect{10, 20, 210, 170}));  // video keeps its rectangle
    EXPECT_EQ(v->Name, "Video-Objekt");
    // The video has a window of its own, while the sound object is painted on the page and has
    // handle 0.
    EXPECT_NE(v->GetHandle(), 0u);
    EXPECT_EQ(o->GetHandle(), 0u);
}

TEST_F(MCIObjects, WithoutADeviceEveryCommandDoesNothingAndPlayEndsAtOnce) {
    auto o = Make(ObjectKind::Sound, "C:\\Ton.mp3");
    sender = uint32_t(o->Id());
    EXPECT_FALSE(o->Device);
    EXPECT_EQ(o->GetMCIData()->DeviceType, -1);
    rec.Take();
    for (int c = -1; c <= 8; ++c) o->MediaCommand(TMediaCommand(c), 5);
    EXPECT_TRUE(rec.Take().empty());
    EXPECT_EQ(o->GetLength(), 0);
    EXPECT_EQ(o->GetPosition(), 0);
    // Play and resume end at once, so that no action waits for them.
    EXPECT_EQ(Events13(), 2);
    // The total rules out posts that Events13 would have filtered away.
    EXPECT_EQ(host.posts.size(), 2u);
}

TEST_F(MCIObjects, MediaCommandTable) {
    auto v = Make(ObjectKind::Video, "C:\\V.AVI");
    sender = uint32_t(v->Id());
    // Pause and Resume work in milliseconds: they ask for the current format, switch, do their
    // work and put the old format back, here frames.
    rec.replies["status  avi#1 time format wait"] = "frames";
    rec.replies["status avi#1 position wait"] = "1500";
    rec.Take();
    struct Case {
        TMediaCommand command;
        int32_t param;
        std::vector<std::string> sent;
        int state;
    };
    // The rows share one device, so each starts in the state the row before it left, and
    // reordering them changes the expected commands. SeekPlay shows this: on a stopped device it
    // just seeks, on a playing one it stops, seeks and plays again. Its -1 is sent as an unsigned
    // number, 4294967295.
    const Case cases[] = {
        {TMediaCommand::SeekPlay, 500, {"seek  avi#1  to 500 wait"}, kMciReady},  // stopped: only seek
        {TMediaCommand::Play, 0, {"seek  avi#1 to start wait", "play  avi#1  notify"}, kMciPlaying},
        {TMediaCommand::SeekPlay, -1, {"stop  avi#1 ", "seek  avi#1  to 4294967295 wait", "play  avi#1  notify"}, kMciPlaying},
        {TMediaCommand::Pause, 0,
         {"status  avi#1 time format wait", "set  avi#1 time format milliseconds wait", "status avi#1 position wait",
          "stop avi#1  wait", "set  avi#1 time format frames wait"},
         kMciPaused},
        {TMediaCommand::Resume, 0,
         {"status  avi#1 time format wait", "set  avi#1 time format milliseconds wait", "play  avi#1 from 1500 notify",
          "set  avi#1 time format frames wait"},
         kMciPlaying},
        {TMediaCommand::Stop, 0, {"stop  avi#1  wait"}, kMciReady},
        {TMediaCommand::ToStart, 0, {"seek  avi#1 to start wait"}, kMciReady},
        {TMediaCommand::ToEnd, 0, {"seek  avi#1 to end wait"}, kMciReady},
        {TMediaCommand::Eject, 0, {}, kMciReady},  // no door on a video
        {TMediaCommand(8), 0, {}, kMciReady},
    };
    int i = 0;
    for (const auto& c : cases) {
        v->MediaCommand(c.command, c.param);
        EXPECT_EQ(rec.Take(), c.sent) << "case " << i;
        EXPECT_EQ(v->Device->State, c.state) << "case " << i;
        ++i;
    }
    // Stop posts nothing itself; the end is posted when a notification arrives, and none is
    // delivered here.
    EXPECT_EQ(Events13(), 0);
}

TEST_F(MCIObjects, SoundOffRefusesPlayAndReleasesWaitingActions) {
    auto v = Make(ObjectKind::Video, "C:\\V.AVI");
    sender = uint32_t(v->Id());
    rec.Take();
    SoundOff() = 1;
    v->MediaCommand(TMediaCommand::Play, 0);
    v->MediaCommand(TMediaCommand::Resume, 0);
    EXPECT_TRUE(rec.Take().empty());
    // A refused Play or Resume still posts the end, or an action waiting for it would never go on.
    EXPECT_EQ(Events13(), 2);
    v->MediaCommand(TMediaCommand::Stop, 0);  // other commands still go
    EXPECT_EQ(v->Device->State, kMciReady);
    host.bookOpen = false;
    v->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_EQ(Events13(), 2);  // no book, no event
}

TEST_F(MCIObjects, EndOfPlayAndRepeat) {
    auto s = Make(ObjectKind::Sound, "C:\\T.WAV", -1, 0x14);  // repeat on
    sender = uint32_t(s->Id());
    // Make has already used wav#1, so the device opened by SetData is wav#2. The reply becomes its
    // device id, which the notifications below carry.
    rec.replies["open \"C:\\T.WAV\" alias wav#2  wait"] = "4";
    // Reopen to get the scripted id.
    s->SetData(new TMCIData(*s->GetMCIData()));
    ASSERT_EQ(s->Device->DeviceId, 4u);
    s->MediaCommand(TMediaCommand::Play, 0);
    rec.Take();
    // Repeating: the end restarts and posts nothing.
    s->EvMciNotify(plat::MCI_NOTIFY_SUCCESSFUL, 4);
    // Play sends a seek and a play of its own, so one of the two seeks comes from the handling of
    // the end.
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"seek  wav#2 to start wait", "seek  wav#2 to start wait",
                                                    "play  wav#2  notify"}));
    EXPECT_EQ(Events13(), 0);
    // A stop while playing brings an aborted notification: event 13.
    s->MediaCommand(TMediaCommand::Stop, 0);
    // Repeat is still on, but an aborted play is not restarted.
    s->EvMciNotify(plat::MCI_NOTIFY_ABORTED, 4);
    EXPECT_EQ(Events13(), 1);

    host.posts.clear();
    auto once = Make(ObjectKind::Sound, "C:\\U.WAV");
    sender = uint32_t(once->Id());
    once->MediaCommand(TMediaCommand::Play, 0);
    once->EvMciNotify(plat::MCI_NOTIFY_SUCCESSFUL, once->Device->DeviceId);
    EXPECT_EQ(Events13(), 1);
    EXPECT_EQ(once->Device->State, kMciReady);
}

TEST_F(MCIObjects, FailingPlayPostsTheEnd) {
    auto s = Make(ObjectKind::Sound, "C:\\T.WAV");
    sender = uint32_t(s->Id());
    rec.failures["play  wav#1  notify"] = plat::MCIERR_HARDWARE;
    s->MediaCommand(TMediaCommand::Play, 0);
    // The play command itself failed, so no notification will follow and the end has to be posted
    // at once.
    EXPECT_EQ(Events13(), 1);
    EXPECT_EQ(s->Device->State, kMciReady);

    // A CD without a drive: its open failed, its list does not play.
    host.posts.clear();
    // Has to be set before Make, because the factory opens the drive. The object then keeps a
    // device in the closed state, and Play must still post its end.
    rec.failures["open cdaudio alias cda#1 shareable wait"] = plat::MCIERR_HARDWARE;
    auto cd = Make(ObjectKind::CDAudio, "", kMciCdAudio);
    sender = uint32_t(cd->Id());
    ASSERT_TRUE(cd->Device);
    EXPECT_EQ(cd->Device->State, kMciClosed);
    cd->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_EQ(Events13(), 1);
}

TEST_F(MCIObjects, LengthAndPositionInTheKindsUnits) {
    auto v = Make(ObjectKind::Video, "C:\\V.AVI");
    rec.replies["status  avi#1 length wait"] = "40";
    rec.Take();
    EXPECT_EQ(v->GetLength(), 40);
    const auto sent = rec.Take();
    EXPECT_EQ(sent.back(), "set  avi#1 time format frames wait");  // stays in frames
    rec.replies["status avi#1 position wait"] = "17";
    EXPECT_EQ(v->GetPosition(), 17);
    // Failures are looked up before replies, so this overrides the 17 above; a failed query gives
    // 0.
    rec.failures["status avi#1 position wait"] = plat::MCIERR_HARDWARE;
    EXPECT_EQ(v->GetPosition(), 0);

    auto s = Make(ObjectKind::Sound, "C:\\T.WAV");
    rec.replies["status  wav#1 length wait"] = "2500";
    EXPECT_EQ(s->GetLength(), 2500);
    // A video object on a wave device keeps milliseconds, the unit of its position.
    auto vw = Make(ObjectKind::Video, "C:\\T.WAV");
    // The sound object above took wav#1, so this video's device is wav#2.
    rec.replies["status  wav#2 length wait"] = "1200";
    rec.Take();
    EXPECT_EQ(vw->GetLength(), 1200);
    for (const std::string& c : rec.Take()) EXPECT_EQ(c.find("frames"), std::string::npos) << c;

    auto cd = Make(ObjectKind::CDAudio, "", -1);
    EXPECT_EQ(cd->GetMCIData()->DeviceType, kMciCdAudio);
    rec.replies["status  cda#1 number of tracks wait"] = "12";
    EXPECT_EQ(cd->GetLength(), 12);
    // The reply gives track, minute, second and frame; the position is the track alone, 3, to
    // match a length counted in tracks.
    rec.replies["status cda#1 position wait"] = "03:01:02:03";
    EXPECT_EQ(cd->GetPosition(), 3);
    EXPECT_EQ(cd->GetFileCount(), 0);
    bool flag = false;
    std::string path;
    EXPECT_FALSE(cd->GetFile(0, flag, path));
    EXPECT_EQ(v->GetFileCount(), 1);
    EXPECT_TRUE(v->GetFile(0, flag, path));
    EXPECT_EQ(path, "C:\\V.AVI");
    EXPECT_TRUE(flag);  // 0x1000 of the record's flags
}

TEST_F(MCIObjects, CdObjectPlaysItsTrackList) {
    auto* d = new TMCIData;
    d->DeviceType = kMciCdAudio;
    d->TrackCount = 2;
    // Play starts with the first entry of the list, not the lowest track: 03:00:00:00 is the
    // beginning of track 3.
    d->Tracks[0] = 3;
    d->Tracks[1] = 1;
    TObjectInfo info = MediaInfo(ObjectKind::CDAudio, 3005, {0, 0, 100, 100});
    std::unique_ptr<TMCIObject> cd(static_cast<TMCIObject*>(CreateMCICDAudioObject(nullptr, info, d)));
    rec.replies["status  cda#1 time format wait"] = "msf";
    rec.Take();
    cd->MediaCommand(TMediaCommand::Play, 0);
    const auto sent = rec.Take();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "play  cda#1  from 03:00:00:00 notify"), sent.end());
    // A video or sound record of type 6 makes no device.
    auto s = Make(ObjectKind::Sound, "", kMciCdAudio);
    EXPECT_FALSE(s->Device);
}

TEST_F(MCIObjects, SetContentOpensTheNewFileAndTakesItsSize) {
    auto v = Make(ObjectKind::Video, "C:\\A.AVI", -1, 0x10, 0x104);  // style 0x80 clear
    // The new file is opened as avi#2, since avi#1 went to the first one. The reply describes a 64
    // x 48 picture, so the rectangle becomes 10 + 64 = 74 by 20 + 48 = 68 with its corner
    // unchanged.
    rec.replies["where  avi#2 source wait"] = "0 0 64 48";
    v->SetContent("C:\\B.AVI");
    EXPECT_EQ(v->GetMCIData()->FileName, "C:\\B.AVI");
    EXPECT_EQ(v->Info.Geometry.Rect, (TRect{10, 20, 74, 68}));
    EXPECT_EQ(v->Device->Alias, " avi#2 ");
    // The type chosen for the first file stays.
    v->SetContent("C:\\C.WAV");
    EXPECT_STREQ(v->Device->GetDeviceType(), "avivideo");
    // Style 0x80 set keeps the rectangle; flag 0x1000 plays at once.
    auto w = Make(ObjectKind::Video, "C:\\A.AVI", -1, 0x10, kStyleDefault | kStylePlayMedia);
    rec.Take();
    w->SetContent("C:\\D.AVI");
    EXPECT_EQ(w->Info.Geometry.Rect, (TRect{10, 20, 210, 170}));
    // Alias numbers run on across objects: the first video used avi#1 to avi#3, and this one
    // opened avi#4 and then avi#5.
    EXPECT_EQ(rec.Take().back(), "play  avi#5  notify");
}

TEST_F(MCIObjects, VideoWindowPaintsGreyWhenTheOpenFailed) {
    rec.failures["open \"C:\\KAPUTT.AVI\" alias avi#1  wait"] = plat::MCIERR_INVALID_FILE;
    auto v = Make(ObjectKind::Video, "C:\\KAPUTT.AVI");
    // A failed open leaves a closed device rather than a null pointer, and the window is still
    // created and has to paint itself.
    ASSERT_TRUE(v->Device);
    EXPECT_EQ(v->Device->State, kMciClosed);
    QWidget* w = v->ChildWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size(), QSize(200, 150));
    EXPECT_EQ(w->grab().toImage().pixelColor(100, 75), QColor(192, 192, 192));
    // A closed device answers nothing.
    rec.Take();
    v->MediaCommand(TMediaCommand::Play, 0);
    EXPECT_TRUE(rec.Take().empty());
}

// A CD object whose drive is missing, polled by its media bar: no command,
// no box, position and length 0.
TEST_F(MCIObjects, ACdWithoutADriveIsNotAsked) {
    int boxes = 0;
    plat::MessageBoxResponder responder([&](const plat::MessageBoxCall&) { return ++boxes, 1; });
    rec.failures["open cdaudio alias cda#1 shareable wait"] = plat::MCIERR_DEVICE_NOT_READY;
    auto cd = Make(ObjectKind::CDAudio, "", kMciCdAudio);
    ASSERT_TRUE(cd->Device);
    // With reporting on, a failed command could bring a box, so the test would notice a poll that
    // still asked the drive.
    cd->Device->ReportErrors = 1;
    rec.Take();
    for (int poll = 0; poll < 3; ++poll) {
        EXPECT_EQ(cd->GetPosition(), 0);
        EXPECT_EQ(cd->GetLength(), 0);
    }
    cd->MediaCommand(TMediaCommand::SeekPlay, 5);
    EXPECT_EQ(rec.Take(), std::vector<std::string>{});
    EXPECT_EQ(boxes, 0);
}

TEST_F(MCIObjects, OpenErrorsOfAPageBeingBuiltShowOnceItIsPainted) {
    std::vector<std::string> boxes;
    plat::MessageBoxResponder responder([&](const plat::MessageBoxCall& c) {
        boxes.push_back(c.caption + ": " + c.text);
        return 1;
    });
    const std::string error =
        "MCI: " + plat::MciErrorText(plat::MCIERR_INVALID_FILE) + "\n" + plat::ToNativePath("C:\\KAPUTT.AVI").string();
    struct Case {
        bool pagePainted;
        size_t boxesAtOnce;
    };
    // Before the page is painted the box waits as a posted event; afterwards it comes while the
    // object is being created. Either way exactly one must have appeared once the events are sent.
    const Case cases[] = {{false, 0}, {true, 1}};
    int alias = 0;
    for (const auto& c : cases) {
        // The counter runs on through the loop, avi#1 and then avi#2, so the key has to be built
        // anew for each pass.
        rec.failures["open \"C:\\KAPUTT.AVI\" alias avi#" + std::to_string(++alias) + "  wait"] = plat::MCIERR_INVALID_FILE;
        PagePainted() = c.pagePainted;
        boxes.clear();
        auto* d = new TMCIData;
        d->FileName = "C:\\KAPUTT.AVI";
        d->Flags |= kMciReportErrors;
        TObjectInfo info = MediaInfo(ObjectKind::Video, 3002, {10, 20, 210, 170});
        std::unique_ptr<TObjectElement> v(CreateMCIVideoObject(nullptr, info, d));
        EXPECT_EQ(boxes.size(), c.boxesAtOnce) << c.pagePainted;
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(boxes, std::vector<std::string>{error}) << c.pagePainted;
    }
    // The flag is global and would otherwise stay set for the tests that follow.
    PagePainted() = false;
}

// A page with a missing sound and a broken video: its boxes come one after
// the other (a box's own event loop runs the page's posted events), each with
// the device's text and then the file's native path.
TEST_F(MCIObjects, BoxesOfAPageComeOneAfterTheOtherNamingTheirFiles) {
    const auto drive = testenv::MakeDir("mcibox");
    // Maps drive C: to the test directory, from which the expected native paths are built.
    setenv("QMV_DRIVE_C", drive.c_str(), 1);
    std::vector<std::string> boxes;
    int open = 0, mostAtOnce = 0;
    plat::MessageBoxResponder responder([&](const plat::MessageBoxCall& c) {
        boxes.push_back(c.caption + ": " + c.text);
        // If the events sent below opened the second box while this one is up, open would reach 2
        // and the maximum would keep it.
        mostAtOnce = std::max(mostAtOnce, ++open);
        QCoreApplication::sendPostedEvents();
        --open;
        return 1;
    });
    rec.failures["open \"C:\\FEHLT.WAV\" alias wav#1  wait"] = plat::MCIERR_FILE_NOT_FOUND;
    rec.failures["open \"C:\\KAPUTT.AVI\" alias avi#1  wait"] = plat::MCIERR_INVALID_FILE;
    PagePainted() = false;
    // Holds both objects until the end of the test, so they still exist when their posted boxes
    // are shown.
    std::vector<std::unique_ptr<TObjectElement>> page;
    for (const auto& [kind, file] : {std::pair{ObjectKind::Sound, "C:\\FEHLT.WAV"}, {ObjectKind::Video, "C:\\KAPUTT.AVI"}}) {
        auto* d = new TMCIData;
        d->FileName = file;
        d->Flags |= kMciReportErrors;
        TObjectInfo info = MediaInfo(kind, 3000 + kind, {10, 20, 210, 170});
        page.emplace_back(kind == ObjectKind::Sound ? CreateMCISoundObject(nullptr, info, d)
                                                    : CreateMCIVideoObject(nullptr, info, d));
    }
    EXPECT_TRUE(boxes.empty());
    // This single call must bring both boxes, in the order in which the objects were made.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "MCI: " + plat::MciErrorText(plat::MCIERR_FILE_NOT_FOUND) + "\n" + (drive / "FEHLT.WAV").string(),
                         "MCI: " + plat::MciErrorText(plat::MCIERR_INVALID_FILE) + "\n" + (drive / "KAPUTT.AVI").string()}));
    EXPECT_EQ(mostAtOnce, 1);
    // The environment belongs to the whole process, so the mapping has to go before other tests
    // run.
    unsetenv("QMV_DRIVE_C");
}

}  // namespace
