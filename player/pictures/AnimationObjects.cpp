/*
 * Plays two kinds of animation on a book page, one through a TFLX player and one through a list of
 * bitmaps. A run has no timer of its own: Play posts a delayed frame event to the book, and
 * NextFrame shows a frame and posts the event for the one after, until the end of the run posts
 * PlayEnded. Stopping and pausing therefore mean removing the object's queued messages.
 * TFrameClock turns frame times into delays that make up for late events. The data records hold
 * the file name and options, and a new name means a new player or list.
 */
#include "AnimationObjects.h"

#include <QWidget>
#include <algorithm>
#include <cstring>

#include "core/BookEvent.h"
#include "core/BookStruct.h"
#include "core/ObjectFactory.h"
#include "core/ObjectKind.h"
#include "foundation/Paths.h"
#include "gdi/Gdi.h"
#include "drawing/AnimGifImport.h"
#include "objects/DocumentHost.h"
#include "SlideOverview.h"
#include "sys/Clock.h"
#include "sys/StringTable.h"
#include "sys/Trace.h"

namespace {

void RemoveQueued(int32_t id) {
    TBookStruct* book = CurrentBook();
    if (book && book->TimeManager) book->TimeManager->RemoveObjectMsgs(uint32_t(id));
}

// Frame events pass the book's handle as sender and PlayEnded passes the object id, while Param1
// carries the object id in both cases.
void PostEvent(int32_t kind, int32_t delay, uint32_t sender, int32_t id) {
    TSysTimeManagerMsg msg;
    msg.Delay = delay;
    msg.LifeTime = 600000;
    msg.Sender = sender;
    msg.Kind = kind;
    msg.Param1 = uint32_t(id);
    DocumentHost().PostToBook(msg);
}

bool ContainsGif(const std::string& name) {
    std::string lower = name;
    // Finds ".gif" anywhere in the name, in either case. The unsigned char parameter matters
    // because tolower is undefined for negative values, which an umlaut gives where char is
    // signed.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find(".gif") != std::string::npos;
}

// The page window as the bitmap lists see it; positions are client points already.
class TPageAnimWindow : public TAnimWindow {
public:
    explicit TPageAnimWindow(TObjectWindow* page) : page_(page) {}
    std::unique_ptr<plat::TDC> ClientDC() override { return DocumentHost().PageClientDC(page_); }
    plat::TPoint ScrollOffset() override { return DocumentHost().ScrollOrigin(page_); }

private:
    TObjectWindow* page_;
};

// For the checks: each frame an animation draws, on the player's clock.
void TraceFrame(const char* kind, int32_t id, int64_t frame) {
    if (plat::TraceOn())
        plat::Trace(std::string("anim ") + kind + " id=" + std::to_string(id) + " frame=" + std::to_string(frame));
}

// Asks Qt for a later repaint instead of drawing. The border is in page coordinates, so the scroll
// origin is taken off to get widget coordinates.
void InvalidateBorder(TObjectElement& o) {
    if (!o.Visible) return;
    if (QWidget* w = DocumentHost().PageWidget(o.PageWindow)) {
        const TRect b = o.GetBorderRect();
        const plat::TPoint so = DocumentHost().ScrollOrigin(o.PageWindow);
        w->update(plat::ToQRect(b.Offset(-so.x, -so.y)));
    }
}

}  // namespace

// Sets the base that the next frame is measured from. Each start or resume of a run calls it
// first, so that the time spent idle does not count as lateness.
void TFrameClock::Start() { due_ = plat::timeGetTime(); }

// The due time grows by the frame length from the previous due time, not from now, so small delays
// do not add up. With 100 ms frames and a due time of 1000, a call at 1030 returns 70. A call at
// 1080 returns 50 (half a frame, not 20), and the due time stays 1100. A call at 1250 is 150 late,
// so it returns 100 and the due time becomes 1350.
int32_t TFrameClock::Next(int32_t frameMs) {
    frameMs = std::max(frameMs, 0);
    due_ += uint32_t(frameMs);
    const uint32_t now = plat::timeGetTime();
    // The unsigned difference read as signed stays right when the millisecond count wraps around
    // between the two times.
    const int32_t delay = int32_t(due_ - now);
    // Widened before the minus sign, since negating the smallest 32-bit value would overflow.
    if (-int64_t(delay) > frameMs) {
        // More than a frame behind (the queue was held): the run goes on from now, without a burst.
        due_ = now + uint32_t(frameMs);
        return frameMs;
    }
    // Every frame stays at least half its time; the frames after it make up for the rest.
    return std::max(delay, frameMs / 2);
}

// The path is output only and comes back as the host resolved it. The result is true for every
// name, so a caller's own check for missing data decides whether a file is reported.
bool ReportDataFile(const std::string& name, int32_t flags, bool& flag, std::string& path) {
    flag = (flags & kDataFileFlag) != 0;
    path = name;
    DocumentHost().ResolveMediaPath(path);
    return true;
}

// Here the path is input and output: the caller's own path is resolved in place, and the file name
// in the object's record plays no part.
bool ReportFileRange(std::string& path, int32_t& first, int32_t& last) {
    first = last = -1;
    DocumentHost().ResolveMediaPath(path);
    return true;
}

// ---- TFLXData ----

TFLXData::TFLXData() { SetDefaults(); }

TData& TFLXData::SetDefaults() {
    TData::SetDefaults();
    // Has to follow the base call, which sets the flags these bits are taken out of.
    Flags &= ~kFlxClearedFlags;
    fields::SetDefaults(*this);
    return *this;
}

TData& TFLXData::Assign(const TData* other) {
    // Must come first: the lines below reset this record, which would wipe the source when both
    // are the same. A null source or one of another class leaves the defaults in place.
    if (other == this) return *this;
    FreeResources();
    SetDefaults();
    auto* src = dynamic_cast<const TFLXData*>(other);
    if (!src) return *this;
    TData::Assign(other);
    fields::Copy(*this, *src);
    return *this;
}

void TFLXData::Read(TFile& file) {
    FreeResources();
    fields::ReadRecord(*this, file);
    // Resolved in place, so LoadAnimation can open FileName as it stands.
    DocumentHost().ResolveMediaPath(FileName);
}

void TFLXData::Write(TFile& file) { fields::WriteRecord(*this, file); }

// ---- TFLXObject ----

TFLXObject::TFLXObject(TObjectWindow* page, const TObjectInfo& info, TData* data) : TObjectElement(page, info, data) {
    if (!data) Data = std::make_unique<TFLXData>();
    Name = plat::LoadResString(IDS_FLX_OBJECT_NAME);
    if (TBookStruct* book = CurrentBook()) handle_ = book->AddFLXInfo(this);
    LoadAnimation();
}

TFLXObject::~TFLXObject() {
    Player.reset();
    if (TBookStruct* book = CurrentBook()) book->RemoveFLXInfo(this);
}

// The old player goes first, so without data or a file name there is none at all. Paint, NextFrame
// and MediaCommand check for that and do nothing.
void TFLXObject::LoadAnimation() {
    Player.reset();
    TFLXData* d = GetData();
    if (!d || d->FileName.empty()) return;
    Player = std::make_unique<TFLX>(d->FileName, (d->Options & kFlxPreload) != 0);
}

void TFLXObject::SetData(TData* d) {
    TObjectElement::SetData(d);
    LoadAnimation();
}

void TFLXObject::CopyData(const TData* d) {
    TObjectElement::CopyData(d);
    LoadAnimation();
}

void TFLXObject::Paint(const TObjectDrawInfo& info) {
    TObjectElement::Paint(info);
    if (!Visible || !info.Dc || !Player) return;
    const TRect& r = Info.Geometry.Rect;
    // Page coordinates less the origin of this drawing: a left edge of 120 with an origin of 100
    // is drawn at 20.
    Player->Draw(*info.Dc, {r.left - info.Origin.x, r.top - info.Origin.y});
}

// The position is filled in before the DC is asked for. The result can be null, and the callers
// then move the player to the wanted frame without drawing.
std::unique_ptr<plat::TDC> TFLXObject::PageDC(TPoint& at) const {
    const plat::TPoint so = DocumentHost().ScrollOrigin(PageWindow);
    at = {Info.Geometry.Rect.left - so.x, Info.Geometry.Rect.top - so.y};
    return DocumentHost().PageClientDC(PageWindow);
}

// Needs a player, which both callers have checked. The speed is limited to INT32_MAX because a
// larger one would turn negative in the cast, and the clock would treat it as 0.
void TFLXObject::PostFrame() {
    PostEvent(BookEvent::FLXFrame, clock_.Next(int32_t(std::min<uint32_t>(Player->Speed(), INT32_MAX))), handle_, Id());
    Playing = true;
}

// The queue is cleared before PlayEnded is posted. That message carries the same object id, so
// clearing afterwards could remove it too.
void TFLXObject::EndRun() {
    RemoveQueued(Id());
    Playing = false;
    PostEvent(BookEvent::PlayEnded, 0, uint32_t(Id()), Id());
}

void TFLXObject::NextFrame() {
    if (!Player) return;
    // Hidden: no further frame, and the object stays playing until a stop, to start or to end.
    if (!Visible) return;
    if (!Player->FrameDib() || Player->FrameCount() == 0) {
        EndRun();
        return;
    }
    TPoint at;
    bool more = true, stepped = false;
    if (auto dc = PageDC(at)) {
        more = Player->ShowNext(*dc, at, &stepped);
    } else {
        stepped = Player->Step();
        // Without a DC the end is worked out here: with 10 frames, reaching index 9 means no more.
        more = Player->CurrentFrame() != Player->FrameCount() - 1;
    }
    // A frame that cannot be decoded ends the run; the last good picture stays.
    if (!stepped) {
        EndRun();
        return;
    }
    TraceFrame("flx", Id(), Player->CurrentFrame());
    // A single frame is a whole run, whatever ShowNext answered.
    if (Player->FrameCount() == 1) more = false;
    TFLXData* d = GetData();
    // With kFlxLoop the next event is posted after the last frame as well, so such a run goes on
    // until a command stops it or a frame fails.
    if (more || (d && (d->Options & kFlxLoop)))
        PostFrame();
    else
        EndRun();
}

void TFLXObject::MediaCommand(TMediaCommand command, int32_t) {
    if (!DocumentHost().BookOpen() || !Player) return;
    TPoint at;
    switch (command) {
    case TMediaCommand::Play:
    case TMediaCommand::Resume:
        // A second Play during a run would post a second chain of frame events beside the first.
        if (Playing) return;
        // A player without a picture has nothing to run: the play ends at once.
        if (!Player->FrameDib() || Player->FrameCount() == 0) {
            Paused = false;
            EndRun();
            return;
        }
        // Play and Resume share this path, and only Paused tells them apart: a paused object goes
        // on from its frame, any other starts at the first one, even on Resume.
        if (!Paused) {
            if (auto dc = PageDC(at))
                Player->ShowFirst(*dc, at);
            else if (Player->CurrentFrame() != 0)
                Player->Rewind();
            TraceFrame("flx", Id(), Player->CurrentFrame());
        }
        clock_.Start();
        PostFrame();
        Paused = false;
        break;
    case TMediaCommand::Stop:
        RemoveQueued(Id());
        Playing = false;
        break;
    case TMediaCommand::Pause:
        // An object that is not running must not become paused, or its next Play would skip the
        // return to the first frame.
        if (!Playing) return;
        RemoveQueued(Id());
        Playing = false;
        Paused = true;
        break;
    case TMediaCommand::ToStart:
        RemoveQueued(Id());
        if (auto dc = PageDC(at))
            Player->ShowFirst(*dc, at);
        else if (Player->CurrentFrame() != 0)
            Player->Rewind();
        Playing = false;
        break;
    case TMediaCommand::ToEnd:
        RemoveQueued(Id());
        if (auto dc = PageDC(at))
            Player->ShowLast(*dc, at);
        else
            Player->StepToLast();
        Playing = false;
        break;
    default:
        break;
    }
}

void TFLXObject::SetContent(const std::string& path) {
    TObjectElement::SetContent(path);
    TFLXData* d = GetData();
    if (!d) return;
    std::string resolved = path;
    DocumentHost().ResolveMediaPath(resolved);
    d->FileName = resolved;
    LoadAnimation();
    // Called while the rectangle still has the old size, so that the area the old picture covered
    // is repainted too. The Redraw below comes after the resize.
    InvalidateBorder(*this);
    if (!Player) return;
    TRect& r = Info.Geometry.Rect;
    // The top left corner stays and the size follows the file: 320 x 200 at (50, 40) gives the
    // right edge 370 and the bottom 240.
    r = {r.left, r.top, r.left + Player->Width(), r.top + Player->Height()};
    Redraw(false);
    if (StyleFlags() & kStylePlayMedia) MediaCommand(TMediaCommand::Play, 0);
}

// The index is ignored, as the record has one file name. False comes back only when there is no
// data.
bool TFLXObject::GetFile(int, bool& flag, std::string& path) {
    const TFLXData* d = GetData();
    return d && ReportDataFile(d->FileName, d->Flags, flag, path);
}

bool TFLXObject::GetFileRange(int, std::string& path, int32_t& first, int32_t& last) {
    return ReportFileRange(path, first, last);
}

// ---- TABPData ----

TABPData::TABPData() { SetDefaults(); }
TABPData::~TABPData() { FreeResources(); }

TData& TABPData::SetDefaults() {
    TData::SetDefaults();
    Picture.reset();
    fields::SetDefaults(*this);
    // Assigned last and as a whole, so it replaces whatever flags the base class and the field
    // defaults have set.
    Flags = kAbpFromFile | kAbpPreload;
    return *this;
}

void TABPData::FreeResources() { Picture.reset(); }

TData& TABPData::Assign(const TData* other) {
    if (other == this) return *this;
    FreeResources();
    SetDefaults();
    auto* src = dynamic_cast<const TABPData*>(other);
    if (!src) return *this;
    TData::Assign(other);
    fields::Copy(*this, *src);
    HeaderCopy = src->HeaderCopy;
    // The copy gets a block of its own, built from the source's. A source picture without a block
    // is not carried over, and Picture stays empty.
    if (src->Picture && src->Picture->HasBlock())
        Picture = std::make_unique<plat::TDib>(std::make_unique<plat::GlobalBlock>(*src->Picture->Block()));
    return *this;
}

void TABPData::Read(TFile& file) {
    FreeResources();
    fields::ReadRecord(*this, file);
    DocumentHost().ResolveMediaPath(FileName);
}

void TABPData::Write(TFile& file) { fields::WriteRecord(*this, file); }

// ---- TABPObject ----

TABPObject::TABPObject(TObjectWindow* page, const TObjectInfo& info, TData* data)
    : TObjectElement(page, info, data), window_(std::make_unique<TPageAnimWindow>(page)) {
    if (!data) Data = std::make_unique<TABPData>();
    Name = plat::LoadResString(IDS_ABP_OBJECT_NAME);
    // The callback holds a bare this pointer, so the destructor has to take the entry out of the
    // book before the object is gone.
    if (TBookStruct* book = CurrentBook()) handle_ = book->AddABPInfo(this, [this] { LoadAnimation(); });
    LoadAnimation();
}

TABPObject::~TABPObject() {
    if (TBookStruct* book = CurrentBook()) book->RemoveABPInfo(this);
    // The list was given a bare pointer to window_, so it is dropped explicitly while window_
    // still exists.
    List.reset();
}

void TABPObject::LoadAnimation() {
    TABPData* d = GetData();
    // Unlike in TFLXObject, the earlier list and its position stay when there is no data, no name
    // or no such file.
    if (!d || d->FileName.empty() || !FileExists(d->FileName)) return;
    const plat::TPoint at{Info.Geometry.Rect.left, Info.Geometry.Rect.top};
    List = std::make_unique<TAnimatedBmpList>(window_.get(), d->FileName, at, (d->Flags & kAbpPreload) != 0);
    if (ContainsGif(d->FileName)) ImportGif(d->FileName);
    FrameIndex = 0;
    // No frame of the new list has been shown yet, so Paint falls back to FrameIndex.
    Shown = -1;
    // Makes the next Paint prepare the new list, unless the book has an entry for this object,
    // whose flag then decides.
    ownFlag_ = true;
}

void TABPObject::ImportGif(const std::string& path) {
    if (!List) return;
    ImportGifFrames(*List, path, kMaxGifImportImages);
}

void TABPObject::SetData(TData* d) {
    TObjectElement::SetData(d);
    if (d) LoadAnimation();
    if (TBookStruct* book = CurrentBook()) book->UpdateMediaBars();
}

void TABPObject::Paint(const TObjectDrawInfo& info) {
    TObjectElement::Paint(info);
    if (!Visible || !info.Dc) return;
    const TRect& r = Info.Geometry.Rect;
    const plat::TPoint at{r.left - info.Origin.x, r.top - info.Origin.y};
    bool capture = ownFlag_;
    ABPInfo* entry = nullptr;
    if (TBookStruct* book = CurrentBook()) entry = book->FindABPInfo(this);
    if (entry) capture = entry->Flag != 0;
    if (capture) {
        // Both flags are cleared so that one request leads to one Prepare and not to one at every
        // repaint.
        if (entry) entry->Flag = 0;
        ownFlag_ = false;
        if (List) {
            // The list keeps page coordinates; frames between paints go to it less the scroll offset.
            List->Position = {r.left, r.top};
            List->Prepare(info.Dc, true, info.Origin);
        }
    }
    // After a step FrameIndex already names the next frame. With frame 2 on the page it is 3, so a
    // repaint has to use Shown to keep the same picture.
    if (List) List->DrawFrameAt(*info.Dc, Shown >= 0 && Shown < List->NodeCount() ? Shown : FrameIndex, at);
}

void TABPObject::PostFrame(int32_t frameMs) { PostEvent(BookEvent::ABPFrame, clock_.Next(frameMs), handle_, Id()); }

// Shows the current frame at once instead of waiting for an event. The clock starts first because
// NextFrame measures its delay from it.
void TABPObject::RestartFrames() {
    clock_.Start();
    NextFrame();
}

void TABPObject::NextFrame() {
    if (!List || List->Header.LoopCount == 0 || List->NodeCount() == 0) return;
    // Resuming relies on this line: Pause has cleared Playing, and RestartFrames does not set it.
    Playing = true;
    if (FrameIndex < 0 || FrameIndex >= List->NodeCount()) {
        FrameIndex = 0;
        // The end is noticed one event after the last frame, so that frame keeps its full time.
        // With 3 frames and a loop count of 2, index 3 goes back to 0 with RunCount 1 and the run
        // goes on; the second time RunCount reaches 2 and the run ends. A count of -1 is never
        // counted and runs on.
        if (List->Header.LoopCount != -1 && ++List->RunCount >= List->Header.LoopCount) {
            FrameIndex = 0;
            List->RunCount = 0;
            Playing = Paused = false;
            PostEvent(BookEvent::PlayEnded, 0, uint32_t(Id()), Id());
            return;
        }
    }
    // A hidden object goes on counting frames and loops without drawing, whereas a hidden
    // TFLXObject posts no further events.
    if (Visible) {
        List->ShowFrame(FrameIndex);
        Shown = FrameIndex;
        TraceFrame("abp", Id(), FrameIndex);
    }
    // Posted before the index moves on, so each frame stands for its own delay.
    PostFrame(List->GetFrameInfo(FrameIndex)->Delay);
    ++FrameIndex;
}

void TABPObject::MediaCommand(TMediaCommand command, int32_t param) {
    if (!DocumentHost().BookOpen()) return;
    auto toIndex = [&](int32_t index) {
        FrameIndex = index;
        if (Playing) {
            // The waiting event belongs to the old position; left in the queue, it would start a
            // second chain beside the one RestartFrames begins.
            RemoveQueued(Id());
            RestartFrames();
        } else if (Visible && List && FrameIndex >= 0 && FrameIndex < List->NodeCount()) {
            List->ShowFrame(FrameIndex);
            Shown = FrameIndex;
        }
    };
    switch (command) {
    case TMediaCommand::Play:
        if (!List || List->NodeCount() == 0 || Playing) return;
        // A list that is never to be played ends the play at once instead of staying "playing".
        if (List->Header.LoopCount == 0) {
            Paused = false;
            PostEvent(BookEvent::PlayEnded, 0, uint32_t(Id()), Id());
            return;
        }
        if (Paused) {
            Paused = false;
            RestartFrames();
            return;
        }
        FrameIndex = 0;
        clock_.Start();
        // This event makes NextFrame draw frame 0, so the picture on the page stays as it is until
        // then.
        PostFrame(List->GetFrameInfo(0)->Delay);
        Playing = true;
        Paused = false;
        break;
    case TMediaCommand::Stop:
        RemoveQueued(Id());
        Playing = Paused = false;
        break;
    case TMediaCommand::Pause:
        if (!Playing) return;
        RemoveQueued(Id());
        Playing = false;
        Paused = true;
        break;
    case TMediaCommand::ToStart: toIndex(0); break;
    // Without a list, or with an empty one, the index is -1, which the range check in toIndex
    // keeps from being shown.
    case TMediaCommand::ToEnd: toIndex(List ? List->NodeCount() - 1 : -1); break;
    case TMediaCommand::Resume:
        if (!Paused) return;
        Paused = false;
        RestartFrames();
        break;
    // Does not start an idle object. The index is not checked here: during a run, NextFrame treats
    // one out of range as the end of a pass.
    case TMediaCommand::SeekPlay: toIndex(param); break;
    default: break;
    }
}

void TABPObject::SetContent(const std::string& path) {
    TObjectElement::SetContent(path);
    TABPData* d = GetData();
    if (d) {
        std::string resolved = path;
        DocumentHost().ResolveMediaPath(resolved);
        d->FileName = resolved;
        InvalidateBorder(*this);
        // When the file is missing the record already has the new name, but the earlier list and
        // the object's size stay.
        if (!d->FileName.empty() && FileExists(d->FileName)) {
            LoadAnimation();
            if (List) {
                TRect& r = Info.Geometry.Rect;
                r = {r.left, r.top, r.left + List->Header.Width, r.top + List->Header.Height};
            }
            Redraw(false);
            if (StyleFlags() & kStylePlayMedia) MediaCommand(TMediaCommand::Play, 0);
        }
    }
    if (TBookStruct* book = CurrentBook()) book->UpdateMediaBars();
}

bool TABPObject::GetFile(int, bool& flag, std::string& path) {
    const TABPData* d = GetData();
    return d && ReportDataFile(d->FileName, d->Flags, flag, path);
}

bool TABPObject::GetFileRange(int, std::string& path, int32_t& first, int32_t& last) {
    return ReportFileRange(path, first, last);
}

// ---- factories ----

TData* CreateFLXData() { return new TFLXData(); }
TObjectElement* CreateFLXObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    return new TFLXObject(page, info, data);
}
TData* CreateABPData() { return new TABPData(); }
TObjectElement* CreateABPObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    return new TABPObject(page, info, data);
}

// Has to run before the first object is built, since both constructors load their Name through
// these ids.
void RegisterAnimationStrings() {
    static const plat::ResString kStrings[] = {{IDS_FLX_OBJECT_NAME, "Animations-Objekt"},
                                               {IDS_ABP_OBJECT_NAME, "Animiertes Bitmap-Objekt"}};
    plat::RegisterStrings(kStrings);
}
