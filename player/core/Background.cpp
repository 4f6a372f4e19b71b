/*
 * Keeps the data side of a background: its record on file, its copies, and the brush or picture
 * derived from the stored fields. Brush and Picture depend on Kind, Color1, Pattern and FileName,
 * so after changing one of these a caller needs RebuildBrush or Reload before the next paint. Read
 * and Write must agree on when a picture follows the fields, which hangs on the kind, the flags
 * and the record length.
 */
#include "core/Background.h"

#include <algorithm>
#include <cstring>

#include "core/BookStruct.h"
#include "core/RecordFields.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "controls/DrawHelpers.h"

namespace {
// 16-colour palette of the pattern bitmaps: the classic VGA colours.
constexpr plat::COLORREF kPatternPalette[16] = {
    plat::RGB(0, 0, 0),       plat::RGB(128, 0, 0),   plat::RGB(0, 128, 0),   plat::RGB(128, 128, 0),
    plat::RGB(0, 0, 128),     plat::RGB(128, 0, 128), plat::RGB(0, 128, 128), plat::RGB(192, 192, 192),
    plat::RGB(128, 128, 128), plat::RGB(255, 0, 0),   plat::RGB(0, 255, 0),   plat::RGB(255, 255, 0),
    plat::RGB(0, 0, 255),     plat::RGB(255, 0, 255), plat::RGB(0, 255, 255), plat::RGB(255, 255, 255)};

// Twelve 8x8 patterns, one bit per pixel: set bits take the dark colour.
constexpr uint8_t kPatternMasks[12][8] = {
    {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},  // horizontal lines
    {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},  // vertical lines
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // falling diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // rising diagonal
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // grid
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross-hatch
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},  // checker
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // sparse dots
    {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08},  // bricks
    {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},  // large checker
    {0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10, 0x00},  // diamonds
    {0x00, 0x66, 0x66, 0x00, 0x00, 0x66, 0x66, 0x00},  // squares
};
// Palette index of the set bits of each pattern, in the order of kPatternMasks; clear bits take
// 15, white.
constexpr uint8_t kPatternInk[12] = {8, 8, 8, 8, 0, 0, 8, 0, 1, 8, 4, 2};
}  // namespace

std::unique_ptr<plat::TDib> LoadPictureFromFile(const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    return LoadDibFromFile(fileName);
}

// The mask runs from the leftmost pixel to the right: in row 0 of pattern 2 (0x80) x = 0 takes ink
// 8 and the other seven pixels take 15.
bool GetPatternBits(int n, uint8_t (&rows)[8][8]) {
    if (n < 0 || n > 11) return false;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            rows[y][x] = (kPatternMasks[n][y] & (0x80 >> x)) ? kPatternInk[n] : 15;
    return true;
}

const plat::COLORREF* PatternPalette() { return kPatternPalette; }

TBackground::TBackground() {
    fields::SetDefaults(*this);
    RebuildBrush();
}

TBackground& TBackground::Assign(const TBackground& o) {
    // Without this test the reset below would destroy the picture that is about to be copied.
    if (this == &o) return *this;
    Length = o.Length;
    fields::Copy(*this, o);
    Picture.reset();
    Brush.reset();
    if (o.Picture && o.Picture->HasBlock())
        Picture = std::make_unique<plat::TDib>(std::make_unique<plat::GlobalBlock>(*o.Picture->Block()));
    // The brush is derived from the copied fields, not taken over from o.
    if (HasBrushKind()) RebuildBrush();
    return *this;
}

void TBackground::Read(TFile& file) {
    Picture.reset();
    Brush.reset();
    // Length is measured from here, in front of the length field itself; both the room test and
    // the final seek count on that.
    const int64_t start = file.Position();
    ReadLong(Length, file);
    fields::Read(*this, file);
    if (TBookStruct* book = CurrentBook()) book->ResolveMediaPath(FileName);
    if (HasPictureKind() && (Flags & kBackgroundLinked)) {
        LoadPictureFile();
    } else {
        // A record that ends here holds no picture (the writer stores the
        // presence byte only for picture kinds).
        const bool roomLeft = Length <= 0 || file.Position() < start + Length;
        // Start 100 and Length 60: if the fields end at 160 there is no room and no picture is
        // looked for. A Length of 0 or less counts as having room.
        bool present = false;
        if (!roomLeft) {
        } else if (Flags & kBackgroundPresenceByte) {
            uint8_t b = 0;
            ReadByte(b, file);
            present = b != 0;
        } else {
            // Records without the presence byte have to be probed for a bitmap at the current
            // position.
            present = PeekDib(file);
        }
        if (present) {
            plat::HGlobal block = ReadDib(file);
            if (block) Picture = std::make_unique<plat::TDib>(std::move(block));
        }
    }
    if (HasBrushKind()) RebuildBrush();
    // Skips what was not read, such as fields unknown here, so that the next record starts at the
    // right place.
    file.Seek(start + Length);
}

void TBackground::Write(TFile& file) {
    // Set before the fields are written so that the stored flags carry it; otherwise Read would
    // probe for a bitmap where the presence byte stands.
    Flags |= kBackgroundPresenceByte;
    const int64_t start = BeginRecord(file);
    fields::Write(*this, file);
    if (HasPictureKind() && !(Flags & kBackgroundLinked)) {
        const bool present = Picture && Picture->HasBlock();
        WriteByte(present ? 1 : 0, file);
        if (present) WriteDib(file, Picture.get());
    }
    Length = EndRecord(file, start);
}

// For other kinds an old Brush is left alone. A Pattern outside 0..11 leaves no brush, and
// painting then falls back to the window colour.
void TBackground::RebuildBrush() {
    if (!HasBrushKind()) return;
    Brush.reset();
    if (Kind == BackgroundKind::Solid) Brush = TBrushSpec{false, Color1, 0};
    else if (Pattern >= 0 && Pattern <= 11) Brush = TBrushSpec{true, 0, Pattern};
}

// The old picture goes in any case, so a false result leaves the background without one.
bool TBackground::LoadPictureFile() {
    Picture.reset();
    if (FileName.empty()) return false;
    Picture = LoadPictureFromFile(FileName);
    return Picture != nullptr;
}

void TBackground::Reload() {
    if (HasBrushKind()) {
        Picture.reset();
        RebuildBrush();
    } else if (HasPictureKind()) {
        Brush.reset();
        LoadPictureFile();
    } else {
        Picture.reset();
        Brush.reset();
    }
}

plat::COLORREF TBackground::GradientColor(int band, int bands) const {
    const plat::COLORREF from = Kind == BackgroundKind::GradientUp ? Color2 : Color1;
    const plat::COLORREF to = Kind == BackgroundKind::GradientUp ? Color1 : Color2;
    auto channel = [&](int shift) {
        const int a = int((from >> shift) & 0xFF), b = int((to >> shift) & 0xFF);
        // Whole-number steps: 0 to 255 over 4 bands steps by 85 and ends on 255, but over 11 bands
        // it steps by 25 and ends on 250. A difference smaller than bands - 1 gives step 0, a flat
        // channel.
        const int step = bands > 1 ? (b - a) / (bands - 1) : 0;
        return uint32_t(std::clamp(a + band * step, 0, 255)) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}
