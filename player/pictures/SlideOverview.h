#pragma once
// Object kind 13: a slide-collection symbol whose double click opens a grid of
// the numbered, framed thumbnails of a bitmap container (TOverViewWindow).
#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Data.h"
#include "core/RecordFields.h"
#include "core/DrawInfo.h"
#include "core/ObjectElement.h"
#include "dib/Dib.h"

enum : uint32_t { IDS_BMPCONT_OBJECT_NAME = 1064 };
// Bitmap resources: the symbol and the slide frames "DIANORMAL_1" .. "_20".
enum : int { IDB_BMP_CONT_SYMBOL = 13100 };
inline int DiaNormalId(int n) { return IDB_BMP_CONT_SYMBOL + n; }
inline constexpr uint32_t kBmpItemSignature = 0x006874C5;
enum : uint32_t { kContViewerOnDblClk = 0x1, kContShowNames = 0x2 };
// TData flags of the slide-overview record.
enum : int32_t { kContShowSymbol = 0x0001, kContFileFlag = 0x1000 };
inline constexpr int kOverviewCell = 125;

// The pictures, drawn by our code (8 bits per pixel).
QImage DrawBmpContSymbol();                 // 40 × 41
QImage DrawDiaFrame(int n);                 // 120 × 120; odd landscape, even portrait
void RegisterSlideBitmaps();

struct TBmpItem {
    std::string FileName;
    plat::HGlobal Thumb;  // packed DIB, may be absent
};

class TBmpContainer {
public:
    std::vector<TBmpItem> Items;
    uint16_t FrameStyle = 0;
    uint32_t SelColor = 0x0000FFFF;
    uint32_t Flags = kContViewerOnDblClk | kContShowNames;

    // Empties the container, then reads version 1 files; names pass the resolver when given.
    bool Read(TFile& file, bool resolvePaths = true);
    bool Write(TFile& file) const;
    // Header fields only (version, flags, colour, style).
    bool ReadHeader(const std::string& fileName);
    bool WriteHeader(const std::string& fileName) const;
    void Add(const std::string& fileName, plat::HGlobal thumb);
    void Clear() { Items.clear(); }
};

// The frame pair, number colour and number places of one frame style.
struct TDiaBitmap {
    explicit TDiaBitmap(int style);
    QImage Landscape, Portrait;
    int LandscapeId = 0, PortraitId = 0;
    plat::COLORREF NumberColor = 0;
    plat::TPoint LandscapeNumber{}, PortraitNumber{};
    bool GreyPlate = false;
};

class TOverViewWindow : public QAbstractScrollArea {
public:
    // Takes the container over: each overview keeps its own slides.
    TOverViewWindow(QWidget* parent, std::unique_ptr<TBmpContainer> container, bool emptyOnClose);
    ~TOverViewWindow() override;

    bool HasSelection() const { return Selected >= 0; }
    // The slide under a viewport point, or -1.
    int HitTest(plat::TPoint p) const;
    void Grid(int clientWidth, int& columns, int& rows) const;
    // The grid drawn into an image of the viewport's size (what paint shows).
    QImage Render();
    TBmpContainer* Container() const { return container_.get(); }
    static std::vector<TOverViewWindow*>& Live();

    int Selected = -1;
    // Brought to the top when the overview goes; a page window that went first is left alone.
    QPointer<QWidget> MainWindow;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void UpdateRanges();
    void RepaintCell(int column, int row);
    std::unique_ptr<TBmpContainer> container_;
    bool emptyOnClose_;
    uint16_t itemCount_;
};

class TBmpContData : public TData {
public:
    TBmpContData();
    TData& SetDefaults() override;
    TData& Assign(const TData* other) override;
    void Read(TFile& file) override;
    void Write(TFile& file) override;

    // The stored fields in file order (core/RecordFields.h).
    template <class V>
    void Fields(V& v) {
        v.Text("FileName", FileName, "");
        v.Raw("Reserved", Reserved);
    }

    std::string FileName;
    uint8_t Reserved[32] = {};
};

class TBmpContObject : public TObjectElement {
public:
    TBmpContObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    void LButtonDblClk(uint32_t keys, TPoint p) override;
    void Paint(const TObjectDrawInfo& info) override;
    void SetContent(const std::string& path) override;
    int GetFileCount() override { return 1; }
    bool GetFile(int index, bool& flag, std::string& path) override;
    bool GetFileRange(int index, std::string& path, int32_t& first, int32_t& last) override;

    TBmpContData* GetData() const { return dynamic_cast<TBmpContData*>(Data.get()); }
    // Loads the container and opens its overview; the overview window, or null.
    TOverViewWindow* OpenSlideOverview();
};

TData* CreateBmpContData();
TObjectElement* CreateBmpContObject(TObjectWindow* page, TObjectInfo& info, TData* data);
// The texts and pictures of kind 13; PictureKindLibrary registers them.
void RegisterSlideOverviewAssets();
