#pragma once
// The stored settings of a scroll bar as a field list (core/RecordFields.h):
// the list is what reads, writes, defaults, copies, describes and dumps them.
// A field appended here needs its member in TBitmapScrollBar and nothing else.
#include <cstring>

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
};

// The list's defaults where the bar is made (the layer below the record
// visitors): integers and reserved bytes, the kinds the list uses.
struct TScrollBarDefaults {
    bool Reading() const { return false; }
    bool Stored(bool) const { return true; }
    bool Since(uint8_t, uint8_t) const { return true; }
    template <class T, class D>
    void Int(const char*, T& f, D def) {
        f = T(def);
    }
    template <size_t N>
    void Raw(const char*, uint8_t (&f)[N]) {
        std::memset(f, 0, N);
    }
};
