#pragma once
// Print settings an action may carry: title line, page number, margins,
// picture sizing and paper orientation, as stored inside the action record.
#include <cstdint>
#include <memory>
#include <string>

#include "core/FileIO.h"
#include "gdi/FontObject.h"

// Bits of TBasePrintOutInfo::PictureFlags.
enum : int32_t {
    kPrintPictureFill = 0x01,       // the picture fills the printable area
    kPrintPictureFixed = 0x02,      // the picture has the size PictureWidth x PictureHeight
    kPrintPictureAspect = 0x04,     // the picture keeps its aspect ratio
    kPrintNoPictureOptions = 0x08,  // the dialog shows no picture options (text printing)
};

class TBasePrintOutInfo {
public:
    TBasePrintOutInfo();
    TBasePrintOutInfo(const TBasePrintOutInfo& other);
    TBasePrintOutInfo& operator=(const TBasePrintOutInfo& other);
    virtual ~TBasePrintOutInfo();

    void Read(TFile& file);
    void Write(TFile& file) const;
    // Describes TitleFont and PageNumberFont from their records: the face of
    // the record with the cell height PointSize / 10 (points in a print
    // mapping). The fonts are made when printed, so reading needs no window system.
    void RebuildFonts();
    // Every listed field equal (fields::Equal; the fonts are derived).
    bool SameSettings(const TBasePrintOutInfo& other) const;
    // The stored fields in file order (core/RecordFields.h).
    template <class V>
    void Fields(V& v) {
        v.Flag16("ShowPageNumber", ShowPageNumber, false);
        v.Flag16("ShowTitle", ShowTitle, false);
        v.Text("PageTitle", PageTitle, "");
        v.Double("MarginLeft", MarginLeft, 0.0);
        v.Double("MarginTop", MarginTop, 0.0);
        v.Double("MarginRight", MarginRight, 0.0);
        v.Double("MarginBottom", MarginBottom, 0.0);
        v.FontRecord("PageNumberFont", PageNumberFontData, DefaultFont);
        v.FontRecord("TitleFont", TitleFontData, DefaultFont);
        v.Short32("TitleAlign", TitleAlign, 1);
        v.Short32("PageNumberAlign", PageNumberAlign, 1);
        v.Short32("PictureFlags", PictureFlags, 5);
        v.Double("PictureWidth", PictureWidth, 100.0);
        v.Double("PictureHeight", PictureHeight, 100.0);
        v.Int("Landscape", Landscape, 0);
        v.Raw("Reserved", PrintReserved);
    }
    // Courier New of 10 points.
    static const TFontData& DefaultFont();

    bool ShowPageNumber = false;
    bool ShowTitle = false;
    std::string PageTitle;
    double MarginLeft = 0.0;
    double MarginTop = 0.0;
    double MarginRight = 0.0;
    double MarginBottom = 0.0;
    TFontData PageNumberFontData;
    TFontData TitleFontData;
    // Built from the records; never stored.
    plat::TFontObject TitleFont;
    plat::TFontObject PageNumberFont;
    int32_t TitleAlign = 1;
    int32_t PageNumberAlign = 1;
    int32_t PictureFlags = kPrintPictureFill | kPrintPictureAspect;
    double PictureWidth = 100.0;
    double PictureHeight = 100.0;
    uint8_t Landscape = 0;
    uint8_t PrintReserved[31] = {};
};
