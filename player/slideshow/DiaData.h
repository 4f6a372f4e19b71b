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
#include "foundation/FontData.h"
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

// The default caption fonts (DiaDefaultFont) of headers and footers.
const TFontData& DiaHeaderFont();
const TFontData& DiaFooterFont();

struct TDiaFileInfo {
    TDiaFileInfo();
    explicit TDiaFileInfo(std::string path) : TDiaFileInfo() { Path = std::move(path); }
    bool Read(TFile& file);
    void Write(TFile& file) const;
    // The stored fields in file order (core/RecordFields.h).
    template <class V>
    void Fields(V& v) {
        v.Text("Path", Path, "");
        v.Text("Sound", Sound, "");
        v.Int("SoundOn", SoundOn, 0);
        v.Text("HeaderText", HeaderText, "");
        v.Text("FooterText", FooterText, "");
        v.FontRecord("HeaderFont", HeaderFont, DiaHeaderFont);
        v.FontRecord("FooterFont", FooterFont, DiaFooterFont);
        v.Int("HeaderAlign", HeaderAlign, 1);
        v.Int("FooterAlign", FooterAlign, 1);
    }
    // Fewest bytes of an entry on file (empty texts).
    static constexpr int64_t kMinBytes = 2 * 4 + 2 + 2 * int64_t(kFontRecordMinSize) + 4;

    std::string Path;
    std::string Sound;
    // The listed members take their defaults from Fields alone.
    int16_t SoundOn = 0;
    std::string HeaderText;
    std::string FooterText;
    TFontData HeaderFont;
    TFontData FooterFont;
    int16_t HeaderAlign = 0;
    int16_t FooterAlign = 0;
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
    // The stored fields in file order, after the magic that marks them;
    // false when the magic or a picture entry cannot be read.
    template <class V>
    bool Fields(V& v) {
        if (!v.Magic(kDiaOptionMagic) || !v.Records("Pictures", Pictures, TDiaFileInfo::kMinBytes)) return false;
        v.Record("Background", Background);
        v.Int("Endless", Endless, 1);
        v.Int("Transition", Transition, 0);
        v.Int("TransitionTime", TransitionTime, 2000);
        v.Int("PageTime", PageTime, 10000);
        v.Int("PcdResolution", PcdResolution, 3);
        v.Int("PcdColorDepth", PcdColorDepth, 2);
        v.Int("BackgroundSoundOn", BackgroundSoundOn, 0);
        v.Text("BackgroundSound", BackgroundSound, "");
        v.Text("HeaderText", HeaderText, kDefaultHeader);
        v.Text("FooterText", FooterText, "");
        v.FontRecord("HeaderFont", HeaderFont, DiaHeaderFont);
        v.FontRecord("FooterFont", FooterFont, DiaFooterFont);
        v.Int("HeaderAlign", HeaderAlign, 1);
        v.Int("FooterAlign", FooterAlign, 1);
        v.Int("NextKey", NextKey, kDiaKeyLeftButton);
        v.Int("PrevKey", PrevKey, kDiaKeyRightButton);
        v.Int("CancelKey", CancelKey, kDiaKeyEscape);
        // A window's keys join the show's: its own reserved bytes keep "Reserved".
        v.Raw("ShowReserved", Reserved);
        return true;
    }
    static constexpr const char* kDefaultHeader = "Diashow Modul Version 1.0";

    // The listed members take their defaults from Fields alone.
    std::vector<std::unique_ptr<TDiaFileInfo>> Pictures;
    TBackground Background;
    int16_t Endless = 0;
    int16_t Transition = 0;
    uint32_t TransitionTime = 0;
    uint32_t PageTime = 0;
    int16_t PcdResolution = 0;
    int16_t PcdColorDepth = 0;
    int16_t BackgroundSoundOn = 0;
    std::string BackgroundSound;
    std::string HeaderText;
    std::string FooterText;
    TFontData HeaderFont;
    TFontData FooterFont;
    int16_t HeaderAlign = 0;
    int16_t FooterAlign = 0;
    int16_t NextKey = 0;
    int16_t PrevKey = 0;
    int16_t CancelKey = 0;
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
    // The show settings (their keys at this level), then the window's own
    // fields; false when the show settings cannot be read.
    template <class V>
    bool Fields(V& v) {
        if (!Options.Fields(v)) return false;
        OwnFields(v);
        return true;
    }
    // The window's own fields (SetDefaults resets these and keeps the show's).
    template <class V>
    void OwnFields(V& v) {
        v.Text("PictureFolder", PictureFolder, "");
        v.Text("ThumbFolder", ThumbFolder, "");
        v.Text("ThumbExtension", ThumbExtension, "bmp");
        v.Int("ThumbWidth", Thumb.cx, 96);
        v.Int("ThumbHeight", Thumb.cy, 96);
        v.Int("ListColor", ListColor, plat::RGB(192, 192, 192));
        v.Int("SelectionColor", SelectionColor, plat::RGB(255, 0, 0));
        v.Int("ViewerColor", ViewerColor, 0);
        v.Raw("Reserved", Reserved);
    }

    TDiaOption Options;
    // The cell size stored with the record: written from the module-wide
    // DiaThumbSize(), which a record read sets.
    plat::TSize Thumb{96, 96};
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
