// The page manager as the page's switchboard: hit testing, pressed and focus
// objects, exit keys, the tab order, window dragging, painting, media.
#include <QGuiApplication>
#include <QWidget>

#include "core/BookStruct.h"
#include "core/DrawInfo.h"
#include "core/ObjectKind.h"
#include "core/ObjectManager.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "gdi/Gdi.h"
#include "sys/PostedEvent.h"
#include "sys/ScreenDraw.h"

// Routes the page window's input to the objects of the current page, and also paints them and
// starts or stops their media. A mouse press goes through HitTest, which picks the topmost object;
// that object becomes both the focus and the pressed object, and later moves, releases and keys
// follow those two. Key input is first tested against the exit keys, then handed to the focus
// object, and Tab then moves the focus along TabOrder. A press can instead start a window drag,
// which takes over moves and the release until the button is up. Nearly all input handlers do
// nothing while the page is not Active.
uint32_t& ModifierKeys() {
    static uint32_t keys = 0;
    return keys;
}

namespace {
constexpr int kVkTab = 9;
constexpr int kVkReturn = 13;
constexpr int kVkEscape = 27;

bool IsSoundLike(TObjectElement& o) { return o.Kind() == ObjectKind::Sound || (o.Kind() == ObjectKind::DXShow && o.IsAudioOnly()); }

void CloseToolTip() {
    if (PlayerServices().CloseToolTip) PlayerServices().CloseToolTip();
}

// With a current book the end goes through QuitPresentation; without one, a quit is posted only if
// the page has a window.
void EndPresentation(TObjectManager& page) {
    if (CurrentBook()) QuitPresentation(CurrentBook());
    else if (page.PageWindow) plat::PostQuitRequest(0);
}
}  // namespace

// ExitKeys is a bit mask, and without a book it defaults to 3, so Return and Escape both exit. The
// bits 0x4 and 0x8 count only while Control is held. With a mask of 2, code 27 exits but code 13
// does not.
bool TObjectManager::IsExitKey(int code, bool isChar) const {
    TBookStruct* book = CurrentBook();
    const int32_t keys = book ? book->Options.ExitKeys : 3;
    const bool ctrl = ModifierKeys() & kModControl;
    if ((keys & 0x1) && code == kVkReturn) return true;
    if ((keys & 0x2) && code == kVkEscape) return true;
    // Key-down codes 0x63 and 0x78 are Numpad3 and F9, not letters.
    if ((keys & 0x4) && ctrl && (code == 0x43 || (isChar && code == 0x63))) return true;
    if ((keys & 0x8) && ctrl && (code == 0x58 || (isChar && code == 0x78))) return true;
    return false;
}

// A focus object that takes Enter keeps it from ending the presentation; the other exit keys still
// work there.
bool TObjectManager::EndsPresentation(int code, bool isChar) const {
    if (code == kVkReturn && FocusObject() && FocusObject()->TakesEnter()) return false;
    return IsExitKey(code, isChar);
}

// Walks the list backwards because PaintObjects draws it forwards, so the last match is the one
// seen on top. With notify the walk goes on after the hit, so that the remaining eligible objects
// not under the point get MouseLeave; without it the walk stops at the hit.
bool TObjectManager::HitTest(TPoint p, TObjectElement*& hit, bool notify) {
    hit = nullptr;
    for (int i = Count() - 1; i >= 0; --i) {
        TObjectElement& o = *Objects[size_t(i)];
        if (!o.Visible) continue;
        // Group 0 on either side matches everything. With CurrentGroup 2, objects of group 0 and 2
        // are tested, while one of group 3 is skipped and gets no MouseLeave either.
        if (o.Group() != 0 && CurrentGroup != 0 && o.Group() != CurrentGroup) continue;
        if (o.ContainsPoint(p)) {
            if (!hit) {
                hit = &o;
                if (!notify) break;
            }
        } else if (notify) {
            o.MouseLeave(0, p);
        }
    }
    return hit != nullptr;
}

void TObjectManager::MouseMove(uint32_t keys, TPoint p) {
    if (!Active) return;
    if (PageWindow) {
        const TPoint origin = PageWindow->ScrollOrigin();
        // Compared in screen coordinates, so scrolling under a resting mouse is no movement: page
        // x 150 at scroll 50 is the same place as page x 100 at scroll 0.
        const TPoint screen = PageWindow->ToScreen({p.x - origin.x, p.y - origin.y});
        if (!(screen == LastMousePoint)) {
            HoverObjectId = -1;
            LastMousePoint = screen;
            RestTicks = 0;
            CloseToolTip();
        }
    }
    if (Drag.Active) {
        if (PageWindow) {
            // The frame stays put until the release, so the offset is taken from the start of the
            // drag, not from the last move. From a start at (100,80), a move to (130,70) shifts
            // the outline by +30,-10.
            const TRect r = PageWindow->FrameScreenRect().Offset(p.x - Drag.Start.x, p.y - Drag.Start.y);
            // Inverting the old outline a second time erases it, so Drag.Last must hold exactly
            // the rectangle drawn last.
            plat::InvertScreenFocusRect(Drag.Last);
            plat::InvertScreenFocusRect(r);
            Drag.Last = r;
        }
        return;
    }
    // An object holding the mouse gets the moves even outside its area; no hit test runs, so no
    // other object gets MouseLeave.
    if (TObjectElement* pressed = PressedObject(); pressed && pressed->HoldsMouse()) {
        pressed->MouseMove(keys, p);
        return;
    }
    TObjectElement* hit = nullptr;
    if (HitTest(p, hit, true)) {
        hit->MouseMove(keys, p);
        HoverObjectId = hit->Id();
    } else if (PageWindow) {
        PageWindow->Widget()->setCursor(Qt::ArrowCursor);
    }
}

void TObjectManager::LButtonDown(uint32_t keys, TPoint p) {
    if (!Active) return;
    // Cleared first, so that after a press on an empty spot the release reaches no object. The
    // focus object stays as it was.
    PressedObject() = nullptr;
    TObjectElement* hit = nullptr;
    HitTest(p, hit, false);
    if (hit) {
        TObjectElement* previous = FocusObject();
        FocusObject() = hit;
        PressedObject() = hit;
        MoveFocusFrame(previous, hit);
    }
    ForgetHover();
    TBookStruct* book = CurrentBook();
    const TBookStructOptions* options = book ? &book->GetEffectiveOptions() : (HasPageOptions ? &PageOptions : nullptr);
    // Empty page, texts and pictures can start a drag. The object hit has already become focus and
    // pressed object, but gets neither this press nor the release that ends the drag.
    const bool dragKind = !hit || hit->Kind() == ObjectKind::Text || hit->Kind() == ObjectKind::Picture;
    if (dragKind && options && (options->Flags & kOptDragWindow) && PageWindow) {
        Drag.Active = true;
        Drag.Start = p;
        PageWindow->CaptureMouse(true);
        Drag.Last = PageWindow->FrameScreenRect();
        plat::InvertScreenFocusRect(Drag.Last);
        return;
    }
    if (hit) {
        hit->LButtonDown(keys, p);
        // An object without a child widget gets its keys through the page window, which therefore
        // needs the keyboard focus.
        if (!hit->ChildWidget() && PageWindow) PageWindow->Widget()->setFocus();
    }
}

void TObjectManager::ForgetHover() {
    HoverObjectId = -1;
    RestTicks = 0;
    CloseToolTip();
}

void TObjectManager::LButtonUp(uint32_t keys, TPoint p) {
    if (!Active) return;
    if (Drag.Active) {
        // Worked out before Drag.Start is overwritten with p, which would make the offset zero.
        const TRect to = PageWindow ? PageWindow->FrameScreenRect().Offset(p.x - Drag.Start.x, p.y - Drag.Start.y)
                                    : TRect{};
        Drag.Start = p;
        // The outline goes before the frame moves and the capture ends, while the screen beneath
        // it is still as it was when drawn.
        plat::InvertScreenFocusRect(Drag.Last);
        if (PageWindow) {
            PageWindow->MoveFrameTo(to);
            PageWindow->CaptureMouse(false);
        }
        Drag.Active = false;
        return;
    }
    if (TObjectElement* pressed = PressedObject()) pressed->LButtonUp(keys, p);
}

void TObjectManager::LButtonDblClk(uint32_t keys, TPoint p) {
    if (!Active) return;
    TObjectElement* hit = nullptr;
    if (!HitTest(p, hit, false)) return;
    FocusObject() = hit;
    PressedObject() = hit;
    hit->LButtonDblClk(keys, p);
}

// Either end may be null, which lets KeyDown take the old frame off and put the new one on in
// separate steps.
void TObjectManager::MoveFocusFrame(TObjectElement* from, TObjectElement* to) {
    if (!PageWindow) return;
    plat::TDC dc(PageWindow->Buffer());
    const TPoint origin = PageWindow->ScrollOrigin();
    // A frame taken away already is not inverted back on.
    if (from && from != FrameRemovedFrom()) from->DrawFocusFrame(dc, origin, false);
    if (to) {
        FrameRemovedFrom() = nullptr;
        to->DrawFocusFrame(dc, origin, true);
    }
}

TObjectElement* TObjectManager::NextTabObject() {
    const int count = TabOrder.Count();
    if (count < 2) return nullptr;
    const int step = (ModifierKeys() & kModShift) ? -1 : 1;
    // A negative TabIndex counts as 0. With three entries, a step forward from 2 wraps to 0, and
    // with Shift a step back from 0 wraps to 2.
    TabIndex = (TabIndex > 0 ? TabIndex : 0) + step;
    // Enough tries to come round to the starting entry, so a lone visible object is returned
    // again; null means that no entry is visible.
    for (int tries = 0; tries <= count; ++tries) {
        if (TabIndex < 0) TabIndex = count - 1;
        if (TabIndex >= count) TabIndex = 0;
        TObjectElement* o = FindObject(TabOrder.Items[size_t(TabIndex)]);
        if (o && o->Visible) return o;
        TabIndex += step;
    }
    return nullptr;
}

void TObjectManager::KeyDown(int key, int repeat, uint32_t flags) {
    if (!Active) return;
    if (EndsPresentation(key, false)) {
        EndPresentation(*this);
        return;
    }
    if (TObjectElement* focus = FocusObject()) focus->KeyDown(key, repeat, flags);
    if (key != kVkTab) return;
    // Read again, since the object's own KeyDown may have changed the focus.
    TObjectElement* focus = FocusObject();
    int at = -1;
    // Tabbing continues from the object that has the focus, for instance after a click; a focus
    // object outside the tab order leaves TabIndex alone.
    if (focus && TabOrder.Find(focus->Id(), at)) TabIndex = at;
    if (TabOrder.Count() < 2) return;
    TObjectElement* next = NextTabObject();
    if (focus) {
        MoveFocusFrame(focus, nullptr);
        // Takes the keyboard from the old child widget, as the next object may have none to take
        // it over.
        if (focus->ChildWidget() && PageWindow) PageWindow->Widget()->setFocus();
    }
    if (next) {
        FocusObject() = next;
        MoveFocusFrame(nullptr, next);
        if (QWidget* w = next->ChildWidget()) w->setFocus();
    } else if (focus) {
        // The focus stays but its frame is gone; noting this keeps the next MoveFocusFrame from
        // inverting it back on.
        FrameRemovedFrom() = focus;
    }
}

// The first object in list order to accept the key gets the focus, and those after it are not
// asked.
void TObjectManager::SysKeyDown(int key, int repeat, uint32_t flags) {
    if (!Active) return;
    for (const auto& o : Objects)
        if (o->SysKeyDown(key, repeat, flags)) {
            FocusObject() = o.get();
            break;
        }
}

void TObjectManager::KeyUp(int key, int repeat, uint32_t flags) {
    if (!Active) return;
    if (TObjectElement* focus = FocusObject()) focus->KeyUp(key, repeat, flags);
}

void TObjectManager::Char(int ch, int repeat, uint32_t flags) {
    if (!Active) return;
    if (EndsPresentation(ch, true)) {
        EndPresentation(*this);
        return;
    }
    if (TObjectElement* focus = FocusObject()) focus->Char(ch, repeat, flags);
}

void TObjectManager::DispatchTimer(int id) {
    if (!Active) return;
    // By position: an object's answer may change the list.
    for (size_t i = 0; i < Objects.size(); ++i) Objects[i]->Timer(id);
}

void TObjectManager::DispatchKillFocus(QWidget* next) {
    if (!Active) return;
    for (size_t i = 0; i < Objects.size(); ++i) Objects[i]->KillFocus(next);
}

// Painting goes by this list, while hit testing and tabbing go by Visible.
bool TObjectManager::IsHiddenOnPage(const TObjectElement& o) const {
    int at = 0;
    return HiddenObjects.Find(o.Id(), at);
}

void TObjectManager::PaintObjects(const TObjectDrawInfo& info) {
    if (!PagePainted()) return;
    for (const auto& o : Objects) {
        if (IsHiddenOnPage(*o)) continue;
        if ((info.Flags & kDrawOnlyUpdated) && !o->IntersectsRect(info.UpdateRect)) continue;
        o->Paint(info);
    }
}

void TObjectManager::PaintFrames(plat::TDC& dc, TPoint origin) {
    for (const auto& o : Objects)
        if (!IsHiddenOnPage(*o)) o->DrawFocusFrame(dc, origin, true);
}

// Without all, sounds and audio-only DXShow objects play on.
void TObjectManager::StopMedia(bool all, bool pause) {
    for (const auto& o : Objects)
        if (all || !IsSoundLike(*o)) o->MediaCommand(pause ? TMediaCommand::Pause : TMediaCommand::Stop, 0);
}

void TObjectManager::StopSounds() {
    for (const auto& o : Objects)
        if (IsSoundLike(*o)) o->MediaCommand(TMediaCommand::Stop, 0);
}

void TObjectManager::StartMedia(TObjectElement& o) {
    if (!(o.StyleFlags() & kStylePlayMedia)) return;
    // Such an object gets Play only once. Later starts resume it, except for a sound, which is
    // sent nothing more here.
    if (o.StyleFlags() & kStyleGlobalOwnData) {
        if (!o.MediaStarted) {
            o.MediaStarted = true;
            o.MediaCommand(TMediaCommand::Play, 0);
        } else if (!IsSoundLike(o)) {
            o.MediaCommand(TMediaCommand::Resume, 0);
        }
        return;
    }
    o.MediaCommand(TMediaCommand::Play, 0);
}

void TObjectManager::StopObjectMedia(TObjectElement& o) { o.MediaCommand(TMediaCommand::Stop, 0); }
