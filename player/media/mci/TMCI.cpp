/*
 * Drives multimedia devices by building MCI command strings and sending them through SendCommand,
 * which also reports failures. State (closed, ready, playing, paused) decides which commands go
 * out, so an Open must succeed before most methods do anything. A play sent with notify comes back
 * through OnNotify, which marks the device ready and starts the next round or CD track. File
 * devices take a fresh alias on each open and then use the base's Open; the CD device opens by
 * type and plays through a track list. Error boxes pass through one queue shared by the devices.
 */
#include "TMCI.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>

#include "foundation/FailureText.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "media/Mci.h"
#include "sys/MessageBox.h"


namespace {

// While this is empty, commands go to the platform's MCI; a sender that is set takes them instead.
TMciSender& Sender() {
    static TMciSender s;
    return s;
}

// One alias counter per device type, so that two open devices of a type get different names.
int g_avi = 0, g_qtw = 0, g_mpg = 0, g_ani = 0, g_wav = 0, g_mid = 0, g_cda = 0;

std::string Dec(long v) { return std::to_string(v); }

// The time format around one or more commands: saved, set, and restored
// even when the commands failed.
class TFormatBracket {
public:
    // Declare it in the block that sends the command: the old format comes back when the block
    // ends.
    TFormatBracket(TMCI& d, const char* format) : d_(d) {
        d_.GetTimeFormat(saved_);
        d_.SetTimeFormat(format);
    }
    ~TFormatBracket() { d_.SetTimeFormat(saved_); }

private:
    TMCI& d_;
    std::string saved_;
};

// Changes ASCII letters only, which is enough for comparing the device's reply words.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

void SetMciSender(TMciSender sender) { Sender() = std::move(sender); }

// To be called with no device open, since a restarted count can hand out an alias still in use.
void ResetMciAliasCounters() { g_avi = g_qtw = g_mpg = g_ani = g_wav = g_mid = g_cda = 0; }

TMCI::TMCI(QObject* notifyWindow) : NotifyWindow(notifyWindow) {}

TMCI::~TMCI() {
    // Close is virtual; the base's is the one every kind shares.
    if (State != kMciClosed) TMCI::Close();
}

// The result ends in a blank and, with a tag such as " cda#", starts with one: the first is "
// cda#1 ". Command strings rely on this where they join words to Alias without a blank of their
// own.
std::string TMCI::NextAlias(const char* tag, int& counter) { return tag + std::to_string(++counter) + " "; }

// Turns MCI's zero for success into 1. A failed command reaches ReportError from here, even a mere
// status query, so callers avoid asking a device for what it does not know.
int TMCI::SendCommand(const std::string& command, char* reply, uint32_t size) {
    const uint32_t err = Sender() ? Sender()(command, reply, size, NotifyWindow)
                                  : plat::MciSendString(command, reply, size, NotifyWindow);
    if (err == 0) return 1;
    ReportError(err);
    return 0;
}

// Receives path and message when an open fails with error reporting off; it may stay empty.
std::function<void(const std::string&, const std::string&)> TMCI::UnreportedOpenError;

void TMCI::ReportError(uint32_t error) {
    char text[256];
    const std::string message =
        plat::MciGetErrorString(error, text, sizeof text) ? std::string(text) : "Unbekannter MCI-Fehler!";
    if (!ReportErrors) {
        // Every other command needs the device open.
        if (State == kMciClosed && UnreportedOpenError) UnreportedOpenError(Path, message);
        return;
    }
    // The device's text, then its file.
    std::string box = FailureMessage(message, Path.empty() ? std::string() : ShownPath(Path));
    // Held texts stay with the device until its owner shows them.
    if (HoldErrorBoxes) {
        HeldErrors.push_back(std::move(box));
        return;
    }
    ShowErrorBox(box);
}

namespace {
// QPointer turns null when its widget is destroyed. The owned flag tells such a box, which is
// dropped, from one that never had an owner and is still shown.
struct TQueuedBox {
    QPointer<QWidget> owner;
    bool owned = false;  // it had an owner: gone with it
    std::string text;
};
std::deque<TQueuedBox>& QueuedBoxes() {
    static std::deque<TQueuedBox> boxes;
    return boxes;
}
// True while ShowQueuedErrorBoxes runs. A message box handles events while it is open, so another
// error can arrive in the meantime.
bool g_showingBox = false;
}  // namespace

void TMCI::QueueErrorBox(QObject* owner, std::string text) {
    // An owner that is not a widget counts as none, and its box is shown without a parent.
    QWidget* w = qobject_cast<QWidget*>(owner);
    QueuedBoxes().push_back(TQueuedBox{w, w != nullptr, std::move(text)});
}

void TMCI::ShowQueuedErrorBoxes() {
    // A box asked for while one is open waits for it: the open one's caller shows it next.
    if (g_showingBox) return;
    g_showingBox = true;
    while (!QueuedBoxes().empty()) {
        // Taken off the queue before it is shown, because new boxes may be queued while this one
        // is open.
        TQueuedBox box = std::move(QueuedBoxes().front());
        QueuedBoxes().pop_front();
        if (box.owned && !box.owner) continue;
        plat::MessageBox(box.owner, box.text, "MCI", plat::MB_ICONWARNING);
    }
    g_showingBox = false;
}

void TMCI::ShowErrorBox(const std::string& text) {
    QueueErrorBox(NotifyWindow, text);
    ShowQueuedErrorBoxes();
}

// On failure reply keeps its old content. A closed device is refused without a command and so
// without an error box.
bool TMCI::Status(const std::string& item, std::string& reply) {
    if (State == kMciClosed) return false;
    char buf[128] = {};
    if (!SendCommand("status " + Alias + item + " wait", buf, sizeof buf)) return false;
    reply = buf;
    return true;
}

// With a null path the stored Path is used, which a failed open leaves in place but Close clears.
// The old device is closed before ReportErrors changes, so a failing close is still reported under
// the previous setting.
int TMCI::Open(const char* path, int reportErrors) {
    if (State != kMciClosed) Close();
    ReportErrors = reportErrors;
    if (path) Path = path;
    // The name goes quoted; a name that holds a quote cannot be written so.
    if (Path.find('"') != std::string::npos) return 0;
    char reply[512] = {};
    if (!SendCommand("open \"" + Path + "\" alias" + Alias + " wait", reply, sizeof reply)) return 0;
    // The reply to an open is the device id in decimal; OnNotify compares it with the id in a
    // notification.
    DeviceId = uint32_t(std::atol(reply));
    State = kMciReady;
    return 1;
}

int TMCI::Close() {
    if (State == kMciClosed) return 1;
    // If the command fails, state, path and id stay as they were and the device still counts as
    // open.
    if (!SendCommand("close " + Alias)) return 0;
    Path.clear();
    DeviceId = 0;
    State = kMciClosed;
    return 1;
}

// Positions are milliseconds, and -1 leaves that end out. Play(1500, 4000, 0, 1) sends "from 1500
// to 4000 notify" after the alias. A device already playing returns 1 and keeps its current range.
int TMCI::Play(long from, long to, int repeat, int notify) {
    if (State == kMciClosed) return 0;
    if (State == kMciPlaying) return 1;
    // A paused device is not rewound, so its play can go on from where it stopped.
    if (State != kMciPaused) SeekToStart();
    std::string cmd = "play " + Alias;
    if (from >= 0) cmd += "from " + Dec(from);
    if (to >= 0) cmd += " to " + Dec(to);
    if (notify) {
        cmd += " notify";
        // Repeat is kept only with notify, because the loop is run by OnNotify.
        Repeat = repeat;
        StopRequested = 0;
    }
    int ok;
    if (from != -1 || to != -1) {
        // The format is switched only when a position was given; a plain play does without the
        // extra commands.
        TFormatBracket ms(*this, "milliseconds");
        ok = SendCommand(cmd);
    } else {
        ok = SendCommand(cmd);
    }
    if (!ok) return 0;
    State = kMciPlaying;
    return 1;
}

int TMCI::PlayTrack(const int32_t*, int, int) { return 0; }

int TMCI::Stop() {
    if (State == kMciClosed) return 0;
    // Set before the ready test, so that a stop cancels the loop even when the device is already
    // idle. The next Play with notify clears it.
    if (Repeat) StopRequested = 1;
    if (State == kMciReady) return 1;
    if (!SendCommand("stop " + Alias + " wait")) return 0;
    State = kMciReady;
    return 1;
}

// Pausing is a stop with a remembered position: the position is read in milliseconds before the
// stop, and Resume plays from there. The failure of either command leaves State unchanged.
int TMCI::Pause() {
    if (State == kMciClosed) return 0;
    if (State == kMciPaused || State == kMciReady) return 1;
    TFormatBracket ms(*this, "milliseconds");
    char reply[128] = {};
    if (!SendCommand("status" + Alias + "position" + " wait", reply, sizeof reply)) return 0;
    if (!SendCommand("stop" + Alias + " wait")) return 0;
    PausedPosition = uint32_t(std::strtoul(reply, nullptr, 10));
    State = kMciPaused;
    return 1;
}

int TMCI::Resume() {
    if (State == kMciClosed || State == kMciReady) return 0;
    if (State == kMciPlaying) return 1;
    // Paused at 2500, this plays from 2500 to the end. Passing Repeat on keeps a loop going after
    // the pause.
    return Play(long(PausedPosition), -1, Repeat, 1);
}

// The sign selects the direction: Step(-3) sends "by 3 reverse". A playing or paused device is
// stopped first and ends up ready.
int TMCI::Step(int frames) {
    if (State == kMciClosed) return 0;
    if (State == kMciPlaying || State == kMciPaused) Stop();
    const long n = frames < 0 ? -long(frames) : long(frames);
    return SendCommand("step" + Alias + "by " + Dec(n) + (frames < 0 ? " reverse" : "") + " wait");
}

// The Stop in here also sets StopRequested when Repeat is on, so seeking during a loop ends the
// loop.
int TMCI::SeekToStart() {
    if (State == kMciClosed) return 0;
    if (State == kMciPlaying || State == kMciPaused) Stop();
    return SendCommand("seek " + Alias + "to start" + " wait");
}

int TMCI::SeekToEnd() {
    if (State == kMciClosed) return 0;
    if (State == kMciPlaying || State == kMciPaused) Stop();
    return SendCommand("seek " + Alias + "to end" + " wait");
}

int TMCI::ToggleDoor() { return 0; }

// The position is read in the device's current time format; no format is set here.
int TMCI::SeekTo(long position) {
    if (State == kMciClosed) return 0;
    if (State == kMciPlaying || State == kMciPaused) Stop();
    return SendCommand("seek " + Alias + "to " + Dec(position) + " wait");
}

int TMCI::SetTimeFormat(const std::string& format) {
    if (State == kMciClosed) return 0;
    return SendCommand("set " + Alias + "time format " + format + " wait");
}

int TMCI::GetTimeFormat(std::string& format) {
    if (State == kMciClosed) return 0;
    return Status("time format", format) ? 1 : 0;
}

uint32_t TMCI::GetWindowHandle() {
    if (State == kMciClosed) return 0;
    std::string reply;
    if (!Status("window handle", reply)) return 0;
    return uint32_t(std::strtoul(reply.c_str(), nullptr, 10));
}

// A window of 0 sends "default", which gives the playback back to the device's own window.
int TMCI::SetWindowHandle(uint32_t window) {
    if (State == kMciClosed) return 0;
    return SendCommand("window " + Alias + "handle " + (window ? std::to_string(window) : std::string("default")) +
                       " wait");
}

int TMCI::SetWindowState(int showCommand) {
    if (State == kMciClosed) return 0;
    const char* word = showCommand == kMciSwHide ? "hide"
                       : showCommand == kMciSwShowNoActivate ? "deactivate"
                       : showCommand == kMciSwShow ? "show"
                                                   : nullptr;
    // Show commands other than the three above are refused without sending anything.
    if (!word) return 0;
    return SendCommand("window " + Alias + "state " + word + " wait");
}

int TMCI::PutRect(int a, int b, int c, int d, int which) {
    if (State == kMciClosed) return 0;
    const char* word = which == kMciSource ? "source at"
                       : which == kMciDestination ? "destination at"
                       : which == kMciWindow ? "window at"
                                             : nullptr;
    if (!word) return 0;
    return SendCommand("put " + Alias + word + " " + Dec(a) + " " + Dec(b) + " " + Dec(c) + " " + Dec(d) + " wait");
}

// rect is written only on success. A reply of "0 0 320 240" fills its four fields in that order.
int TMCI::GetWhereRect(plat::TRect& rect, int which) {
    if (State == kMciClosed) return 0;
    const char* word = which == kMciSource ? "source" : which == kMciDestination ? "destination" : which == kMciWindow ? "window" : nullptr;
    if (!word) return 0;
    char reply[128] = {};
    if (!SendCommand("where " + Alias + word + " wait", reply, sizeof reply)) return 0;
    // Up to four numbers; the fields a short reply lacks stay 0.
    long v[4] = {0, 0, 0, 0};
    const char* p = reply;
    for (int i = 0; i < 4; ++i) {
        while (*p == ' ') ++p;
        if (!*p) break;
        v[i] = std::atol(p);
        while (*p && *p != ' ') ++p;
    }
    rect = {int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])};
    return 1;
}

// Fills six texts: path, file size in bytes, length in milliseconds, source size, frame count and
// frames per second. An entry that cannot be found out is emptied; a closed device leaves info
// untouched.
void TMCI::GetInfo(MCI_INFO_STRUCT& info) {
    if (State == kMciClosed) return;
    info.Text[0] = Path;
    info.Text[1].clear();
    if (!Path.empty()) {
        const plat::EntryInfo file = plat::QueryPath(Path, true);
        if (file.kind == plat::EntryKind::File) info.Text[1] = std::to_string(file.size);
    }
    // The format changes twice below, so it is saved here and restored before the texts are
    // evaluated.
    std::string saved;
    GetTimeFormat(saved);
    SetTimeFormat("milliseconds");
    if (!Status("length", info.Text[2])) info.Text[2].clear();
    plat::TRect r;
    if (GetWhereRect(r, kMciSource)) info.Text[3] = std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top);
    else info.Text[3].clear();
    // A device without frames is not asked for them: its refusal would be an error box.
    if (!CountsFrames() || !SetTimeFormat("frames") || !Status("length", info.Text[4])) info.Text[4].clear();
    SetTimeFormat(saved);
    const long ms = std::atol(info.Text[2].c_str());
    const long frames = std::atol(info.Text[4].c_str());
    // No rate without a length.
    info.Text[5] = ms > 0 ? std::to_string(long(double(frames) / (double(ms) * 0.001) + 0.5)) : std::string();
}

int TMCI::SetAudio(int on) {
    if (State == kMciClosed) return 0;
    return SendCommand("set" + Alias + "audio all " + (on ? "on" : "off") + " wait");
}

void TMCI::UpdatePaint(const uint32_t* hdc) {
    if (State == kMciClosed || State == kMciPlaying || !hdc) return;
    SendCommand("update " + Alias + "paint hdc " + std::to_string(*hdc) + " wait");
}

// The low word of device must match DeviceId, or the message is for another device. Only a
// successful end changes the state; the aborted notice caused by a stop leaves ready or paused as
// set.
int TMCI::OnNotify(uint32_t flags, uint32_t device) {
    if ((device & 0xFFFF) != DeviceId) return 0;
    if (flags == plat::MCI_NOTIFY_SUCCESSFUL) {
        // This must come before the restart: while State is playing, SeekToStart would stop the
        // loop and Play would return without a command.
        State = kMciReady;
        if (Repeat && !StopRequested) {
            SeekToStart();
            Play(-1, -1, Repeat, 1);
        }
    }
    return 0;
}

// ---- kinds ----

int TMCIFileDevice::Open(const char* path, int reportErrors) {
    if (!path) return 0;
    // The open device is closed under its own alias before a new one is taken.
    if (State != kMciClosed) Close();
    // The counter moves on with every attempt, so a failed open uses up a number too.
    Alias = NextAlias(AliasTag(), AliasCounter());
    return TMCI::Open(path, reportErrors);
}

// Returned by reference because NextAlias counts it up in place.
int& TMCIAviVideo::AliasCounter() const { return g_avi; }
int& TMCIQtwVideo::AliasCounter() const { return g_qtw; }
int& TMCIMpegVideo::AliasCounter() const { return g_mpg; }
int& TMCIAnimation::AliasCounter() const { return g_ani; }
int& TMCIWaveAudio::AliasCounter() const { return g_wav; }
int& TMCISequencer::AliasCounter() const { return g_mid; }

int TMCIQtwVideo::Play(long from, long to, int repeat, int notify) {
    // Shifts given positions by one and passes -1 through, so Play(0, 99) asks for 1 to 100.
    return TMCI::Play(from >= 0 ? from + 1 : from, to >= 0 ? to + 1 : to, repeat, notify);
}

int TMCIAnimation::Play(long from, long to, int repeat, int notify) {
    return TMCI::Play(from >= 0 ? from + 1 : from, to >= 0 ? to + 1 : to, repeat, notify);
}

// The animation device's window calls go without the state test.
uint32_t TMCIAnimation::GetWindowHandle() {
    std::string reply;
    // Status makes its own test for a closed device, so the result is then 0, whereas
    // SetWindowHandle below does send its command.
    if (!Status("window handle", reply)) return 0;
    return uint32_t(std::strtoul(reply.c_str(), nullptr, 10));
}

int TMCIAnimation::SetWindowHandle(uint32_t window) {
    return SendCommand("window " + Alias + "handle " + (window ? std::to_string(window) : std::string("default")) +
                       " wait");
}

void TMCIAnimation::UpdatePaint(const uint32_t* hdc) {
    if ((State != kMciPaused && State != kMciReady) || !hdc) return;
    SendCommand("update " + Alias + "paint hdc " + std::to_string(*hdc) + " wait");
}

void TMCIWaveAudio::GetInfo(MCI_INFO_STRUCT& info) {
    if (State == kMciClosed) return;
    // The base call comes first, since it fills the last three texts that are replaced here with
    // sound values.
    TMCI::GetInfo(info);
    const char* items[3] = {"channels", "bitspersample", "samplespersec"};
    for (int i = 0; i < 3; ++i)
        if (!Status(items[i], info.Text[3 + i])) info.Text[3 + i].clear();
}

void TMCISequencer::GetInfo(MCI_INFO_STRUCT& info) {
    if (State == kMciClosed) return;
    // As with wave audio, the base's picture entries are overwritten afterwards; the last one has
    // no use here and is emptied.
    TMCI::GetInfo(info);
    if (!Status("division type", info.Text[3])) info.Text[3].clear();
    if (!Status("tempo", info.Text[4])) info.Text[4].clear();
    info.Text[5].clear();
}

// ---- audio CD ----

int TMCICDAudio::Open(const char*, int reportErrors) {
    // The path is ignored: the drive is opened by device type, and shareable lets others open it
    // too. Path is not set, so there is no file to name in an error box.
    if (State != kMciClosed) Close();
    ReportErrors = reportErrors;
    Alias = NextAlias(" cda#", g_cda);
    char reply[512] = {};
    if (!SendCommand(std::string("open ") + GetDeviceType() + " alias" + Alias + "shareable" + " wait", reply,
                     sizeof reply))
        return 0;
    DeviceId = uint32_t(std::atol(reply));
    State = kMciReady;
    return 1;
}

int TMCICDAudio::PlayEntry(uint32_t track) {
    if (track == 0) return 0;
    TFormatBracket tmsf(*this, "tmsf");
    char cmd[128];
    // In tmsf a position is track:minute:second:frame, so track 5 becomes 05:00:00:00.
    std::snprintf(cmd, sizeof cmd, "play %s from %02u:00:00:00 notify", Alias.c_str(), track);
    const int ok = SendCommand(cmd);
    if (ok) State = kMciPlaying;
    return ok;
}

// Copies the list, so the caller's array need not outlive the call, but it must hold count
// entries, up to 99. While a track is playing, the call returns 1 and the new list is not taken
// over.
int TMCICDAudio::PlayTrack(const int32_t* tracks, int count, int repeat) {
    if (!tracks || State == kMciClosed) return 0;
    if (State == kMciPlaying) return 1;
    // The list holds 99 entries; an empty one plays nothing.
    Count = uint8_t(std::clamp(count, 0, kMaxTracks));
    for (int i = 0; i < Count; ++i) TrackList[i] = uint8_t(tracks[i] & 0xFF);
    CurrentEntry = 0;
    Repeat = repeat;
    if (Count == 0) return 0;
    return PlayEntry(TrackList[0]);
}

// On a CD this goes back one entry and plays it; at the first entry that one starts again.
int TMCICDAudio::SeekToStart() {
    if (State == kMciClosed) return 0;
    if (State == kMciPlaying) {
        // Set before Stop, so that a notification from the interrupted track is not taken for its
        // natural end, which would advance the list.
        BackRequested = 1;
        Stop();
    }
    if (Count == 0) return 0;
    if (CurrentEntry > 0) --CurrentEntry;
    return PlayEntry(TrackList[CurrentEntry]);
}

int TMCICDAudio::SeekToEnd() {
    if (State == kMciClosed) return 0;
    if (State == kMciPlaying) {
        NextRequested = 1;
        Stop();
    }
    if (Count == 0) return 0;
    // The last entry wraps to the first whether or not Repeat is set: with 3 tracks, entry 2 is
    // followed by 0.
    CurrentEntry = CurrentEntry + 1 < Count ? uint8_t(CurrentEntry + 1) : 0;
    return PlayEntry(TrackList[CurrentEntry]);
}

int TMCICDAudio::ToggleDoor() {
    if (State == kMciClosed) return 0;
    Stop();
    std::string mode;
    const bool known = Status("mode", mode);
    // The mode "not ready" is taken as an open door and closes it. Any other mode, or one that
    // cannot be read, sends the open command.
    if (known && Lower(mode) == "not ready") return SendCommand("set " + Alias + "door closed" + " wait");
    return SendCommand("set " + Alias + "door open" + " wait");
}

int TMCICDAudio::OnNotify(uint32_t flags, uint32_t device) {
    if ((device & 0xFFFF) != DeviceId || State == kMciPaused) return 0;
    if (flags == plat::MCI_NOTIFY_SUCCESSFUL && !BackRequested && !NextRequested) {
        State = kMciReady;
        // With 3 tracks, entries 0 and 1 lead to the next one; after entry 2 the list starts over
        // if Repeat is set, otherwise the device stays ready.
        if (CurrentEntry + 1 < Count) {
            ++CurrentEntry;
            PlayEntry(TrackList[CurrentEntry]);
        } else if (Repeat && Count > 0) {
            CurrentEntry = 0;
            PlayEntry(TrackList[0]);
        }
    }
    // Both requests cover a single notification, so they are cleared even if it did not report
    // success.
    BackRequested = 0;
    NextRequested = 0;
    return 0;
}

int TMCICDAudio::GetNumberOfTracks() {
    std::string reply;
    return Status("number of tracks", reply) ? int(std::atol(reply.c_str())) : 0;
}

bool TMCICDAudio::IsMediaPresent() {
    std::string reply;
    return Status("media present", reply) && Lower(reply) == "true";
}

// On failure the text is empty and tmsf is not written. For track 4 and a reply of 03:25:10 the
// text is " Track 04 - 03:25:10".
std::string TMCICDAudio::GetTrackText(uint32_t track, uint32_t* tmsf) {
    TFormatBracket f(*this, "tmsf");
    std::string reply;
    if (!Status("length track " + std::to_string(track), reply)) return {};
    char head[32];
    std::snprintf(head, sizeof head, " Track %02u - ", track);
    if (tmsf) {
        // Reads two digits at a fixed place, or 0 if the reply is too short. Track 4 with 03:25:10
        // packs to 0x0A190304, the track in the lowest byte and the frames in the highest.
        auto two = [&](size_t at) { return at + 1 < reply.size() ? uint32_t(std::atoi(reply.substr(at, 2).c_str())) : 0u; };
        *tmsf = (track & 0xFF) | (two(0) & 0xFF) << 8 | (two(3) & 0xFF) << 16 | (two(6) & 0xFF) << 24;
    }
    return head + reply;
}
