#pragma once
// Object kind 6: the action button. A click (or its hot key) queues up to four
// actions in the book's action-key list; seven looks from a text face to
// three picture strips with a hover picture.
#include <QFont>
#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Action.h"
#include "core/Data.h"
#include "core/DrawInfo.h"
#include "core/FileIO.h"
#include "core/ObjectElement.h"
#include "core/RecordFields.h"
#include "core/RecordView.h"
#include "display/TransDib.h"
#include "dib/Dib.h"
#include "gdi/FontObject.h"

enum : uint32_t { IDS_BUTTON_OBJECT_NAME = 1027, IDS_BUTTON_CAPTION = 1038 };

// Data flags of the button record.
enum : int32_t { kButtonNoCaption = 0x2, kButtonPresenceBytes = 0x4, kButtonPicturesInFiles = 0x1000 };
// ExtFlags: caption, font and frame pair stored whatever the style.
enum : int32_t { kButtonExtCaption = 0x10 };
// Button looks.
enum : int16_t {
    kButtonText = 0,
    kButtonPicture = 1,
    kButtonSystemIcon = 2,
    kButtonHotSpot = 3,
    kButtonTwoPictures = 4,
    kButtonIconFile = 5,
    kButtonThreePictures = 6,
};
// Whether a record of the style stores caption and font, and picture blocks.
inline bool HasCaptionFields(int16_t style, int32_t ext) {
    return style == kButtonText || style == kButtonTwoPictures || style == kButtonThreePictures ||
           (ext & kButtonExtCaption);
}
inline bool IsPictureStyle(int16_t style) {
    return style == kButtonPicture || style == kButtonTwoPictures || style == kButtonThreePictures;
}

class TButtonData : public TData {
public:
    TButtonData();
    ~TButtonData() override;
    TData& SetDefaults() override;
    void FreeResources() override;
    void LoadResources() override;
    TData& Assign(const TData* other) override;
    void Read(TFile& file) override;
    void Write(TFile& file) override;

    std::string& PictureName(int k) { return k == 1 ? Picture1Name : k == 2 ? Picture2Name : Picture3Name; }
    std::unique_ptr<plat::TDib>& Picture(int k) { return k == 1 ? Picture1 : k == 2 ? Picture2 : Picture3; }
    uint8_t Transparent(int k) const { return k == 1 ? Transparent1 : k == 2 ? Transparent2 : Transparent3; }
    plat::COLORREF KeyColor(int k) const { return k == 1 ? KeyColor1 : k == 2 ? KeyColor2 : KeyColor3; }

    // The stored fields in file order (core/RecordFields.h); which are stored
    // depends on the style. The caption's default comes from the string table.
    template <class V>
    void Fields(V& v) {
        v.Int("Style", Style, kButtonText);
        v.Int("FaceColor", FaceColor, plat::RGB(192, 192, 192));
        if (!v.Actions("actions", Actions)) return;  // an unsound action: the rest is not read
        v.Int("Transparent1", Transparent1, 0);
        v.Int("Transparent2", Transparent2, 0);
        v.Int("KeyColor1", KeyColor1, 0);
        v.Int("KeyColor2", KeyColor2, 0);
        v.Int("Alignment", Alignment, 0);
        v.Int("ExtFlags", ExtFlags, 0);
        if (v.Stored(HasCaptionFields(Style, ExtFlags))) {
            v.Text("Caption", Caption, "");
            v.Font("Font", Font, 17, false, "Arial");
        }
        auto picture = [this](int k) { return [this, k](TFile& f, bool reading) { PictureBlock(k, f, reading); }; };
        // Picture1 and IconIndex take their icon file's place in that style
        // alone: every key once, in files and descriptions alike.
        const bool iconFile = Style == kButtonIconFile;
        if (v.Stored(IsPictureStyle(Style)) && !iconFile) v.TextWith("Picture1", Picture1Name, "", picture(1));
        if (v.Stored(Style == kButtonSystemIcon) && !iconFile) v.Int("IconIndex", IconIndex, 0);
        if (v.Stored(Style == kButtonHotSpot)) v.Int("CursorIndex", CursorIndex, 0);
        if (v.Stored(Style == kButtonTwoPictures || Style == kButtonThreePictures))
            v.TextWith("Picture2", Picture2Name, "", picture(2));
        if (v.Stored(Style == kButtonThreePictures)) {
            v.Int("Transparent3", Transparent3, 0);
            v.Int("KeyColor3", KeyColor3, 0);
            v.TextWith("Picture3", Picture3Name, "", picture(3));
        }
        if (iconFile) {
            v.TextWith("Picture1", Picture1Name, "", [this](TFile& f, bool reading) { IconFileName(f, reading); });
            v.Int("IconIndex", IconIndex, 0);
        }
        if (v.Reading()) FrameCount = FrameIndex = 1;  // records without the pair
        if (v.Stored(ExtFlags & kButtonExtCaption)) {
            v.Int("FrameCount", FrameCount, 1);
            v.Int("FrameIndex", FrameIndex, 1);
        }
    }

    int16_t Style = 0;
    int32_t State = 0;  // 0 up, 1 down, 2 hover; never stored
    int32_t Held = 0;   // a press that began on the button is pending; never stored
    plat::COLORREF FaceColor = plat::RGB(192, 192, 192);
    std::array<TActionStruct, 4> Actions;
    uint8_t Transparent1 = 0, Transparent2 = 0, Transparent3 = 0;
    plat::COLORREF KeyColor1 = 0, KeyColor2 = 0, KeyColor3 = 0;
    int16_t Alignment = 0;
    int32_t ExtFlags = 0;
    int16_t FrameCount = 1;
    int16_t FrameIndex = 1;
    std::string Caption;
    TFontData Font;
    plat::TFontObject FontObject;
    std::string Picture1Name;
    std::unique_ptr<plat::TDib> Picture1;
    int16_t IconIndex = 0;
    int16_t CursorIndex = 0;
    std::string Picture2Name;
    std::unique_ptr<plat::TDib> Picture2;
    std::string Picture3Name;
    std::unique_ptr<plat::TDib> Picture3;

private:
    // A picture's name and, when stored in the book, its bitmap.
    void PictureBlock(int k, TFile& file, bool reading);
    // Style 5's icon file name.
    void IconFileName(TFile& file, bool reading);
};

class TButtonItem : public TObjectElement, public TRecordView {
public:
    // data may be null: the button makes its own default record.
    TButtonItem(TObjectWindow* page, const TObjectInfo& info, TData* data);
    ~TButtonItem() override;

    void SetData(TData* d) override;
    void CopyData(const TData* d) override;
    void LButtonDown(uint32_t keys, TPoint p) override;
    void LButtonUp(uint32_t keys, TPoint p) override;
    void LButtonDblClk(uint32_t keys, TPoint p) override { LButtonDown(keys, p); }
    void MouseMove(uint32_t keys, TPoint p) override;
    void MouseLeave(uint32_t keys, TPoint p) override;
    bool SysKeyDown(int key, int repeat, uint32_t flags) override;
    void Char(int ch, int repeat, uint32_t flags) override;
    bool TakesEnter() const override { return true; }
    void Paint(const TObjectDrawInfo& info) override;
    void SetContent(const std::string& text) override;
    int GetFileCount() override;
    bool GetFile(int index, bool& inFiles, std::string& path) override;
    bool GetFileRange(int index, std::string& path, int32_t& first, int32_t& last) override;
    bool IsTransparent() override;
    int32_t* SequenceIndex() override { return &SequencePosition; }

    TButtonData* GetData() const { return dynamic_cast<TButtonData*>(Data.get()); }
    void PreparePictures();
    bool GetDbJumpTarget(int16_t& level, int32_t& target) const;
    bool MatchesHotKey(int key) const;
    void DrawButton(const TObjectDrawInfo& info);
    void FitToContent(bool reload);
    // The record update after a database move: down while the database stands
    // at the button's target (index: the current index at each level).
    void UpdateDbState(const int32_t index[3]) override;

    std::unique_ptr<QImage> Icon;
    TTransDib TransPicture1, TransPicture2, TransPicture3;
    int32_t SequencePosition = 0;

private:
    TTransDib& Trans(int k) { return k == 1 ? TransPicture1 : k == 2 ? TransPicture2 : TransPicture3; }
    void Repaint() { Show(true, true); }
};

// True when one of the actions is enabled and changes the page.
bool HasPageChangingAction(const std::array<TActionStruct, 4>& actions);
// Frame number (1-based) of a strip of frames of the given width, stretched into a bitmap of the size.
QImage CutStripFrame(const plat::TDib& dib, plat::TSize size, int frame, int frameWidth);

TData* CreateButtonData();
TObjectElement* CreateButtonItem(TObjectWindow* page, TObjectInfo& info, TData* data);
// The texts of the kind; ObjectKindLibrary registers them.
void RegisterButtonStrings();
