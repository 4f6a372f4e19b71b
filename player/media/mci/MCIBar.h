#pragma once
// The media control bar (kind 7): up to six buttons from a strip bitmap and,
// above them, a position scroll bar, linked to a media object of the page.
#include <QImage>
#include <cstdint>
#include <memory>

#include "core/ActionCode.h"
#include "core/Data.h"
#include "core/ObjectElement.h"
#include "controls/BitmapScrollBar.h"
#include "controls/ScrollBarFields.h"
#include "core/RecordFields.h"
#include "objects/DocumentHost.h"

enum : uint32_t { IDS_MCI_BAR = 1028 };
// Button strips: six cels of up / pressed / edit thirds.
enum : int { IDB_BAR_STRIP_SMALL = 41, IDB_BAR_STRIP_LARGE = 42 };
inline constexpr int kBarButtons = 6;
inline constexpr int kBarPollMs = 250;
// Bit of each button index in the buttons mask, and the action code it sends.
inline constexpr int16_t kBarButtonBits[kBarButtons] = {0x01, 0x02, 0x04, 0x10, 0x08, 0x20};
inline constexpr int16_t kBarActionCodes[kBarButtons] = {
    ActionCode::Play, ActionCode::Pause, ActionCode::Stop, ActionCode::SeekStart, ActionCode::SeekEnd, ActionCode::Eject};
// A new bar's buttons: play and stop.
inline constexpr int16_t kBarDefaultButtons = kBarButtonBits[0] | kBarButtonBits[2];

// Bits of TMCIBarData::Style.
enum : int16_t {
    kBarStripBits = 0xF,   // 0: the small strip; kBarLargeStrip: the large one; else none
    kBarLargeStrip = 0x1,
    kBarRow = 0x100,       // buttons in a row
    kBarColumn = 0x200,    // buttons in a column (tested when kBarRow is clear)
};
// Styles below this neither lay out nor hit buttons; a new bar's style.
inline constexpr int16_t kBarFirstLaidOutStyle = 0x100;
inline constexpr int16_t kBarDefaultStyle = kBarRow;
// Bit of TData::Flags of a bar: the position bar's settings are stored.
enum : int32_t { kBarScrollSettingsStored = 0x8 };

class TMCIBarData : public TData {
public:
    TMCIBarData();
    ~TMCIBarData() override;
    TData& SetDefaults() override;
    void FreeResources() override {}
    TData& Assign(const TData* other) override;
    void Read(TFile& file) override;
    void Write(TFile& file) override;

    // The strip of the style: small, large or none (null).
    const QImage* GetButtonStrip() const;
    int CountButtons() const;
    void UpdateLayout();

    // The stored fields in file order (core/RecordFields.h). Defaults and
    // copies stay SetDefaults' and Assign's: a copy takes the bar's live state
    // but not the reserved bytes.
    template <class V>
    void Fields(V& v) {
        // Before 2.5 the style is stored but read as the default.
        if (v.Since(2, 5)) v.Int("Style", Style, kBarDefaultStyle);
        else v.Dropped(Style, kBarDefaultStyle);
        v.Int("Buttons", Buttons, kBarDefaultButtons);
        v.Int("LinkedObject", LinkedObject, -1);
        if (v.Since(2, 5)) v.Raw("Reserved", Reserved);
        if (v.Stored(Flags & kBarScrollSettingsStored)) {
            v.Int("PositionBarShown", PositionBarShown, 1);
            TScrollBarSettings bar{ScrollSettings, "BarReserved"};
            v.Record(nullptr, bar);
        }
    }

    TBitmapScrollBar ScrollSettings;
    int16_t Style = kBarDefaultStyle;
    int16_t Buttons = kBarDefaultButtons;
    int32_t LinkedObject = -1;
    uint8_t PositionBarShown = 1;
    uint8_t Reserved[16] = {};
    int32_t ButtonAreaWidth = 0;
    int32_t ButtonAreaHeight = 0;
    int32_t ButtonStates[kBarButtons] = {};
};

class TMCIBar : public TObjectElement, public TScrollAble {
public:
    TMCIBar(TObjectWindow* page, const TObjectInfo& info, TData* data);
    ~TMCIBar() override;

    uintptr_t GetHandle() const override { return 0; }
    void SetData(TData* d) override;
    void CopyData(const TData* d) override;
    void Paint(const TObjectDrawInfo& info) override;
    void LButtonDown(uint32_t keys, TPoint p) override;
    void LButtonUp(uint32_t keys, TPoint p) override;
    void LButtonDblClk(uint32_t keys, TPoint p) override { LButtonDown(keys, p); }
    void MouseMove(uint32_t keys, TPoint p) override;
    bool HoldsMouse() const override { return ScrollBar.HoldsMouse(); }
    void Timer(int id) override;
    bool IsTransparent() override { return ScrollBar.Transparent != 0; }

    void Scroll(int code, int previousPosition, TBitmapScrollBar& bar) override;
    void PlaceScrollBar(plat::TPoint& origin) override;

    TMCIBarData* GetBarData() const { return dynamic_cast<TMCIBarData*>(Data.get()); }
    // The range from the linked object's length (TBookStruct::UpdateMediaBars).
    void SetRange(int32_t length);
    // Top-left of the button area in page coordinates.
    TPoint ButtonAreaOrigin() const;

    int32_t PressedButton = -1;
    TBitmapScrollBar ScrollBar;

private:
    void Layout();
    void PaintBar(plat::TDC& dc, TPoint drawOrigin);
    TObjectElement* Linked() const;

    std::unique_ptr<TScrollOwner> owner_;
    std::unique_ptr<QImage> barBackground_, barBuffer_;
};

TData* CreateMCIBarData();
TObjectElement* CreateMCIBar(TObjectWindow* page, TObjectInfo& info, TData* data);
// Sets every bar of the current page to its linked object's length.
void UpdateMediaBarsOfPage();
