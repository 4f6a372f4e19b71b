#pragma once
// The record of object kind 12 (navigation tree): colours, font, folder
// pictures and the options of the tree window, and the two built-in folders.
#include <QFont>

#include <cstdint>
#include <memory>
#include <string>

#include "core/Data.h"
#include "core/RecordFields.h"
#include "core/FileIO.h"
#include "dib/Dib.h"
#include "gdi/FontObject.h"
#include "gdi/Gdi.h"

// Data flags of the tree record.
enum : int32_t {
    kTreeVScroll = 0x1,
    kTreeHScroll = 0x2,
    kTreeCategories = 0x4,
    kTreeSubcategories = 0x8,
    kTreeEntries = 0x10,
    kTreeDotted = 0x20,
    kTreeLines = 0x40,
    kTreeBoxes = 0x80,
    kTreeBuiltInBitmaps = 0x100,
    kTreeSingleClickExpands = 0x200,
    kTreeAutoSelect = 0x400,
    kTreePresenceBytes = 0x800,
    kTreeBitmapFiles = 0x1000,
    kTreeNoBitmaps = 0x4000,
    kTreeTextAfterBitmap = 0x8000,
    kTreeStoredTextGap = 0x10000,
};

// The built-in folder pictures: 16 x 13, 8 bits per pixel, on white.
std::unique_ptr<plat::TDib> MakeTreeFolderBitmap(bool open);
// By resource name: "TREELIST_FOLDER_CLOSED" or "TREELIST_FOLDER_OPEN"; null for another name.
std::unique_ptr<plat::TDib> LoadTreeFolderBitmap(const std::string& name);
std::unique_ptr<plat::TDib> CopyTreeDib(const plat::TDib* dib);

class TTreeListItemData : public TData {
public:
    TTreeListItemData();
    ~TTreeListItemData() override;
    TData& SetDefaults() override;
    void FreeResources() override;
    void LoadResources() override;
    TData& Assign(const TData* other) override;
    void Read(TFile& file) override;
    void Write(TFile& file) override;

    // The stored fields in file order (core/RecordFields.h). The folder
    // pictures follow the file names (BitmapBlock); "TextGap" is the gap as
    // stored, used when the flags say so.
    template <class V>
    void Fields(V& v) {
        v.Int("BackColor", BackColor, plat::RGB(255, 255, 255));
        v.Font("Font", Font, 8, false, "MS Sans Serif");
        v.Int("LineColor", LineColor, plat::RGB(192, 192, 192));
        v.Int("ClosedTransparent", ClosedTransparent, 0);
        v.Int("OpenTransparent", OpenTransparent, 0);
        v.Int("ClosedKeyColor", ClosedKeyColor, plat::RGB(255, 255, 255));
        v.Int("OpenKeyColor", OpenKeyColor, plat::RGB(255, 255, 255));
        v.Int("TransparentBack", TransparentBack, 0);
        v.Int("Option", OptionByte, 1);
        v.Int("BoxColor", BoxColor, plat::RGB(0, 0, 0));
        v.Int("BoxHollow", BoxHollow, 0);
        v.Int("BoxFillColor", BoxFillColor, plat::RGB(255, 255, 255));
        v.Int("ExtraIndent", ExtraIndent, 0);
        v.Int("ExtraHeight", ExtraHeight, 2);
        v.Text("ClosedBitmapFile", ClosedBitmapFile, "");
        v.Text("OpenBitmapFile", OpenBitmapFile, "");
        v.Block([this](TFile& f, bool reading) { BitmapBlock(f, reading); });
        v.Int("TextGap", StoredTextGap, 4);
        v.Raw("Reserved", Reserved);
    }

    plat::COLORREF BackColor = plat::RGB(255, 255, 255);
    plat::TFontObject FontObject;
    std::unique_ptr<plat::COLORREF> Brush;
    plat::COLORREF LineColor = plat::RGB(192, 192, 192);
    TFontData Font{};
    std::unique_ptr<plat::TDib> ClosedBitmap, OpenBitmap;
    uint8_t ClosedTransparent = 0, OpenTransparent = 0;
    plat::COLORREF ClosedKeyColor = plat::RGB(255, 255, 255), OpenKeyColor = plat::RGB(255, 255, 255);
    uint8_t TransparentBack = 0;
    uint8_t OptionByte = 1;
    uint8_t BoxHollow = 0;
    plat::COLORREF BoxColor = plat::RGB(0, 0, 0);
    plat::COLORREF BoxFillColor = plat::RGB(255, 255, 255);
    int16_t ExtraIndent = 0;
    int16_t ExtraHeight = 2;
    std::string ClosedBitmapFile, OpenBitmapFile;
    uint8_t Reserved[30] = {};
    int16_t TextGap = 4;
    int16_t StoredTextGap = 4;  // as on file, written back unchanged

private:
    void ReadBitmap(TFile& file, std::unique_ptr<plat::TDib>& bitmap);
    void BitmapBlock(TFile& file, bool reading);
};

TData* CreateTreeListItemData();
