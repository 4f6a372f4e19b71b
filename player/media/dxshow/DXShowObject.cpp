/*
 * Plays one media file in a child window of a page, by one of two routes: the internal MP3 decoder
 * or an element of the DirectShow library. PlaysThroughMp3 chooses from the record's flag and path
 * and is asked again at each step, since SetData and SetContent can change both. The constructor
 * loads the file and MediaCommand drives it. The end of play comes back as a message posted to the
 * window, and EvEndOfPlay then either starts again or reports the end.
 */
#include "DXShowObject.h"

#include "mpeg/TMP3.h"
#include "core/BookStruct.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "core/SysTimeManager.h"
#include "foundation/Paths.h"
#include "media/DirectShow.h"
#include "objects/DocumentHost.h"
#include "sys/PostedEvent.h"
#include "sys/StringTable.h"
#include "sys/Trace.h"

namespace {
// "media WHAT id=ID DETAIL" in the player's trace: a check tells by it when a window's file loaded, started and ended.
void TraceMedia(const char* what, int32_t id, const std::string& detail = {}) {
    if (plat::TraceOn()) plat::Trace(std::string("media ") + what + " id=" + std::to_string(id) + (detail.empty() ? "" : " " + detail));
}
}  // namespace

// ---- window ----

TDXShowWindow::TDXShowWindow(QWidget* parent, TDXShowObject* owner) : TPageInputWindow(parent, owner), owner_(owner) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

// Posted messages arrive through Qt's event queue, so an end posted by the decoding thread is
// handled in the window's own thread.
void TDXShowWindow::customEvent(QEvent* e) {
    if (e->type() != plat::PostedEvent::EventType()) return;
    const auto* m = static_cast<plat::PostedEvent*>(e);
    const uint32_t message = m->message;
    if (message == kDxsEndOfPlay) owner_->EvEndOfPlay(m->wParam);
    else if (message == kDxsShowHeldBoxes) owner_->ShowHeldBoxes();
}

void TDXShowWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    owner_->EvSize();
}

// ---- object ----

TDXShowObject::TDXShowObject(TObjectWindow* page, const TObjectInfo& info, TData* data)
    : TObjectElement(page, info, data), TPageInputForwarder(static_cast<TObjectElement&>(*this)) {
    mp3_ = std::make_unique<mpeg::TMP3>();
    // If the given data is not a DirectShow record, a default one takes its place. LoadMp3 relies
    // on this, as it uses the record without a null check.
    if (!GetDXShowData()) Data = std::make_unique<TDXShowData>();
    plat::DXS_SetUserMessage(kDxsEndOfPlay);
    // -1 stands for no element yet, which makes EvSize ignore size changes until SetupWindow has
    // added one.
    elementId_ = -1;
    window_ = std::make_unique<TDXShowWindow>(DocumentHost().PageWidget(page), this);
    window_->hide();  // shown by the page
    // The decoding thread always has a window to post to, also when an MP3 arrives later by SetContent.
    mp3_->SetWindow(window_.get());
    SetupWindow();
    playing_ = false;
    // SetupWindow has already loaded a file meant for the library and passed over an MP3, so each
    // file is loaded once.
    if (PlaysThroughMp3()) LoadMp3();
    Name = plat::LoadResString(IDS_DXSHOW_OBJECT);
}

TDXShowObject::~TDXShowObject() {
    // The decoder goes first because its thread posts to the window, and the library's element
    // goes before the window it was added with.
    mp3_.reset();
    if (window_) window_->hide();
    plat::DXS_DeleteEle(elementId_);
    window_.reset();
}

bool TDXShowObject::PlaysThroughMp3() const {
    const TDXShowData* d = GetDXShowData();
    // The flag alone is not enough: with kDxsInternalMp3 set, a .wav path still goes to the
    // library.
    return d && (d->Flags & kDxsInternalMp3) && ContainsNoCase(d->Path, ".mp3");
}

bool TDXShowObject::IsAudioFile() const {
    const TDXShowData* d = GetDXShowData();
    if (!d) return false;
    for (const char* ext : {".mp3", ".mp2", ".mid", ".wav", ".snd", ".ra"})
        if (ContainsNoCase(d->Path, ext)) return true;
    return false;
}

void TDXShowObject::SetupWindow() {
    const TPoint so = GetScrollOrigin();
    const TRect& r = Info.Geometry.Rect;
    // The record's rectangle is in page coordinates, the widget's in visible ones: left 100 on a
    // page scrolled by 30 gives 70.
    window_->setGeometry(r.left - so.x, r.top - so.y, r.Width(), r.Height());
    elementId_ = plat::DXS_AddEle(window_.get());
    if (!PlaysThroughMp3()) LoadMedia();
}

void TDXShowObject::SizeWindow(int w, int h) {
    const bool changed = window_->size() != QSize(w, h);
    window_->resize(w, h);
    // A hidden widget hears of its new size only when shown.
    if (changed && !window_->isVisible()) EvSize();
    // The new size is written back with the top left corner kept, so left 10 and width 320 give
    // right 330.
    TRect& r = Info.Geometry.Rect;
    r = {r.left, r.top, r.left + w, r.top + h};
}

void TDXShowObject::LoadMedia() {
    TDXShowData* d = GetDXShowData();
    if (!d) return;
    if (PlaysThroughMp3()) {
        LoadMp3();
        return;
    }
    // Without kDxsShowWindow the file is still loaded and can be heard, but its element is hidden
    // and the window shrinks to 0 by 0.
    if (!(d->Flags & kDxsShowWindow)) {
        TraceLoad(plat::DXS_Load(elementId_, d->Path.c_str(), window_.get(), 0) != 0);
        const plat::DxsRect empty;
        plat::DXS_SetEleRect(elementId_, &empty);
        plat::DXS_ShowEle(elementId_, 0);
        SizeWindow(0, 0);
        return;
    }
    TraceLoad(plat::DXS_Load(elementId_, d->Path.c_str(), window_.get(), 1) != 0);
    // Without the scaling style the window takes the video's own size, so a 640 by 480 film gives
    // a 640 by 480 window. A file with no usable size gets an empty, hidden one. With the style
    // the window keeps the size it has.
    if (!(StyleFlags() & kStyleScaleSize)) {
        int32_t w = 0, h = 0;
        if (plat::DXS_GetVideoSize(elementId_, &w, &h) && w > 0 && h > 0) {
            SizeWindow(w, h);
        } else {
            SizeWindow(0, 0);
            plat::DXS_ShowEle(elementId_, 0);
            return;
        }
    }
    plat::DXS_ShowEle(elementId_, 1);
}

void TDXShowObject::LoadMp3() {
    // On a page being built the boxes wait until it is painted.
    mp3_->HoldBoxes = !PagePainted();
    mp3_->LoadFile(GetDXShowData()->Path.c_str());
    // Holding covers the load alone; boxes raised later, during play, are not held back.
    mp3_->HoldBoxes = false;
    TraceLoad(mp3_->IsReady());
    if (!mp3_->HeldBoxes.empty()) PostOnceShown(window_.get(), kDxsShowHeldBoxes);
}

void TDXShowObject::TraceLoad(bool loaded) const {
    if (!plat::TraceOn()) return;
    std::string detail = "ok=" + std::to_string(loaded ? 1 : 0);
    // The play time is asked of the library's element, which has not loaded the file when the MP3
    // decoder plays it.
    if (!PlaysThroughMp3()) detail += " ms=" + std::to_string(int64_t(plat::DXS_GetPlayTime(elementId_)));
    TraceMedia("load", Id(), detail);
}

void TDXShowObject::ShowHeldBoxes() {
    if (mp3_->HeldBoxes.empty()) return;
    // The page shows before its boxes.
    if (window_->window()->isVisible()) window_->window()->repaint();
    mp3_->ShowHeldBoxes();
}

void TDXShowObject::EvSize() {
    const TDXShowData* d = GetDXShowData();
    if (PlaysThroughMp3() || elementId_ == -1) return;
    plat::DxsRect r;
    // Without kDxsShowWindow the rectangle stays empty, so a resize cannot bring a sound-only
    // element into view.
    if (d && (d->Flags & kDxsShowWindow)) r = {0, 0, window_->width(), window_->height()};
    plat::DXS_SetEleRect(elementId_, &r);
}

void TDXShowObject::SetData(TData* d) {
    TObjectElement::SetData(d);
    // The base class may have taken null or a foreign record, and LoadMedia needs one of this
    // kind.
    if (!GetDXShowData()) Data = std::make_unique<TDXShowData>();
    LoadMedia();
    if (TBookStruct* book = CurrentBook(); book && DocumentHost().BookOpen()) book->UpdateMediaBars();
}

void TDXShowObject::Paint(const TObjectDrawInfo& info) { TObjectElement::Paint(info); }

void TDXShowObject::PostMediaEnded() { ::PostMediaEnded(Id()); }

void TDXShowObject::MediaCommand(TMediaCommand command, int32_t param) {
    if (!DocumentHost().BookOpen()) return;
    const bool mp3 = PlaysThroughMp3();
    switch (command) {
    case TMediaCommand::Play:
    case TMediaCommand::Resume: {
        if (SoundOff()) {
            TraceMedia("start", Id(), "ok=0");
            // With sound off nothing starts, yet the end is posted, so that whoever waits for it
            // is not left hanging. A failed start below does the same.
            PostMediaEnded();
            return;
        }
        bool started;
        if (mp3) {
            // The state is read before Play is called, since Play may change it.
            started = mp3_->IsReady() || mp3_->IsPaused() || mp3_->IsPlaying();
            mp3_->Play();
        } else {
            started = plat::DXS_StartEle(elementId_) != 0;
        }
        playing_ = started;
        TraceMedia("start", Id(), started ? "ok=1" : "ok=0");
        if (!started) PostMediaEnded();
        break;
    }
    case TMediaCommand::Stop:
        if (mp3) mp3_->Stop();
        else plat::DXS_StopEle(elementId_);
        playing_ = false;
        TraceMedia("stop", Id());
        break;
    case TMediaCommand::Pause:
        if (mp3) mp3_->Pause();
        else plat::DXS_PauseEle(elementId_);
        playing_ = false;
        TraceMedia("pause", Id());
        break;
    case TMediaCommand::ToStart:
        if (!mp3) plat::DXS_SeekToBegin(elementId_);
        break;
    case TMediaCommand::ToEnd:
        if (!mp3) plat::DXS_SeekToEnd(elementId_);
        break;
    case TMediaCommand::SeekPlay: {
        // The parameter counts as unsigned, so -1 becomes 4294967295 and not a negative position.
        const double to = double(uint32_t(param));
        if (playing_) {
            plat::DXS_Seek(elementId_, to);
        } else {
            // An element at rest is started, moved and paused again, so it ends up standing at the
            // new position. playing_ stays false throughout.
            plat::DXS_StartEle(elementId_);
            plat::DXS_Seek(elementId_, to);
            plat::DXS_PauseEle(elementId_);
        }
        break;
    }
    default: break;
    }
}

void TDXShowObject::EvEndOfPlay(uintptr_t run) {
    const TDXShowData* d = GetDXShowData();
    const bool mp3 = PlaysThroughMp3();
    // The end of an MP3 run that was stopped meanwhile is not this run's end.
    if (mp3 && !mp3_->IsLiveEnd(run)) return;
    TraceMedia("end", Id());
    // The decoder closes the finished run before the endless branch may start the next one.
    if (mp3) mp3_->EndOfPlay();
    playing_ = false;
    // An endless file restarts here without posting an end, so waiting for its end would never
    // finish.
    if (d && (d->Flags & kDxsEndless)) {
        if (mp3) mp3_->Play();
        else plat::DXS_StartEle(elementId_);
        playing_ = true;
        TraceMedia("start", Id(), "ok=1");
    } else {
        PostMediaEnded();
    }
}

int32_t TDXShowObject::GetLength() { return int32_t(plat::DXS_GetPlayTime(elementId_)); }

int32_t TDXShowObject::GetPosition() { return int32_t(plat::DXS_GetCurPos(elementId_)); }

void TDXShowObject::SetContent(const std::string& text) {
    TObjectElement::SetContent(text);
    TDXShowData* d = GetDXShowData();
    if (!d) return;
    std::string path = text;
    DocumentHost().ResolveMediaPath(path);
    d->Path = path;
    LoadMedia();
    if (TBookStruct* book = CurrentBook(); book && DocumentHost().BookOpen()) book->UpdateMediaBars();
    if (StyleFlags() & kStylePlayMedia) {
        // Stop comes first so that Play begins a new run with playing_ cleared.
        MediaCommand(TMediaCommand::Stop, 0);
        MediaCommand(TMediaCommand::Play, 0);
    }
}

bool TDXShowObject::GetFile(int, bool& flag, std::string& path) {
    const TDXShowData* d = GetDXShowData();
    if (!d) return false;
    flag = (d->Flags & kDxsFileFlag) != 0;
    path = d->Path;
    // Resolves the caller's copy, and the record keeps its path as it was.
    DocumentHost().ResolveMediaPath(path);
    return true;
}

bool TDXShowObject::GetFileRange(int, std::string& path, int32_t& first, int32_t& last) {
    // The path comes in from the caller and is resolved in place; the record is not consulted, and
    // both limits are -1 for any file.
    first = last = -1;
    DocumentHost().ResolveMediaPath(path);
    return true;
}

TObjectElement* CreateDXShowObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    return new TDXShowObject(page, info, data);
}
