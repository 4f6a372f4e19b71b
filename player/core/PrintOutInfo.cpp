/*
 * Fills, copies and stores print settings by walking the class's field list with the visitors of
 * RecordFields.h. That list holds the font records but not the fonts made from them, so
 * construction, assignment and reading each end in RebuildFonts.
 */
#include "core/PrintOutInfo.h"

#include <QFont>

#include "core/RecordFields.h"
#include "gdi/Gdi.h"

namespace {
void InitPrintFont(TFontData& f) {
    InitFontRecord(f, 10, false, "Courier New");
    f.Flags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_EFFECTS | CF_LIMITSIZE | CF_FORCEFONTEXIST | CF_TTONLY;
    f.LogFont.lfHeight = -13;
    f.PointSize = 100;
    // The size limits take effect through CF_LIMITSIZE above.
    f.SizeMin = 1;
    f.SizeMax = 36;
}

}  // namespace

const TFontData& TBasePrintOutInfo::DefaultFont() {
    static const TFontData font = [] {
        TFontData f;
        InitPrintFont(f);
        return f;
    }();
    return font;
}

TBasePrintOutInfo::TBasePrintOutInfo() {
    fields::SetDefaults(*this);
    RebuildFonts();
}

TBasePrintOutInfo::TBasePrintOutInfo(const TBasePrintOutInfo& other) { *this = other; }

TBasePrintOutInfo::~TBasePrintOutInfo() = default;

TBasePrintOutInfo& TBasePrintOutInfo::operator=(const TBasePrintOutInfo& other) {
    if (this == &other) return *this;
    fields::Copy(*this, other);
    RebuildFonts();
    return *this;
}

void TBasePrintOutInfo::RebuildFonts() {
    for (auto [font, data] : {std::pair{&TitleFont, &TitleFontData}, std::pair{&PageNumberFont, &PageNumberFontData}}) {
        plat::LOGFONT lf = data->LogFont;
        // PointSize counts tenths of a point: 100 gives 10, while 9 divides to 0 and is raised to
        // 1 below. The record's own lfHeight is not used.
        lf.lfHeight = data->PointSize / 10;
        // A zero height would fall back to the screen's default size.
        if (lf.lfHeight == 0) lf.lfHeight = 1;
        font->Make(lf);
    }
}

bool TBasePrintOutInfo::SameSettings(const TBasePrintOutInfo& o) const { return fields::Equal(*this, o); }

void TBasePrintOutInfo::Read(TFile& file) {
    fields::Read(*this, file);
    RebuildFonts();
}

// Fields is a non-const template; the cast is sound because TWrite leaves these fields unchanged.
void TBasePrintOutInfo::Write(TFile& file) const { fields::Write(const_cast<TBasePrintOutInfo&>(*this), file); }
