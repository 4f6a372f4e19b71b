/*
 * Names the record numbers of enhanced and Windows metafiles and finds the function that plays a
 * record from its number. The lookup works on a table of number and function pairs for one record
 * type and yields a pointer to call, or null. It is a binary search, so a table must stand in
 * ascending order of number; both enums are listed in that order, and a table that follows them
 * meets the rule.
 */
#pragma once
// Record numbers of the two metafile forms, with the values the files hold.
#include <algorithm>
#include <cstdint>
#include <span>

namespace img {

// Enhanced metafile record types (the record's first 32-bit word).
enum EmfRecordType : uint32_t {
    kEmrHeader = 1,
    kEmrPolyBezier = 2,
    kEmrPolygon = 3,
    kEmrPolyline = 4,
    kEmrPolyBezierTo = 5,
    kEmrPolylineTo = 6,
    kEmrPolyPolyline = 7,
    kEmrPolyPolygon = 8,
    kEmrSetWindowExtEx = 9,
    kEmrSetWindowOrgEx = 10,
    kEmrSetViewportExtEx = 11,
    kEmrSetViewportOrgEx = 12,
    kEmrEof = 14,
    kEmrSetPixelV = 15,
    kEmrSetMapMode = 17,
    kEmrSetBkMode = 18,
    kEmrSetPolyFillMode = 19,
    kEmrSetTextAlign = 22,
    kEmrSetTextColor = 24,
    kEmrSetBkColor = 25,
    kEmrMoveToEx = 27,
    kEmrExcludeClipRect = 29,
    kEmrIntersectClipRect = 30,
    kEmrScaleViewportExtEx = 31,
    kEmrScaleWindowExtEx = 32,
    kEmrSaveDc = 33,
    kEmrRestoreDc = 34,
    kEmrSetWorldTransform = 35,
    kEmrModifyWorldTransform = 36,
    kEmrSelectObject = 37,
    kEmrCreatePen = 38,
    kEmrCreateBrushIndirect = 39,
    kEmrDeleteObject = 40,
    kEmrEllipse = 42,
    kEmrRectangle = 43,
    kEmrRoundRect = 44,
    kEmrArc = 45,
    kEmrChord = 46,
    kEmrPie = 47,
    kEmrCreatePalette = 49,
    kEmrLineTo = 54,
    kEmrSetArcDirection = 57,
    kEmrBeginPath = 59,
    kEmrEndPath = 60,
    kEmrCloseFigure = 61,
    kEmrFillPath = 62,
    kEmrStrokeAndFillPath = 63,
    kEmrStrokePath = 64,
    kEmrSelectClipPath = 67,
    kEmrAbortPath = 68,
    kEmrExtSelectClipRgn = 75,
    kEmrBitBlt = 76,
    kEmrStretchBlt = 77,
    kEmrSetDiBitsToDevice = 80,
    kEmrStretchDiBits = 81,
    kEmrExtCreateFontIndirectW = 82,
    kEmrExtTextOutA = 83,
    kEmrExtTextOutW = 84,
    // The seven 16-bit poly records keep the order of their 32-bit forms, each 83 higher:
    // kEmrPolyBezier 2 becomes 85 and kEmrPolyPolygon 8 becomes 91.
    kEmrPolyBezier16 = 85,
    kEmrPolygon16 = 86,
    kEmrPolyline16 = 87,
    kEmrPolyBezierTo16 = 88,
    kEmrPolylineTo16 = 89,
    kEmrPolyPolyline16 = 90,
    kEmrPolyPolygon16 = 91,
    kEmrCreateMonoBrush = 93,
    kEmrCreateDibPatternBrushPt = 94,
    kEmrExtCreatePen = 95,
};

// Windows metafile record functions (the 16-bit word after the record size).
enum WmfFunction : uint16_t {
    // The end record is number zero here, so a zeroed function word reads as the end; the enhanced
    // form uses 14.
    kMetaEof = 0x0000,
    kMetaSaveDc = 0x001E,
    kMetaCreatePalette = 0x00F7,
    kMetaSetBkMode = 0x0102,
    kMetaSetPolyFillMode = 0x0106,
    kMetaRestoreDc = 0x0127,
    kMetaSelectClipRegion = 0x012C,
    kMetaSelectObject = 0x012D,
    kMetaSetTextAlign = 0x012E,
    kMetaDibCreatePatternBrush = 0x0142,
    kMetaDeleteObject = 0x01F0,
    kMetaCreatePatternBrush = 0x01F9,
    kMetaSetBkColor = 0x0201,
    kMetaSetTextColor = 0x0209,
    kMetaSetWindowOrg = 0x020B,
    kMetaSetWindowExt = 0x020C,
    kMetaOffsetWindowOrg = 0x020F,
    kMetaLineTo = 0x0213,
    kMetaMoveTo = 0x0214,
    kMetaCreatePenIndirect = 0x02FA,
    kMetaCreateFontIndirect = 0x02FB,
    kMetaCreateBrushIndirect = 0x02FC,
    kMetaPolygon = 0x0324,
    kMetaPolyline = 0x0325,
    kMetaScaleWindowExt = 0x0410,
    kMetaExcludeClipRect = 0x0415,
    kMetaIntersectClipRect = 0x0416,
    kMetaEllipse = 0x0418,
    kMetaRectangle = 0x041B,
    kMetaSetPixel = 0x041F,
    kMetaTextOut = 0x0521,
    kMetaPolyPolygon = 0x0538,
    kMetaRoundRect = 0x061C,
    kMetaPatBlt = 0x061D,
    kMetaCreateRegion = 0x06FF,
    kMetaArc = 0x0817,
    kMetaPie = 0x081A,
    kMetaChord = 0x0830,
    kMetaDibBitBlt = 0x0940,
    kMetaExtTextOut = 0x0A32,
    kMetaDibStretchBlt = 0x0B41,
    kMetaStretchDib = 0x0F43,
};

// One entry of a player's table: a record number and what plays it.
template <class Record>
struct RecordHandler {
    uint32_t number;
    // A plain function pointer holds no captured state, so whatever a handler needs must reach it
    // through the Record argument.
    void (*play)(Record&);
};

// The handler of a record number in a table sorted by number, or null.
template <class Record>
constexpr auto FindRecordHandler(std::span<const RecordHandler<Record>> table, uint32_t number)
    -> void (*)(Record&) {
    // Finds the first entry not below the number. With entries 3, 4 and 27, looking for 10 stops
    // at 27. In an unsorted table the search can miss an entry that is there; of two entries with
    // one number, the first wins.
    const auto it = std::lower_bound(table.begin(), table.end(), number,
                                     [](const RecordHandler<Record>& h, uint32_t n) { return h.number < n; });
    // The end test must come first: an empty table, or a number above the last entry, gives an
    // iterator that may not be read.
    return it != table.end() && it->number == number ? it->play : nullptr;
}

}  // namespace img
