/*
 * Runs text commands against a list of open devices. MciSendString hands the text to Execute,
 * which splits it, takes out the flags, finds the device by its alias and calls the handler of the
 * verb. Handlers read the remaining words through Args, turn positions into milliseconds and drive
 * the device's backend, while mode, time format and the one pending notification stay in Device. A
 * play that reaches its end comes back through OnEnded, which looks the device up by id. The type
 * table, device list and handle tables are unlocked statics, so all calls must come from one
 * thread.
 */
#include "media/Mci.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "fs/FileOps.h"
#include "fs/Path.h"
#include "media/MciBackends.h"
#include "media/MciCommand.h"
#include "media/MciDevice.h"
#include "sys/EventLoop.h"
#include "sys/Handles.h"
#include "sys/PostedEvent.h"
#include "text/Cp1252.h"

namespace plat {
namespace {

constexpr uint64_t kCdFramesPerSecond = 75;

std::vector<MciDeviceType>& TypeTable() {
    static std::vector<MciDeviceType> types;
    return types;
}

void EnsureBuiltinTypes() {
    static bool done = false;
    if (done) return;
    // The flag goes up before the call: RegisterMciDeviceType calls this function too, so a
    // registration made from inside it must find the work marked as done.
    done = true;
    RegisterBuiltinMciDeviceTypes();
}

// One open device: the interpreter's own view of it beside the backend that does the playing.
// Devices() owns it until CloseDevice; code that may outlive it keeps the id and looks it up
// again.
struct Device {
    uint32_t id = 0;
    std::string alias;  // lower case
    std::string element;
    const MciDeviceType* type = nullptr;
    // A copy of the type's name, so "info ... product" answers without going back to the type
    // table.
    std::string typeName;
    std::unique_ptr<MciBackend> backend;
    MciTimeFormat format = MciTimeFormat::Milliseconds;
    // The formats "set time format" accepts for this device, in the type's order. DoOpen makes
    // sure there is at least one.
    std::vector<MciTimeFormat> formats;
    // Set by the command handlers and by OnEnded; the backend is not asked for it.
    enum class Mode { Stopped, Playing, Paused } mode = Mode::Stopped;
    // A QPointer turns null when the receiver is destroyed, and Post then sends nothing.
    QPointer<QObject> notifyTarget;
    bool notifyPending = false;
    // End of the last play in milliseconds. DoPlay compares it with a new start to recognise a
    // play from the very place where the last one ended.
    uint64_t playTo = 0;
    bool playToStands = false;  // playTo is the last play's end, and no seek came since
};

std::vector<std::unique_ptr<Device>>& Devices() {
    static std::vector<std::unique_ptr<Device>> devices;
    return devices;
}

uint32_t g_nextId = 1;

// Aliases are stored in lower case, so the name is lowered before comparing. DoOpen refuses a
// second device with the same alias, which makes the first match the only one.
Device* FindDevice(const std::string& name) {
    const std::string key = MciLower(name);
    for (auto& d : Devices())
        if (d->alias == key) return d.get();
    return nullptr;
}

// Settles the pending notification, if there is one, with the given flag. The pending mark is
// cleared first, so one "notify" brings at most one message, and callers may call this whether or
// not anything is due.
void Post(Device& d, uint32_t flag) {
    if (!d.notifyPending) return;
    d.notifyPending = false;
    if (d.notifyTarget) PostAppMessage(d.notifyTarget, MM_MCINOTIFY, flag, intptr_t(d.id));
}

// A command that carries "notify" takes over the device's pending notification.
void TakeNotify(Device& d, QObject* target) {
    // The old receiver must be told before notifyTarget is overwritten, or the message would go to
    // the new one.
    Post(d, MCI_NOTIFY_SUPERSEDED);
    d.notifyTarget = target;
    d.notifyPending = true;
}

// Stops the backend only when a play is running or paused. It posts nothing: the caller settles
// the notification afterwards with the flag that suits its command.
void StopDevice(Device& d) {
    if (d.mode != Device::Mode::Stopped) d.backend->Stop();
    d.mode = Device::Mode::Stopped;
}

// Takes an id rather than a pointer because the device may have been closed meanwhile; an id no
// longer in the list is ignored. It may run inside the backend's Play, before DoPlay has returned.
void OnEnded(uint32_t id) {
    for (auto& d : Devices()) {
        if (d->id != id) continue;
        d->mode = Device::Mode::Stopped;
        Post(*d, MCI_NOTIFY_SUCCESSFUL);
        return;
    }
}

// ---- positions in time formats ----

std::string Two(uint64_t v) {
    // Two digits are a minimum: 100 minutes give "100". The buffer holds the 20 digits of the
    // largest 64-bit value.
    char b[24];
    std::snprintf(b, sizeof b, "%02llu", static_cast<unsigned long long>(v));
    return b;
}

// Minutes, seconds and 75ths of a second, rounded down: 61040 ms is 61 s and 40 ms, 40 * 75 / 1000
// = 3, so "01:01:03".
std::string MsfText(uint64_t ms) {
    const uint64_t sec = ms / 1000;
    return Two(sec / 60) + ":" + Two(sec % 60) + ":" + Two((ms % 1000) * kCdFramesPerSecond / 1000);
}

uint64_t MsfToMs(uint32_t m, uint32_t s, uint32_t f) {
    // Rounds the frame part up so that MsfText gives the same frame back. Frame 1 becomes (1000 +
    // 74) / 75 = 14 ms, and 14 * 75 / 1000 is 1 again; rounded down to 13 ms it would read as
    // frame 0.
    return (uint64_t(m) * 60 + s) * 1000 + (uint64_t(f) * 1000 + kCdFramesPerSecond - 1) / kCdFramesPerSecond;
}

// Index of the track holding ms (the last one for positions at the end).
size_t TrackAt(const std::vector<MciTrackSpan>& tracks, uint64_t ms) {
    // A track's end is exclusive: with tracks of 0 to 1000 and 1000 to 3000 ms, 1000 already
    // belongs to the second. A position in a gap counts to the track after it.
    for (size_t i = 0; i < tracks.size(); ++i)
        if (ms < tracks[i].startMs + tracks[i].lengthMs) return i;
    return tracks.empty() ? 0 : tracks.size() - 1;
}

// Writes a position in the device's current time format, rounding down to whole units.
// ParsePosition is its counterpart and rounds frames up, so that a frame number survives the way
// there and back.
std::string PositionText(const Device& d, uint64_t ms) {
    switch (d.format) {
    case MciTimeFormat::Milliseconds: return std::to_string(ms);
    case MciTimeFormat::Frames: {
        const double fps = d.backend->FramesPerSecond();
        // The small addend keeps a product that floating point leaves just under a whole number
        // from dropping to the frame before.
        return std::to_string(uint64_t(std::floor(double(ms) * fps / 1000.0 + 1e-6)));
    }
    case MciTimeFormat::Samples: return std::to_string(ms * d.backend->SampleRate() / 1000);
    case MciTimeFormat::Bytes: {
        const uint32_t bps = d.backend->BytesPerSecond();
        // Bytes per second over samples per second is the size of one sample frame. The offset is
        // cut to a multiple of it: at 44100 Hz and 176400 bytes per second, 3 ms is 529 bytes, cut
        // to 528.
        const uint32_t align = d.backend->SampleRate() ? bps / d.backend->SampleRate() : 1;
        uint64_t b = ms * bps / 1000;
        if (align > 1) b -= b % align;
        return std::to_string(b);
    }
    case MciTimeFormat::Msf: return MsfText(ms);
    case MciTimeFormat::Tmsf: {
        const auto tracks = d.backend->Tracks();
        // A device without tracks counts as a single track, the same answer "status ... current
        // track" gives.
        if (tracks.empty()) return "01:" + MsfText(ms);
        const size_t t = TrackAt(tracks, ms);
        // The time is counted from the start of the track. A position in a gap before it would go
        // below zero, so it is held at 0.
        const uint64_t rel = ms > tracks[t].startMs ? ms - tracks[t].startMs : 0;
        return Two(t + 1) + ":" + MsfText(rel);
    }
    }
    return std::to_string(ms);
}

// A length: counts for the counting formats, "mm:ss:ff" for the CD formats.
std::string LengthText(const Device& d, uint64_t ms) {
    // A length has no track number in front, so tmsf is written like msf here: 61000 ms gives
    // "01:01:00".
    if (d.format == MciTimeFormat::Msf || d.format == MciTimeFormat::Tmsf) return MsfText(ms);
    return PositionText(d, ms);
}

// Reads a word in the device's current time format into milliseconds. On an error ms is left
// untouched. The result is not compared with the length of the medium; DoPlay and DoSeek do that.
uint32_t ParsePosition(const Device& d, const std::string& word, uint64_t* ms) {
    switch (d.format) {
    case MciTimeFormat::Milliseconds:
    case MciTimeFormat::Frames:
    case MciTimeFormat::Samples:
    case MciTimeFormat::Bytes: {
        const auto v = ParseMciNumber(word);
        if (!v) return MCIERR_BAD_INTEGER;
        if (d.format == MciTimeFormat::Milliseconds) {
            *ms = *v;
        } else if (d.format == MciTimeFormat::Frames) {
            const double fps = d.backend->FramesPerSecond();
            // Dividing by a rate of 0 must not happen: a kind without frames reports 0 and gets an
            // error instead.
            if (fps <= 0) return MCIERR_BAD_TIME_FORMAT;
            *ms = uint64_t(std::ceil(double(*v) * 1000.0 / fps - 1e-6));
        } else {
            const uint32_t per = d.format == MciTimeFormat::Samples ? d.backend->SampleRate() : d.backend->BytesPerSecond();
            if (per == 0) return MCIERR_BAD_TIME_FORMAT;
            // Keeps the multiplication by 1000 from overflowing, since ParseMciNumber lets through
            // 19 digits. In samples at 44100 Hz, 22050 becomes 22050 * 1000 / 44100 = 500 ms.
            if (*v > UINT64_MAX / 1000) return MCIERR_OUTOFRANGE;
            *ms = *v * 1000 / per;
        }
        return 0;
    }
    case MciTimeFormat::Msf: {
        MciColonTime t;
        if (word.find(':') == std::string::npos) {
            const auto v = ParseMciNumber(word);
            if (!v || *v > 0xFFFFFFFFu) return MCIERR_BAD_INTEGER;
            // A number without colons is the packed form, lowest byte first: 197121 is 1 + 2 * 256
            // + 3 * 65536, so minute 1, second 2, frame 3. The top byte is ignored.
            t.f[0] = uint32_t(*v & 0xFF), t.f[1] = uint32_t((*v >> 8) & 0xFF), t.f[2] = uint32_t((*v >> 16) & 0xFF);
        } else {
            const auto c = ParseMciColonTime(word, 3);
            if (!c) return MCIERR_BAD_INTEGER;
            t = *c;
        }
        *ms = MsfToMs(t.f[0], t.f[1], t.f[2]);
        return 0;
    }
    case MciTimeFormat::Tmsf: {
        MciColonTime t;
        if (word.find(':') == std::string::npos) {
            const auto v = ParseMciNumber(word);
            if (!v || *v > 0xFFFFFFFFu) return MCIERR_BAD_INTEGER;
            // Packed with the track in the lowest byte, so a plain "2" means the start of track 2.
            for (int i = 0; i < 4; ++i) t.f[i] = uint32_t((*v >> (8 * i)) & 0xFF);
        } else {
            const auto c = ParseMciColonTime(word, 4);
            if (!c) return MCIERR_BAD_INTEGER;
            t = *c;
        }
        const auto tracks = d.backend->Tracks();
        // Tracks count from 1. A device without tracks has none to name, so each track number is
        // out of range there.
        if (t.f[0] < 1 || t.f[0] > tracks.size()) return MCIERR_OUTOFRANGE;
        *ms = tracks[t.f[0] - 1].startMs + MsfToMs(t.f[1], t.f[2], t.f[3]);
        return 0;
    }
    }
    return MCIERR_BAD_INTEGER;
}

// ---- command handlers ----

struct Args {
    // Next hands out pointers into this vector, so it must not change once a handler has begun
    // reading; TakeFlags runs before that.
    std::vector<MciWord> words;
    size_t at = 2;  // after verb and device
    bool notify = false;
    bool wait = false;

    bool Done() const { return at >= words.size(); }
    // Takes the words when they come next (any case).
    bool Accept(std::initializer_list<const char*> seq) {
        size_t i = at;
        for (const char* w : seq) {
            if (i >= words.size() || words[i].quoted || MciLower(words[i].text) != w) return false;
            ++i;
        }
        at = i;
        return true;
    }
    // Takes the next word whatever it is, quoted or not, and returns null at the end of the
    // command.
    const std::string* Next() { return at < words.size() ? &words[at++].text : nullptr; }
};

// Takes "notify" and "wait" out of the words, wherever they stand.
void TakeFlags(Args& a) {
    std::vector<MciWord> kept;
    for (size_t i = 0; i < a.words.size(); ++i) {
        const std::string w = a.words[i].quoted ? std::string() : MciLower(a.words[i].text);
        // Verb and device name are exempt, so a device with the alias "notify" can still be
        // addressed. A quoted word was blanked above and is kept as a value.
        if (i >= 2 && w == "notify") a.notify = true;
        else if (i >= 2 && w == "wait") a.wait = true;
        else kept.push_back(a.words[i]);
    }
    a.words = std::move(kept);
}

uint32_t SetReply(const std::string& text, std::string* reply) {
    if (reply) *reply = text;
    return 0;
}

// Opens a device in three stages: read the keywords, choose the type, then check alias and file
// before the factory runs. The device enters the list only after the backend exists, so a failed
// open leaves no entry behind.
uint32_t DoOpen(Args& a, QObject* target, std::string* reply) {
    EnsureBuiltinTypes();
    // The device or file is the word after "open"; the rest are keywords.
    a.at = 1;
    const MciWord& what = a.words[1];
    a.at = 2;
    std::string typeName, alias;
    bool shareable = false;
    while (!a.Done()) {
        if (a.Accept({"type"})) {
            const std::string* t = a.Next();
            if (!t) return MCIERR_MISSING_PARAMETER;
            typeName = *t;
        } else if (a.Accept({"alias"})) {
            const std::string* t = a.Next();
            if (!t) return MCIERR_MISSING_PARAMETER;
            alias = *t;
        } else if (a.Accept({"shareable"})) {
            shareable = true;
        } else {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
    }
    MciOpenRequest req;
    req.shareable = shareable;
    const MciDeviceType* type = nullptr;
    if (!typeName.empty()) {
        // A named type takes precedence: the word after "open" is then the element, even if it is
        // also the name of a type.
        type = FindMciDeviceType(typeName);
        if (!type) return MCIERR_INVALID_DEVICE_NAME;
        req.element = what.text;
    } else if (!what.quoted && (type = FindMciDeviceType(what.text)) != nullptr) {
        if (type->needsElement) return MCIERR_FILENAME_REQUIRED;
    } else {
        req.element = what.text;
        const std::string name = ToBackslashes(what.text);
        const size_t slash = name.rfind('\\');
        const size_t dot = name.rfind('.');
        // The point must come after the last backslash: in "a.b\clip" it belongs to the folder,
        // and the file has no extension.
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return MCIERR_EXTENSION_NOT_FOUND;
        type = MciDeviceTypeForExtension(name.substr(dot));
        if (!type) return MCIERR_EXTENSION_NOT_FOUND;
    }
    if (!req.element.empty() && !type->needsElement) return MCIERR_NO_ELEMENT_ALLOWED;
    // Without an alias the device answers to its file as written, or to its type name when it has
    // no file.
    if (alias.empty()) alias = req.element.empty() ? type->name : req.element;
    if (FindDevice(alias)) return MCIERR_DUPLICATE_ALIAS;
    if (!req.element.empty()) {
        req.file = ToNativePath(req.element);
        if (req.file.empty()) return MCIERR_FILE_NOT_FOUND;
        const EntryKind kind = QueryPathNative(req.file, true).kind;
        if (kind == EntryKind::Missing) return MCIERR_FILE_NOT_FOUND;
        // Anything but a plain file is refused before the factory gets to open it.
        if (kind != EntryKind::File) return MCIERR_NOT_REGULAR_FILE;
    }
    req.type = type->name;
    // Preset so that a factory which returns null without setting an error still yields a code;
    // the test below also covers one that sets 0.
    uint32_t error = MCIERR_CANNOT_LOAD_DRIVER;
    auto backend = type->factory ? type->factory(req, &error) : nullptr;
    if (!backend) return error ? error : MCIERR_CANNOT_LOAD_DRIVER;

    auto d = std::make_unique<Device>();
    d->id = g_nextId++;
    // Ids run from 1 to 65535 and then begin again at 1; 0 is not given out.
    if (g_nextId == 0 || g_nextId > 0xFFFF) g_nextId = 1;
    d->alias = MciLower(alias);
    d->element = req.element;
    d->type = type;
    d->typeName = type->name;
    for (const auto& f : type->timeFormats)
        if (auto tf = ParseMciTimeFormat(f)) d->formats.push_back(*tf);
    if (d->formats.empty()) d->formats.push_back(MciTimeFormat::Milliseconds);
    d->format = d->formats.front();
    d->backend = std::move(backend);
    const uint32_t id = d->id;
    // The callback carries the id, not the address, because the Device may be gone when the
    // backend calls it.
    d->backend->SetEndCallback([id] { OnEnded(id); });
    Device& dev = *d;
    Devices().push_back(std::move(d));
    // Devices hold Qt objects: they go before the application does.
    static bool cleanup = [] {
        if (QCoreApplication::instance()) qAddPostRoutine(MciCloseAll);
        return true;
    }();
    (void)cleanup;
    if (a.notify) {
        TakeNotify(dev, target);
        // Opening is finished by now, so its notification goes out at once.
        Post(dev, MCI_NOTIFY_SUCCESSFUL);
    }
    return SetReply(std::to_string(id), reply);
}

// Stops the device, aborts its pending notification and takes it off the list. The reference d is
// dead afterwards, so callers copy what they still need first.
void CloseDevice(Device& d) {
    StopDevice(d);
    Post(d, MCI_NOTIFY_ABORTED);
    auto& all = Devices();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it->get() == &d) {
            // The backend may still be inside a callback: let it go once the loop is back.
            std::unique_ptr<Device> gone = std::move(*it);
            all.erase(it);
            gone->backend->SetEndCallback(nullptr);
            // Returning at once matters: the erase has invalidated the iterator.
            return;
        }
    }
}

// Held to the length, so a backend that reports a place past its end cannot make DoPlay fail its
// range check.
uint64_t CurrentMs(const Device& d) { return std::min(d.backend->PositionMs(), d.backend->LengthMs()); }

// Reads and checks the whole command before touching the device, so a bad parameter leaves a
// running play as it was.
uint32_t DoPlay(Device& d, Args& a, QObject* target) {
    if (!d.backend->Ready()) return MCIERR_DEVICE_NOT_READY;
    std::optional<uint64_t> from, to;
    while (!a.Done()) {
        uint64_t v = 0;
        if (a.Accept({"from"})) {
            const std::string* w = a.Next();
            if (!w) return MCIERR_MISSING_PARAMETER;
            if (uint32_t e = ParsePosition(d, *w, &v)) return e;
            from = v;
        } else if (a.Accept({"to"})) {
            const std::string* w = a.Next();
            if (!w) return MCIERR_MISSING_PARAMETER;
            if (uint32_t e = ParsePosition(d, *w, &v)) return e;
            to = v;
        } else {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
    }
    const uint64_t length = d.backend->LengthMs();
    const uint64_t start = from ? *from : CurrentMs(d);
    uint64_t end = length;
    if (to) {
        end = *to;
    } else if (from) {
        // A disc's play from a position without an end ends with the track it starts in,
        // in every time format: a paused list entry resumes to its own end, not the disc's.
        // A place in milliseconds or msf where the last play ended is that play's track's
        // end, though it is also the next track's start: a pause that comes as a track ends
        // resumes into nothing rather than into the disc's next track.
        const auto tracks = d.backend->Tracks();
        if (!tracks.empty()) {
            // With tracks of 0 to 1000 and 1000 to 3000 ms, a play from 500 ends at 1000.
            const auto& t = tracks[TrackAt(tracks, start)];
            end = t.startMs + t.lengthMs;
            // Same tracks: the last play ended at 1000 and the device still stands there. "from
            // 1000" would find track 2 and play to 3000; here it becomes the empty play 1000 to
            // 1000. In tmsf the word names its track, so the case cannot be in doubt.
            if (d.format != MciTimeFormat::Tmsf && d.playToStands && start == d.playTo &&
                CurrentMs(d) == d.playTo)
                end = start;
        }
    }
    // Start and end may be equal; that is a play of nothing, not an error.
    if (start > length || end > length || end < start) return MCIERR_OUTOFRANGE;

    // A bare "play" on a paused device continues it to the end it already had; playTo therefore
    // stays as it is.
    if (d.mode == Device::Mode::Paused && !from && !to) {
        if (a.notify) TakeNotify(d, target);
        if (!d.backend->Resume()) return MCIERR_HARDWARE;
        d.mode = Device::Mode::Playing;
        return 0;
    }
    StopDevice(d);
    // The previous play's receiver hears "superseded" if this command brings its own "notify",
    // otherwise "aborted".
    if (a.notify) TakeNotify(d, target);
    else Post(d, MCI_NOTIFY_ABORTED);
    d.playTo = end;
    d.playToStands = true;
    // A play of nothing ends inside Play and leaves the device stopped.
    d.mode = Device::Mode::Playing;
    if (!d.backend->Play(start, end)) {
        d.mode = Device::Mode::Stopped;
        Post(d, MCI_NOTIFY_FAILURE);
        return MCIERR_HARDWARE;
    }
    if (a.wait) {
        // Events run during the wait and may close the device, so each test looks it up by id. A
        // closed, paused or stopped device ends the wait as well as one that has played out.
        const uint32_t id = d.id;
        plat::WaitUntil(
            [id] {
                for (auto& x : Devices())
                    if (x->id == id) return x->mode != Device::Mode::Playing;
                return true;
            },
            UINT64_MAX, WaitMode::KeepInput);
    }
    return 0;
}

uint32_t DoSeek(Device& d, Args& a) {
    uint64_t pos = 0;
    // The longer forms come first: plain "to" would match as well, and "start" would then fail as
    // a number.
    if (a.Accept({"to", "start"})) {
        const auto tracks = d.backend->Tracks();
        // A disc begins at its first track, which need not lie at 0.
        pos = tracks.empty() ? 0 : tracks.front().startMs;
    } else if (a.Accept({"to", "end"})) {
        pos = d.backend->LengthMs();
    } else if (a.Accept({"to"})) {
        const std::string* w = a.Next();
        if (!w) return MCIERR_MISSING_PARAMETER;
        if (uint32_t e = ParsePosition(d, *w, &pos)) return e;
        if (pos > d.backend->LengthMs()) return MCIERR_OUTOFRANGE;
    } else {
        return MCIERR_MISSING_PARAMETER;
    }
    if (!a.Done()) return MCIERR_UNRECOGNIZED_KEYWORD;
    // The target has been checked by now, so a rejected seek does not disturb a running play.
    StopDevice(d);
    Post(d, MCI_NOTIFY_ABORTED);
    // The device has been moved on purpose, so a later play from playTo is a normal play and no
    // longer the resuming of a finished one.
    d.playToStands = false;
    return d.backend->Seek(pos) ? 0 : uint32_t{MCIERR_HARDWARE};
}

// Moves by whole frames: the position becomes a frame number, is shifted, held within the medium
// and turned back into milliseconds.
uint32_t DoStep(Device& d, Args& a) {
    const double fps = d.backend->FramesPerSecond();
    if (fps <= 0) return MCIERR_UNSUPPORTED_FUNCTION;
    uint64_t frames = 1;
    bool reverse = false;
    while (!a.Done()) {
        if (a.Accept({"by"})) {
            const std::string* w = a.Next();
            if (!w) return MCIERR_MISSING_PARAMETER;
            const auto v = ParseMciNumber(*w);
            // The limit of 32 bits keeps the signed arithmetic below from overflowing.
            if (!v || *v > 0xFFFFFFFFu) return MCIERR_BAD_INTEGER;
            frames = *v;
        } else if (a.Accept({"reverse"})) {
            reverse = true;
        } else {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
    }
    StopDevice(d);
    Post(d, MCI_NOTIFY_ABORTED);
    // Read after stopping, so the step starts from where the play came to rest. At 25 frames per
    // second 120 ms is frame 3.
    const int64_t cur = int64_t(std::floor(double(d.backend->PositionMs()) * fps / 1000.0 + 1e-6));
    const int64_t total = int64_t(std::floor(double(d.backend->LengthMs()) * fps / 1000.0 + 1e-6));
    // From frame 3, "by 2" gives frame 5, while "reverse by 5" would give -2 and is held at 0.
    const int64_t target = std::clamp<int64_t>(reverse ? cur - int64_t(frames) : cur + int64_t(frames), 0, total);
    // Rounded up so that the place reads back as the same frame: at 30 frames per second frame 1
    // becomes 34 ms, since 33 ms would still be frame 0. Frame 5 at 25 per second is exactly 200
    // ms.
    const uint64_t ms = std::min<uint64_t>(uint64_t(std::ceil(double(target) * 1000.0 / fps - 1e-6)), d.backend->LengthMs());
    return d.backend->Seek(ms) ? 0 : uint32_t{MCIERR_HARDWARE};
}

// One command may carry several settings. They take effect from left to right, so those before a
// faulty one remain in force.
uint32_t DoSet(Device& d, Args& a) {
    if (a.Done()) return MCIERR_MISSING_PARAMETER;
    while (!a.Done()) {
        if (a.Accept({"time", "format"})) {
            const std::string* w = a.Next();
            if (!w) return MCIERR_MISSING_PARAMETER;
            const auto f = ParseMciTimeFormat(*w);
            if (!f || std::find(d.formats.begin(), d.formats.end(), *f) == d.formats.end()) return MCIERR_BAD_TIME_FORMAT;
            d.format = *f;
        } else if (a.Accept({"audio", "all", "on"}) || a.Accept({"audio", "all", "off"})) {
            // Accept has moved past the sequence, so the word before the cursor is the "on" or
            // "off" just taken.
            const bool on = MciLower(a.words[a.at - 1].text) == "on";
            if (!d.backend->SetAudio(on)) return MCIERR_UNSUPPORTED_FUNCTION;
        } else if (a.Accept({"door", "open"})) {
            // The play has to end before the medium goes, so stop and notification come ahead of
            // the door.
            StopDevice(d);
            Post(d, MCI_NOTIFY_ABORTED);
            if (!d.backend->SetDoor(true)) return MCIERR_UNSUPPORTED_FUNCTION;
        } else if (a.Accept({"door", "closed"})) {
            if (!d.backend->SetDoor(false)) return MCIERR_UNSUPPORTED_FUNCTION;
        } else {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
    }
    return 0;
}

const char* ModeText(const Device& d) {
    // An unready medium outranks the stored mode, which may still say something else.
    if (!d.backend->Ready()) return "not ready";
    switch (d.mode) {
    case Device::Mode::Playing: return "playing";
    case Device::Mode::Paused: return "paused";
    case Device::Mode::Stopped: return "stopped";
    }
    return "stopped";
}

// Answers one status item. Longer keyword sequences are tried before the shorter ones they begin
// with, and the track list is fetched once, so a track number is checked and used against the same
// list.
uint32_t DoStatus(Device& d, Args& a, std::string* reply) {
    const auto tracks = d.backend->Tracks();
    auto trackArg = [&](size_t* index) -> uint32_t {
        const std::string* w = a.Next();
        if (!w) return MCIERR_MISSING_PARAMETER;
        const auto v = ParseMciNumber(*w);
        if (!v) return MCIERR_BAD_INTEGER;
        // Also covers devices without tracks: the list is empty, so no number passes and the
        // lookups that follow stay within bounds.
        if (*v < 1 || *v > tracks.size()) return MCIERR_OUTOFRANGE;
        *index = size_t(*v - 1);
        return 0;
    };
    std::string out;
    if (a.Accept({"length", "track"})) {
        size_t t = 0;
        if (uint32_t e = trackArg(&t)) return e;
        out = LengthText(d, tracks[t].lengthMs);
    } else if (a.Accept({"length"})) {
        if (!d.backend->Ready()) return MCIERR_DEVICE_NOT_READY;
        out = LengthText(d, d.backend->LengthMs());
    } else if (a.Accept({"position", "track"})) {
        size_t t = 0;
        if (uint32_t e = trackArg(&t)) return e;
        out = PositionText(d, tracks[t].startMs);
    } else if (a.Accept({"position"})) {
        out = PositionText(d, CurrentMs(d));
    } else if (a.Accept({"start", "position"})) {
        out = PositionText(d, tracks.empty() ? 0 : tracks.front().startMs);
    } else if (a.Accept({"mode"})) {
        out = ModeText(d);
    } else if (a.Accept({"ready"})) {
        out = d.backend->Ready() ? "true" : "false";
    } else if (a.Accept({"media", "present"})) {
        out = d.backend->MediaPresent() ? "true" : "false";
    } else if (a.Accept({"number", "of", "tracks"})) {
        if (!d.backend->Ready()) return MCIERR_DEVICE_NOT_READY;
        out = std::to_string(tracks.empty() ? 1 : tracks.size());
    } else if (a.Accept({"current", "track"})) {
        // TrackAt counts from 0, the reply from 1.
        out = std::to_string(tracks.empty() ? 1 : TrackAt(tracks, CurrentMs(d)) + 1);
    } else if (a.Accept({"time", "format"})) {
        out = MciTimeFormatName(d.format);
    } else if (a.Accept({"window", "handle"})) {
        if (!d.backend->HasWindow()) return MCIERR_NO_WINDOW;
        out = std::to_string(WindowHandleOf(d.backend->Window()));
    } else {
        // Multi-word items of a kind ("division type").
        std::string item;
        while (!a.Done()) item += (item.empty() ? "" : " ") + MciLower(*a.Next());
        // The loop has used up the remaining words, joined by single blanks in lower case, and the
        // backend gets them as one item. That is why this branch returns without the check for
        // leftover words.
        if (item.empty()) return MCIERR_MISSING_PARAMETER;
        const auto v = d.backend->StatusItem(item);
        if (!v) return MCIERR_UNRECOGNIZED_KEYWORD;
        return SetReply(*v, reply);
    }
    if (!a.Done()) return MCIERR_UNRECOGNIZED_KEYWORD;
    return SetReply(out, reply);
}

// Reads which rectangle is meant. "put" passes the suffix "at" and needs it directly after the
// word, "where" passes null and takes the word alone.
uint32_t ReadRectWord(Args& a, MciRect* which, const char* suffix) {
    if (suffix ? a.Accept({"source", suffix}) : a.Accept({"source"})) *which = MciRect::Source;
    else if (suffix ? a.Accept({"destination", suffix}) : a.Accept({"destination"})) *which = MciRect::Destination;
    else if (suffix ? a.Accept({"window", suffix}) : a.Accept({"window"})) *which = MciRect::Window;
    else return MCIERR_MISSING_PARAMETER;
    return 0;
}

uint32_t DoPut(Device& d, Args& a) {
    if (!d.backend->HasWindow()) return MCIERR_UNSUPPORTED_FUNCTION;
    MciRect which{};
    if (uint32_t e = ReadRectWord(a, &which, "at")) return e;
    int64_t v[4];
    for (auto& x : v) {
        const std::string* w = a.Next();
        if (!w) return MCIERR_MISSING_PARAMETER;
        const bool neg = !w->empty() && (*w)[0] == '-';
        // ParseMciNumber takes digits only, so the sign is cut off first and put back below. A
        // lone "-" leaves an empty text and is rejected.
        const auto n = ParseMciNumber(neg ? w->substr(1) : *w);
        // The limit lets both the number and its negative fit the int casts below.
        if (!n || *n > 0x7FFFFFFF) return MCIERR_BAD_INTEGER;
        x = neg ? -int64_t(*n) : int64_t(*n);
    }
    if (!a.Done()) return MCIERR_UNRECOGNIZED_KEYWORD;
    // The four numbers are left, top, width and height, as QRect takes them, not two corners.
    return d.backend->PutRect(which, QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]))) ? 0 : uint32_t{MCIERR_UNSUPPORTED_FUNCTION};
}

uint32_t DoWhere(Device& d, Args& a, std::string* reply) {
    if (!d.backend->HasWindow()) return MCIERR_UNSUPPORTED_FUNCTION;
    MciRect which{};
    if (uint32_t e = ReadRectWord(a, &which, nullptr)) return e;
    if (!a.Done()) return MCIERR_UNRECOGNIZED_KEYWORD;
    const auto r = d.backend->WhereRect(which);
    if (!r) return MCIERR_UNSUPPORTED_FUNCTION;
    return SetReply(std::to_string(r->x()) + " " + std::to_string(r->y()) + " " + std::to_string(r->width()) + " " +
                        std::to_string(r->height()),
                    reply);
}

uint32_t DoWindow(Device& d, Args& a) {
    if (!d.backend->HasWindow()) return MCIERR_UNSUPPORTED_FUNCTION;
    // Tried before the plain form, which would read "default" as a number. A null parent asks the
    // backend for its own window.
    if (a.Accept({"handle", "default"})) return d.backend->SetWindow(nullptr) ? 0 : uint32_t{MCIERR_NO_WINDOW};
    if (a.Accept({"handle"})) {
        const std::string* w = a.Next();
        if (!w) return MCIERR_MISSING_PARAMETER;
        const auto v = ParseMciNumber(*w);
        if (!v || *v > 0xFFFFFFFFu) return MCIERR_BAD_INTEGER;
        QWidget* parent = WindowFromHandle(uint32_t(*v));
        if (!parent) return MCIERR_NO_WINDOW;
        return d.backend->SetWindow(parent) ? 0 : uint32_t{MCIERR_NO_WINDOW};
    }
    if (a.Accept({"state"})) {
        const std::string* w = a.Next();
        if (!w) return MCIERR_MISSING_PARAMETER;
        const std::string s = MciLower(*w);
        MciWindowState st;
        if (s == "hide") st = MciWindowState::Hide;
        else if (s == "show") st = MciWindowState::Show;
        else if (s == "deactivate") st = MciWindowState::Deactivate;
        else return MCIERR_BAD_CONSTANT;
        return d.backend->SetWindowState(st) ? 0 : uint32_t{MCIERR_NO_WINDOW};
    }
    return MCIERR_MISSING_PARAMETER;
}

uint32_t DoUpdate(Device& d, Args& a) {
    if (!a.Accept({"paint"}) && !a.Accept({"hdc"})) return MCIERR_MISSING_PARAMETER;
    // The result is ignored on purpose: "paint hdc 7", "paint 7" and "hdc 7" are all accepted.
    a.Accept({"hdc"});
    const std::string* w = a.Next();
    if (!w) return MCIERR_MISSING_PARAMETER;
    const auto v = ParseMciNumber(*w);
    if (!v || *v > 0xFFFFFFFFu) return MCIERR_BAD_INTEGER;
    QPainter* p = DcFromHandle(uint32_t(*v));
    // Only numbers handed out by DcHandleOf and not yet forgotten lead to a painter.
    if (!p) return MCIERR_BAD_INTEGER;
    return d.backend->UpdatePaint(p) ? 0 : uint32_t{MCIERR_UNSUPPORTED_FUNCTION};
}

// The checks run in a fixed order, and the first that fails decides the error: splitting, device
// word, verb, then whether the device is open.
uint32_t Execute(std::string_view command, std::string* reply, QObject* target) {
    Args a;
    if (uint32_t e = SplitMciCommand(command, &a.words)) return e;
    // Must come before the words are looked at, as it replaces the list and shifts later
    // positions.
    TakeFlags(a);
    const std::string verb = MciLower(a.words[0].text);
    if (a.words.size() < 2) return verb == "open" || verb == "close" ? MCIERR_MISSING_DEVICE_NAME : MCIERR_MISSING_DEVICE_NAME;
    if (verb == "open") return DoOpen(a, target, reply);
    // In quotes, "all" is an ordinary alias and closes just that device.
    if (verb == "close" && !a.words[1].quoted && MciLower(a.words[1].text) == "all") {
        MciCloseAll();
        return 0;
    }
    if (verb == "sysinfo" || verb == "capability" || verb == "info") {
        // Only "info <dev> product|file".
        if (verb != "info") return MCIERR_UNSUPPORTED_FUNCTION;
    }
    Device* d = FindDevice(a.words[1].text);
    static const char* const known[] = {"close", "play", "stop", "pause", "resume", "seek", "step", "set",
                                        "status", "window", "put", "where", "update", "info"};
    // Checked before the device, so an unknown verb is reported as such even when the name is not
    // open either.
    if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return verb == k; }) == std::end(known))
        return MCIERR_UNRECOGNIZED_COMMAND;
    if (!d) return MCIERR_INVALID_DEVICE_NAME;
    uint32_t err = 0;
    // True when the notification belongs to a play still to end, so the common ending must not
    // report success now.
    bool async = false;
    if (verb == "close") {
        if (!a.Done()) return MCIERR_UNRECOGNIZED_KEYWORD;
        // Id and receiver are secured first: CloseDevice destroys the Device. The pending play
        // hears "aborted" before the close itself reports success.
        const uint32_t id = d->id;
        QPointer<QObject> t = target;
        CloseDevice(*d);
        if (a.notify && t) PostAppMessage(t, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, intptr_t(id));
        return 0;
    } else if (verb == "play") {
        err = DoPlay(*d, a, target);
        async = true;
    } else if (verb == "stop") {
        if (!a.Done()) return MCIERR_UNRECOGNIZED_KEYWORD;
        StopDevice(*d);
        Post(*d, MCI_NOTIFY_ABORTED);
    } else if (verb == "pause") {
        if (!a.Done()) return MCIERR_UNRECOGNIZED_KEYWORD;
        // Pausing a device that is not playing succeeds and changes nothing.
        if (d->mode == Device::Mode::Playing) {
            if (!d->backend->Pause()) return MCIERR_HARDWARE;
            d->mode = Device::Mode::Paused;
        }
    } else if (verb == "resume") {
        if (!a.Done()) return MCIERR_UNRECOGNIZED_KEYWORD;
        if (d->mode == Device::Mode::Paused) {
            if (a.notify) {
                // The notification moves to this command and falls due when the resumed play ends.
                // On a device that is not paused nothing is taken here, and success is reported at
                // the end.
                TakeNotify(*d, target);
                async = true;
            }
            if (!d->backend->Resume()) return MCIERR_HARDWARE;
            d->mode = Device::Mode::Playing;
        }
    } else if (verb == "seek") {
        err = DoSeek(*d, a);
    } else if (verb == "step") {
        err = DoStep(*d, a);
    } else if (verb == "set") {
        err = DoSet(*d, a);
    } else if (verb == "status") {
        err = DoStatus(*d, a, reply);
    } else if (verb == "window") {
        err = DoWindow(*d, a);
    } else if (verb == "put") {
        err = DoPut(*d, a);
    } else if (verb == "where") {
        err = DoWhere(*d, a, reply);
    } else if (verb == "update") {
        err = DoUpdate(*d, a);
    } else if (verb == "info") {
        if (a.Accept({"product"})) err = SetReply(d->typeName, reply);
        else if (a.Accept({"file"})) err = SetReply(d->element, reply);
        else err = MCIERR_MISSING_PARAMETER;
    }
    // Commands that are finished on return report success at once. This goes through TakeNotify,
    // so a play whose notification is still pending hears "superseded", for instance on "status a
    // mode notify" during a play.
    if (err == 0 && a.notify && !async) {
        TakeNotify(*d, target);
        Post(*d, MCI_NOTIFY_SUCCESSFUL);
    }
    return err;
}

HandleTable<QWidget>& WindowTable() {
    static HandleTable<QWidget> t;
    return t;
}
HandleTable<QPainter>& DcTable() {
    static HandleTable<QPainter> t;
    return t;
}

struct ErrorText {
    uint32_t code;
    const char* text;
};
// The texts stand here as UTF-8 and are converted by MciErrorText. Each needs to be non-empty,
// because MciGetErrorString takes an empty text for an unknown code.
constexpr ErrorText kErrors[] = {
    {MCIERR_INVALID_DEVICE_ID, "Ungültige Gerätekennung. Verwenden Sie die beim Öffnen des Geräts zurückgegebene Kennung."},
    {MCIERR_UNRECOGNIZED_KEYWORD, "Der angegebene Befehlsparameter ist unbekannt."},
    {MCIERR_UNRECOGNIZED_COMMAND, "Der angegebene Befehl ist unbekannt."},
    {MCIERR_HARDWARE, "Das Mediengerät meldet einen Fehler. Prüfen Sie, ob es richtig arbeitet."},
    {MCIERR_INVALID_DEVICE_NAME, "Das angegebene Gerät ist nicht geöffnet oder unbekannt."},
    {MCIERR_DEVICE_OPEN, "Der Gerätename wird bereits als Alias verwendet."},
    {MCIERR_CANNOT_LOAD_DRIVER, "Der Gerätetreiber konnte nicht geladen werden."},
    {MCIERR_MISSING_COMMAND_STRING, "Es wurde kein Befehl angegeben."},
    {MCIERR_PARAM_OVERFLOW, "Die Antwort ist länger als der Puffer. Verwenden Sie einen größeren Puffer."},
    {MCIERR_BAD_INTEGER, "Ein Zahlenwert des Befehls ist ungültig."},
    {MCIERR_MISSING_PARAMETER, "Dem Befehl fehlt ein Parameter."},
    {MCIERR_UNSUPPORTED_FUNCTION, "Das Gerät unterstützt diesen Befehl nicht."},
    {MCIERR_FILE_NOT_FOUND, "Die angegebene Datei wurde nicht gefunden."},
    {MCIERR_DEVICE_NOT_READY, "Das Gerät ist nicht bereit."},
    {MCIERR_INTERNAL, "Beim Starten des Geräts ist ein Fehler aufgetreten."},
    {MCIERR_EXTENSION_NOT_FOUND, "Zu dieser Dateinamenerweiterung gibt es keinen Gerätetyp."},
    {MCIERR_OUTOFRANGE, "Der angegebene Wert liegt außerhalb des gültigen Bereichs."},
    {MCIERR_DEVICE_TYPE_REQUIRED, "Der Gerätetyp muss angegeben werden."},
    {MCIERR_DUPLICATE_ALIAS, "Der angegebene Alias wird bereits verwendet."},
    {MCIERR_BAD_CONSTANT, "Der Wert eines Parameters ist unbekannt."},
    {MCIERR_MISSING_DEVICE_NAME, "Es wurde kein Gerätename angegeben."},
    {MCIERR_BAD_TIME_FORMAT, "Das Gerät kennt dieses Zeitformat nicht."},
    {MCIERR_NO_CLOSING_QUOTE, "Ein Anführungszeichen ist nicht geschlossen."},
    {MCIERR_DUPLICATE_FLAGS, "Ein Parameter wurde doppelt angegeben."},
    {MCIERR_INVALID_FILE, "Die Datei kann von diesem Gerät nicht abgespielt werden."},
    {MCIERR_NO_ELEMENT_ALLOWED, "Dieses Gerät nimmt keinen Dateinamen an."},
    {MCIERR_NONAPPLICABLE_FUNCTION, "Der Befehl ist in dieser Reihenfolge nicht möglich."},
    {MCIERR_FILENAME_REQUIRED, "Für dieses Gerät muss ein Dateiname angegeben werden."},
    {MCIERR_EXTRA_CHARACTERS, "Nach einer Zeichenfolge in Anführungszeichen darf kein weiteres Zeichen folgen."},
    {MCIERR_NO_WINDOW, "Es gibt kein Anzeigefenster."},
    {MCIERR_FILE_READ, "Die Datei konnte nicht gelesen werden."},
    {MCIERR_NOT_REGULAR_FILE, "Die Datei ist keine gewöhnliche Datei."},
};

}  // namespace

// ---- registry ----

void RegisterMciDeviceType(MciDeviceType type) {
    // The built-in types go in first, so a type registered from outside comes later and wins over
    // them.
    EnsureBuiltinTypes();
    type.name = MciLower(type.name);
    // Both lookups lower their key before comparing, so names and extensions have to be stored in
    // lower case.
    for (auto& e : type.extensions) e = MciLower(e);
    auto& t = TypeTable();
    // Extensions belong to the newest type that names them.
    for (auto& other : t)
        for (const auto& e : type.extensions)
            other.extensions.erase(std::remove(other.extensions.begin(), other.extensions.end(), e), other.extensions.end());
    for (auto& other : t) {
        if (other.name == type.name) {
            // Replaced in place, so a name occurs once in the table.
            other = std::move(type);
            return;
        }
    }
    t.push_back(std::move(type));
}

void UnregisterMciDeviceType(const std::string& name) {
    auto& t = TypeTable();
    const std::string key = MciLower(name);
    t.erase(std::remove_if(t.begin(), t.end(), [&](const MciDeviceType& x) { return x.name == key; }), t.end());
}

// The pointer leads into the table's vector; use it before the next registration or removal, which
// may move or drop the entry.
const MciDeviceType* FindMciDeviceType(const std::string& name) {
    EnsureBuiltinTypes();
    const std::string key = MciLower(name);
    for (const auto& x : TypeTable())
        if (x.name == key) return &x;
    return nullptr;
}

const MciDeviceType* MciDeviceTypeForExtension(const std::string& extension) {
    EnsureBuiltinTypes();
    // The key includes the point: ".AVI" is looked up as ".avi".
    const std::string key = MciLower(extension);
    for (const auto& x : TypeTable())
        for (const auto& e : x.extensions)
            if (e == key) return &x;
    return nullptr;
}

// ---- commands ----

uint32_t MciSendString(std::string_view command, std::string* reply, QObject* notifyTarget) {
    std::string out;
    const uint32_t err = Execute(command, &out, notifyTarget);
    // A failed command gives an empty reply, even if the handler had already written one.
    if (reply) *reply = err ? std::string() : out;
    return err;
}

uint32_t MciSendString(std::string_view command, char* reply, uint32_t replySize, QObject* notifyTarget) {
    std::string out;
    uint32_t err = Execute(command, &out, notifyTarget);
    if (err) out.clear();
    if (reply && replySize > 0) {
        // The closing NUL needs a byte too: "12345" into 5 bytes becomes "1234" with
        // MCIERR_PARAM_OVERFLOW. The command has run by then, so this code does not mean that it
        // had no effect.
        if (out.size() >= replySize) {
            if (!err) err = MCIERR_PARAM_OVERFLOW;
            out.resize(replySize - 1);
        }
        std::memcpy(reply, out.data(), out.size());
        reply[out.size()] = '\0';
    }
    return err;
}

void MciCloseAll() {
    while (!Devices().empty()) CloseDevice(*Devices().back());
}

std::string MciErrorText(uint32_t error) {
    for (const auto& e : kErrors)
        if (e.code == error) return Utf8ToCp1252(e.text);  // texts are held as 1252 bytes
    return {};
}

bool MciGetErrorString(uint32_t error, char* text, uint32_t size) {
    const std::string t = MciErrorText(error);
    if (text && size > 0) {
        // One byte is kept for the NUL; a longer text is cut without an error.
        const size_t n = std::min<size_t>(t.size(), size - 1);
        std::memcpy(text, t.data(), n);
        text[n] = '\0';
    }
    return !t.empty();
}

uint32_t WindowHandleOf(QWidget* window) {
    if (!window) return 0;
    auto& t = WindowTable();
    // A window keeps the handle it got first, and the connection below is made only once for it.
    const uint32_t existing = t.Find(window);
    if (existing) return existing;
    // Takes the window out of the table when it is destroyed. The captured pointer serves only as
    // a key there, as the widget part is already gone when the signal comes.
    QObject::connect(window, &QObject::destroyed, [window] { WindowTable().Remove(window); });
    return t.Add(window);
}

QWidget* WindowFromHandle(uint32_t handle) { return WindowTable().Get(handle); }

// A QPainter is no QObject and sends no signal at its end, so whoever asks for a handle must call
// ForgetDcHandle before the painter goes.
uint32_t DcHandleOf(QPainter* dc) { return DcTable().Add(dc); }
QPainter* DcFromHandle(uint32_t handle) { return DcTable().Get(handle); }
void ForgetDcHandle(QPainter* dc) { DcTable().Remove(dc); }

}  // namespace plat
