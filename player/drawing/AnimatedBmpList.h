#pragma once
// Bitmap-list animations ("ABP": frames stored as DIBs; "FLX": frame records
// followed by a FLIC stream) played over a snapshot of the page beneath them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dib/Dib.h"
#include "gdi/WinTypes.h"
#include "drawing/ComposeBudget.h"
#include "drawing/Flic.h"

class TFile;
namespace plat { class TDC; }

#pragma pack(push, 1)
struct TAnimatedBmpHeader {
    char Magic[4] = {'A', 'B', 'P', 0};
    uint8_t Byte4 = 1;
    uint8_t Byte5 = 0;
    int32_t LoopCount = -1;
    int16_t FrameCount = 0;
    uint8_t PaletteFlag = 0;
    int16_t Width = 0;
    int16_t Height = 0;
    uint32_t ColorCount = 0;
    uint8_t StorageType = 0;
    uint32_t Reserved = 0;
    uint32_t Background = 0xFFFFFF;
};
struct TAnimatedBmpFrameInfo {
    uint32_t KeyColor = 0;
    int32_t FrameWidth = 0, FrameHeight = 0;
    int32_t X = 0, Y = 0;
    int32_t Delay = 50;
    uint8_t Interlace = 0;
    uint8_t Transparent = 1;
    uint8_t Disposal = 3;
    uint8_t UserInput = 0;
    uint8_t LocalTable = 1;
    uint32_t ColorCount = 0;
    uint8_t Reserved1[32] = {};
    uint8_t Reserved2[7] = {};
};
#pragma pack(pop)
static_assert(sizeof(TAnimatedBmpHeader) == 30);
static_assert(sizeof(TAnimatedBmpFrameInfo) == 72);

// The window an animation belongs to: its client device context (a painter
// on its back buffer) and its scroll offset in pixels.
class TAnimWindow {
public:
    virtual ~TAnimWindow() = default;
    virtual std::unique_ptr<plat::TDC> ClientDC() = 0;
    virtual plat::TPoint ScrollOffset() { return {0, 0}; }
};

// Header and frame record encoders for the writers (little-endian as on file).
bool WriteAnimHeader(TFile& file, const TAnimatedBmpHeader& h);
bool WriteAnimFrameInfo(TFile& file, const TAnimatedBmpFrameInfo& f);
// An ABP picture entry: length, "BM" header, the packed DIB.
bool WriteAnimPictureEntry(TFile& file, const plat::TDib& dib);

// Writing side: a whole ABP file (header, then each record with its picture
// entry) or FLX file (header, records, then an FLC stream of the pictures,
// which must be 256-colour pictures of the header's size).
struct TAnimFrameOut {
    TAnimatedBmpFrameInfo Info;
    const plat::TDib* Picture = nullptr;
};
bool WriteAbpFile(TFile& file, TAnimatedBmpHeader header, const std::vector<TAnimFrameOut>& frames);
bool WriteFlxFile(TFile& file, TAnimatedBmpHeader header, const std::vector<TAnimFrameOut>& frames, uint32_t speed);

class TAnimatedBmpNode;

// Where the pictures of frames the list does not hold come from (a GIF's images
// past the budget are decoded from the file again when shown).
class TFrameSource {
public:
    virtual ~TFrameSource() = default;
    virtual std::unique_ptr<plat::TDib> Picture(const TAnimatedBmpNode& node) = 0;
};

class TAnimatedBmpNode {
public:
    TAnimatedBmpNode(std::unique_ptr<plat::TDib> dib, const TAnimatedBmpFrameInfo& info, TAnimWindow* window,
                     plat::TPoint pos, plat::TRect area, TChargedBitmap* savedBackground);
    virtual ~TAnimatedBmpNode();
    // Deletes the picture and gives back what it was charged.
    void DropDib();

    // origin: the page point at the DC's (0, 0); a client DC of the window
    // (dc null) stands at the window's scroll offset. keep: the composed bitmap
    // is charged as a kept frame. What was short when no bitmap could be had
    // (the DIB then stays).
    TComposeShortage Render(plat::TDC* dc, bool deleteDib, plat::TPoint origin = {0, 0}, bool keep = false);
    void Draw(plat::TDC& dc);
    bool DrawAt(plat::TDC& dc, plat::TPoint p);

    std::string Name;
    TChargedBitmap Composed;
    TChargedBitmap* SavedBackground;
    TAnimWindow* Window;
    plat::TPoint Position;  // page coordinates
    std::unique_ptr<plat::TDib> Dib;
    plat::TDib* BorrowedDib = nullptr;  // a reader's frame lent for one render
    bool Rendered = false;
    TAnimatedBmpFrameInfo Info;
    plat::TRect Area;
    // Bytes of the budget the picture holds as a kept frame's (a GIF import's).
    size_t DibCharge = 0;
    // The list's source gives the picture, from this position.
    bool FromSource = false;
    int64_t SourcePos = -1;
};

class TAnimatedBmpList {
public:
    TAnimatedBmpList(TAnimWindow* window, const std::string& fileName, plat::TPoint pos, bool preload);
    TAnimatedBmpList(TAnimWindow* window, TFile& file, plat::TPoint pos, bool preload);
    // An empty list (frames added by AddFrame, as a GIF import does).
    TAnimatedBmpList(TAnimWindow* window, plat::TPoint pos);
    virtual ~TAnimatedBmpList();
    TAnimatedBmpList(const TAnimatedBmpList&) = delete;
    TAnimatedBmpList& operator=(const TAnimatedBmpList&) = delete;

    bool ReadHeader(TFile& file);
    bool ReadFrames(TFile& file, bool preload);
    void AddFrame(std::unique_ptr<plat::TDib> dib, const TAnimatedBmpFrameInfo& info);
    // origin: the page point at the DC's (0, 0) (without a DC, the window's scroll offset).
    // An ABP list keeps its frames composed while the budget allows (ComposeBudget.h);
    // the others are composed one at a time when they are shown.
    void Prepare(plat::TDC* dc, bool force, plat::TPoint origin = {0, 0});
    const plat::TDib* RenderFrame(plat::TDC* dc, int index, plat::TPoint origin = {0, 0});
    // At the node's page position less the window's current scroll offset.
    void ShowFrame(int index);
    // False when nothing was drawn (Shortage tells when memory was short).
    bool DrawFrameAt(plat::TDC& dc, int index, plat::TPoint p);
    void DrawFrame(plat::TDC& dc, int index);
    void DrawFirstFrame(plat::TDC& dc) { DrawFrame(dc, 0); }
    const TAnimatedBmpFrameInfo* GetFrameInfo(int index) const;
    const plat::TDib* GetFrameDib(int index);

    int NodeCount() const { return int(Nodes.size()); }
    bool IsFlx() const { return Header.StorageType == 1 && std::string(Header.Magic) == "FLX"; }
    bool AnyTransparent() const;
    // Whether the two bitmaps of the area that showing a frame needs fit the budget at all.
    bool AreaFitsBudget(QImage::Format format = QImage::Format_RGB32) const;
    // Another budget than the player's, before anything is composed or imported.
    void SetBudget(TComposeBudget* budget);
    TComposeBudget* Budget() const { return SavedBackground.Budget(); }

    TAnimatedBmpHeader Header;
    TAnimatedBmpFrameInfo Record;
    std::vector<std::unique_ptr<TAnimatedBmpNode>> Nodes;
    plat::TRect Area{};
    TChargedBitmap SavedBackground;
    TAnimWindow* Window;
    plat::TPoint Position;  // top-left corner in page coordinates
    int32_t RunCount = 0;
    bool Prepared = false;
    // The frame composed for showing beyond the kept ones (-1: none), and the
    // last shortage that left a frame undrawn.
    int Transient = -1;
    TComposeShortage Shortage = TComposeShortage::None;
    // The list's own file stays open while the FLIC reader reads it.
    std::unique_ptr<TFile> FlxFile;
    std::unique_ptr<TFLX> Flic;
    // The pictures of the nodes that do not hold theirs.
    std::unique_ptr<TFrameSource> Source;

private:
    // An ABP frame beyond the kept ones, composed in place of the last one shown so.
    void ComposeShown(plat::TDC* dc, int index, plat::TPoint origin);
    void Note(TComposeShortage s) {
        if (s != TComposeShortage::None) Shortage = s;
    }
};

// The first frame of an ABP or FLX file (null when there is none); the header
// read is left in *header either way.
std::unique_ptr<plat::TDib> LoadAnimationFirstFrame(const std::string& fileName, TAnimatedBmpHeader* header);
std::unique_ptr<plat::TDib> ReadAnimationFirstFrame(TFile& file, TAnimatedBmpHeader* header);
