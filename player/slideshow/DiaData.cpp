/*
 * Holds the slide window's record in memory and moves it between file, defaults and copies. The
 * field lists in DiaData.h drive this: the same Fields template is run with a visitor that reads,
 * writes, copies or sets defaults, so a stored field is added there and not here. What those lists
 * leave out, the caption font objects and the list brush, is derived and has to be rebuilt after
 * each change of its source. Paths are resolved against the current book once a record has been
 * read. The thumbnail size is shared by the whole module: reading a record sets it, writing one
 * stores it.
 */
#include "DiaData.h"

#include <cstdlib>
#include <cstring>

#include "core/BookStruct.h"
#include "core/RecordFields.h"
#include "foundation/Paths.h"
#include "DiaStrings.h"
#include "controls/DrawHelpers.h"
#include "text/CaseMap.h"
#include "sys/StringTable.h"

namespace {

// Windows-1252 bytes.
constexpr plat::ResString kStrings[] = {
    {IDS_DIA_PICTURE_FILTER, "Bitmap-Dateien|*.bmp;*.gif;*.jpg;*.pcd;*.pcx;*.tga;*.tif;*.wmf|Alle Dateien (*.*)|*.*|"},
    {IDS_DIA_COPY_FAILED, "Kopiervorgang gescheitert!"},
    {IDS_DIA_OBJECT_NAME, "Diafenster"},
    {IDS_PCD_DEPTH_FIRST, "16 Farben"},
    {IDS_PCD_DEPTH_FIRST + 1, "256 Farben"},
    {IDS_PCD_DEPTH_FIRST + 2, "True Color"},
    {IDS_PCD_DEPTH_FIRST + 3, "Graustufen"},
    {IDS_PCD_RESOLUTION_FIRST, "128x192"},
    {IDS_PCD_RESOLUTION_FIRST + 1, "256x384"},
    {IDS_PCD_RESOLUTION_FIRST + 2, "512x768"},
    {IDS_PCD_RESOLUTION_FIRST + 3, "1024x1536"},
    {IDS_PCD_RESOLUTION_FIRST + 4, "2048x3072"},
    {IDS_PCD_RESOLUTION_FIRST + 5, "4096x6144"},
    {IDS_DIA_COPY_DONE, "Der Kopiervorgang wurde erfolgreich durchgef\xFChrt."},
    {IDS_DIA_ALIGN_FIRST, "links"},
    {IDS_DIA_ALIGN_FIRST + 1, "zentriert"},
    {IDS_DIA_ALIGN_FIRST + 2, "rechts"},
    {IDS_DIA_TARGET_FOLDER, "Geben Sie ein Zielverzeichnis ein:"},
    {IDS_DIA_NO_PICTURES, "Es wurden noch keine Bilder in die Diashow eingef\xFCgt!"},
    {IDS_DIA_HEADER, "Diashow Modul Version 1.0"},
    {IDS_DIA_FOOTER, ""},
    {IDS_DIA_CONFIG_CAPTION, "Diashow konfigurieren"},
    {IDS_DIA_TRANSITION_FIRST, "Kein \xDC" "bergang"},
    {IDS_DIA_TRANSITION_FIRST + 1, "Abblenden"},
    {IDS_DIA_TRANSITION_FIRST + 2, "Jalousie von unten"},
    {IDS_DIA_TRANSITION_FIRST + 3, "Jalousie von rechts"},
    {IDS_DIA_TRANSITION_FIRST + 4, "Jalousie von oben"},
    {IDS_DIA_TRANSITION_FIRST + 5, "Jalousie von links"},
    {IDS_DIA_TRANSITION_FIRST + 6, "Welle von unten"},
    {IDS_DIA_TRANSITION_FIRST + 7, "Welle von rechts"},
    {IDS_DIA_TRANSITION_FIRST + 8, "Welle von oben"},
    {IDS_DIA_TRANSITION_FIRST + 9, "Welle von links"},
    {IDS_DIA_TRANSITION_FIRST + 10, "Streifen waagerecht"},
    {IDS_DIA_TRANSITION_FIRST + 11, "Streifen senkrecht"},
    {IDS_DIA_TRANSITION_FIRST + 12, "Schachbrett"},
    {IDS_DIA_TRANSITION_FIRST + 13, "Zufall grob"},
    {IDS_DIA_TRANSITION_FIRST + 14, "Zufall mittel"},
    {IDS_DIA_TRANSITION_FIRST + 15, "Zufall fein"},
    {IDS_DIA_TRANSITION_FIRST + 16, "Zufall vom Rand"},
    {IDS_DIA_TRANSITION_FIRST + 17, "Rechtecke nach innen"},
    {IDS_DIA_TRANSITION_FIRST + 18, "Rechtecke nach au\xDF" "en"},
    {IDS_DIA_TRANSITION_FIRST + 19, "Spirale nach innen"},
    {IDS_DIA_TRANSITION_FIRST + 20, "Spirale nach au\xDF" "en"},
    {IDS_DIA_TRANSITION_FIRST + 21, "Kreis nach innen"},
    {IDS_DIA_TRANSITION_FIRST + 22, "Kreis nach au\xDF" "en"},
    {IDS_DIA_TRANSITION_FIRST + 23, "Vorhang"},
};

}  // namespace

// Changes the path in place, or leaves it alone when there is no book, the path is empty or the
// book keeps its stored paths. The book's own resolver goes first; the search beside the runtime
// file is only for what that did not find.
void DiaResolvePath(std::string& path) {
    TBookStruct* book = CurrentBook();
    if (!book || path.empty() || book->KeepStoredPaths) return;
    book->ResolveMediaPath(path);
    // A folder that is not where the book says is looked for beside the runtime file.
    if (FileExists(path) || book->FileName.empty()) return;
    // Trailing separators go first, so that the last folder counts as the name: "C:\Old\Pics\"
    // becomes "C:\Old\Pics" and yields "Pics". With the book in "D:\Show\" the candidate is
    // "D:\Show\Pics".
    std::string name = path;
    while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    std::string bookFolder;
    if (!ExtractFileName(name, name) || !ExtractFilePath(book->FileName, bookFolder)) return;
    // The parts are joined as they are, so bookFolder has to end in a separator. A candidate that
    // does not exist is dropped and the path stays as the resolver left it.
    if (FileExists(bookFolder + name)) path = bookFolder + name;
}

namespace {
void Resolve(std::string& path) { DiaResolvePath(path); }

}  // namespace

// Built on the first call and then shared. The height agrees with what DiaFontHeight derives from
// the point size: 240 / 10 gives -24.
const TFontData& DiaHeaderFont() {
    static const TFontData font = DiaDefaultFont(-24, 240);
    return font;
}

const TFontData& DiaFooterFont() {
    static const TFontData font = DiaDefaultFont(-14, 140);
    return font;
}

void RegisterDiaStrings() { plat::RegisterStrings(kStrings); }

// Returns a reference to the one shared value, so an assignment through it changes the size for
// the whole module.
plat::TSize& DiaThumbSize() {
    static plat::TSize size{96, 96};
    return size;
}

// The LOGFONT is zeroed before the face name is copied with one byte held back, which keeps the
// name terminated.
TFontData DiaDefaultFont(int32_t height, int32_t pointSize) {
    TFontData d;
    d.Flags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_EFFECTS | CF_FORCEFONTEXIST;
    d.Error = 0;
    d.DC = 0;
    d.LogFont = plat::LOGFONT{};
    d.LogFont.lfHeight = height;
    std::strncpy(d.LogFont.lfFaceName, "Arial", sizeof(d.LogFont.lfFaceName) - 1);
    d.PointSize = pointSize;
    d.Color = plat::RGB(255, 255, 255);
    d.Style = nullptr;
    d.FontType = 0x6000;
    d.SizeMin = 1;
    d.SizeMax = 0;
    return d;
}

// Derives the height from the point size alone, whatever its sign: 245 and -245 both give -24, as
// the division drops the remainder. The value is widened to 64 bits first because the absolute
// value of the smallest int32_t does not fit in 32 bits.
int32_t DiaFontHeight(const TFontData& record) {
    const int64_t p = record.PointSize;
    return int32_t(-(std::llabs(p) / 10));
}

// Works on a copy, so the lfHeight stored in the record stays as it was and is written back
// unchanged.
QFont DiaFontFromRecord(const TFontData& record) {
    TFontData copy = record;
    copy.LogFont.lfHeight = DiaFontHeight(record);
    return CreateFontFromData(copy);
}

void MakeDiaFont(plat::TFontObject& font, const TFontData& record) {
    TFontData copy = record;
    copy.LogFont.lfHeight = DiaFontHeight(record);
    MakeFontFromData(font, copy);
}

// ---- TDiaFileInfo ----

TDiaFileInfo::TDiaFileInfo() { fields::SetDefaults(*this); }

bool TDiaFileInfo::Read(TFile& file) {
    fields::Read(*this, file);
    return file.Good();
}

// Fields is a single non-const template for reading and writing, hence the cast on a const object.
void TDiaFileInfo::Write(TFile& file) const { fields::Write(const_cast<TDiaFileInfo&>(*this), file); }

// ---- TDiaOption ----

TDiaOption::TDiaOption() {
    fields::SetDefaults(*this);
    // The show's background is its owner's default: black.
    Background.Color1 = 0;
    // The brush follows Color1 only when it is rebuilt, so this comes after the colour is set.
    Background.RebuildBrush();
    RebuildFonts();
}

// Call this after any change to HeaderFont or FooterFont: the global captions are drawn with the
// font objects, not with the records.
void TDiaOption::RebuildFonts() {
    MakeDiaFont(HeaderTFont, HeaderFont);
    MakeDiaFont(FooterTFont, FooterFont);
}

// With duplicate paths the first entry wins.
int TDiaOption::Find(const std::string& path) const {
    for (size_t i = 0; i < Pictures.size(); ++i)
        if (plat::EqualsNoCase1252(Pictures[i]->Path, path)) return int(i);
    return -1;
}

bool TDiaOption::Read(TFile& file) {
    fields::TRead v{file};
    // Fields reports a missing magic or a bad picture entry; a file that ends in the later fields
    // shows only in Good(), so both are asked.
    const bool whole = Fields(v) && file.Good();
    // Done on failure too, so that the font objects match whatever the records now hold.
    RebuildFonts();
    return whole;
}

void TDiaOption::Write(TFile& file) const {
    fields::TWrite v{file};
    const_cast<TDiaOption&>(*this).Fields(v);
}

TDiaOption& TDiaOption::Assign(const TDiaOption& o) {
    if (this == &o) return *this;
    fields::Copy(*this, o);
    // The font objects are not among the copied fields and are made again from the copied records.
    RebuildFonts();
    return *this;
}

// ---- TDiaWindowData ----

TDiaWindowData::TDiaWindowData() { SetDefaults(); }
TDiaWindowData::~TDiaWindowData() { FreeResources(); }

// Resets the flags and the window's own fields but leaves Options alone; on construction these
// already have their defaults from their own constructor.
TData& TDiaWindowData::SetDefaults() {
    Flags = kDiaDefaultFlags;
    fields::TDefaults defaults;
    OwnFields(defaults);
    ListBrush = ListColor;
    return *this;
}

void TDiaWindowData::FreeResources() { ListBrush.reset(); }

void TDiaWindowData::LoadResources() {
    ListBrush = ListColor;
    Options.RebuildFonts();
}

// Copies from another slide-window record. A null pointer or a record of another kind leaves this
// one with default window fields and its present show settings, because the defaults are set
// before the type is tested.
TData& TDiaWindowData::Assign(const TData* other) {
    if (other == this) return *this;
    FreeResources();
    SetDefaults();
    const auto* o = dynamic_cast<const TDiaWindowData*>(other);
    if (!o) return *this;
    TData::Assign(other);
    // SetDefaults has made a brush in the default colour; it is dropped here and made again once
    // ListColor has been copied.
    FreeResources();
    fields::Copy(*this, *o);
    Options.RebuildFonts();
    ListBrush = ListColor;
    return *this;
}

void TDiaWindowData::Read(TFile& file) {
    FreeResources();
    // Taken before the base class reads, because SkipToRecordEnd needs the start of the whole
    // record.
    const int64_t start = file.Position();
    TData::Read(file);
    // Everything is read into a copy and taken over only when the record is whole.
    TDiaWindowData read;
    read.Options.Assign(Options);
    fields::TRead v{file};
    if (file.Good() && read.Fields(v) && file.Good()) {
        const plat::TSize thumb = read.Thumb;
        fields::Copy(*this, read);
        // The fonts and paths are handled after the copy, on the record that stays; the temporary
        // one ends with this block.
        Options.RebuildFonts();
        Resolve(PictureFolder);
        Resolve(ThumbFolder);
        Resolve(Options.BackgroundSound);
        for (auto& p : Options.Pictures) {
            Resolve(p->Path);
            Resolve(p->Sound);
        }
        // A stored size outside 1 to 1024 in either direction leaves the shared size as it is: 0 x
        // 96 is ignored, 128 x 96 is taken.
        if (thumb.cx >= 1 && thumb.cx <= 1024 && thumb.cy >= 1 && thumb.cy <= 1024) DiaThumbSize() = thumb;
    }
    ListBrush = ListColor;
    // Runs after success and failure alike, so a record that could not be read does not shift the
    // start of the next one.
    SkipToRecordEnd(file, start);
}

void TDiaWindowData::Write(TFile& file) {
    const int64_t start = file.Position();
    TData::Write(file);
    // The shared size replaces the record's own before the fields are written, so a Thumb set only
    // in this object is not stored.
    Thumb = DiaThumbSize();
    fields::Write(*this, file);
    // The length is known only after the last field, so EndRecord comes last.
    Length = EndRecord(file, start);
}

// The caller owns the new record.
TData* CreateDiaWindowData() { return new TDiaWindowData(); }
