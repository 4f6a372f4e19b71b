/*
 * Joins media devices to page objects: each object owns a child window and a device, opens the
 * device from its record and passes page commands on to it. The window forwards keys, painting and
 * posted messages to its object; device notifications arrive that way and are turned into a
 * media-ended event, which waiting actions depend on. Each kind creates its window first and only
 * then opens the device, since the device reports to that window. New data or new content replaces
 * the device, and the old one is always released before its successor is made.
 */
#include "MCIObjects.h"

#include <QKeyEvent>
#include <QPainter>
#include <cstdlib>
#include <utility>

#include "core/BookStruct.h"
#include "core/DrawInfo.h"
#include "core/ObjectKind.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "gdi/Gdi.h"
#include "media/Mci.h"
#include "objects/DocumentHost.h"
#include "sys/PostedEvent.h"
#include "sys/StringTable.h"

// ---- child window ----

TMCIWindow::TMCIWindow(QWidget* parent, TMCIObject* owner) : QWidget(parent), owner_(owner) {
    // Mouse events pass through to the widget beneath, so the page sees clicks made over the
    // media.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

// Two posted messages matter here: a device's notification and the reminder that OpenDevice left
// error texts to be shown.
void TMCIWindow::customEvent(QEvent* e) {
    if (e->type() != plat::PostedEvent::EventType()) return;
    auto* m = static_cast<plat::PostedEvent*>(e);
    if (m->message == plat::MM_MCINOTIFY) owner_->EvMciNotify(uint32_t(m->wParam), uint32_t(m->lParam));
    else if (m->message == kShowHeldMciErrors) owner_->ShowHeldErrors();
}

void TMCIWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    owner_->PaintWindow(p);
}

void TMCIWindow::keyPressEvent(QKeyEvent* e) {
    // An auto-repeated key is reported with a repeat count of 2, a first press with 1.
    owner_->EvKeyDown(VirtualKeyOf(e->key(), e->modifiers()), e->isAutoRepeat() ? 2 : 1, 0);
}

void TMCIWindow::keyReleaseEvent(QKeyEvent* e) {
    owner_->EvKeyUp(VirtualKeyOf(e->key(), e->modifiers()), 1, 0xC0000000u);
}

// ---- TMCIObject ----

TMCIObject::TMCIObject(TObjectWindow* page, const TObjectInfo& info, TData* data) : TObjectElement(page, info, data) {
    Name.clear();
    DataPosition = -1;
    // The device is not opened here: the window does not exist yet, and a virtual call would not
    // reach a derived CreateDevice. The constructors of the kinds call SetupWindow instead.
    if (!GetMCIData()) Data = std::make_unique<TMCIData>();
}

TMCIObject::~TMCIObject() {
    // The device goes first, because it holds the window as its notification target.
    Device.reset();
    if (GetHandle() != 0 && window_) window_->hide();
    window_.reset();
}

void TMCIObject::SetupWindow() { OpenDevice(); }

bool TMCIObject::CreateDevice() {
    Device.reset();
    TMCIData* d = GetMCIData();
    if (!d) return false;
    if (d->DeviceType == kMciByExtension && !d->FileName.empty()) {
        int type = -1;
        // The type found is written into the record, where TMCISoundObject::Paint reads it to
        // choose its symbol. An unknown extension leaves the type as it was, and no device is
        // made.
        if (DeviceTypeFromExtension(MediaExtensionOf(d->FileName), type)) d->DeviceType = int16_t(type);
    }
    QObject* notify = window_.get();
    switch (d->DeviceType) {
    case kMciAnimation: Device = std::make_unique<TMCIAnimation>(notify); break;
    case kMciAvi: Device = std::make_unique<TMCIAviVideo>(notify); break;
    case kMciQuickTime: Device = std::make_unique<TMCIQtwVideo>(notify); break;
    case kMciMpeg: Device = std::make_unique<TMCIMpegVideo>(notify); break;
    case kMciWave: Device = std::make_unique<TMCIWaveAudio>(notify); break;
    case kMciMidi: Device = std::make_unique<TMCISequencer>(notify); break;
    // CD audio ends up here as well; only TMCICDAudioObject makes that device.
    default: break;
    }
    return Device != nullptr;
}

void TMCIObject::OpenDevice() {
    TMCIData* d = GetMCIData();
    if (d && CreateDevice()) {
        // On a page being built the boxes wait until it is painted.
        Device->HoldErrorBoxes = !PagePainted();
        Device->Open(d->FileName.c_str(), d->Flags & kMciReportErrors);
        Device->SetAudio(d->MediaFlags & kMediaAudioOn);
        Device->SetWindowHandle(plat::WindowHandleOf(window_.get()));
        Device->HoldErrorBoxes = false;
        // Errors held back during opening are shown through a posted message, which ends in
        // ShowHeldErrors.
        if (!Device->HeldErrors.empty() && window_) PostOnceShown(window_.get(), kShowHeldMciErrors);
    }
    const TPoint so = GetScrollOrigin();
    // Done even without a device, so the child window follows the object's place on the scrolled
    // page. It comes after the window handle is set, as it also gives the device its destination.
    SetWindowRect(Info.Geometry.Rect.Offset(-so.x, -so.y), false);
}

void TMCIObject::ShowHeldErrors() {
    if (!Device || Device->HeldErrors.empty()) return;
    // Queued first: this object may be gone when a box closes.
    for (std::string& e : std::exchange(Device->HeldErrors, {})) TMCI::QueueErrorBox(Device->NotifyWindow, std::move(e));
    // The page shows before its boxes.
    if (window_ && window_->window()->isVisible()) window_->window()->repaint();
    // Nothing of this object may be used after this call.
    TMCI::ShowQueuedErrorBoxes();
}

void TMCIObject::SetData(TData* d) {
    TObjectElement::SetData(d);
    if (!GetMCIData()) Data = std::make_unique<TMCIData>();
    // A changed record needs a new device; CreateDevice drops the old one before it looks at the
    // type.
    OpenDevice();
}

void TMCIObject::CopyData(const TData* d) {
    TObjectElement::CopyData(d);
    OpenDevice();
}

void TMCIObject::PaintWindow(QPainter&) {}

void TMCIObject::MoveWindow(int x, int y, int w, int h, bool repaint) { SetWindowRect({x, y, x + w, y + h}, repaint); }

void TMCIObject::SetWindowRect(const TRect& r, bool repaint) {
    if (window_) {
        // The window is placed in its parent's coordinates, while the device is given a rectangle
        // starting at 0, 0 within the window. An object at 50, 40 and 200 by 100 in size gives the
        // device 0, 0, 200, 100.
        window_->setGeometry(r.left, r.top, r.Width(), r.Height());
        if (repaint) window_->update();
    }
    if (Device) Device->PutRect(0, 0, r.Width(), r.Height(), kMciDestination);
}

void TMCIObject::EvKeyDown(int key, int repeat, uint32_t flags) {
    TBookStruct* book = CurrentBook();
    // Keys that reach the media window are handed to the page manager, so page keys work while
    // this window has the focus.
    if (book && book->PageManager) book->PageManager->KeyDown(key, repeat, flags);
}

void TMCIObject::EvKeyUp(int key, int repeat, uint32_t flags) {
    TBookStruct* book = CurrentBook();
    if (book && book->PageManager) book->PageManager->KeyUp(key, repeat, flags);
}

void TMCIObject::PostMediaEnded() { ::PostMediaEnded(Id()); }

// Play and Resume must lead to an ended event sooner or later. Each path that starts nothing posts
// it at once; a started device reports through EvMciNotify.
void TMCIObject::MediaCommand(TMediaCommand command, int32_t param) {
    const bool play = command == TMediaCommand::Play || command == TMediaCommand::Resume;
    // Media that cannot play (no device, a CD without a drive) ends at once: no action waits for it.
    if (!Device) {
        if (play) PostMediaEnded();
        return;
    }
    // With sound off, playing counts as finished immediately. Other commands, such as Stop, still
    // reach the device.
    if (play && SoundOff()) {
        PostMediaEnded();
        return;
    }
    TMCIData* d = GetMCIData();
    switch (command) {
    case TMediaCommand::Play:
    case TMediaCommand::Resume: {
        // The value is the flag bit itself, so it is 4 or 0 and should only be tested for being
        // non-zero.
        const int repeat = d ? d->MediaFlags & kMediaRepeat : 0;
        int started;
        // Play and Resume share this code: a paused device continues, any other starts anew, a CD
        // with its track list.
        if (Device->State == kMciPaused) started = Device->Resume();
        else if (d && d->DeviceType == kMciCdAudio) started = Device->PlayTrack(d->Tracks, d->TrackCount, repeat);
        else started = Device->Play(-1, -1, repeat, 1);
        if (!started) PostMediaEnded();
        break;
    }
    case TMediaCommand::Stop: Device->Stop(); break;
    case TMediaCommand::Pause: Device->Pause(); break;
    case TMediaCommand::ToStart: Device->SeekToStart(); break;
    case TMediaCommand::ToEnd: Device->SeekToEnd(); break;
    case TMediaCommand::Eject: Device->ToggleDoor(); break;
    case TMediaCommand::SeekPlay: {
        // A device that did not open is sent nothing.
        if (Device->State == kMciClosed) break;
        const std::string to = std::to_string(uint32_t(param));
        if (Device->State == kMciPlaying) {
            Device->SendCommand("stop " + Device->Alias);
            // With "wait" the seek is finished before the play command is sent; "notify" asks
            // again for a message when the media ends. The position is in the device's current
            // time format, the one GetLength set for film frames and CD tracks.
            Device->SendCommand("seek " + Device->Alias + " to " + to + " wait");
            Device->SendCommand("play " + Device->Alias + " notify");
        } else {
            Device->SendCommand("seek " + Device->Alias + " to " + to + " wait");
        }
        break;
    }
    default: break;
    }
}

int TMCIObject::EvMciNotify(uint32_t flags, uint32_t device) {
    if (flags == plat::MCI_NOTIFY_SUCCESSFUL && Device) {
        // A repeating device that finishes a pass has not ended, so nothing is posted. Any other
        // notification, or one that arrives when the device is gone, counts as the end.
        if (Device->Repeat == 0) PostMediaEnded();
    } else {
        PostMediaEnded();
    }
    return Device ? Device->OnNotify(flags, device) : 0;
}

int32_t TMCIObject::GetLength() {
    if (!Device) return 0;
    MCI_INFO_STRUCT info;
    Device->GetInfo(info);
    switch (Kind()) {
    case ObjectKind::Video:
        // A sound device in a video object keeps milliseconds, the unit of its position.
        if (!Device->CountsFrames()) return int32_t(std::atol(info.Text[2].c_str()));
        // Frames become the device's unit as well as the unit of the length, so a position bar
        // ranging over this length seeks by frames.
        Device->SetTimeFormat("frames");
        return int32_t(std::atol(info.Text[4].c_str()));
    case ObjectKind::Sound: return int32_t(std::atol(info.Text[2].c_str()));
    case ObjectKind::CDAudio: {
        // For a CD the length is its number of tracks, and the format is set so that positions
        // begin with the track.
        Device->SetTimeFormat("tmsf");
        auto* cd = dynamic_cast<TMCICDAudio*>(Device.get());
        return cd ? cd->GetNumberOfTracks() : 0;
    }
    default: return 0;
    }
}

int32_t TMCIObject::GetPosition() {
    // A device that did not open is not asked: its refusal would be a box at every poll.
    if (!Device || Device->State == kMciClosed) return 0;
    char reply[128] = {};
    if (!Device->SendCommand("status" + Device->Alias + "position" + " wait", reply, sizeof reply)) return 0;
    return int32_t(std::strtoul(reply, nullptr, 10));
}

void TMCIObject::SetContent(const std::string& text) {
    TObjectElement::SetContent(text);
    TMCIData* d = GetMCIData();
    if (!d) return;
    std::string path = text;
    DocumentHost().ResolveMediaPath(path);
    d->FileName = path;
    // The old device is already gone at this point, so a file without a usable type leaves the
    // object with none.
    if (!CreateDevice()) return;
    Device->Open(d->FileName.c_str(), d->Flags & kMciReportErrors);
    Device->SetAudio(d->MediaFlags & kMediaAudioOn);
    Device->SetWindowHandle(plat::WindowHandleOf(window_.get()));
    if (Visible && PageWindow) {
        const TPoint so = GetScrollOrigin();
        // Invalidated before the rectangle changes below, while the old extent is still known.
        PageWindow->InvalidateRect(GetBorderRect().Offset(-so.x, -so.y));
    }
    TRect& r = Info.Geometry.Rect;
    if (!(StyleFlags() & kStyleScaleSize)) {
        TRect src;
        // Unless the style scales the media, the object takes its natural size: at 10, 20 a source
        // of 320 by 240 gives right 330 and bottom 260. If the device reports no source rectangle,
        // the size stays.
        if (Device->GetWhereRect(src, kMciSource)) r = {r.left, r.top, r.left + (src.right - src.left), r.top + (src.bottom - src.top)};
    }
    const TPoint so = GetScrollOrigin();
    SetWindowRect(r.Offset(-so.x, -so.y), false);
    // The new media has another length, so the bars linked to this object need a new range before
    // playing starts.
    if (TBookStruct* book = CurrentBook()) book->UpdateMediaBars();
    if (StyleFlags() & kStylePlayMedia) MediaCommand(TMediaCommand::Play, 0);
}

int TMCIObject::GetFileCount() { return Kind() == ObjectKind::CDAudio ? 0 : 1; }

bool TMCIObject::GetFile(int, bool& flag, std::string& path) {
    if (Kind() == ObjectKind::CDAudio) return false;
    TMCIData* d = GetMCIData();
    if (!d) return false;
    flag = (d->Flags & kMciFileFlag) != 0;
    path = d->FileName;
    // Only the caller's copy is resolved; the name in the record is left alone.
    DocumentHost().ResolveMediaPath(path);
    return true;
}

bool TMCIObject::GetFileRange(int, std::string& path, int32_t& first, int32_t& last) {
    first = last = -1;
    DocumentHost().ResolveMediaPath(path);
    return true;
}

// ---- kinds ----

TMCIVideoObject::TMCIVideoObject(TObjectWindow* page, const TObjectInfo& info, TData* data)
    : TMCIObject(page, info, data) {
    // The window has to exist before SetupWindow, which hands it to the device both for
    // notifications and as the place to show the picture.
    window_ = std::make_unique<TMCIWindow>(DocumentHost().PageWidget(page), this);
    window_->hide();  // shown by the page
    SetupWindow();
    Name = plat::LoadResString(IDS_VIDEO_OBJECT);
}

void TMCIVideoObject::PaintWindow(QPainter& p) {
    if (!Visible || !Device) return;
    // A film that could not be opened shows as a grey area.
    if (Device->State == kMciClosed) {
        p.fillRect(window_->rect(), QColor(192, 192, 192));
        return;
    }
    // The handle stands for this painter only during this call, so it is forgotten again before
    // the painter goes out of use.
    const uint32_t dc = plat::DcHandleOf(&p);
    Device->UpdatePaint(&dc);
    plat::ForgetDcHandle(&p);
}

namespace {
void DrawSymbol(const TObjectElement& o, const QImage& symbol, const TObjectDrawInfo& info) {
    if (symbol.isNull() || !o.Visible || !info.Dc) return;
    const TRect& r = o.Info.Geometry.Rect;
    // Page coordinates less the draw origin: a left edge of 120 with an origin of 100 is drawn at
    // 20.
    plat::BitBlt(*info.Dc, r.left - info.Origin.x, r.top - info.Origin.y, symbol.width(), symbol.height(), &symbol, 0, 0,
                 plat::SRCCOPY);
}
}  // namespace

TMCISoundObject::TMCISoundObject(TObjectWindow* page, const TObjectInfo& info, TData* data)
    : TMCIObject(page, info, data) {
    window_ = std::make_unique<TMCIWindow>(DocumentHost().PageWidget(page), this);
    window_->hide();
    SetupWindow();
    Name = plat::LoadResString(IDS_SOUND_OBJECT);
}

void TMCISoundObject::Paint(const TObjectDrawInfo& info) {
    TObjectElement::Paint(info);
    TMCIData* d = GetMCIData();
    if (!d || !(d->Flags & kMciShowSymbol)) return;
    // Chosen anew at each paint, so it follows a type that CreateDevice has found since. Types
    // other than wave and MIDI get a null image, which DrawSymbol skips.
    symbol_ = d->DeviceType == kMciWave   ? plat::LoadBitmapResource(IDB_WAVE_SYMBOL)
              : d->DeviceType == kMciMidi ? plat::LoadBitmapResource(IDB_MIDI_SYMBOL)
                                          : QImage();
    DrawSymbol(*this, symbol_, info);
}

TMCICDAudioObject::TMCICDAudioObject(TObjectWindow* page, const TObjectInfo& info, TData* data)
    : TMCIObject(page, info, data) {
    window_ = std::make_unique<TMCIWindow>(DocumentHost().PageWidget(page), this);
    window_->hide();
    // Within this constructor the virtual call already reaches this class's CreateDevice, which is
    // why each kind calls SetupWindow itself.
    SetupWindow();
    Name = plat::LoadResString(IDS_CDAUDIO_OBJECT);
    symbol_ = plat::LoadBitmapResource(IDB_CD_SYMBOL);
}

bool TMCICDAudioObject::CreateDevice() {
    Device.reset();
    TMCIData* d = GetMCIData();
    if (!d) return false;
    // A CD has no file extension to go by, so an open choice becomes CD audio in the record. A
    // record of some other type gets no device here.
    if (d->DeviceType == kMciByExtension) d->DeviceType = kMciCdAudio;
    if (d->DeviceType == kMciCdAudio) Device = std::make_unique<TMCICDAudio>(window_.get());
    return Device != nullptr;
}

void TMCICDAudioObject::Paint(const TObjectDrawInfo& info) {
    TObjectElement::Paint(info);
    TMCIData* d = GetMCIData();
    if (!d || !(d->Flags & kMciShowSymbol)) return;
    DrawSymbol(*this, symbol_, info);
}

// ---- factories ----

namespace {
// Sound and CD objects take the symbol's size.
void SymbolSize(TObjectInfo& info) {
    TRect& r = info.Geometry.Rect;
    r.right = r.left + kMediaSymbolWidth;
    r.bottom = r.top + kMediaSymbolHeight;
}

// For media objects without a kind of their own: the device follows the record, but the window
// paints nothing and no symbol is drawn.
class TPlainMCIObject : public TMCIObject {
public:
    TPlainMCIObject(TObjectWindow* page, const TObjectInfo& info, TData* data) : TMCIObject(page, info, data) {
        window_ = std::make_unique<TMCIWindow>(DocumentHost().PageWidget(page), this);
        window_->hide();
        SetupWindow();
    }
};
}  // namespace

TObjectElement* CreateMCIObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    return new TPlainMCIObject(page, info, data);
}
TObjectElement* CreateMCIVideoObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    return new TMCIVideoObject(page, info, data);
}
TObjectElement* CreateMCISoundObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    // Must come before construction, as the constructor already places the window from the
    // object's rectangle. It replaces whatever size was stored.
    SymbolSize(info);
    return new TMCISoundObject(page, info, data);
}
TObjectElement* CreateMCICDAudioObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    SymbolSize(info);
    return new TMCICDAudioObject(page, info, data);
}
