#pragma once
// The tree window: a list of our own with owner-drawn items of variable height
// (drawn into its back buffer) that holds exactly the visible nodes of a tree
// model, in pre-order, and draws indentation, connectors, expand boxes,
// folder pictures and texts; expanding and collapsing insert and delete items.
#include <QFont>
#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "TreeListData.h"
#include "TreeModel.h"
#include "gdi/Gdi.h"

class QScrollBar;

// The list control under the tree: items with item data and heights,
// insertion at an index, deletion, top, selection and caret indices, item
// rectangles and a horizontal extent. Selection by program sends nothing.
class TOwnerDrawList : public plat::TBufferedWidget {
public:
    explicit TOwnerDrawList(QWidget* parent);
    ~TOwnerDrawList() override;

    int ItemCount() const { return int(items_.size()); }
    // The index where the item landed (the end for a position past it).
    int InsertItem(int position, uintptr_t data);
    // Items in list order at position in one step, each measured once and the
    // bars set once; the selection and caret indices as the caller worked them out.
    void PlaceItems(int position, const std::vector<uintptr_t>& data, int selected, int caret);
    void DeleteItem(int index);
    // As DeleteItem at index count times, in one step.
    void DeleteItems(int index, int count);
    void ClearItems();
    uintptr_t ItemData(int index) const;
    int ItemHeight(int index) const;
    int TopIndex() const { return top_; }
    void SetTopIndex(int index);
    int SelectedIndex() const { return selected_; }
    void SetSelectedIndex(int index);
    int CaretIndex() const { return caret_; }
    // Window coordinates; empty outside the list.
    plat::TRect ItemRect(int index) const;
    int IndexAt(QPoint p) const;
    int HorizontalExtent() const { return extent_; }
    void SetHorizontalExtent(int width);
    int HorizontalPosition() const;
    void SetRedraw(bool on);
    // Which bars may show when the items overflow the window.
    void SetScrollBarsAllowed(bool horizontal, bool vertical);
    bool VerticalBarShown() const;
    bool HorizontalBarShown() const;
    // Draws every visible item into the back buffer now.
    void PaintAll();
    plat::COLORREF BackgroundColor = plat::RGB(255, 255, 255);

protected:
    // Height of a new item (the list asks once per inserted item).
    virtual int MeasureItem(int index) = 0;
    virtual void DrawItem(plat::TDC& dc, int index, const plat::TRect& rc, bool selected, bool focused) = 0;
    // Background of the client area before the items; false: fill with BackgroundColor.
    virtual bool EraseBackground(plat::TDC& dc) { (void)dc; return false; }
    // The user changed the selection.
    virtual void SelectionChanged() {}
    virtual void DoubleClicked() {}

    // Default handling of the list: the click selects, arrows move the selection.
    void DefaultLButtonDown(QPoint p);
    void DefaultKeyDown(int qtKey);

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    virtual void Scrolled() {}

private:
    struct TItem {
        uintptr_t Data;
        int Height;
    };
    void UpdateScrollBars();
    void RenderItems();
    int ClientHeight() const;
    int ClientWidth() const;
    void EnsureVisible(int index);
    void ChangeSelectionByUser(int index);

    std::vector<TItem> items_;
    int top_ = 0;
    int selected_ = -1;
    int caret_ = 0;
    int extent_ = 0;
    bool redraw_ = true;
    bool allowHorizontal_ = false;
    bool allowVertical_ = true;
    QScrollBar* vbar_ = nullptr;
    QScrollBar* hbar_ = nullptr;
};

class TUserTreeWindow : public TOwnerDrawList {
public:
    TUserTreeWindow(QWidget* parent, TTreeListItemData* data, int id, int x, int y, int w, int h);
    ~TUserTreeWindow() override;

    TTreeListItemData* Data() const { return data_; }
    void SetTreeData(TTreeListItemData* data);
    TUserTreeLink* Root() const { return root_; }
    // Deletes the whole model and starts a new, empty one.
    void ResetModel();

    virtual void UpdateBitmapWidth();
    virtual const plat::TDib* GetClosedBitmap(TUserTreeLink* link, plat::COLORREF& key, bool& transparent,
                                              TFontData& font);
    virtual const plat::TDib* GetOpenBitmap(TUserTreeLink* link, plat::COLORREF& key, bool& transparent,
                                            TFontData& font);
    virtual void CaptureBackground();

    int GetIndent() const;
    TUserTreeLink* GetNodeAt(int index) const;
    int FindListIndex(const TUserTreeLink* link) const;
    void InsertVisible(TUserTreeLink* link, int depth, int position);
    void RebuildList();
    void Expand(TUserTreeLink* link, int index);
    void Collapse(TUserTreeLink* link, int index);
    void SelectNode(TUserTreeLink* link);
    void UpdateHorizontalExtent();
    plat::TSize MeasureNode(TUserTreeLink* link, int columnWidth, int bitmapHeight, const QFont* font) const;
    bool HitExpandBox(QPoint p) const;
    void CountTopLevel(TUserTreeLink* link, int& counter) const;
    void CountNodes(TUserTreeLink* link, int& counter) const;
    void SetIndent(int n);
    TUserTreeNode GetSelectedNode() const;
    // The window style word (the child-window bit always added).
    void SetStyle(uint32_t style) { Style = style | kChildStyle; }
    uint32_t HasStyle(uint32_t mask) const { return Style & mask; }
    static constexpr uint32_t kChildStyle = 0x40000000;
    uint32_t Style = kChildStyle;
    // One owner-draw action on the item at index into dc.
    void PaintItem(plat::TDC& dc, int index, const plat::TRect& rc, bool selected, bool focused);

    int BitmapWidth = 0;
    int MinIndent = 10;
    bool BackgroundStale = true;
    bool FirstDraw = true;
    std::unique_ptr<QImage> Background;
    TFontData CurrentFontData{};
    QFont CurrentFont;

    // Input handlers (the object's own handlers call these first).
    virtual void EvLButtonDown(QPoint p);
    virtual void EvKeyDown(int qtKey);
    virtual void EvChar(int ch);
    virtual void EvDblClk();
    // The user selected an item.
    virtual void EvSelChange() {}

protected:
    int MeasureItem(int index) override;
    void DrawItem(plat::TDC& dc, int index, const plat::TRect& rc, bool selected, bool focused) override;
    bool EraseBackground(plat::TDC& dc) override;
    void SelectionChanged() override { EvSelChange(); }
    void DoubleClicked() override { EvDblClk(); }
    void Scrolled() override;

    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void LookUpBitmaps(TUserTreeLink* link, const plat::TDib*& closed, plat::COLORREF& closedKey,
                       bool& closedTransparent, const plat::TDib*& open, plat::COLORREF& openKey,
                       bool& openTransparent);
    void ToggleLink(TUserTreeLink* link, int index);
    // The pictures of one node with their key colours.
    struct NodePictures {
        const plat::TDib* closed = nullptr;
        const plat::TDib* open = nullptr;
        plat::COLORREF closedKey = 0, openKey = 0;
        bool closedTransparent = false, openTransparent = false;
    };
    // Pictures, text and selection marks of the item at rc (PaintItem's last step).
    void DrawNodeContent(plat::TDC& t, TUserTreeLink* link, const NodePictures& pics, const plat::TRect& rc,
                         int bitmapHeight, bool selected, bool focused);

    TTreeListItemData* data_;
    TUserTreeLink* root_ = nullptr;
    // The font record CurrentFont was last made from.
    std::optional<plat::LOGFONT> fontMadeFrom_;
};

// A picture drawn at its own size, with its key colour transparent when asked.
void DrawTreeBitmap(plat::TDC& dc, const plat::TDib& dib, int x, int y, bool transparent, plat::COLORREF key);
