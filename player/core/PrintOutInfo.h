#pragma once
// Print settings an action may carry: title line, page number, margins,
// picture sizing and paper orientation, as stored inside the action record.
#include <cstdint>
#include <string>

#include "core/FileIO.h"

class TBasePrintOutInfo {
public:
    TBasePrintOutInfo();
    virtual ~TBasePrintOutInfo() = default;

    void Read(TFile& file);
    void Write(TFile& file) const;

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
};
