#pragma once
// The stored settings block of a scroll bar (72 bytes, TBitmapScrollBar::
// WriteSettings) as a field list (core/RecordFields.h): its keys in the book
// writer and zqvdump. On file the block is read whole or not at all.
#include "controls/BitmapScrollBar.h"

struct TScrollBarSettings {
    TBitmapScrollBar& Bar;
    const char* ReservedKey = "Reserved";

    template <class V>
    void Fields(V& v) {
        v.Int("BarColor", Bar.BarColor, plat::RGB(192, 192, 192));
        v.Int("BeforeColor", Bar.BeforeColor, plat::RGB(0, 255, 0));
        v.Int("AfterColor", Bar.AfterColor, plat::RGB(255, 0, 0));
        v.Int("GrooveThickness", Bar.GrooveThickness, 4);
        v.Int("RepeatInterval", Bar.RepeatInterval, 100);
        v.Int("ThumbStyle", Bar.ThumbStyle, 1);
        v.Int("ArrowStyle", Bar.ArrowStyle, 1);
        v.Int("Vertical", Bar.Vertical, 0);
        v.Int("TickMarks", Bar.TickMarks, 0);
        v.Int("Transparent", Bar.Transparent, 0);
        v.Int("FillGroove", Bar.FillGroove, 0);
        v.Int("RepeatRunning", Bar.RepeatRunning, 0);
        v.Int("Border", Bar.Border, 1);
        v.Raw(ReservedKey, Bar.Reserved);
    }
    // A short block leaves the settings as they were.
    void ReadBlock(TFile& file) { Bar.ReadSettings(file); }
    void WriteBlock(TFile& file) { Bar.WriteSettings(file); }
};
