/*
 * Draws a row or column of media buttons with an optional position bar above, and turns presses
 * and scrolls into commands for one linked object of the page. The record holds style, button mask
 * and link and derives the button states and area; the element lays itself out from the record and
 * must do so again when the record changes. A press marks a button and its release sends the
 * action. A timer poll moves the bar to the linked object's position, and scrolling by the user
 * goes back as a seek. The bar's range is set separately, from the object's length.
 */
#include "MCIBar.h"

#include <algorithm>
#include <cstring>

#include "core/BookStruct.h"
#include "core/DrawInfo.h"
#include "core/FileIO.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "gdi/Gdi.h"
#include "objects/DocumentHost.h"
#include "sys/StringTable.h"

namespace {

// The shared strips live while a bar record does.
int g_liveRecords = 0;
// GetButtonStrip hands out plain pointers to these, good only while at least one record is alive.
std::unique_ptr<QImage> g_small, g_large;

// The appearance and state of one scroll bar given to another; the host's
// surfaces, listener, owner, range and reserved bytes stay.
void CopyScrollSettings(TBitmapScrollBar& to, const TBitmapScrollBar& from) {
    // The plain assignment below overwrites every field, so what belongs to the receiving bar is
    // saved first and put back after. Since Maximum is among these, a caller that wants the other
    // bar's range has to copy it itself, as TMCIBarData::Assign does.
    QImage* background = to.Background;
    QImage* buffer = to.Buffer;
    TScrollAble* listener = to.Listener;
    TScrollOwner* owner = to.Owner;
    const int32_t maximum = to.Maximum;
    uint8_t reserved[sizeof to.Reserved];
    std::memcpy(reserved, to.Reserved, sizeof reserved);
    to = from;
    to.Background = background;
    to.Buffer = buffer;
    to.Listener = listener;
    to.Owner = owner;
    to.Maximum = maximum;
    std::memcpy(to.Reserved, reserved, sizeof reserved);
}
}  // namespace

// ---- TMCIBarData ----

TMCIBarData::TMCIBarData() {
    // The strips have to be loaded before SetDefaults, whose UpdateLayout measures them.
    if (g_liveRecords++ == 0 && !g_small) {
        g_small = std::make_unique<QImage>(plat::LoadBitmapResource(IDB_BAR_STRIP_SMALL));
        g_large = std::make_unique<QImage>(plat::LoadBitmapResource(IDB_BAR_STRIP_LARGE));
    }
    SetDefaults();
}

TMCIBarData::~TMCIBarData() {
    if (--g_liveRecords == 0) {
        g_small.reset();
        g_large.reset();
    }
    if (ScrollSettings.Owner) ScrollSettings.Owner->KillTimer(kScrollBarTimerId);
}

TData& TMCIBarData::SetDefaults() {
    Style = kBarDefaultStyle;
    Buttons = kBarDefaultButtons;
    LinkedObject = -1;
    PositionBarShown = 1;
    UpdateLayout();
    return *this;
}

TData& TMCIBarData::Assign(const TData* other) {
    auto* src = dynamic_cast<const TMCIBarData*>(other);
    if (!src || src == this) return *this;
    TData::Assign(other);
    Style = src->Style;
    Buttons = src->Buttons;
    LinkedObject = src->LinkedObject;
    // The image pointers are dropped before Reset, and CopyScrollSettings then keeps them null, so
    // two records never share the source's surfaces.
    ScrollSettings.Background = ScrollSettings.Buffer = nullptr;
    ScrollSettings.Reset();
    CopyScrollSettings(ScrollSettings, src->ScrollSettings);
    ScrollSettings.Maximum = src->ScrollSettings.Maximum;
    PositionBarShown = src->PositionBarShown;
    // Rebuilds the button states from the copied mask, so a button held down in the source arrives
    // released.
    UpdateLayout();
    return *this;
}

void TMCIBarData::Read(TFile& file) {
    fields::ReadRecord(*this, file);
    UpdateLayout();
}

void TMCIBarData::Write(TFile& file) {
    // Set before writing because Fields stores the position bar's settings only under this flag.
    Flags |= kBarScrollSettingsStored;
    fields::WriteRecord(*this, file);
}

const QImage* TMCIBarData::GetButtonStrip() const {
    // The low four bits choose the strip: 0x100 gives the small one, 0x101 the large one and 0x102
    // none.
    if ((Style & kBarStripBits) == 0) return g_small.get();
    if (Style & kBarLargeStrip) return g_large.get();
    return nullptr;
}

int TMCIBarData::CountButtons() const {
    return int(std::count_if(std::begin(ButtonStates), std::end(ButtonStates), [](int32_t s) { return s != -1; }));
}

void TMCIBarData::UpdateLayout() {
    // A state of -1 means the button is absent, 0 that it is up and 1 that it is pressed. The mask
    // bits do not follow the button order: index 3 is bit 0x10 and index 4 is bit 0x08.
    for (int i = 0; i < kBarButtons; ++i) ButtonStates[i] = (Buttons & kBarButtonBits[i]) ? 0 : -1;
    const int n = CountButtons();
    const QImage* strip = GetButtonStrip();
    // With nothing to measure, or a style that lays out no buttons, the area is a fixed 100 by
    // 100.
    if (!strip || strip->isNull() || Style < kBarFirstLaidOutStyle) {
        ButtonAreaWidth = ButtonAreaHeight = 100;
        return;
    }
    // Each cel holds three state pictures side by side, so a button is a third of a cel wide. For
    // a strip 360 wide, a cel is 60 and a button 20; two buttons in a row take 2 * 60 / 3 = 40.
    const int celWidth = strip->width() / kBarButtons;
    if (Style & kBarRow) {
        ButtonAreaWidth = n * celWidth / 3;
        ButtonAreaHeight = strip->height();
    } else if (Style & kBarColumn) {
        ButtonAreaWidth = celWidth / 3;
        ButtonAreaHeight = n * strip->height();
    }
}

// ---- TMCIBar ----

TMCIBar::TMCIBar(TObjectWindow* page, const TObjectInfo& info, TData* data) : TObjectElement(page, info, data) {
    if (!GetBarData()) Data = std::make_unique<TMCIBarData>();
    Name = plat::LoadResString(IDS_MCI_BAR);
    // The poll runs on the page window, whose ticks reach every object of the page.
    owner_ = DocumentHost().MakeScrollOwner(page);
    if (owner_) {
        // The poll timer carries the object's own id, which is how Timer tells it from the scroll
        // bar's timer.
        owner_->KillTimer(uint32_t(Id()));
        owner_->SetTimer(uint32_t(Id()), kBarPollMs);
    }
    Layout();
}

TMCIBar::~TMCIBar() {
    if (owner_) {
        owner_->KillTimer(uint32_t(Id()));
        owner_->KillTimer(kScrollBarTimerId);
    }
    // The images are destroyed before ScrollBar, which is declared ahead of them, so it must not
    // keep pointers to them.
    ScrollBar.Background = ScrollBar.Buffer = nullptr;
}

void TMCIBar::SetData(TData* d) {
    TObjectElement::SetData(d);
    if (!GetBarData()) Data = std::make_unique<TMCIBarData>();
    Layout();
}

void TMCIBar::CopyData(const TData* d) {
    TObjectElement::CopyData(d);
    Layout();
}

void TMCIBar::Layout() {
    TMCIBarData* d = GetBarData();
    // Reset may change the range, and the record's settings do not supply it; it is carried across
    // so a new layout keeps what SetRange stored.
    const int32_t range = ScrollBar.Maximum;
    // The pointers go before the images they point to are freed.
    ScrollBar.Background = ScrollBar.Buffer = nullptr;
    barBackground_.reset();
    barBuffer_.reset();
    ScrollBar.Reset();
    CopyScrollSettings(ScrollBar, d->ScrollSettings);
    ScrollBar.Maximum = range;
    ScrollBar.Owner = owner_.get();
    ScrollBar.Listener = this;
    ScrollBar.Visible = d->PositionBarShown ? 1 : 0;
    ScrollBar.Vertical = 0;
    ScrollBar.PageByTrack = 0;
    ScrollBar.LineStep = 1;
    ScrollBar.PageStep = 1;
    TRect& r = Info.Geometry.Rect;
    ScrollBar.Placement = r;
    if (ScrollBar.Visible) {
        // Has to run before GetBarRect, whose size decides the two images and the height of the
        // element.
        ScrollBar.Layout();
        const TRect bar = ScrollBar.GetBarRect();
        barBackground_ = std::make_unique<QImage>(std::max(1, bar.Width()), std::max(1, bar.Height()), QImage::Format_RGB32);
        barBuffer_ = std::make_unique<QImage>(std::max(1, bar.Width()), std::max(1, bar.Height()), QImage::Format_RGB32);
        ScrollBar.Background = barBackground_.get();
        ScrollBar.Buffer = barBuffer_.get();
        // The bar, a gap of 2 and the buttons are stacked: a bar of 16 over buttons of 20 makes a
        // height of 38. The width stays as placed, while without a bar the element shrinks to the
        // button area.
        r.bottom = r.top + bar.Height() + 2 + d->ButtonAreaHeight;
    } else {
        r = {r.left, r.top, r.left + d->ButtonAreaWidth, r.top + d->ButtonAreaHeight};
    }
    ScrollBar.CapturePending = 0;  // no edit mode in the player
}

void TMCIBar::SetRange(int32_t length) {
    // A negative length counts as 0. The maximum is stored first so that the old position is
    // clamped to the new range.
    ScrollBar.Maximum = std::max(0, length);
    int pos = ScrollBar.Position;
    ScrollBar.ClampPosition(pos);
    ScrollBar.Position = pos;
}

TPoint TMCIBar::ButtonAreaOrigin() const {
    const TRect& r = Info.Geometry.Rect;
    const int barHeight = ScrollBar.Visible ? ScrollBar.GetBarRect().Height() : 0;
    return {r.left, r.top + barHeight + 2};
}

void TMCIBar::Paint(const TObjectDrawInfo& info) {
    TObjectElement::Paint(info);
    if (Visible && info.Dc) PaintBar(*info.Dc, info.Origin);
}

void TMCIBar::PaintBar(plat::TDC& dc, TPoint drawOrigin) {
    TMCIBarData* d = GetBarData();
    const TRect& r = Info.Geometry.Rect;
    if (ScrollBar.Visible) {
        ScrollBar.CapturePending = 1;
        // The bar is aligned to the right edge; subtracting the draw origin turns page coordinates
        // into those of the target.
        const TPoint at{r.right - ScrollBar.GetBarRect().Width() - drawOrigin.x, r.top - drawOrigin.y};
        ScrollBar.Paint(dc, at, true, false);
    }
    const QImage* strip = d->GetButtonStrip();
    if (!strip || strip->isNull()) return;
    const int celWidth = strip->width() / kBarButtons;
    const int stateWidth = celWidth / 3;
    TPoint at = ButtonAreaOrigin();
    at = {at.x - drawOrigin.x, at.y - drawOrigin.y};
    const bool column = !(d->Style & kBarRow) && (d->Style & kBarColumn);
    for (int i = 0; i < kBarButtons; ++i) {
        if (d->ButtonStates[i] == -1) continue;
        const int third = d->ButtonStates[i] == 1 ? 1 : 0;
        // The source is the button's cel plus the third for its state: with a strip 360 wide,
        // button 2 when pressed starts at 2 * 60 + 20 = 140. Absent buttons are skipped without
        // leaving a gap.
        plat::BitBlt(dc, at.x, at.y, stateWidth, strip->height(), strip, i * celWidth + third * stateWidth, 0,
                     plat::SRCCOPY);
        if (column) at.y += strip->height();
        else at.x += stateWidth;
    }
}

void TMCIBar::LButtonDown(uint32_t keys, TPoint p) {
    TMCIBarData* d = GetBarData();
    if (ScrollBar.Visible) {
        ScrollBar.MouseDown(keys, p);
        // Presses on the bar or in the gap below it stop here and reach no button.
        if (p.y < Info.Geometry.Rect.top + ScrollBar.GetBarRect().Height() + 2) return;
    }
    const int n = d->CountButtons();
    if (n == 0 || d->Style < kBarFirstLaidOutStyle) return;
    const TPoint o = ButtonAreaOrigin();
    const int x = p.x - o.x, y = p.y - o.y;
    int k;
    // k counts only the buttons present. With play and stop in a row 40 wide, x = 25 gives 25 * 2
    // / 40 = 1, the second one shown, and the loop below maps it to index 2.
    if (d->Style & kBarRow) k = x * n / std::max(1, d->ButtonAreaWidth);
    else if (d->Style & kBarColumn) k = y * n / std::max(1, d->ButtonAreaHeight);
    else return;
    // A point beside the buttons presses none.
    if (k < 0 || k >= n || x < 0 || y < 0) return;
    for (int i = 0, seen = 0; i < kBarButtons; ++i) {
        if (d->ButtonStates[i] == -1) continue;
        if (seen++ == k) {
            PressedButton = i;
            d->ButtonStates[i] = 1;
            Show(true, true);
            return;
        }
    }
}

void TMCIBar::LButtonUp(uint32_t keys, TPoint p) {
    TMCIBarData* d = GetBarData();
    if (ScrollBar.Visible) ScrollBar.MouseUp(keys, p);
    if (d->CountButtons() == 0 || d->Style < kBarFirstLaidOutStyle || PressedButton < 0) return;
    const int i = PressedButton;
    // A layout made since the press has reset the states, and the release then sends nothing.
    if (d->ButtonStates[i] != 1) return;
    d->ButtonStates[i] = 0;
    Show(true, true);
    TBookStruct* book = CurrentBook();
    // Cleared before the action runs, so that a second release cannot send it again.
    PressedButton = -1;
    if (!book) return;
    TActionStruct action;
    action.Code = kBarActionCodes[i];
    action.TargetId = d->LinkedObject;
    action.SourceId = Id();
    if (PlayerServices().ExecuteAction) PlayerServices().ExecuteAction(*book, action, -1);
}

void TMCIBar::MouseMove(uint32_t keys, TPoint p) {
    TObjectElement::MouseMove(keys, p);
    ScrollBar.MouseMove(keys, p);
}

TObjectElement* TMCIBar::Linked() const {
    TBookStruct* book = CurrentBook();
    const TMCIBarData* d = GetBarData();
    if (!book || !book->PageManager || !d) return nullptr;
    // Looked up by id on each call, so no pointer to an object that has since gone is kept.
    return book->PageManager->FindObject(d->LinkedObject);
}

void TMCIBar::Timer(int id) {
    if (!ScrollBar.Visible) return;
    if (id != Id()) {
        ScrollBar.Timer(uint32_t(id));
        return;
    }
    TObjectElement* o = Linked();
    if (!o) return;
    int pos = o->GetPosition();
    if (pos == ScrollBar.Position) return;
    ScrollBar.ClampPosition(pos);
    // The host code marks a move made by the poll. Scroll ignores it; otherwise each poll would
    // come back as a seek of the media being followed.
    ScrollBar.SetPosition(pos, SB_CODE_HOST);
}

void TMCIBar::Scroll(int code, int, TBitmapScrollBar&) {
    if (code == SB_CODE_HOST) return;
    if (TObjectElement* o = Linked()) o->MediaCommand(TMediaCommand::SeekPlay, ScrollBar.Position);
}

void TMCIBar::PlaceScrollBar(plat::TPoint& origin) {
    const TPoint so = GetScrollOrigin();
    const TRect r = Info.Geometry.Rect.Offset(-so.x, -so.y);
    origin = {r.right - ScrollBar.GetBarRect().Width(), r.top};
}

TData* CreateMCIBarData() { return new TMCIBarData(); }

TObjectElement* CreateMCIBar(TObjectWindow* page, TObjectInfo& info, TData* data) { return new TMCIBar(page, info, data); }

void UpdateMediaBarsOfPage() {
    TBookStruct* book = CurrentBook();
    if (!book || !book->PageManager) return;
    for (const auto& o : book->PageManager->Objects) {
        auto* bar = dynamic_cast<TMCIBar*>(o.get());
        if (!bar || !bar->GetBarData()) continue;
        TObjectElement* linked = book->PageManager->FindObject(bar->GetBarData()->LinkedObject);
        // A bar whose object is not found gets range 0. GetLength may also switch the device's
        // time format, which puts later seek positions in the unit of this range.
        bar->SetRange(linked ? linked->GetLength() : 0);
    }
}
