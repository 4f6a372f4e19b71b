/*
 * Reads and writes two kinds of animation file and composes their frames over the background they
 * are shown on. An ABP file has a picture after each frame record; an FLX file has the records
 * first and then one flic stream that is decoded step by step. ReadFrames turns the records into
 * nodes, Prepare captures the background and composes what the budget allows, and RenderFrame
 * composes the frame about to be drawn. The nodes share the list's SavedBackground and its budget.
 * ABP frames need Prepare before RenderFrame, because ComposeShown does nothing until the list is
 * prepared.
 */
#include "drawing/AnimatedBmpList.h"

#include <cstring>
#include <new>
#include <utility>

#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"
#include "foundation/File.h"
#include "foundation/Persist.h"
#include "gdi/Gdi.h"
#include "drawing/DibDraw.h"

namespace {

bool Exact(TFile& file, void* p, size_t n) { return file.Read(p, n) == int64_t(n); }

// The header fields add up to this without padding: 4 for the magic, 26 for the rest.
constexpr size_t kHeaderSize = 30;
constexpr size_t kFrameInfoSize = 72;

// The record's fields follow each other on file, little-endian, in the
// structure's order; a short record leaves f unchanged.
bool ReadRecord(TFile& file, TAnimatedBmpFrameInfo& f) {
    uint8_t raw[kFrameInfoSize];
    if (!Exact(file, raw, sizeof raw)) return false;
    plat::ByteReader r(raw, sizeof raw);
    f.KeyColor = r.U32();
    f.FrameWidth = r.I32();
    f.FrameHeight = r.I32();
    f.X = r.I32();
    f.Y = r.I32();
    f.Delay = r.I32();
    f.Interlace = r.U8();
    f.Transparent = r.U8();
    f.Disposal = r.U8();
    f.UserInput = r.U8();
    f.LocalTable = r.U8();
    f.ColorCount = r.U32();
    // The reserved bytes are carried along unread, so WriteAnimFrameInfo can put them back as they
    // were.
    r.Read(f.Reserved1, sizeof f.Reserved1);
    r.Read(f.Reserved2, sizeof f.Reserved2);
    return true;
}

// The magic and the storage type have to agree: "ABP" with type 1 is refused just like an unknown
// magic. Zero width or height passes here and is dealt with when rendering.
bool HeaderAccepted(const TAnimatedBmpHeader& h) {
    if (h.Width < 0 || h.Height < 0) return false;
    const std::string magic(h.Magic);
    return (magic == "ABP" && h.StorageType == 0) || (magic == "FLX" && h.StorageType == 1);
}

// The fields are stored before the header is judged, so h holds what was read even when the result
// is false. Only a short read leaves it as it was.
bool ReadHeaderInto(TFile& file, TAnimatedBmpHeader& h) {
    uint8_t raw[kHeaderSize];
    if (!Exact(file, raw, sizeof raw)) return false;
    plat::ByteReader r(raw, sizeof raw);
    r.Read(h.Magic, sizeof h.Magic);
    // The fourth byte from the file is replaced by a terminator because HeaderAccepted reads the
    // magic as a C string.
    h.Magic[3] = 0;
    h.Byte4 = r.U8();
    h.Byte5 = r.U8();
    h.LoopCount = r.I32();
    h.FrameCount = r.I16();
    h.PaletteFlag = r.U8();
    h.Width = r.I16();
    h.Height = r.I16();
    h.ColorCount = r.U32();
    h.StorageType = r.U8();
    h.Reserved = r.U32();
    h.Background = r.U32();
    return HeaderAccepted(h);
}

// One ABP picture entry at the file's position: the DIB, or null (the file then
// stands at the entry's declared end, or the reading cannot go on).
std::unique_ptr<plat::TDib> ReadPictureEntry(TFile& file, bool& goOn) {
    goOn = false;
    // The declared length counts from here and includes its own four bytes.
    const int64_t p = file.Position();
    uint32_t length = 0;
    if (!ReadLong(length, file)) return nullptr;
    // An entry shorter than its own headers, or past the file, ends the reading.
    if (length < 18 || int64_t(length) > file.Length() - p) return nullptr;
    goOn = true;
    // The declared length decides where the entry ends, not the DIB reader. With p = 100 and a
    // length of 1018 the file must stand at 1118; if it does not, the picture is dropped and the
    // file is moved there, so the next record is still found. The failed state is cleared first,
    // so that one bad picture doesn't end the reading.
    plat::HGlobal block = ReadDib(file);
    file.ClearFailed();
    if (file.Position() != p + int64_t(length)) {
        block.reset();
        if (file.Seek(p + length) != p + int64_t(length)) goOn = false;
    }
    if (!block) return nullptr;
    auto dib = std::make_unique<plat::TDib>(std::move(block));
    if (!dib->Valid() || dib->Width() <= 0 || dib->Height() <= 0) return nullptr;
    return dib;
}

// A copy of the picture, or null when memory is short.
std::unique_ptr<plat::TDib> CopyOf(const plat::TDib& dib) {
    try {
        return std::make_unique<plat::TDib>(std::make_unique<plat::GlobalBlock>(*dib.Block()));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The area of the DC at `at` into a bitmap of the budget.
TComposeShortage CaptureBackground(TChargedBitmap& saved, plat::TDC& dc, const plat::TRect& area, plat::TPoint at) {
    // The bitmap takes the DC's own pixel format, and a shortage is returned before anything is
    // copied.
    if (const auto s = saved.Make(area.Width(), area.Height(), dc.Image().format(), false); s != TComposeShortage::None)
        return s;
    dc.Flush();
    plat::TDC save(*saved.get());
    plat::BitBlt(save, 0, 0, area.Width(), area.Height(), &dc.Image(), at.x, at.y, plat::SRCCOPY);
    return TComposeShortage::None;
}

}  // namespace

// The order of the fields must match ReadHeaderInto. Comparing with the fixed size also makes the
// call fail if a field is added or left out here.
bool WriteAnimHeader(TFile& file, const TAnimatedBmpHeader& h) {
    std::vector<uint8_t> b;
    b.reserve(kHeaderSize);
    plat::ByteWriter(b)
        .Bytes({h.Magic, sizeof h.Magic})
        .U8(h.Byte4)
        .U8(h.Byte5)
        .I32(h.LoopCount)
        .I16(h.FrameCount)
        .U8(h.PaletteFlag)
        .I16(h.Width)
        .I16(h.Height)
        .U32(h.ColorCount)
        .U8(h.StorageType)
        .U32(h.Reserved)
        .U32(h.Background);
    return file.Write(b.data(), b.size()) == int64_t(kHeaderSize);
}

bool WriteAnimFrameInfo(TFile& file, const TAnimatedBmpFrameInfo& f) {
    std::vector<uint8_t> b;
    b.reserve(kFrameInfoSize);
    plat::ByteWriter w(b);
    w.U32(f.KeyColor).I32(f.FrameWidth).I32(f.FrameHeight).I32(f.X).I32(f.Y).I32(f.Delay);
    w.U8(f.Interlace).U8(f.Transparent).U8(f.Disposal).U8(f.UserInput).U8(f.LocalTable).U32(f.ColorCount);
    w.Bytes({f.Reserved1, sizeof f.Reserved1}).Bytes({f.Reserved2, sizeof f.Reserved2});
    return file.Write(b.data(), b.size()) == int64_t(kFrameInfoSize);
}

bool WriteAnimPictureEntry(TFile& file, const plat::TDib& dib) {
    if (!dib.HasBlock()) return false;
    // The length field, the 14-byte file header and the DIB: a block of 1000 bytes gives 1018.
    const uint32_t length = uint32_t(4 + 14 + dib.Block()->Size());
    return WriteLong(length, file) && WriteDib(file, &dib) && file.Good();
}

// The header is a copy, so stamping the magic, type and count leaves the caller's untouched.
// Writing stops at the first frame that fails or has no picture, and what was written until then
// stays in the file.
bool WriteAbpFile(TFile& file, TAnimatedBmpHeader header, const std::vector<TAnimFrameOut>& frames) {
    std::memcpy(header.Magic, "ABP", 4);
    header.StorageType = 0;
    header.FrameCount = int16_t(frames.size());
    if (!WriteAnimHeader(file, header)) return false;
    for (const auto& f : frames)
        if (!f.Picture || !WriteAnimFrameInfo(file, f.Info) || !WriteAnimPictureEntry(file, *f.Picture)) return false;
    return true;
}

bool WriteFlxFile(TFile& file, TAnimatedBmpHeader header, const std::vector<TAnimFrameOut>& frames, uint32_t speed) {
    // The first picture both opens and finishes the flic stream, so an empty list can't be
    // written.
    if (frames.empty()) return false;
    std::memcpy(header.Magic, "FLX", 4);
    header.StorageType = 1;
    header.FrameCount = int16_t(frames.size());
    if (!WriteAnimHeader(file, header)) return false;
    for (const auto& f : frames)
        if (!WriteAnimFrameInfo(file, f.Info)) return false;
    TFLX flic;
    if (!flic.StartWriting(file, speed, frames[0].Picture)) return false;
    // Starts at 1 because StartWriting has already been given frame 0.
    for (size_t i = 1; i < frames.size(); ++i)
        if (!flic.AppendFrame(frames[i].Picture)) return false;
    return flic.FinishWriting(frames[0].Picture);
}

// ---- TAnimatedBmpNode ----

TAnimatedBmpNode::TAnimatedBmpNode(std::unique_ptr<plat::TDib> dib, const TAnimatedBmpFrameInfo& info,
                                   TAnimWindow* window, plat::TPoint pos, plat::TRect area,
                                   TChargedBitmap* savedBackground)
    : Composed(savedBackground->Budget()), SavedBackground(savedBackground), Window(window), Position(pos),
      Dib(std::move(dib)), Info(info), Area(area) {}

TAnimatedBmpNode::~TAnimatedBmpNode() { DropDib(); }

void TAnimatedBmpNode::DropDib() {
    Dib.reset();
    // The exchange zeroes the charge as it is given back, so the destructor can call this again
    // after an earlier drop without returning the same bytes twice.
    if (DibCharge) Composed.Budget()->Give(std::exchange(DibCharge, 0), true);
}

// Composes the node's picture over the saved background into Composed; drawing that to the target
// is left to DrawAt. A shortage returns early with Rendered unchanged and the picture still held,
// so the frame can be tried again. With neither a DC nor a window nothing is composed, yet the
// node counts as rendered.
TComposeShortage TAnimatedBmpNode::Render(plat::TDC* dc, bool deleteDib, plat::TPoint origin, bool keep) {
    // A borrowed picture goes before the node's own and is not freed here.
    plat::TDib* dib = BorrowedDib ? BorrowedDib : Dib.get();
    if (!dib) return TComposeShortage::None;
    if (Area.Width() <= 0 || Area.Height() <= 0) {
        if (deleteDib) DropDib();
        Rendered = true;
        return TComposeShortage::None;
    }
    std::unique_ptr<plat::TDC> own;
    if (!dc && Window) {
        own = Window->ClientDC();
        dc = own.get();
        origin = Window->ScrollOffset();
    }
    if (dc) {
        // From page to DC coordinates: position (100, 50) with origin (30, 20) lands at (70, 30).
        const plat::TPoint at{Position.x - origin.x, Position.y - origin.y};
        // Both bitmaps come from the budget; the composing only fills them.
        if (!*SavedBackground) {
            // The background belongs to the list, so the first frame rendered captures it for all
            // the others.
            if (const auto s = CaptureBackground(*SavedBackground, *dc, Area, at); s != TComposeShortage::None)
                return s;
        }
        if (!Composed) {
            if (const auto s = Composed.Make(Area.Width(), Area.Height(), dc->Image().format(), keep);
                s != TComposeShortage::None)
                return s;
        }
        img::DrawDibTransparent(*dc, {Area.Width(), Area.Height()}, {dib->Width(), dib->Height()}, at,
                                {Info.X, Info.Y}, Info.KeyColor, true, Info.Transparent != 0, &Composed.Slot(),
                                &SavedBackground->Slot(), dib);
    }
    // Dropped only now, after both bitmaps were obtained; dropping earlier would lose the frame on
    // a shortage.
    if (deleteDib) DropDib();
    Rendered = true;
    return TComposeShortage::None;
}

void TAnimatedBmpNode::Draw(plat::TDC& dc) { DrawAt(dc, Position); }

bool TAnimatedBmpNode::DrawAt(plat::TDC& dc, plat::TPoint p) {
    // Rendered alone is not enough: an empty area sets it without making a bitmap.
    if (!Rendered || !Composed) return false;
    const QImage* c = Composed.get();
    plat::BitBlt(dc, p.x, p.y, c->width(), c->height(), c, 0, 0, plat::SRCCOPY);
    return true;
}

// ---- TAnimatedBmpList ----

TAnimatedBmpList::TAnimatedBmpList(TAnimWindow* window, plat::TPoint pos) : Window(window), Position(pos) {}

TAnimatedBmpList::TAnimatedBmpList(TAnimWindow* window, const std::string& fileName, plat::TPoint pos, bool preload)
    : Window(window), Position(pos) {
    auto file = std::make_unique<TFile>();
    if (!file->Open(fileName, TFile::ReadOnly)) return;
    TAnimatedBmpHeader probe;
    // The header is tried on a separate object, so a refused file leaves the list's own header
    // alone. The rewind is needed because ReadFrames reads the header again.
    if (!ReadHeaderInto(*file, probe) || file->Seek(0) != 0) return;
    // Flic goes on reading from the file while frames are stepped, so the list keeps it open; an
    // ABP file is closed on return.
    if (ReadFrames(*file, preload) && Flic) FlxFile = std::move(file);
}

// The file stays the caller's: for FLX, Flic is built on it and the list does not take it over.
TAnimatedBmpList::TAnimatedBmpList(TAnimWindow* window, TFile& file, plat::TPoint pos, bool preload)
    : Window(window), Position(pos) {
    ReadFrames(file, preload);
}

TAnimatedBmpList::~TAnimatedBmpList() {
    // The nodes go first because they point to SavedBackground, and Flic goes before the file it
    // was built on.
    Nodes.clear();
    SavedBackground.Reset();
    Flic.reset();
    FlxFile.reset();
}

bool TAnimatedBmpList::ReadHeader(TFile& file) { return ReadHeaderInto(file, Header); }

bool TAnimatedBmpList::ReadFrames(TFile& file, bool preload) {
    if (!ReadHeader(file)) return false;
    // Set before the loop because AddFrame copies the area into each node.
    Area = {0, 0, Header.Width, Header.Height};
    const bool flx = IsFlx();
    // Records cannot be more than the file holds.
    const int64_t left = file.Length() - file.Position();
    const int count = Header.FrameCount < 0 ? 0 : Header.FrameCount;
    const int fit = int(std::min<int64_t>(count, left / int64_t(sizeof(TAnimatedBmpFrameInfo))));
    for (int i = 0; i < fit; ++i) {
        Record = TAnimatedBmpFrameInfo{};
        if (!ReadRecord(file, Record)) break;
        if (flx) {
            // FLX nodes hold no picture; theirs is borrowed or copied from Flic when shown.
            AddFrame(nullptr, Record);
            continue;
        }
        bool goOn = false;
        auto dib = ReadPictureEntry(file, goOn);
        // An unreadable picture adds no node, so later frames move up: if the second of three
        // fails, the third gets index 1.
        if (dib) AddFrame(std::move(dib), Record);
        if (!goOn) break;
    }
    if (!flx) return true;
    // Built after the records were read, since the stream follows them in the file. If it is not
    // valid the nodes stay, but RenderFrame has nothing to decode.
    Flic = std::make_unique<TFLX>(file, true, false, preload);
    if (!Flic->Valid()) {
        Flic.reset();
        return false;
    }
    return true;
}

void TAnimatedBmpList::AddFrame(std::unique_ptr<plat::TDib> dib, const TAnimatedBmpFrameInfo& info) {
    // Each node gets the address of SavedBackground, so the list must stay at its place in memory
    // while it has nodes.
    Nodes.push_back(std::make_unique<TAnimatedBmpNode>(std::move(dib), info, Window, Position, Area, &SavedBackground));
}

bool TAnimatedBmpList::AnyTransparent() const {
    for (const auto& n : Nodes)
        if (n->Info.Transparent) return true;
    return false;
}

bool TAnimatedBmpList::AreaFitsBudget(QImage::Format format) const {
    // Two bitmaps are the least needed to show a frame, the background and one composed picture:
    // 640 x 480 at four bytes a pixel takes 2 * 1228800 bytes.
    return 2 * BitmapBytes(Area.Width(), Area.Height(), format) <= SavedBackground.Budget()->Limit();
}

void TAnimatedBmpList::SetBudget(TComposeBudget* budget) {
    SavedBackground.SetBudget(budget);
    for (auto& n : Nodes) n->Composed.SetBudget(budget);
}

void TAnimatedBmpList::Prepare(plat::TDC* dc, bool force, plat::TPoint origin) {
    if (Prepared && !force) return;
    std::unique_ptr<plat::TDC> own;
    if (!dc && Window) {
        own = Window->ClientDC();
        dc = own.get();
        origin = Window->ScrollOffset();
    }
    if (IsFlx()) {
        // Captured afresh on each preparation; the frames themselves wait for RenderFrame.
        SavedBackground.Reset();
        if (dc && Area.Width() > 0 && Area.Height() > 0)
            Note(CaptureBackground(SavedBackground, *dc, Area, {Position.x - origin.x, Position.y - origin.y}));
    } else {
        // Captured once, also for frames whose pictures come when they are shown.
        if (!SavedBackground && dc && Area.Width() > 0 && Area.Height() > 0 && !Nodes.empty())
            Note(CaptureBackground(SavedBackground, *dc, Area, {Position.x - origin.x, Position.y - origin.y}));
        // Frames are kept composed in order while the budget allows; the rest keep
        // their pictures and are composed when shown.
        bool keep = true;
        // The first shortage ends the composing, but the position is still set on every node. If
        // the third of five frames fails, the first two are composed without their pictures and
        // the other three keep theirs.
        for (auto& n : Nodes) {
            n->Position = Position;
            if (keep && n->Dib && !n->Composed)
                keep = n->Render(dc, true, origin, true) == TComposeShortage::None;
        }
    }
    // Set even after a shortage, since ComposeShown handles the frames left over.
    Prepared = true;
}

// Composes one frame that Prepare left uncomposed. At most one such bitmap is kept at a time, and
// Transient is the index of its node, or -1.
void TAnimatedBmpList::ComposeShown(plat::TDC* dc, int index, plat::TPoint origin) {
    TAnimatedBmpNode& node = *Nodes[size_t(index)];
    const bool fromSource = !node.Dib && node.FromSource && Source;
    if (!Prepared || node.Composed || (!node.Dib && !fromSource)) return;
    // Transparent drawing changes the picture: a held one is composed from a copy.
    std::unique_ptr<plat::TDib> picture;
    try {
        picture = fromSource ? Source->Picture(node) : node.Info.Transparent ? CopyOf(*node.Dib) : nullptr;
    } catch (const std::bad_alloc&) {
    }
    // An opaque held picture needs no copy, so null is a shortage only for the other two cases.
    if ((fromSource || node.Info.Transparent) && !picture) {
        Note(TComposeShortage::Memory);
        return;
    }
    // The bitmap of the frame shown before is composed anew for this one.
    if (Transient >= 0 && Transient < NodeCount()) node.Composed.TakeOver(Nodes[size_t(Transient)]->Composed);
    Transient = -1;
    node.Position = Position;
    node.BorrowedDib = picture.get();
    const TComposeShortage s = node.Render(dc, false, origin, false);
    // The picture ends with this call, so the pointer to it must not stay in the node.
    node.BorrowedDib = nullptr;
    Note(s);
    // The bitmap taken over may still show the previous frame; without the reset DrawAt could draw
    // that one.
    if (s != TComposeShortage::None) node.Composed.Reset();
    if (node.Composed) Transient = index;
}

// For FLX the result is the reader's own picture, which changes with the next step; for ABP it is
// null even when the frame was composed.
const plat::TDib* TAnimatedBmpList::RenderFrame(plat::TDC* dc, int index, plat::TPoint origin) {
    if (index < 0 || index >= NodeCount()) return nullptr;
    if (!IsFlx()) {
        ComposeShown(dc, index, origin);
        return nullptr;
    }
    if (!Flic) return nullptr;
    const int current = Flic->CurrentFrame();
    if (current < NodeCount()) Nodes[size_t(current)]->Composed.Reset();
    // The stream decodes forwards only: from frame 5 to 8 takes 3 steps, while from 5 to 3 it
    // rewinds and takes 3 steps from the start.
    int steps = index - current;
    if (steps < 0) {
        Flic->Rewind();
        steps = index;
    }
    for (int i = 0; i < steps; ++i) Flic->Step();
    TAnimatedBmpNode& node = *Nodes[size_t(index)];
    node.Position = Position;
    plat::TDib* frame = Flic->FrameDib();
    if (!frame) return nullptr;
    if (node.Info.Transparent) {
        // Transparent drawing changes the picture; the reader decodes the next delta from its own.
        node.Dib = CopyOf(*frame);
        if (!node.Dib) {
            Note(TComposeShortage::Memory);
            return frame;
        }
        Note(node.Render(dc, true, origin));
        // Render keeps the copy when it runs short, so it is dropped here in either case.
        node.DropDib();
    } else {
        node.BorrowedDib = frame;
        Note(node.Render(dc, false, origin));
        node.BorrowedDib = nullptr;
    }
    return frame;
}

// Rendering without a DC lets the node take the window's own and its scroll offset; the drawing
// then subtracts the same offset.
void TAnimatedBmpList::ShowFrame(int index) {
    if (index < 0 || index >= NodeCount() || !Window) return;
    RenderFrame(nullptr, index);
    const plat::TPoint off = Window->ScrollOffset();
    auto dc = Window->ClientDC();
    if (!dc) return;
    TAnimatedBmpNode& node = *Nodes[size_t(index)];
    node.DrawAt(*dc, {node.Position.x - off.x, node.Position.y - off.y});
}

bool TAnimatedBmpList::DrawFrameAt(plat::TDC& dc, int index, plat::TPoint p) {
    if (index < 0 || index >= NodeCount()) return false;
    // The DC's origin that puts the node's page position at p.
    const plat::TPoint pos = Position;
    // Render subtracts the origin from the position, which gives p again: position (100, 50) and p
    // (10, 10) make the origin (90, 40).
    RenderFrame(&dc, index, {pos.x - p.x, pos.y - p.y});
    return Nodes[size_t(index)]->DrawAt(dc, p);
}

void TAnimatedBmpList::DrawFrame(plat::TDC& dc, int index) {
    if (index < 0 || index >= NodeCount()) return;
    DrawFrameAt(dc, index, Nodes[size_t(index)]->Position);
}

const TAnimatedBmpFrameInfo* TAnimatedBmpList::GetFrameInfo(int index) const {
    if (index < 0 || index >= NodeCount()) return nullptr;
    return &Nodes[size_t(index)]->Info;
}

// For FLX this moves the reader to the frame and composes it as well. For ABP the result is null
// once Prepare has composed the frame and released its picture.
const plat::TDib* TAnimatedBmpList::GetFrameDib(int index) {
    if (index < 0 || index >= NodeCount()) return nullptr;
    if (IsFlx()) return RenderFrame(nullptr, index);
    return Nodes[size_t(index)]->Dib.get();
}

std::unique_ptr<plat::TDib> ReadAnimationFirstFrame(TFile& file, TAnimatedBmpHeader* header) {
    TAnimatedBmpHeader h;
    const bool ok = ReadHeaderInto(file, h);
    // Handed out before the check, so the caller sees the header of a refused file too.
    if (header) *header = h;
    if (!ok || h.FrameCount <= 0) return nullptr;
    TAnimatedBmpFrameInfo rec;
    if (std::string(h.Magic) == "FLX") {
        if (int64_t(h.FrameCount) * int64_t(sizeof rec) > file.Length() - file.Position()) return nullptr;
        // The records are read just to bring the file to the start of the flic stream.
        for (int i = 0; i < h.FrameCount; ++i)
            if (!ReadRecord(file, rec)) return nullptr;
        TFLX reader(file, true, false, false);
        if (!reader.Valid() || !reader.FrameDib()) return nullptr;
        // Copied because the picture belongs to the reader, which ends with this block.
        return std::make_unique<plat::TDib>(std::make_unique<plat::GlobalBlock>(*reader.FrameDib()->Block()));
    }
    if (!ReadRecord(file, rec)) return nullptr;
    bool goOn = false;
    // Whether more entries could follow doesn't matter for the first frame, so goOn is ignored.
    return ReadPictureEntry(file, goOn);
}

// When the file can't be opened, the caller's header is left as it was.
std::unique_ptr<plat::TDib> LoadAnimationFirstFrame(const std::string& fileName, TAnimatedBmpHeader* header) {
    TFile file;
    if (!file.Open(fileName, TFile::ReadOnly)) return nullptr;
    return ReadAnimationFirstFrame(file, header);
}
