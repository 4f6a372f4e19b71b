#include "DiaData.h"

#include <cstdlib>
#include <cstring>

#include "core/BookStruct.h"
#include "foundation/Paths.h"
#include "controls/DrawHelpers.h"
#include "text/CaseMap.h"
#include "sys/StringTable.h"

namespace {

// Windows-1252 bytes.
constexpr plat::ResString kStrings[] = {
    {114, "Bitmap-Dateien|*.bmp;*.gif;*.jpg;*.pcd;*.pcx;*.tga;*.tif;*.wmf|Alle Dateien (*.*)|*.*|"},
    {1004, "Kopiervorgang gescheitert!"},
    {1067, "Diafenster"},
    {1500, "16 Farben"},
    {1501, "256 Farben"},
    {1502, "True Color"},
    {1503, "Graustufen"},
    {1510, "128x192"},
    {1511, "256x384"},
    {1512, "512x768"},
    {1513, "1024x1536"},
    {1514, "2048x3072"},
    {1515, "4096x6144"},
    {2011, "Der Kopiervorgang wurde erfolgreich durchgef\xFChrt."},
    {2136, "links"},
    {2137, "zentriert"},
    {2138, "rechts"},
    {2153, "Geben Sie ein Zielverzeichnis ein:"},
    {2154, "Es wurden noch keine Bilder in die Diashow eingef\xFCgt!"},
    {2157, "Diashow Modul Version 1.0"},
    {2158, ""},
    {2159, "Diashow konfigurieren"},
    {15300, "Kein \xDC" "bergang"},
    {15301, "Abblenden"},
    {15302, "Jalousie von unten"},
    {15303, "Jalousie von rechts"},
    {15304, "Jalousie von oben"},
    {15305, "Jalousie von links"},
    {15306, "Welle von unten"},
    {15307, "Welle von rechts"},
    {15308, "Welle von oben"},
    {15309, "Welle von links"},
    {15310, "Streifen waagerecht"},
    {15311, "Streifen senkrecht"},
    {15312, "Schachbrett"},
    {15313, "Zufall grob"},
    {15314, "Zufall mittel"},
    {15315, "Zufall fein"},
    {15316, "Zufall vom Rand"},
    {15317, "Rechtecke nach innen"},
    {15318, "Rechtecke nach au\xDF" "en"},
    {15319, "Spirale nach innen"},
    {15320, "Spirale nach au\xDF" "en"},
    {15321, "Kreis nach innen"},
    {15322, "Kreis nach au\xDF" "en"},
    {15323, "Vorhang"},
};

}  // namespace

void DiaResolvePath(std::string& path) {
    TBookStruct* book = CurrentBook();
    if (!book || path.empty()) return;
    book->ResolveMediaPath(path);
    // A folder that is not where the book says is looked for beside the runtime file.
    if (FileExists(path) || book->FileName.empty()) return;
    std::string name = path;
    while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    std::string bookFolder;
    if (!ExtractFileName(name, name) || !ExtractFilePath(book->FileName, bookFolder)) return;
    if (FileExists(bookFolder + name)) path = bookFolder + name;
}

namespace {
void Resolve(std::string& path) { DiaResolvePath(path); }

void ReadShortField(int16_t& v, TFile& file) { ReadShort(v, file); }

}  // namespace

void RegisterDiaStrings() { plat::RegisterStrings(kStrings); }

plat::TSize& DiaThumbSize() {
    static plat::TSize size{96, 96};
    return size;
}

TFontData DiaDefaultFont(int32_t height, int32_t pointSize) {
    TFontData d;
    d.Flags = 0x00010103;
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

int32_t DiaFontHeight(const TFontData& record) {
    const int64_t p = record.PointSize;
    return int32_t(-(std::llabs(p) / 10));
}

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

TDiaFileInfo::TDiaFileInfo() : HeaderFont(DiaDefaultFont(-24, 240)), FooterFont(DiaDefaultFont(-14, 140)) {}

bool TDiaFileInfo::Read(TFile& file) {
    ReadString(Path, file);
    ReadString(Sound, file);
    ReadShortField(SoundOn, file);
    ReadString(HeaderText, file);
    ReadString(FooterText, file);
    ReadFontData(HeaderFont, file);
    ReadFontData(FooterFont, file);
    ReadShortField(HeaderAlign, file);
    ReadShortField(FooterAlign, file);
    return file.Good();
}

void TDiaFileInfo::Write(TFile& file) const {
    WriteString(Path, file);
    WriteString(Sound, file);
    WriteShort(SoundOn, file);
    WriteString(HeaderText, file);
    WriteString(FooterText, file);
    WriteFontData(HeaderFont, file);
    WriteFontData(FooterFont, file);
    WriteShort(HeaderAlign, file);
    WriteShort(FooterAlign, file);
}

// ---- TDiaOption ----

TDiaOption::TDiaOption()
    : HeaderText(plat::LoadResString(IDS_DIA_HEADER)),
      FooterText(plat::LoadResString(IDS_DIA_FOOTER)),
      HeaderFont(DiaDefaultFont(-24, 240)),
      FooterFont(DiaDefaultFont(-14, 140)) {
    if (!plat::HasResString(IDS_DIA_HEADER)) HeaderText = "Diashow Modul Version 1.0";
    Background.Color1 = 0;
    Background.RebuildBrush();
    RebuildFonts();
}

void TDiaOption::RebuildFonts() {
    MakeDiaFont(HeaderTFont, HeaderFont);
    MakeDiaFont(FooterTFont, FooterFont);
}

int TDiaOption::Find(const std::string& path) const {
    for (size_t i = 0; i < Pictures.size(); ++i)
        if (plat::EqualsNoCase1252(Pictures[i]->Path, path)) return int(i);
    return -1;
}

bool TDiaOption::Read(TFile& file) {
    uint32_t magic = 0;
    if (!ReadLong(magic, file) || magic != kDiaOptionMagic) return false;
    int16_t count = 0;
    ReadShort(count, file);
    Pictures.clear();
    // Each entry takes at least its fixed part; a count the file cannot hold ends early.
    constexpr int64_t kEntryMin = 2 * 4 + 2 + 2 * int64_t(kFontRecordSize) + 4;
    if (count > 0 && !FitsInFile(file, count, kEntryMin)) {
        file.SetFailed();
        return false;
    }
    for (int i = 0; i < count && file.Good(); ++i) {
        auto entry = std::make_unique<TDiaFileInfo>();
        if (!entry->Read(file)) return false;
        Pictures.push_back(std::move(entry));
    }
    Background.Read(file);
    ReadShortField(Endless, file);
    ReadShortField(Transition, file);
    ReadLong(TransitionTime, file);
    ReadLong(PageTime, file);
    ReadShortField(PcdResolution, file);
    ReadShortField(PcdColorDepth, file);
    ReadShortField(BackgroundSoundOn, file);
    ReadString(BackgroundSound, file);
    ReadString(HeaderText, file);
    ReadString(FooterText, file);
    ReadFontData(HeaderFont, file);
    ReadFontData(FooterFont, file);
    ReadShortField(HeaderAlign, file);
    ReadShortField(FooterAlign, file);
    ReadShortField(NextKey, file);
    ReadShortField(PrevKey, file);
    ReadShortField(CancelKey, file);
    ReadBytes(Reserved, sizeof Reserved, file);
    RebuildFonts();
    return file.Good();
}

void TDiaOption::Write(TFile& file) const {
    WriteLong(kDiaOptionMagic, file);
    WriteShort(int16_t(Pictures.size()), file);
    for (const auto& p : Pictures) p->Write(file);
    const_cast<TBackground&>(Background).Write(file);
    WriteShort(Endless, file);
    WriteShort(Transition, file);
    WriteLong(TransitionTime, file);
    WriteLong(PageTime, file);
    WriteShort(PcdResolution, file);
    WriteShort(PcdColorDepth, file);
    WriteShort(BackgroundSoundOn, file);
    WriteString(BackgroundSound, file);
    WriteString(HeaderText, file);
    WriteString(FooterText, file);
    WriteFontData(HeaderFont, file);
    WriteFontData(FooterFont, file);
    WriteShort(HeaderAlign, file);
    WriteShort(FooterAlign, file);
    WriteShort(NextKey, file);
    WriteShort(PrevKey, file);
    WriteShort(CancelKey, file);
    WriteBytes(Reserved, sizeof Reserved, file);
}

TDiaOption& TDiaOption::Assign(const TDiaOption& o) {
    if (this == &o) return *this;
    Pictures.clear();
    for (const auto& p : o.Pictures) Pictures.push_back(std::make_unique<TDiaFileInfo>(*p));
    Background.Assign(o.Background);
    Endless = o.Endless;
    Transition = o.Transition;
    TransitionTime = o.TransitionTime;
    PageTime = o.PageTime;
    PcdResolution = o.PcdResolution;
    PcdColorDepth = o.PcdColorDepth;
    BackgroundSoundOn = o.BackgroundSoundOn;
    BackgroundSound = o.BackgroundSound;
    HeaderText = o.HeaderText;
    FooterText = o.FooterText;
    HeaderFont = o.HeaderFont;
    FooterFont = o.FooterFont;
    HeaderAlign = o.HeaderAlign;
    FooterAlign = o.FooterAlign;
    NextKey = o.NextKey;
    PrevKey = o.PrevKey;
    CancelKey = o.CancelKey;
    std::memcpy(Reserved, o.Reserved, sizeof Reserved);
    RebuildFonts();
    return *this;
}

// ---- TDiaWindowData ----

TDiaWindowData::TDiaWindowData() { SetDefaults(); }
TDiaWindowData::~TDiaWindowData() { FreeResources(); }

TData& TDiaWindowData::SetDefaults() {
    ThumbFolder.clear();
    PictureFolder.clear();
    ThumbExtension = "bmp";
    Flags = kDiaDefaultFlags;
    ListColor = plat::RGB(192, 192, 192);
    ListBrush = ListColor;
    SelectionColor = plat::RGB(255, 0, 0);
    ViewerColor = 0;
    std::memset(Reserved, 0, sizeof Reserved);
    return *this;
}

void TDiaWindowData::FreeResources() { ListBrush.reset(); }

void TDiaWindowData::LoadResources() {
    ListBrush = ListColor;
    Options.RebuildFonts();
}

TData& TDiaWindowData::Assign(const TData* other) {
    if (other == this) return *this;
    FreeResources();
    SetDefaults();
    const auto* o = dynamic_cast<const TDiaWindowData*>(other);
    if (!o) return *this;
    TData::Assign(other);
    FreeResources();
    Options.Assign(o->Options);
    ListColor = o->ListColor;
    ListBrush = ListColor;
    ThumbFolder = o->ThumbFolder;
    PictureFolder = o->PictureFolder;
    SelectionColor = o->SelectionColor;
    ThumbExtension = o->ThumbExtension;
    ViewerColor = o->ViewerColor;
    std::memcpy(Reserved, o->Reserved, sizeof Reserved);
    return *this;
}

void TDiaWindowData::Read(TFile& file) {
    FreeResources();
    const int64_t start = file.Position();
    TData::Read(file);
    // Everything is read into a copy and taken over only when the record is whole.
    TDiaOption options(Options);
    std::string pictureFolder, thumbFolder, thumbExtension;
    plat::TSize thumb{};
    plat::COLORREF listColor = 0, selectionColor = 0, viewerColor = 0;
    uint8_t reserved[32] = {};
    bool whole = file.Good() && options.Read(file);
    if (whole) {
        ReadString(pictureFolder, file);
        ReadString(thumbFolder, file);
        ReadString(thumbExtension, file);
        ReadSize(thumb, file);
        ReadLong(listColor, file);
        ReadLong(selectionColor, file);
        ReadLong(viewerColor, file);
        ReadBytes(reserved, sizeof reserved, file);
        whole = file.Good();
    }
    if (whole) {
        Options.Assign(options);
        PictureFolder = pictureFolder;
        ThumbFolder = thumbFolder;
        Resolve(PictureFolder);
        Resolve(ThumbFolder);
        Resolve(Options.BackgroundSound);
        for (auto& p : Options.Pictures) {
            Resolve(p->Path);
            Resolve(p->Sound);
        }
        ThumbExtension = thumbExtension;
        if (thumb.cx >= 1 && thumb.cx <= 1024 && thumb.cy >= 1 && thumb.cy <= 1024) DiaThumbSize() = thumb;
        ListColor = listColor;
        SelectionColor = selectionColor;
        ViewerColor = viewerColor;
        std::memcpy(Reserved, reserved, sizeof Reserved);
    }
    ListBrush = ListColor;
    SkipToRecordEnd(file, start);
}

void TDiaWindowData::Write(TFile& file) {
    const int64_t start = file.Position();
    TData::Write(file);
    Options.Write(file);
    WriteString(PictureFolder, file);
    WriteString(ThumbFolder, file);
    WriteString(ThumbExtension, file);
    WriteSize(DiaThumbSize(), file);
    WriteLong(ListColor, file);
    WriteLong(SelectionColor, file);
    WriteLong(ViewerColor, file);
    WriteBytes(Reserved, sizeof Reserved, file);
    Length = EndRecord(file, start);
}

TData* CreateDiaWindowData() { return new TDiaWindowData(); }
