/*
 * Fills, copies, reads and writes the tree record and supplies its two folder pictures. Reading
 * and writing run through the field visitor in Fields, which calls BitmapBlock between the file
 * names and the text gap. BitmapBlock picks the picture source from Flags: built in, loaded from a
 * file, or stored in the record itself. FontObject and Brush are derived from Font and BackColor,
 * so they are made again wherever those two change here.
 */
#include "TreeListData.h"

#include <cstring>

#include "DocumentHost.h"
#include "foundation/Paths.h"
#include "controls/DrawHelpers.h"

// ---- built-in folders ----

std::unique_ptr<plat::TDib> MakeTreeFolderBitmap(bool open) {
    // Palette: 0 white, 1 body, 2 light, 3 shade, 4 outline, 5 highlight.
    auto dib = std::make_unique<plat::TDib>(16, 13, 8, 6);
    const plat::COLORREF colors[6] = {plat::RGB(255, 255, 255), plat::RGB(192, 192, 128), plat::RGB(224, 224, 128),
                                      plat::RGB(160, 160, 128), plat::RGB(96, 96, 128),   plat::RGB(255, 251, 240)};
    // Colour table entries are stored as blue, green, red, the reverse of the RGB arguments above.
    for (int i = 0; i < 6; ++i)
        dib->Colors()[i] = {plat::GetBValue(colors[i]), plat::GetGValue(colors[i]), plat::GetRValue(colors[i]), 0};
    // Rows from the top: a tab, the back, and the front (tilted open for the open folder).
    static const char* const kClosed[13] = {
        "................", ".44444..........", "4522224.........", "4222222444444444",
        "4555555555555553", "4522222222222213", "4522222222222213", "4522222222222213",
        "4522222222222213", "4522222222222213", "4511111111111113", "4333333333333333",
        "................"};
    static const char* const kOpen[13] = {
        "................", ".44444..........", "4522224.........", "4222222444444...",
        "42222222222224..", "4234444444444444", "423522222222224.", "43522222222224..",
        "4352222222224...", "452222222224....", "45222222224.....", "4333333333......",
        "................"};
    const char* const* rows = open ? kOpen : kClosed;
    for (int y = 0; y < 13; ++y) {
        uint8_t* row = dib->Row(y);
        // A digit is its palette index, so '4' gives 4, the outline. A dot gives 0, pure white,
        // which is also the default key colour: with transparency on, the surround drops out while
        // the off-white highlight 5 stays.
        for (int x = 0; x < 16; ++x) row[x] = rows[y][x] == '.' ? 0 : uint8_t(rows[y][x] - '0');
    }
    return dib;
}

std::unique_ptr<plat::TDib> LoadTreeFolderBitmap(const std::string& name) {
    if (name == "TREELIST_FOLDER_CLOSED") return MakeTreeFolderBitmap(false);
    if (name == "TREELIST_FOLDER_OPEN") return MakeTreeFolderBitmap(true);
    return nullptr;
}

// A null source, or one without a block, gives null, so Assign can pass its pointers unchecked.
std::unique_ptr<plat::TDib> CopyTreeDib(const plat::TDib* dib) {
    if (!dib || !dib->HasBlock()) return nullptr;
    return std::make_unique<plat::TDib>(std::make_unique<plat::GlobalBlock>(*dib->Block()));
}

// ---- TTreeListItemData ----

TTreeListItemData::TTreeListItemData() { SetDefaults(); }

TTreeListItemData::~TTreeListItemData() { FreeResources(); }

// The order counts: TextGap, the brush and the font are derived from fields that
// fields::SetDefaults has just set.
TData& TTreeListItemData::SetDefaults() {
    TData::SetDefaults();
    Flags = kTreeVScroll | kTreeHScroll | kTreeCategories | kTreeSubcategories | kTreeEntries | kTreeDotted | kTreeLines |
            kTreeBoxes | kTreeBuiltInBitmaps;
    fields::SetDefaults(*this);
    TextGap = StoredTextGap;
    Brush = std::make_unique<plat::COLORREF>(BackColor);
    MakeFontFromData(FontObject, Font);
    ClosedBitmap = LoadTreeFolderBitmap("TREELIST_FOLDER_CLOSED");
    OpenBitmap = LoadTreeFolderBitmap("TREELIST_FOLDER_OPEN");
    return *this;
}

// Drops only what can be made again; colours, font data and file names stay. A second call does no
// harm, and Assign relies on that.
void TTreeListItemData::FreeResources() {
    FontObject.reset();
    Brush.reset();
    ClosedBitmap.reset();
    OpenBitmap.reset();
}

void TTreeListItemData::LoadResources() {
    MakeFontFromData(FontObject, Font);
    Brush = std::make_unique<plat::COLORREF>(BackColor);
    auto load = [&](const std::string& file, std::unique_ptr<plat::TDib>& bitmap) {
        // Without the file flag, a missing file leaves the present picture alone. With the flag,
        // the next line clears it instead.
        if (!(Flags & kTreeBitmapFiles) && (file.empty() || !FileExists(file))) return;
        bitmap = file.empty() || !FileExists(file) ? nullptr : LoadDibFromFile(file);
    };
    load(ClosedBitmapFile, ClosedBitmap);
    load(OpenBitmapFile, OpenBitmap);
}

TData& TTreeListItemData::Assign(const TData* other) {
    if (other == this) return *this;
    FreeResources();
    SetDefaults();
    auto* src = dynamic_cast<const TTreeListItemData*>(other);
    // A null source or another kind of record ends here, with this record at its defaults.
    if (!src) return *this;
    TData::Assign(other);
    FreeResources();
    fields::Copy(*this, *src);
    ClosedBitmap = CopyTreeDib(src->ClosedBitmap.get());
    OpenBitmap = CopyTreeDib(src->OpenBitmap.get());
    // TextGap is not among the visited fields, only StoredTextGap is, so it needs its own copy.
    TextGap = src->TextGap;
    Brush = std::make_unique<plat::COLORREF>(BackColor);
    MakeFontFromData(FontObject, Font);
    return *this;
}

void TTreeListItemData::ReadBitmap(TFile& file, std::unique_ptr<plat::TDib>& bitmap) {
    bool present = false;
    if (Flags & kTreePresenceBytes) {
        uint8_t b = 0;
        ReadByte(b, file);
        present = b != 0;
    } else {
        present = PeekDib(file);
    }
    // An absent picture leaves the target as it was; Read has already emptied it through
    // FreeResources.
    if (!present) return;
    plat::HGlobal block = ReadDib(file);
    if (!block) return;
    auto dib = std::make_unique<plat::TDib>(std::move(block));
    if (dib->Valid()) bitmap = std::move(dib);
}

// Runs in the middle of the record, so its byte count must agree in both directions. When reading,
// the colour, font and file names are already in, which is why the font and brush can be made
// here.
void TTreeListItemData::BitmapBlock(TFile& file, bool reading) {
    if (!reading) {
        // Built-in and file pictures put nothing in the record, not even presence bytes, and the
        // reading branches below take nothing for them.
        if (Flags & (kTreeBuiltInBitmaps | kTreeBitmapFiles)) return;
        // Presence bytes only where the reader expects them; otherwise the
        // stored picture itself (or nothing) tells.
        for (const auto* bitmap : {ClosedBitmap.get(), OpenBitmap.get()}) {
            const bool present = bitmap && bitmap->HasBlock();
            // With a closed picture and no open one this gives 1, the picture, 0.
            if (Flags & kTreePresenceBytes) WriteByte(present ? 1 : 0, file);
            if (present) WriteDib(file, bitmap);
        }
        return;
    }
    // Paths are resolved before the FileExists tests below use them.
    DocumentHost().ResolveMediaPath(ClosedBitmapFile);
    DocumentHost().ResolveMediaPath(OpenBitmapFile);
    MakeFontFromData(FontObject, Font);
    Brush = std::make_unique<plat::COLORREF>(BackColor);
    // The built-in flag wins when both picture flags are set.
    if (Flags & kTreeBuiltInBitmaps) {
        ClosedBitmap = LoadTreeFolderBitmap("TREELIST_FOLDER_CLOSED");
        OpenBitmap = LoadTreeFolderBitmap("TREELIST_FOLDER_OPEN");
    } else if (Flags & kTreeBitmapFiles) {
        if (!ClosedBitmapFile.empty() && FileExists(ClosedBitmapFile)) ClosedBitmap = LoadDibFromFile(ClosedBitmapFile);
        if (!OpenBitmapFile.empty() && FileExists(OpenBitmapFile)) OpenBitmap = LoadDibFromFile(OpenBitmapFile);
    } else {
        ReadBitmap(file, ClosedBitmap);
        ReadBitmap(file, OpenBitmap);
    }
}

void TTreeListItemData::Read(TFile& file) {
    FreeResources();
    fields::ReadRecord(*this, file);
    // Without the flag the gap in use is 4, while StoredTextGap keeps the value read, so that
    // Write can put it back.
    TextGap = (Flags & kTreeStoredTextGap) ? StoredTextGap : 4;
}

void TTreeListItemData::Write(TFile& file) {
    if (Flags & kTreeStoredTextGap) StoredTextGap = TextGap;
    fields::WriteRecord(*this, file);
}

TData* CreateTreeListItemData() { return new TTreeListItemData(); }
