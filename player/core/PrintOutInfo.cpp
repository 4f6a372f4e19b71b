#include "core/PrintOutInfo.h"

#include <QFont>
#include <cstring>

#include "gdi/Gdi.h"

namespace {
void InitPrintFont(TFontData& f) {
    InitFontRecord(f, 10, false, "Courier New");
    f.Flags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_EFFECTS | CF_LIMITSIZE | CF_FORCEFONTEXIST | CF_TTONLY;
    f.LogFont.lfHeight = -13;
    f.PointSize = 100;
    f.SizeMin = 1;
    f.SizeMax = 36;
}

void ReadFlag(bool& v, TFile& file) {
    int16_t s = v ? 1 : 0;
    ReadShort(s, file);
    v = s != 0;
}

void ReadWidened(int32_t& v, TFile& file) {
    int16_t s = int16_t(v);
    ReadShort(s, file);
    v = s;
}
}  // namespace

TBasePrintOutInfo::TBasePrintOutInfo() {
    InitPrintFont(PageNumberFontData);
    InitPrintFont(TitleFontData);
    RebuildFonts();
}

TBasePrintOutInfo::TBasePrintOutInfo(const TBasePrintOutInfo& other) { *this = other; }

TBasePrintOutInfo::~TBasePrintOutInfo() = default;

TBasePrintOutInfo& TBasePrintOutInfo::operator=(const TBasePrintOutInfo& other) {
    if (this == &other) return *this;
    ShowPageNumber = other.ShowPageNumber;
    ShowTitle = other.ShowTitle;
    PageTitle = other.PageTitle;
    MarginLeft = other.MarginLeft;
    MarginTop = other.MarginTop;
    MarginRight = other.MarginRight;
    MarginBottom = other.MarginBottom;
    PageNumberFontData = other.PageNumberFontData;
    TitleFontData = other.TitleFontData;
    TitleAlign = other.TitleAlign;
    PageNumberAlign = other.PageNumberAlign;
    PictureFlags = other.PictureFlags;
    PictureWidth = other.PictureWidth;
    PictureHeight = other.PictureHeight;
    Landscape = other.Landscape;
    std::memcpy(PrintReserved, other.PrintReserved, sizeof(PrintReserved));
    RebuildFonts();
    return *this;
}

void TBasePrintOutInfo::RebuildFonts() {
    for (auto [font, data] : {std::pair{&TitleFont, &TitleFontData}, std::pair{&PageNumberFont, &PageNumberFontData}}) {
        plat::LOGFONT lf = data->LogFont;
        lf.lfHeight = data->PointSize / 10;
        // A zero height would fall back to the screen's default size.
        if (lf.lfHeight == 0) lf.lfHeight = 1;
        font->Make(lf);
    }
}

namespace {
bool SameFont(const TFontData& a, const TFontData& b) {
    return a.Flags == b.Flags && a.Error == b.Error && std::memcmp(&a.LogFont, &b.LogFont, sizeof(a.LogFont)) == 0 &&
           a.PointSize == b.PointSize && a.Color == b.Color && a.FontType == b.FontType && a.SizeMin == b.SizeMin &&
           a.SizeMax == b.SizeMax;
}
}  // namespace

bool TBasePrintOutInfo::SameSettings(const TBasePrintOutInfo& o) const {
    return ShowPageNumber == o.ShowPageNumber && ShowTitle == o.ShowTitle && PageTitle == o.PageTitle &&
           MarginLeft == o.MarginLeft && MarginTop == o.MarginTop && MarginRight == o.MarginRight &&
           MarginBottom == o.MarginBottom &&
           SameFont(PageNumberFontData, o.PageNumberFontData) && SameFont(TitleFontData, o.TitleFontData) && TitleAlign == o.TitleAlign &&
           PageNumberAlign == o.PageNumberAlign && PictureFlags == o.PictureFlags &&
           PictureWidth == o.PictureWidth && PictureHeight == o.PictureHeight && Landscape == o.Landscape &&
           std::memcmp(PrintReserved, o.PrintReserved, sizeof(PrintReserved)) == 0;
}

void TBasePrintOutInfo::Read(TFile& file) {
    ReadFlag(ShowPageNumber, file);
    ReadFlag(ShowTitle, file);
    ReadString(PageTitle, file);
    for (double* d : {&MarginLeft, &MarginTop, &MarginRight, &MarginBottom}) ReadDouble(*d, file);
    ReadFontData(PageNumberFontData, file);
    ReadFontData(TitleFontData, file);
    ReadWidened(TitleAlign, file);
    ReadWidened(PageNumberAlign, file);
    ReadWidened(PictureFlags, file);
    ReadDouble(PictureWidth, file);
    ReadDouble(PictureHeight, file);
    ReadByte(Landscape, file);
    ReadBytes(PrintReserved, sizeof(PrintReserved), file);
    RebuildFonts();
}

void TBasePrintOutInfo::Write(TFile& file) const {
    WriteShort(ShowPageNumber ? 1 : 0, file);
    WriteShort(ShowTitle ? 1 : 0, file);
    WriteString(PageTitle, file);
    for (double d : {MarginLeft, MarginTop, MarginRight, MarginBottom}) WriteDouble(d, file);
    WriteFontData(PageNumberFontData, file);
    WriteFontData(TitleFontData, file);
    WriteShort(int16_t(TitleAlign), file);
    WriteShort(int16_t(PageNumberAlign), file);
    WriteShort(int16_t(PictureFlags), file);
    WriteDouble(PictureWidth, file);
    WriteDouble(PictureHeight, file);
    WriteByte(Landscape, file);
    WriteBytes(PrintReserved, sizeof(PrintReserved), file);
}
