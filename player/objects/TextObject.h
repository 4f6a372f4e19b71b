#pragma once
// Object kind 0: one text drawn onto the page in one font and colour, with an
// optional offset shadow, word wrapping and rotation.
#include <QFont>

#include <cstdint>
#include <memory>
#include <string>

#include "core/Data.h"
#include "core/DrawInfo.h"
#include "core/FileIO.h"
#include "core/ObjectElement.h"
#include "core/RecordFields.h"
#include "DocumentHost.h"
#include "gdi/FontObject.h"

namespace plat { class TDC; }

enum : uint32_t { IDS_TEXT_OBJECT_NAME = 1021 };

// Data flags of the text record.
enum : int32_t { kTextWrap = 0x1, kTextShadow = 0x2 };
// Values of TTextData::Alignment (read masked by kTextAlignBits).
enum : int32_t { kTextAlignLeft = 0, kTextAlignCentre = 1, kTextAlignRight = 2, kTextAlignBits = 0x3 };

class TTextData : public TData {
public:
    TTextData();
    ~TTextData() override;
    TData& SetDefaults() override;
    void FreeResources() override;
    void LoadResources() override;
    TData& Assign(const TData* other) override;
    void Read(TFile& file) override;
    void Write(TFile& file) override;

    // The stored fields in file order (core/RecordFields.h).
    template <class V>
    void Fields(V& v) {
        v.Int("ShadowColor", ShadowColor, plat::RGB(128, 128, 128));
        // Before 2.5: two 16-bit offsets.
        if (v.Since(2, 5)) v.Ints("ShadowOffset", ShadowOffset, 2);
        else v.template IntsAs<int16_t>("ShadowOffset", ShadowOffset, 2);
        v.Int("Angle", Angle, 0);
        v.Int("Alignment", Alignment, 0);
        v.Font("Font", FontData, 17, true, "Arial");
        v.Text("Text", Text, "Text");
        v.Raw("Reserved", Reserved);
    }

    plat::TFontObject Font;
    plat::COLORREF ShadowColor;
    std::string Text;
    int32_t Alignment;
    // [0] is added to vertical coordinates, [1] to horizontal ones.
    int32_t ShadowOffset[2];
    int16_t Angle;
    TFontData FontData;
    uint8_t Reserved[16];
};

class TTextObject : public TObjectElement {
public:
    // data may be null: the object makes a default record of its own.
    TTextObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    ~TTextObject() override;

    void LButtonDblClk(uint32_t keys, TPoint p) override { (void)keys; (void)p; }
    void Paint(const TObjectDrawInfo& info) override;
    void SetContent(const std::string& text) override;
    int GetFileCount() override { return 0; }
    bool GetFile(int index, bool& flag, std::string& path) override;
    bool GetFileRange(int index, std::string& path, int32_t& first, int32_t& last) override;

    TTextData* GetData() const { return dynamic_cast<TTextData*>(Data.get()); }
};

// Where rotated text of extent w x h starts inside its rectangle, by angle.
TPoint RotatedTextOffset(int angle, int w, int h);
// Draws text rotated by angle degrees (counter-clockwise) into r, clipped to it.
void DrawRotatedText(plat::TDC& dc, const TRect& r, const std::string& text, const QFont& font, int angle, int w,
                     int h);

TData* CreateTextData();
TObjectElement* CreateTextObject(TObjectWindow* page, TObjectInfo& info, TData* data);
// The texts of the kind; ObjectKindLibrary registers them.
void RegisterTextStrings();
