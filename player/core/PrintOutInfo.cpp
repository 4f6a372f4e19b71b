#include "core/PrintOutInfo.h"

#include <cstring>

namespace {
void InitPrintFont(TFontData& f) {
    InitFontRecord(f, 10, false, "Courier New");
    f.Flags = 0x52103;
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
}

void TBasePrintOutInfo::Read(TFile& file) {
    ReadFlag(ShowPageNumber, file);
    ReadFlag(ShowTitle, file);
    ReadString(PageTitle, file);
    for (double* d : {&MarginLeft, &MarginTop, &MarginRight, &MarginBottom}) ReadBytes(d, 8, file);
    ReadFontData(PageNumberFontData, file);
    ReadFontData(TitleFontData, file);
    ReadWidened(TitleAlign, file);
    ReadWidened(PageNumberAlign, file);
    ReadWidened(PictureFlags, file);
    ReadBytes(&PictureWidth, 8, file);
    ReadBytes(&PictureHeight, 8, file);
    ReadByte(Landscape, file);
    ReadBytes(PrintReserved, sizeof(PrintReserved), file);
}

void TBasePrintOutInfo::Write(TFile& file) const {
    WriteShort(ShowPageNumber ? 1 : 0, file);
    WriteShort(ShowTitle ? 1 : 0, file);
    WriteString(PageTitle, file);
    for (double d : {MarginLeft, MarginTop, MarginRight, MarginBottom}) WriteBytes(&d, 8, file);
    WriteFontData(PageNumberFontData, file);
    WriteFontData(TitleFontData, file);
    WriteShort(int16_t(TitleAlign), file);
    WriteShort(int16_t(PageNumberAlign), file);
    WriteShort(int16_t(PictureFlags), file);
    WriteBytes(&PictureWidth, 8, file);
    WriteBytes(&PictureHeight, 8, file);
    WriteByte(Landscape, file);
    WriteBytes(PrintReserved, sizeof(PrintReserved), file);
}
