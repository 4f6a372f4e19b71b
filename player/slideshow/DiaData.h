#pragma once
// Object kind 16 ("Diafenster"): the slide window's record. It holds the
// window's own settings and the show settings (TDiaOption) with the ordered
// pictures of the show.
#include <QFont>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Background.h"
#include "core/Data.h"
#include "gdi/FontObject.h"
#include "gdi/WinTypes.h"

enum : uint32_t {
    IDS_DIA_OBJECT_NAME = 1067,
    IDS_DIA_HEADER = 2157,
    IDS_DIA_FOOTER = 2158,
};
inline constexpr uint32_t kDiaOptionMagic = 0x024DD1DD;
// Data flags of a slide window.
enum : int32_t { kDiaSubfolders = 0x1, kDiaViewerOnDblClk = 0x2, kDiaViewerFullScreen = 0x8 };
inline constexpr int32_t kDiaDefaultFlags = kDiaSubfolders | kDiaViewerOnDblClk | kDiaViewerFullScreen;
// Key codes of the show: 0..9 F1..F10, then these.
enum : int16_t { kDiaKeyEscape = 10, kDiaKeyEnter = 11, kDiaKeyLeftButton = 12, kDiaKeyRightButton = 13,
                 kDiaNoKey = 100 };

// The module-wide cell size of every slide list; 96 × 96 at start, the last
// record read sets it.
plat::TSize& DiaThumbSize();

// Font record of a caption: Arial in white at pointSize tenths of a point.
TFontData DiaDefaultFont(int32_t height, int32_t pointSize);
// The font a record makes: its height is -|PointSize| / 10.
QFont DiaFontFromRecord(const TFontData& record);
// The same as a record's font object, made when first drawn.
void MakeDiaFont(plat::TFontObject& font, const TFontData& record);
int32_t DiaFontHeight(const TFontData& record);

struct TDiaFileInfo {
    TDiaFileInfo();
    explicit TDiaFileInfo(std::string path) : TDiaFileInfo() { Path = std::move(path); }
    bool Read(TFile& file);
    void Write(TFile& file) const;

    std::string Path;
    std::string Sound;
    int16_t SoundOn = 0;
    std::string HeaderText;
    std::string FooterText;
    TFontData HeaderFont;
    TFontData FooterFont;
    int16_t HeaderAlign = 1;
    int16_t FooterAlign = 1;
};

class TDiaOption {
public:
    TDiaOption();
    TDiaOption(const TDiaOption& o) { Assign(o); }
    TDiaOption& operator=(const TDiaOption& o) { return Assign(o); }

    // False without the magic (nothing else consumed) or when the file ends early.
    bool Read(TFile& file);
    void Write(TFile& file) const;
    TDiaOption& Assign(const TDiaOption& o);
    void RebuildFonts();

    // Index of the entry with that path (case ignored), or -1.
    int Find(const std::string& path) const;

    std::vector<std::unique_ptr<TDiaFileInfo>> Pictures;
    TBackground Background;
    int16_t Endless = 1;
    int16_t Transition = 0;
    uint32_t TransitionTime = 2000;
    uint32_t PageTime = 10000;
    int16_t PcdResolution = 3;
    int16_t PcdColorDepth = 2;
    int16_t BackgroundSoundOn = 0;
    std::string BackgroundSound;
    std::string HeaderText;
    std::string FooterText;
    TFontData HeaderFont;
    TFontData FooterFont;
    int16_t HeaderAlign = 1;
    int16_t FooterAlign = 1;
    int16_t NextKey = kDiaKeyLeftButton;
    int16_t PrevKey = kDiaKeyRightButton;
    int16_t CancelKey = kDiaKeyEscape;
    uint8_t Reserved[32] = {};
    plat::TFontObject HeaderTFont;
    plat::TFontObject FooterTFont;
};

class TDiaWindowData : public TData {
public:
    TDiaWindowData();
    ~TDiaWindowData() override;
    TData& SetDefaults() override;
    void FreeResources() override;
    void LoadResources() override;
    TData& Assign(const TData* other) override;
    void Read(TFile& file) override;
    void Write(TFile& file) override;

    TDiaOption Options;
    std::string ThumbFolder;
    std::string PictureFolder;
    plat::COLORREF SelectionColor = plat::RGB(255, 0, 0);
    std::string ThumbExtension = "bmp";
    plat::COLORREF ViewerColor = 0;
    // Brush of the list background (built from ListColor; not stored).
    std::optional<plat::COLORREF> ListBrush;
    plat::COLORREF ListColor = plat::RGB(192, 192, 192);
    uint8_t Reserved[32] = {};
};

TData* CreateDiaWindowData();
// A path through the current book's media path resolver; a folder that is not
// found there is looked for beside the runtime file.
void DiaResolvePath(std::string& path);
// The kind's texts (1067, 2157, 2158, the dialogs' texts).
void RegisterDiaStrings();
