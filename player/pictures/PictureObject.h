#pragma once
// Object kind 1: one still picture on the page, embedded in the record or
// loaded from its file; natural size, stretched, stretched with its
// proportions kept, or with a key colour transparent.
#include <cstdint>
#include <memory>
#include <string>

#include "core/Data.h"
#include "core/RecordFields.h"
#include "core/DrawInfo.h"
#include "core/FileIO.h"
#include "core/ObjectElement.h"
#include "display/TransDib.h"
#include "dib/Dib.h"

enum : uint32_t { IDS_PICTURE_OBJECT_NAME = 1022 };

// Data flags of the picture record.
enum : int32_t {
    kPicViewerOnDblClick = 0x1,
    kPicViewerCoversScreen = 0x2,
    kPicPresenceByte = 0x4,
    kPicFromFile = 0x1000,
};
// Style flags the picture object reads.
enum : int32_t { kPicStretch = 0x80, kPicKeepAspect = 0x80000 };

class TPictureData : public TData {
public:
    TPictureData();
    ~TPictureData() override;
    TData& SetDefaults() override;
    void FreeResources() override;
    void LoadResources() override;
    TData& Assign(const TData* other) override;
    void Read(TFile& file) override;
    void Write(TFile& file) override;
    // Loads the picture from FileName with the record's Photo CD settings.
    bool LoadByName();

    // The stored fields in file order (core/RecordFields.h); a picture kept
    // in the book follows them (Read, Write).
    template <class V>
    void Fields(V& v) {
        v.Text("FileName", FileName, "");
        v.Int("Transparent", Transparent, 0);
        v.Int("KeyColor", KeyColor, 0);
        v.Int("ViewerColor", ViewerColor, 0);
        v.Int("PcdResolution", PcdResolution, 3);
        v.Int("PcdFormat", PcdFormat, 2);
        v.Raw("Reserved", Reserved);
    }

    std::unique_ptr<plat::TDib> Picture;
    std::string FileName;
    uint8_t Transparent = 0;
    plat::COLORREF KeyColor = 0;
    plat::COLORREF ViewerColor = 0;
    uint8_t PcdResolution = 3;
    uint8_t PcdFormat = 2;
    uint8_t Reserved[5] = {};
};

class TPicObject : public TObjectElement {
public:
    TPicObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    ~TPicObject() override;

    void LButtonDblClk(uint32_t keys, TPoint p) override;
    void Paint(const TObjectDrawInfo& info) override;
    void SetContent(const std::string& path) override;
    int GetFileCount() override { return 1; }
    bool GetFile(int index, bool& flag, std::string& path) override;
    bool GetFileRange(int index, std::string& path, int32_t& first, int32_t& last) override;
    bool IsTransparent() override;

    TPictureData* GetData() const { return dynamic_cast<TPictureData*>(Data.get()); }
    // Where the picture lands inside r: stretched, fitted and centred, or natural at the top-left.
    TRect TargetRect(const TRect& r) const;

    TTransDib Trans;

private:
    // The trace's "picture shown" line is written for the first paint of each picture.
    const plat::TDib* TracedPicture = nullptr;
    void TraceShown(const plat::TDib* pic);
};

TData* CreatePictureData();
// The texts of kind 1; PictureKindLibrary registers them.
void RegisterPictureStrings();
TObjectElement* CreatePicObject(TObjectWindow* page, TObjectInfo& info, TData* data);
