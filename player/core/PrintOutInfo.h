#pragma once
// Print settings an action may carry: title line, page number, margins,
// picture sizing and paper orientation, as stored inside the action record.
#include <cstdint>
#include <memory>
#include <string>

#include "core/FileIO.h"

class QFont;

class TBasePrintOutInfo {
public:
    TBasePrintOutInfo();
    TBasePrintOutInfo(const TBasePrintOutInfo& other);
    TBasePrintOutInfo& operator=(const TBasePrintOutInfo& other);
    virtual ~TBasePrintOutInfo();

    void Read(TFile& file);
    void Write(TFile& file) const;
    // Drops the fonts made so far; the next use makes them from the records.
    void RebuildFonts();
    // The fonts of the title and the page number: the face of the record with
    // the cell height PointSize / 10 (points in a print mapping). Made on first
    // use, when something is printed, so reading settings needs no window system.
    const QFont& TitleFont() const;
    const QFont& PageNumberFont() const;
    // Every stored field equal (the fonts are derived).
    bool SameSettings(const TBasePrintOutInfo& other) const;

    bool ShowPageNumber = false;
    bool ShowTitle = false;
    std::string PageTitle;
    double MarginLeft = 0.0;
    double MarginTop = 0.0;
    double MarginRight = 0.0;
    double MarginBottom = 0.0;
    TFontData PageNumberFontData;
    TFontData TitleFontData;
    int32_t TitleAlign = 1;
    int32_t PageNumberAlign = 1;
    int32_t PictureFlags = 5;
    double PictureWidth = 100.0;
    double PictureHeight = 100.0;
    uint8_t Landscape = 0;
    uint8_t PrintReserved[31] = {};

private:
    // Made from the records on first use; never stored.
    mutable std::unique_ptr<QFont> titleFont_;
    mutable std::unique_ptr<QFont> pageNumberFont_;
};
