/*
 * Keeps the record of a push button and runs the button on the page: its look, its mouse and key
 * input, and the actions it starts. Input changes State and Held in the record and repaints;
 * drawing picks the picture, frame and caption offset from State. A release inside the button
 * queues its actions and posts them to the book with their delays. Icons and transparent pictures
 * are prepared from the record, so they are renewed whenever it is replaced. Buttons that jump to
 * a database record also take their pressed look from the current record position.
 */
#include "Button.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "ButtonAssets.h"
#include "core/ActionCode.h"
#include "core/ActionQueue.h"
#include "core/BookEvent.h"
#include "core/ObjectKind.h"
#include "DocumentHost.h"
#include "core/ObjectFactory.h"
#include "core/PlayerServices.h"
#include "core/SysTimeManager.h"
#include "foundation/Paths.h"
#include "foundation/TextHelpers.h"
#include "controls/DrawHelpers.h"
#include "controls/IconChooser.h"
#include "gdi/Gdi.h"
#include "sys/StringTable.h"
#include "text/CaseMap.h"
#include "text/QtText.h"

namespace {

// Copies the memory block itself, so two records never share pixels and each can free its own. A
// missing picture or one without a block gives null.
std::unique_ptr<plat::TDib> CopyDib(const plat::TDib* dib) {
    if (!dib || !dib->HasBlock()) return nullptr;
    const plat::GlobalBlock* b = dib->Block();
    auto block = std::make_unique<plat::GlobalBlock>(*b);
    return std::make_unique<plat::TDib>(plat::HGlobal(std::move(block)));
}

// Index of the first table entry equal to id, or id itself when none is.
int16_t TableIndexOf(const int* ids, int count, int16_t id) {
    for (int i = 0; i < count; ++i)
        if (ids[i] == id) return int16_t(i);
    // An id missing from the table passes through unchanged; Read then checks it against the table
    // size.
    return id;
}

}  // namespace

// ---- TButtonData ----

TButtonData::TButtonData() { SetDefaults(); }

TButtonData::~TButtonData() { FreeResources(); }

TData& TButtonData::SetDefaults() {
    TData::SetDefaults();
    Flags = kButtonPicturesInFiles;
    fields::SetDefaults(*this);
    // State is what is drawn: 0 up, 1 pressed, 2 pointer over a three-picture button. Held
    // remembers the pressed state underneath, so that leaving the button can go back to it.
    State = Held = 0;
    Caption = plat::LoadResString(IDS_BUTTON_CAPTION);
    if (Caption.empty()) Caption = "Schalter";
    MakeFontFromData(FontObject, Font);
    Picture1.reset();
    Picture2.reset();
    Picture3.reset();
    return *this;
}

void TButtonData::FreeResources() {
    FontObject.reset();
    Picture1.reset();
    Picture2.reset();
    Picture3.reset();
}

void TButtonData::LoadResources() {
    MakeFontFromData(FontObject, Font);
    for (int k = 1; k <= 3; ++k) {
        const std::string& name = PictureName(k);
        // With kButtonPicturesInFiles the slot is always set anew, and an empty name clears it. A
        // picture stored in the book is replaced only when its file exists, so a missing file
        // keeps the stored pixels.
        if ((!name.empty() && FileExists(name)) || (Flags & kButtonPicturesInFiles))
            Picture(k) = name.empty() ? nullptr : LoadDibFromFile(name);
    }
}

TData& TButtonData::Assign(const TData* other) {
    // Has to come first: FreeResources below would otherwise destroy the font and pictures that
    // are about to be copied.
    if (other == this) return *this;
    FreeResources();
    SetDefaults();
    auto* src = dynamic_cast<const TButtonData*>(other);
    // Null or a record of another type leaves this one at its defaults.
    if (!src) return *this;
    TData::Assign(other);
    fields::Copy(*this, *src);
    State = Held = src->State;
    // The font is built from the description just copied, so it must follow the field copy. Font
    // and pictures are new objects, never shared with the source.
    MakeFontFromData(FontObject, Font);
    Picture1 = CopyDib(src->Picture1.get());
    Picture2 = CopyDib(src->Picture2.get());
    Picture3 = CopyDib(src->Picture3.get());
    return *this;
}

// One picture in the file is its name and, unless pictures stay in files, a presence byte followed
// by the bitmap. Reading and writing share this function and must keep the same order, since a
// record has no marks to find its place again.
void TButtonData::PictureBlock(int k, TFile& file, bool reading) {
    std::string& name = PictureName(k);
    if (!reading) {
        WriteString(name, file);
        if (Flags & kButtonPicturesInFiles) return;
        const plat::TDib* dib = Picture(k).get();
        const bool present = dib && dib->HasBlock();
        WriteByte(present ? 1 : 0, file);
        if (present) WriteDib(file, dib);
        return;
    }
    ReadString(name, file);
    // The stored path is turned into one valid here before the file is looked for.
    DocumentHost().ResolveMediaPath(name);
    Picture(k).reset();
    if (Flags & kButtonPicturesInFiles) {
        if (!name.empty() && FileExists(name)) Picture(k) = LoadDibFromFile(name);
        return;
    }
    bool present = false;
    // A record without this flag has no presence byte, so the file itself is checked for a bitmap
    // at the current position. Reading a byte there would shift everything after it.
    if (Flags & kButtonPresenceBytes) {
        uint8_t b = 0;
        ReadByte(b, file);
        present = b != 0;
    } else {
        present = PeekDib(file);
    }
    if (!present) return;
    plat::HGlobal block = ReadDib(file);
    if (block) {
        auto dib = std::make_unique<plat::TDib>(std::move(block));
        // A block that does not form a valid bitmap is dropped and the picture stays null, which
        // the drawing code accepts.
        if (dib->Valid()) Picture(k) = std::move(dib);
    }
}

// The icon file takes the name field of picture 1 but has no bitmap block; PreparePictures loads
// the icon from that file later.
void TButtonData::IconFileName(TFile& file, bool reading) {
    if (!reading) {
        WriteString(Picture1Name, file);
        return;
    }
    ReadString(Picture1Name, file);
    DocumentHost().ResolveMediaPath(Picture1Name);
}

void TButtonData::Read(TFile& file) {
    FreeResources();
    fields::ReadRecord(*this, file);
    // Both fall back to 1 together, so count 4 with index 5 becomes frame 1 of 1. The picture
    // width is divided by the count, so zero must not get through.
    if (FrameCount < 1 || FrameCount > 99 || FrameIndex < 1 || FrameIndex > 99 || FrameIndex > FrameCount)
        FrameCount = FrameIndex = 1;
    MakeFontFromData(FontObject, Font);
    // Records from before 2.5 hold resource numbers, which are turned into table positions here.
    // This has to happen before the range checks, which would otherwise set most such numbers to
    // 0.
    if (!ReadingSince(file, 2, 5)) {
        if (Style == kButtonSystemIcon) IconIndex = TableIndexOf(kSystemIconIds, kSystemIconCount, IconIndex);
        if (Style == kButtonHotSpot) CursorIndex = TableIndexOf(kCursorIds, kCursorCount, CursorIndex);
    }
    // Style 5 numbers an icon inside its file; only the system-icon table is bounded.
    if (Style != kButtonIconFile && (IconIndex < 0 || IconIndex >= kSystemIconCount)) IconIndex = 0;
    if (CursorIndex < 0 || CursorIndex >= kCursorCount) CursorIndex = 0;
}

void TButtonData::Write(TFile& file) {
    // PictureBlock writes presence bytes, and this flag tells the reader to expect them, so it
    // must be set before the record goes out.
    Flags |= kButtonPresenceBytes;
    ExtFlags |= kButtonExtCaption;
    // Before 2.5 a system icon and a cursor are stored by their resource number.
    const int16_t icon = IconIndex, cursor = CursorIndex;
    if (WritingVersion() < BookVersion(2, 5)) {
        if (Style == kButtonSystemIcon && icon >= 0 && icon < kSystemIconCount) IconIndex = int16_t(kSystemIconIds[icon]);
        if (Style == kButtonHotSpot && cursor >= 0 && cursor < kCursorCount) CursorIndex = int16_t(kCursorIds[cursor]);
    }
    fields::WriteRecord(*this, file);
    // The live button works with table positions, so the numbers swapped in for an older format
    // are taken back once the record is written.
    IconIndex = icon;
    CursorIndex = cursor;
}

// ---- TButtonItem ----

TButtonItem::TButtonItem(TObjectWindow* page, const TObjectInfo& info, TData* data)
    : TObjectElement(page, info, data) {
    // A button made without data gets a default record, so the code after this has one to work on.
    if (!data) Data = std::make_unique<TButtonData>();
    Name = plat::LoadResString(IDS_BUTTON_OBJECT_NAME);
    PreparePictures();
}

TButtonItem::~TButtonItem() {
    Icon.reset();
    TransPicture1.DropCopies();
    TransPicture2.DropCopies();
    TransPicture3.DropCopies();
}

// The icon and the transparent pictures were made from the old record and hold pointers into it,
// so they are prepared again at once.
void TButtonItem::SetData(TData* d) {
    TObjectElement::SetData(d);
    PreparePictures();
}

void TButtonItem::CopyData(const TData* d) {
    TObjectElement::CopyData(d);
    PreparePictures();
}

void TButtonItem::PreparePictures() {
    // Cleared before the style is looked at, so a change to a style without an icon, or to a
    // missing file, does not keep the old one.
    Icon.reset();
    TButtonData* d = GetData();
    if (!d) return;
    if (d->Style == kButtonSystemIcon) {
        Icon = std::make_unique<QImage>(SystemIcon(d->IconIndex));
    } else if (d->Style == kButtonIconFile && !d->Picture1Name.empty() && FileExists(d->Picture1Name)) {
        // A file without an icon of that number leaves the button without one.
        std::vector<QImage> icons = LoadIconsFromFile(d->Picture1Name, d->IconIndex + 1);
        // Icons are numbered from 0, so number 2 needs the first three loaded. The negative test
        // must come before the cast, which would turn -1 into a huge index.
        if (d->IconIndex >= 0 && size_t(d->IconIndex) < icons.size())
            Icon = std::make_unique<QImage>(icons[size_t(d->IconIndex)]);
    }
    // Each transparent slot borrows the record's picture by plain pointer. Its prepared copies
    // belong to the former picture and are dropped before the new source is set.
    for (int k = 1; k <= 3; ++k) {
        if (!d->Transparent(k)) continue;
        Trans(k).DropCopies();
        Trans(k).Source = d->Picture(k).get();
        Trans(k).KeyColor = d->KeyColor(k);
    }
}

// Takes the first enabled record step that sets a fixed position; later ones are not looked at.
// Icon and hot spot buttons never qualify, as only text and picture buttons show the state. On
// false, target is left as it was.
bool TButtonItem::GetDbJumpTarget(int16_t& level, int32_t& target) const {
    level = 0;
    const TButtonData* d = GetData();
    if (!d) return false;
    if (d->Style != kButtonText && !IsPictureStyle(d->Style)) return false;
    for (const TActionStruct& a : d->Actions) {
        if (!a.IsEnabled() || a.Code != ActionCode::RecordStep || !(a.Flags & kActionSetPosition)) continue;
        // A negative level counts as level 0, because UpdateDbState uses it as an array index.
        level = int16_t(std::max(0, RecordStepLevel(a.Flags)));
        target = a.Param;
        return true;
    }
    return false;
}

void TButtonItem::UpdateDbState(const int32_t index[3]) {
    int16_t level = 0;
    int32_t target = 0;
    TButtonData* d = GetData();
    if (!d || !GetDbJumpTarget(level, target)) return;
    // A button that jumps to position 7 on level 0 looks pressed while index[0] is 7 and comes up
    // when it changes. Held follows State, so the pointer leaving the button returns to this look.
    const int32_t state = index[level] == target ? 1 : 0;
    if (state == d->State) return;
    d->State = d->Held = state;
    Repaint();
}

bool TButtonItem::MatchesHotKey(int key) const {
    const TButtonData* d = GetData();
    if (!d || d->Caption.size() < 2) return false;
    const std::string& c = d->Caption;
    // Stops one short of the end, so a & in last place is never followed past the text. With
    // "&Weiter" both W and w match.
    for (size_t i = 0; i + 1 < c.size(); ++i) {
        if (c[i] != '&') continue;
        // The cast brings letters above 127 into 0 to 255 where char is signed; otherwise an
        // umlaut would give a negative number and never equal its key code.
        const int upper = uint8_t(plat::ToUpper1252(c[i + 1]));
        const int lower = uint8_t(plat::ToLower1252(c[i + 1]));
        if (key == upper || key == lower) return true;
    }
    return false;
}

void TButtonItem::LButtonDown(uint32_t, TPoint) {
    TButtonData* d = GetData();
    if (!d) return;
    // State 2 is accepted because the pointer is normally over a three-picture button when it is
    // pressed. A button already held ignores a second press.
    if ((d->State == 0 || d->State == 2) && d->Held != 1) {
        d->Held = 1;
        d->State = 1;
        Repaint();
    }
}

void TButtonItem::LButtonUp(uint32_t, TPoint p) {
    TButtonData* d = GetData();
    if (!d) return;
    // Held decides whether there is a press to finish. State may be 2 here, since moving the
    // pointer over a held three-picture button changes its look but not Held.
    if (!((d->State == 1 || d->State == 2) && d->Held != 0)) return;
    d->Held = 0;
    d->State = 0;
    // Releasing outside the button cancels the click: it comes up again and no action is queued.
    if (!ContainsPoint(p)) {
        Repaint();
        return;
    }
    int16_t level = 0;
    int32_t target = 0;
    // A button with a jump target is not repainted here. It keeps its look on screen until
    // UpdateDbState sets it by the new record position.
    if (!GetDbJumpTarget(level, target)) Repaint();

    TSysTimeManagerMsg msg;
    msg.Kind = BookEvent::ActionDue;
    msg.LifeTime = kActionKeyLifeTime;
    // The callback runs once for each queued action and fills in that action's delay and key; the
    // message kind and lifetime set above are common to all of them.
    QueueActionList(ActionKeys(), std::span<const TActionStruct>(d->Actions), Id(), TNextKeyRule::BySlot,
                    [&msg](int32_t key, const TActionStruct& action) {
                        msg.Delay = action.StartDelay;
                        msg.Param1 = uint32_t(key);
                        DocumentHost().PostToBook(msg);
                    });
}

void TButtonItem::MouseMove(uint32_t, TPoint) {
    TButtonData* d = GetData();
    if (!d) return;
    if (QWidget* w = DocumentHost().PageWidget(PageWindow)) w->setCursor(CursorOfIndex(d->CursorIndex));
    // Held is left alone, so the pointer over the button changes only its look. The cursor above
    // is set for each style and on each move.
    if (d->Style == kButtonThreePictures && d->State != 2) {
        d->State = 2;
        Repaint();
    }
}

void TButtonItem::MouseLeave(uint32_t, TPoint) {
    TButtonData* d = GetData();
    if (d && d->Style == kButtonThreePictures && d->State == 2) {
        // Goes back to 1 if the button is still held down or shows its current record, otherwise
        // to 0.
        d->State = d->Held;
        Repaint();
    }
}

bool TButtonItem::SysKeyDown(int key, int, uint32_t) {
    if (!MatchesHotKey(key)) return false;
    LButtonDown(uint32_t(key), {0, 0});
    // The release point is the button's own corner, because a point outside would cancel the
    // click. The press ignores its point, so zeros will do there.
    LButtonUp(uint32_t(key), {Info.Geometry.Rect.left, Info.Geometry.Rect.top});
    return true;
}

void TButtonItem::Char(int ch, int, uint32_t) {
    // Enter (13) clicks the button even when the caption has no hot key.
    if (!MatchesHotKey(ch) && ch != 13) return;
    LButtonDown(uint32_t(ch), {0, 0});
    LButtonUp(uint32_t(ch), {Info.Geometry.Rect.left, Info.Geometry.Rect.top});
}

void TButtonItem::Paint(const TObjectDrawInfo& info) {
    TObjectElement::Paint(info);
    if (Visible && info.Dc) DrawButton(info);
}

void TButtonItem::DrawButton(const TObjectDrawInfo& info) {
    TButtonData* d = GetData();
    if (!d) return;
    plat::TDC& dc = *info.Dc;
    // Page coordinates become coordinates of the drawing surface: a left edge of 110 with an
    // origin of 100 is drawn at 10.
    const TRect r = Info.Geometry.Rect.Offset(-info.Origin.x, -info.Origin.y);
    for (int k = 1; k <= 3; ++k) {
        if (!d->Transparent(k)) continue;
        // FitToContent can reload the pictures without preparing the slots again. Comparing source
        // and key colour here keeps a copy of a replaced picture from being drawn.
        if (Trans(k).Source != d->Picture(k).get() || Trans(k).KeyColor != d->KeyColor(k)) Trans(k).DropCopies();
        Trans(k).Source = d->Picture(k).get();
        Trans(k).KeyColor = d->KeyColor(k);
    }
    if (IsPictureStyle(d->Style)) {
        int k = 1;
        bool transparent = d->Transparent1 != 0;
        if (d->State == 1) {
            // A one-picture button has no picture for the pressed state. It keeps picture 1 and
            // counts as transparent if either of the first two flags is set.
            if (d->Style == kButtonPicture) {
                transparent = d->Transparent1 || d->Transparent2;
            } else {
                k = 2;
                transparent = d->Transparent2 != 0;
            }
        } else if (d->State == 2 && d->Style == kButtonThreePictures) {
            k = 3;
            transparent = d->Transparent3 != 0;
        }
        // Keeps the division below from dividing by zero when the count was not set through Read.
        if (d->FrameCount < 1) d->FrameCount = 1;
        if (d->FrameIndex < 1) d->FrameIndex = 1;
        const plat::TDib* pic = d->Picture(k).get();
        if (pic && pic->HasBlock() && pic->Valid()) {
            // The picture is a strip of frames side by side. At 120 pixels and 4 frames each is 30
            // wide, and frame 3 is cut from 60 to 90.
            const int w = pic->Width() / d->FrameCount;
            if (transparent) {
                Trans(k).Draw(Info.Geometry.Rect, info, d->FrameIndex - 1, w);
            } else {
                DrawDibBlit(dc, pic, (d->FrameIndex - 1) * w, 0, d->FrameIndex * w, pic->Height(), r.left, r.top,
                            r.right, r.bottom, true, info.DrawDib ? 1 : 0);
            }
        }
    }
    const bool captionStyle = d->Style == kButtonText || IsPictureStyle(d->Style);
    if (d->Style == kButtonText && (d->Flags & kButtonNoCaption)) {
        Draw3DFrame(dc, r, d->FaceColor, d->State == 0);
    } else if (captionStyle && !(d->Flags & kButtonNoCaption)) {
        if (d->Style == kButtonText) Draw3DFrame(dc, r, d->FaceColor, d->State == 0);
        // The pressed caption moves with the button. For a rectangle of 0,0,100,30 the text area
        // is 2,2,98,28 when up and 4,4,98,28 when pressed, so left-aligned text shifts by 2 pixels
        // and centred text by 1.
        TRect t = d->State == 1 ? TRect{r.left + 2, r.top + 2, r.right, r.bottom} : r;
        t = {t.left + 2, t.top + 2, t.right - 2, t.bottom - 2};
        // Mode, font and colour are put back after the text, so what is drawn next on this surface
        // does not inherit the button's settings.
        const int oldMode = dc.BkMode();
        const QFont oldFont = dc.Font();
        const plat::COLORREF oldColor = dc.TextColor();
        dc.SetBkMode(plat::TRANSPARENT);
        if (d->FontObject) dc.SelectFont(*d->FontObject);
        dc.SetTextColor(d->Font.Color);
        uint32_t flags = plat::DT_SINGLELINE | plat::DT_VCENTER;
        flags |= d->Alignment == 1 ? plat::DT_LEFT : d->Alignment == 2 ? plat::DT_RIGHT : plat::DT_CENTER;
        dc.DrawText(plat::FromCp1252(d->Caption), t, flags);
        dc.SelectFont(oldFont);
        dc.SetTextColor(oldColor);
        dc.SetBkMode(oldMode);
    }
    if (d->Style == kButtonSystemIcon || d->Style == kButtonIconFile) {
        // Without an icon (missing file, no icon of that number) only the face shows.
        FillRectWithBrush(dc, r, d->FaceColor);
        if (!Icon || Icon->isNull()) return;
        const int x = r.left + (r.Width() - kIconSize) / 2, y = r.top + (r.Height() - kIconSize) / 2;
        QPainter& p = dc.Painter();
        p.drawImage(QRect(x, y, kIconSize, kIconSize), *Icon);
        dc.Touch(QRect(x, y, kIconSize, kIconSize));
    }
}

void TButtonItem::SetContent(const std::string& s) {
    TObjectElement::SetContent(s);
    TButtonData* d = GetData();
    if (!d) return;
    for (TActionStruct& a : d->Actions) {
        if (!a.IsEnabled()) continue;
        // The object's option picks the field that takes the content: 0 replaces the first text of
        // each enabled action, another value the second.
        if (Info.Style.Option == 0) a.Text1 = s;
        else a.Text2 = s;
        if (a.Flags & kActionSplitContent) {
            // The last three parts start with the action's present values and the first starts
            // empty; all four are written back after the split.
            std::string parts[4] = {std::string(), a.Text2, a.Folder2, a.ExtraText};
            SplitAtBars(s, parts, 4);
            a.Text1 = parts[0];
            a.Text2 = parts[1];
            a.Folder2 = parts[2];
            a.ExtraText = parts[3];
        }
    }
}

int TButtonItem::GetFileCount() {
    const TButtonData* d = GetData();
    if (!d) return 0;
    switch (d->Style) {
        case kButtonPicture:
        case kButtonIconFile: return 1;
        case kButtonTwoPictures: return 2;
        case kButtonThreePictures: return 3;
        default: return 0;
    }
}

bool TButtonItem::GetFile(int index, bool& inFiles, std::string& path) {
    TButtonData* d = GetData();
    if (!d) return false;
    inFiles = (d->Flags & kButtonPicturesInFiles) != 0;
    // Index 0 is picture 1, hence the + 1 below. The flag above is already set when a wrong index
    // returns false.
    if (index < 0 || index > 2) return false;
    path = d->PictureName(index + 1);
    // Only the caller's copy is resolved; the name in the record stays as stored.
    DocumentHost().ResolveMediaPath(path);
    return true;
}

bool TButtonItem::GetFileRange(int, std::string& path, int32_t& first, int32_t& last) {
    first = last = -1;
    DocumentHost().ResolveMediaPath(path);
    return true;
}

bool TButtonItem::IsTransparent() {
    const TButtonData* d = GetData();
    // One transparent picture is enough, whatever the current state, so the answer does not change
    // while the button is pressed or hovered.
    return d && IsPictureStyle(d->Style) && (d->Transparent1 || d->Transparent2 || d->Transparent3);
}

void TButtonItem::FitToContent(bool reload) {
    TButtonData* d = GetData();
    if (!d) return;
    TRect& rect = Info.Geometry.Rect;
    int w = rect.Width(), h = rect.Height();
    if (reload) d->LoadResources();
    const bool keep = (StyleFlags() & kStyleScaleSize) != 0;
    if (d->Style == kButtonText && !keep) {
        // Text needs a drawing surface to be measured; nothing is drawn on this one-pixel image.
        QImage scratch(1, 1, QImage::Format_RGB32);
        plat::TDC dc(scratch);
        if (d->FontObject) dc.SelectFont(*d->FontObject);
        const TSize e = dc.TextExtent(plat::FromCp1252(d->Caption));
        // Room for the frame is added, with a minimum of 40 by 20: text of 20 by 16 gives 34 by
        // 23, widened to 40 by 23.
        w = std::max(e.cx + 14, 40);
        h = std::max(e.cy + 7, 20);
    } else if (IsPictureStyle(d->Style) && d->Picture1 && d->Picture1->Valid() && !keep) {
        if (d->FrameCount < 1) d->FrameCount = 1;
        w = d->Picture1->Width() / d->FrameCount;
        h = d->Picture1->Height();
    } else if (d->Style == kButtonSystemIcon || d->Style == kButtonIconFile) {
        // The icon is loaded again even when the size is kept, since its number or file may have
        // changed.
        PreparePictures();
        if (!keep) w = h = kIconSize;
    }
    // The top left corner stays in place and only the right and bottom edges move.
    rect = {rect.left, rect.top, rect.left + w, rect.top + h};
}

bool HasPageChangingAction(const std::array<TActionStruct, 4>& actions) {
    for (const TActionStruct& a : actions)
        if (a.IsEnabled() && (a.Code == ActionCode::RelativePage || a.Code == ActionCode::GoToPageId || a.Code == ActionCode::PageSequence ||
                                  a.Code == ActionCode::SwitchRuntimeFile)) return true;
    return false;
}

QImage CutStripFrame(const plat::TDib& dib, plat::TSize size, int frame, int frameWidth) {
    // At least one pixel each way, because an image of zero size is null and cannot be painted on.
    QImage out(std::max(1, size.cx), std::max(1, size.cy), QImage::Format_RGB32);
    out.fill(Qt::black);
    plat::TDC dc(out);
    // Frames count from 1: frame 2 at a width of 30 takes source columns 30 to 60 and is stretched
    // to the requested size.
    DrawDibBlit(dc, &dib, (frame - 1) * frameWidth, 0, frame * frameWidth, dib.Height(), 0, 0, size.cx, size.cy, true,
                0);
    dc.Flush();
    return out;
}

// ---- factories ----

TData* CreateButtonData() { return new TButtonData(); }

TObjectElement* CreateButtonItem(TObjectWindow* page, TObjectInfo& info, TData* data) {
    return new TButtonItem(page, info, data);
}

// Has to run before buttons are created, or their object name is not found; the caption alone has
// a fallback in SetDefaults.
void RegisterButtonStrings() {
    static const plat::ResString kStrings[] = {
        {IDS_BUTTON_OBJECT_NAME, "Aktionsknopf"},
        {IDS_BUTTON_CAPTION, "Schalter"},
    };
    plat::RegisterStrings(kStrings);
}
