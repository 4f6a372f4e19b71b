/*
 * Holds the picture record, which loads, copies, reads and writes a bitmap, and the page object
 * that draws it. The bitmap is either stored in the record or loaded from FileName, and
 * kPicFromFile decides which when reading and writing. Painting uses the record's current bitmap,
 * through Trans when a key colour is to be transparent and as a plain blit otherwise. A double
 * click can lend the bitmap to the viewer dialog.
 */
#include "PictureObject.h"

#include <cstring>

#include "core/ObjectKind.h"
#include "PicDlg.h"
#include "core/ObjectFactory.h"
#include "foundation/Paths.h"
#include "controls/DialogSupport.h"
#include "controls/DrawHelpers.h"
#include "gdi/Gdi.h"
#include "objects/DocumentHost.h"
#include "sys/Trace.h"
#include "sys/StringTable.h"

// ---- TPictureData ----

TPictureData::TPictureData() { SetDefaults(); }

TPictureData::~TPictureData() { FreeResources(); }

TData& TPictureData::SetDefaults() {
    Picture.reset();
    fields::SetDefaults(*this);
    return *this;
}

void TPictureData::FreeResources() { Picture.reset(); }

void TPictureData::LoadResources() {
    // An existing file replaces even a bitmap stored in the record. With kPicFromFile set the load
    // is tried in any case, and a failure leaves no picture.
    if ((!FileName.empty() && FileExists(FileName)) || (Flags & kPicFromFile)) LoadByName();
}

bool TPictureData::LoadByName() {
    FreeResources();
    if (FileName.empty()) return false;
    Picture = LoadDibWithPcdSettings(FileName, PcdResolution, PcdFormat);
    if (Picture && !Picture->Valid()) Picture.reset();
    return Picture != nullptr;
}

TData& TPictureData::Assign(const TData* other) {
    // Without this test, assigning a record to itself would free the bitmap it is about to copy.
    if (other == this) return *this;
    FreeResources();
    SetDefaults();
    auto* src = dynamic_cast<const TPictureData*>(other);
    // Null or a record of another kind leaves this one at its defaults.
    if (!src) return *this;
    TData::Assign(other);
    fields::Copy(*this, *src);
    // The block is copied, so each record owns its bitmap and can free it independently.
    if (src->Picture && src->Picture->HasBlock())
        Picture = std::make_unique<plat::TDib>(std::make_unique<plat::GlobalBlock>(*src->Picture->Block()));
    return *this;
}

void TPictureData::Read(TFile& file) {
    FreeResources();
    const int64_t start = file.Position();
    TData::Read(file);
    fields::Read(*this, file);
    DocumentHost().ResolveMediaPath(FileName);
    if (Flags & kPicFromFile) {
        LoadByName();
    } else {
        bool present = false;
        // Two layouts are readable: with the flag a byte tells whether a bitmap follows, without
        // it the file is peeked for one.
        if (Flags & kPicPresenceByte) {
            uint8_t b = 0;
            ReadByte(b, file);
            present = b != 0;
        } else {
            present = PeekDib(file);
        }
        if (present) {
            if (plat::HGlobal block = ReadDib(file)) {
                auto dib = std::make_unique<plat::TDib>(std::move(block));
                if (dib->Valid()) Picture = std::move(dib);
            }
        }
    }
    SkipToRecordEnd(file, start);
}

void TPictureData::Write(TFile& file) {
    // Set before the fields are written, so that the stored flags announce the byte below. A
    // picture from a file gets no such byte, and Read does not look for one there.
    Flags |= kPicPresenceByte;
    const int64_t start = file.Position();
    TData::Write(file);
    fields::Write(*this, file);
    if (!(Flags & kPicFromFile)) {
        const bool present = Picture && Picture->HasBlock();
        WriteByte(present ? 1 : 0, file);
        if (present) WriteDib(file, Picture.get());
    }
    Length = EndRecord(file, start);
}

// ---- TPicObject ----

TPicObject::TPicObject(TObjectWindow* page, const TObjectInfo& info, TData* data)
    : TObjectElement(page, info, data) {
    if (!data) Data = std::make_unique<TPictureData>();
    Name = plat::LoadResString(IDS_PICTURE_OBJECT_NAME);
}

TPicObject::~TPicObject() { Trans.DropCopies(); }

TRect TPicObject::TargetRect(const TRect& r) const {
    const TPictureData* d = GetData();
    const plat::TDib* pic = d ? d->Picture.get() : nullptr;
    if (!pic) return r;
    if ((StyleFlags() & kPicStretch) && (StyleFlags() & kPicKeepAspect)) {
        TSize fit;
        if (FitSizeKeepAspect(pic->Width(), pic->Height(), r.Width(), r.Height(), fit)) {
            // Centres the fitted size: 100x100 in a 200x100 rectangle at 0,0 gives 50,0 to
            // 150,100. Without both style flags, or if no fit is found, the whole rectangle is
            // used.
            const int left = r.left + (r.Width() / 2 - fit.cx / 2);
            const int top = r.top + (r.Height() / 2 - fit.cy / 2);
            return {left, top, left + fit.cx, top + fit.cy};
        }
    }
    return r;
}

void TPicObject::Paint(const TObjectDrawInfo& info) {
    TObjectElement::Paint(info);
    TPictureData* d = GetData();
    if (!Visible || !info.Dc || !d) return;
    if (d->Transparent) {
        // The copies are made for one bitmap and one key colour, so a change of either makes them
        // stale.
        if (Trans.Source != d->Picture.get() || Trans.KeyColor != d->KeyColor) Trans.DropCopies();
        Trans.Source = d->Picture.get();
        Trans.KeyColor = d->KeyColor;
        if (d->Picture) Trans.Draw(Info.Geometry.Rect, info, -1, 0);
        TraceShown(d->Picture.get());
        return;
    }
    const plat::TDib* pic = d->Picture.get();
    if (!pic || !pic->Valid()) return;
    // Moves the rectangle by the drawing origin: with Origin.y 300, a top of 350 is drawn at 50.
    const TRect t = TargetRect(Info.Geometry.Rect.Offset(-info.Origin.x, -info.Origin.y));
    plat::TDC& dc = *info.Dc;
    const int oldMode = dc.BkMode();
    dc.SetBkMode(plat::TRANSPARENT);
    const bool stretch = (StyleFlags() & kPicStretch) != 0;
    // Unstretched, the picture keeps its own size from the top left, whatever the size of the
    // frame.
    const int right = stretch ? t.right : t.left + pic->Width();
    const int bottom = stretch ? t.bottom : t.top + pic->Height();
    DrawDibBlit(dc, pic, 0, 0, pic->Width(), pic->Height(), t.left, t.top, right, bottom, stretch,
                info.DrawDib ? 1 : 0);
    dc.SetBkMode(oldMode);
    TraceShown(pic);
}

void TPicObject::TraceShown(const plat::TDib* pic) {
    // Traced once per bitmap, not on each repaint.
    if (!pic || pic == TracedPicture || !plat::TraceOn()) return;
    TracedPicture = pic;
    plat::Trace("picture shown id=" + std::to_string(Id()) + " " + std::to_string(pic->Width()) + "x" +
                std::to_string(pic->Height()));
}

void TPicObject::LButtonDblClk(uint32_t, TPoint) {
    TPictureData* d = GetData();
    if (!d || !d->Picture || !(d->Flags & kPicViewerOnDblClick)) return;
    const bool covers = (d->Flags & kPicViewerCoversScreen) != 0;
    // The dialog only borrows the bitmap, so the record must not free it before ExecDialog
    // returns.
    TPicDlg dlg(DocumentHost().PageWidget(PageWindow), d->Picture.get(), covers, covers ? d->ViewerColor : 0);
    ExecDialog(dlg);
}

void TPicObject::SetContent(const std::string& path) {
    TObjectElement::SetContent(path);
    TPictureData* d = GetData();
    if (!d) return;
    std::string resolved = path;
    DocumentHost().ResolveMediaPath(resolved);
    d->FileName = resolved;
    const bool loaded = d->LoadByName();
    // Reset because the new bitmap may lie at the old one's address and would then pass for
    // already traced. The copies in Trans are dropped below for the same reason.
    TracedPicture = nullptr;
    if (d->Transparent) {
        Trans.Source = d->Picture.get();
        Trans.KeyColor = d->KeyColor;
        Trans.Reserved = 0;
        Trans.DropCopies();
    }
    if (!(StyleFlags() & kPicStretch) && loaded) {
        TRect& r = Info.Geometry.Rect;
        // The old area must be invalidated before the frame takes the picture's size. If a 300x200
        // frame shrinks to 100x80, remains of the old picture could otherwise stay outside the new
        // frame.
        if (QWidget* w = DocumentHost().PageWidget(PageWindow)) {
            const TRect b = GetBorderRect();
            const plat::TPoint so = DocumentHost().ScrollOrigin(PageWindow);
            w->update(plat::ToQRect(b.Offset(-so.x, -so.y)));
        }
        r = {r.left, r.top, r.left + d->Picture->Width(), r.top + d->Picture->Height()};
    }
    Redraw(false);
}

bool TPicObject::GetFile(int, bool& flag, std::string& path) {
    TPictureData* d = GetData();
    if (!d) return false;
    flag = (d->Flags & kPicFromFile) != 0;
    path = d->FileName;
    DocumentHost().ResolveMediaPath(path);
    return true;
}

bool TPicObject::GetFileRange(int, std::string& path, int32_t& first, int32_t& last) {
    // Both -1, as a picture has no frame range; path is the caller's own and is resolved in place.
    first = last = -1;
    DocumentHost().ResolveMediaPath(path);
    return true;
}

bool TPicObject::IsTransparent() {
    const TPictureData* d = GetData();
    return d && d->Transparent != 0;
}

// ---- factories ----

TData* CreatePictureData() { return new TPictureData(); }

// Null data is accepted: the constructor then creates a default record.
TObjectElement* CreatePicObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    return new TPicObject(page, info, data);
}

void RegisterPictureStrings() {
    static const plat::ResString kStrings[] = {{IDS_PICTURE_OBJECT_NAME, "Graphik-Objekt"}};
    plat::RegisterStrings(kStrings);
}
