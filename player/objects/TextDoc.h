#pragma once
// Object kinds 8 (document in a window of its own, plain or rich text) and 15
// (rich text drawn straight onto the page), and their shared data record.
#include <QFont>
#include <QImage>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>

#include "DocumentHost.h"
#include "RichText.h"
#include "controls/ScrollBarFields.h"
#include "core/Data.h"
#include "core/RecordFields.h"
#include "core/DrawInfo.h"
#include "core/FileIO.h"
#include "core/ObjectElement.h"
#include "controls/BitmapScrollBar.h"
#include "gdi/FontObject.h"

class QPlainTextEdit;
class TTextDocInputFilter;
namespace plat { class TDC; }

// Data flags of the document records.
enum : int32_t {
    kDocWordWrap = 0x1,
    kDocVScroll = 0x2,
    kDocHScroll = 0x4,
    kDocHasScrollSettings = 0x40,
    kDocExplicitMode = 0x80,
    kDocRichText = 0x100,
    kDocLinks = 0x200,
    kDocSingleClick = 0x400,
    kDocFileBased = 0x1000,
};
// Plain documents show at most this many bytes of their file.
inline constexpr int kPlainTextLimit = 32766;

class TTextDocData : public TData {
public:
    TTextDocData();
    ~TTextDocData() override;
    TData& SetDefaults() override;
    void FreeResources() override;
    void LoadResources() override;
    TData& Assign(const TData* other) override;
    void Read(TFile& file) override;
    void Write(TFile& file) override;

    // Loads a plain file's text (not for RTF names or inline RTF).
    bool LoadTextFile();

    // The stored fields in file order (core/RecordFields.h). The text is
    // stored unless the document is file-based; old records are converted
    // when read (TextBlock).
    template <class V>
    void Fields(V& v) {
        v.Int("BackColor", BackColor, plat::RGB(192, 192, 192));
        v.Font("Font", FontData, 17, false, "Arial");
        v.Text("FileName", FileName, "");
        v.Int("Transparent", Transparent, 0);
        v.Int("Margin", Margin, 0);
        v.Raw("Reserved", Reserved);
        v.TextWith("Text", Text, "", [this](TFile& f, bool reading) { TextBlock(f, reading); });
        if (v.Stored(Flags & kDocHasScrollSettings)) {
            TScrollBarSettings bar{ScrollBarTemplate};
            v.Record("ScrollBar", bar);
        }
    }

    std::unique_ptr<plat::COLORREF> BackBrush;
    plat::TFontObject Font;
    plat::COLORREF BackColor = plat::RGB(192, 192, 192);
    std::string Text;
    std::string FileName;
    TFontData FontData;
    uint8_t Transparent = 0;
    int16_t Margin = 0;
    uint8_t Reserved[13] = {};
    TBitmapScrollBar ScrollBarTemplate;
    bool Converted = false;  // an old record marked file-based when read

private:
    void TextBlock(TFile& file, bool reading);
    int64_t readStart_ = 0;  // where the record being read began
};

class TTextDocObject : public TObjectElement, public TDocLinkOwner {
public:
    TTextDocObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    ~TTextDocObject() override;

    QWidget* ChildWidget() const override;
    void SetData(TData* d) override;
    void Show(bool update, bool force) override;
    void Hide(bool erase, bool update) override;
    void SetContent(const std::string& content) override;
    int GetFileCount() override { return 1; }
    bool GetFile(int index, bool& fileBased, std::string& path) override;
    bool GetFileRange(int index, std::string& text, int32_t& from, int32_t& to) override;
    bool SetupWindow();

    TTextDocData* GetData() const;
    bool IsRichText() const;
    void ApplyData();
    void FitRichChild();
    // Drops the rich child once the event being handled is done with it.
    void DiscardRichChild();
    void RunLinkCommand(const TFindBookM& link) { RunDocLinkCommand(*this, link); }
    std::string CurrentFileName() const override;
    QWidget* MessageOwner() const override;

    QPlainTextEdit* Edit() const { return edit_.get(); }
    std::unique_ptr<THighEditChildWindow> RichChild;
    std::string DisplayName;

private:
    std::unique_ptr<QPlainTextEdit> edit_;
    std::unique_ptr<TTextDocInputFilter> inputFilter_;
};

class TTranspTextDocObject : public TObjectElement, public TScrollAble, public TDocLinkOwner {
public:
    TTranspTextDocObject(TObjectWindow* page, const TObjectInfo& info, TData* data);
    ~TTranspTextDocObject() override;

    void SetData(TData* d) override;
    void SetContent(const std::string& content) override;
    void LButtonDown(uint32_t keys, plat::TPoint p) override { ScrollBar.MouseDown(keys, p); }
    void LButtonUp(uint32_t keys, plat::TPoint p) override { ScrollBar.MouseUp(keys, p); }
    void LButtonDblClk(uint32_t keys, plat::TPoint p) override { ScrollBar.MouseDown(keys, p); }
    void MouseMove(uint32_t keys, plat::TPoint p) override { ScrollBar.MouseMove(keys, p); }
    bool HoldsMouse() const override { return ScrollBar.HoldsMouse(); }
    void KeyDown(int key, int repeat, uint32_t flags) override {
        ScrollBar.KeyDown(uint32_t(key), uint32_t(repeat), flags);
    }
    void Timer(int id) override { ScrollBar.Timer(uint32_t(id)); }
    void KillFocus(QWidget*) override { ScrollBar.MouseUp(0, {0, 0}); }
    void Paint(const TObjectDrawInfo& info) override;
    int GetFileCount() override { return 1; }
    bool GetFile(int index, bool& fileBased, std::string& path) override;
    bool GetFileRange(int index, std::string& text, int32_t& from, int32_t& to) override;
    bool IsTransparent() override { return true; }

    void Scroll(int code, int previousPosition, TBitmapScrollBar& bar) override;
    void PlaceScrollBar(plat::TPoint& origin) override;

    TTextDocData* GetData() const;
    void RunLinkCommand(const TFindBookM& link) { RunDocLinkCommand(*this, link); }
    std::string CurrentFileName() const override;
    QWidget* MessageOwner() const override { return DocumentHost().PageWidget(PageWindow); }
    void CapturePage(const TObjectDrawInfo& info);
    void DrawRichText(plat::TDC& dc);
    bool NeedsScrollBar();
    void LayoutText();
    void RepaintText();
    void LoadDocument();
    // The bar's range from the lines counted so far; the rest are counted
    // between events, and the object is drawn again when all are.
    void FollowLineCount();

    bool PageCopyTaken = false;
    std::unique_ptr<QImage> PageCopy;
    std::unique_ptr<THighEditChildWindow> RichChild;
    int32_t FirstLine = 0;
    int32_t LineCount = 0;
    TBitmapScrollBar ScrollBar;
    std::string DisplayName;

private:
    void ApplySettings();  // steps of SetData after the base
    int Width() const { return Info.Geometry.Rect.Width(); }
    int Height() const { return Info.Geometry.Rect.Height(); }
    int BarWidth() const;
    std::unique_ptr<TScrollOwner> scrollOwner_;
    std::unique_ptr<QImage> barBackground_;
    std::unique_ptr<QImage> barBuffer_;
    std::unique_ptr<QTimer> countTimer_;
};

// Factories of kinds 8 and 15.
TData* CreateTextDocData();
TObjectElement* CreateTextDocObject(TObjectWindow* page, TObjectInfo& info, TData* data);
TObjectElement* CreateTranspTextDocObject(TObjectWindow* page, TObjectInfo& info, TData* data);
