/*
 * Shows the linked tree as a scrolling list of rows with individual heights. The lower layer keeps
 * rows, selection, caret and scroll bars; the tree layer stores a link pointer in each row, adds
 * rows on Expand and removes them on Collapse. Painting runs from paintEvent through RenderItems
 * and DrawItem to PaintItem, which draws lines, box, pictures and text. Link levels are set while
 * rows are listed, and drawing and hit tests depend on them. Rows do not own their links, so the
 * list must be emptied before the links are deleted.
 */
#include "TreeWindow.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

#include "core/ObjectWindow.h"
#include "controls/DrawHelpers.h"
#include "sys/CloseSignals.h"
#include "text/QtText.h"

// ---- TOwnerDrawList ----

TOwnerDrawList::TOwnerDrawList(QWidget* parent) : plat::TBufferedWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    vbar_->hide();
    hbar_->hide();
    // The vertical bar counts items, not pixels: its value is the index of the top row. Code that
    // sets the bar itself blocks its signals, so this runs for scrolling by the user and by the
    // wheel.
    QObject::connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) {
        // The bar's range can reach ItemCount() when the last row alone is taller than the window,
        // hence the clamp to a real row.
        top_ = std::clamp(v, 0, std::max(0, ItemCount() - 1));
        Scrolled();
        update();
    });
    // The horizontal bar counts pixels, and HorizontalPosition reads its value when needed, so no
    // copy is kept.
    QObject::connect(hbar_, &QScrollBar::valueChanged, this, [this](int) {
        Scrolled();
        update();
    });
}

TOwnerDrawList::~TOwnerDrawList() = default;

int TOwnerDrawList::ClientHeight() const { return height() - (hbar_->isVisible() ? hbar_->height() : 0); }
int TOwnerDrawList::ClientWidth() const { return width() - (vbar_->isVisible() ? vbar_->width() : 0); }

// A position out of range appends. Selection and caret keep pointing at the same items, so both
// move down when the new row lands at or above them.
int TOwnerDrawList::InsertItem(int position, uintptr_t data) {
    if (position < 0 || position > ItemCount()) position = ItemCount();
    // The row goes in with a provisional height of 12, because MeasureItem looks the item up by
    // its index.
    items_.insert(items_.begin() + position, TItem{data, 12});
    if (selected_ >= position) ++selected_;
    // The count already includes the new row: the first row of an empty list leaves the caret at
    // 0.
    if (caret_ >= position && ItemCount() > 1) ++caret_;
    items_[size_t(position)].Height = std::max(1, MeasureItem(position));
    UpdateScrollBars();
    if (redraw_) update();
    return position;
}

// Inserts a block with a single move of the rows behind it. The caller passes the final selection
// and caret, already shifted for the new rows; they are not adjusted here.
void TOwnerDrawList::PlaceItems(int position, const std::vector<uintptr_t>& data, int selected, int caret) {
    if (data.empty()) return;
    if (position < 0 || position > ItemCount()) position = ItemCount();
    const size_t at = size_t(position);
    items_.insert(items_.begin() + position, data.size(), TItem{0, 12});
    for (size_t i = 0; i < data.size(); ++i) items_[at + i].Data = data[i];
    selected_ = selected;
    caret_ = caret;
    // A close asked for by a signal comes after the work on this thread:
    // the rest keep the default height rather than hold it up.
    for (size_t i = 0; i < data.size(); ++i) {
        // The test is made once in 256 rows, the first included. Rows not measured stay at 12, so
        // the list remains usable.
        if (i % 256 == 0 && plat::CloseAsked()) break;
        items_[at + i].Height = std::max(1, MeasureItem(int(at + i)));
    }
    UpdateScrollBars();
    if (redraw_) update();
}

// Removes a run, cut off at the end of the list. With index 2 and count 3, a selection at 3 is
// lost and one at 6 becomes 3; a caret at 4 falls back to 2 and one at 6 becomes 3.
void TOwnerDrawList::DeleteItems(int index, int count) {
    if (index < 0 || index >= ItemCount() || count <= 0) return;
    count = std::min(count, ItemCount() - index);
    items_.erase(items_.begin() + index, items_.begin() + index + count);
    if (selected_ >= index && selected_ < index + count) selected_ = -1;
    else if (selected_ >= index + count) selected_ -= count;
    if (caret_ > index) caret_ = std::max(index, caret_ - count);
    // ItemCount() is the new count here; an empty list gives 0 for caret and top row.
    caret_ = std::clamp(caret_, 0, std::max(0, ItemCount() - 1));
    top_ = std::clamp(top_, 0, std::max(0, ItemCount() - 1));
    UpdateScrollBars();
    if (redraw_) update();
}

void TOwnerDrawList::DeleteItem(int index) {
    if (index < 0 || index >= ItemCount()) return;
    items_.erase(items_.begin() + index);
    if (selected_ == index) selected_ = -1;
    else if (selected_ > index) --selected_;
    if (caret_ > index) --caret_;
    caret_ = std::clamp(caret_, 0, std::max(0, ItemCount() - 1));
    top_ = std::clamp(top_, 0, std::max(0, ItemCount() - 1));
    UpdateScrollBars();
    if (redraw_) update();
}

void TOwnerDrawList::ClearItems() {
    items_.clear();
    selected_ = -1;
    caret_ = 0;
    top_ = 0;
    UpdateScrollBars();
    if (redraw_) update();
}

uintptr_t TOwnerDrawList::ItemData(int index) const {
    return index >= 0 && index < ItemCount() ? items_[size_t(index)].Data : 0;
}

int TOwnerDrawList::ItemHeight(int index) const {
    return index >= 0 && index < ItemCount() ? items_[size_t(index)].Height : 0;
}

// The bar's signal is blocked, so a change made by code does not call Scrolled.
void TOwnerDrawList::SetTopIndex(int index) {
    top_ = std::clamp(index, 0, std::max(0, ItemCount() - 1));
    const QSignalBlocker block(vbar_);
    vbar_->setValue(top_);
    if (redraw_) update();
}

// An index out of range clears the selection but leaves the caret. SelectionChanged is not called
// from here, unlike in ChangeSelectionByUser.
void TOwnerDrawList::SetSelectedIndex(int index) {
    selected_ = index >= 0 && index < ItemCount() ? index : -1;
    if (selected_ >= 0) {
        caret_ = selected_;
        EnsureVisible(selected_);
    }
    if (redraw_) update();
}

// Rows above the top one have no place and give an empty rectangle; rows below the window still
// get theirs. With heights 12, 20 and 16 and top row 1, row 2 runs from 20 to 36.
plat::TRect TOwnerDrawList::ItemRect(int index) const {
    if (index < top_ || index >= ItemCount()) return {};
    int y = 0;
    for (int i = top_; i < index; ++i) y += items_[size_t(i)].Height;
    const int h = HorizontalPosition();
    // At least as wide as the client and moved left by the scroll: extent 500, client 300 and
    // position 50 give -50 to 450.
    return {-h, y, std::max(ClientWidth(), extent_) - h, y + items_[size_t(index)].Height};
}

int TOwnerDrawList::IndexAt(QPoint p) const {
    if (p.x() < 0 || p.x() >= ClientWidth() || p.y() < 0) return -1;
    int y = 0;
    for (int i = top_; i < ItemCount(); ++i) {
        y += items_[size_t(i)].Height;
        if (p.y() < y) return i;
    }
    // The point is below the last row.
    return -1;
}

void TOwnerDrawList::SetHorizontalExtent(int width) {
    extent_ = std::max(0, width);
    UpdateScrollBars();
    if (redraw_) update();
}

// A hidden bar may still hold an old value, which must not shift the rows.
int TOwnerDrawList::HorizontalPosition() const { return hbar_->isVisible() ? hbar_->value() : 0; }

// Switching off stops the drawing only; rows, selection and scroll ranges are still kept up to
// date. Switching on brings the bars and the picture up to date in one go.
void TOwnerDrawList::SetRedraw(bool on) {
    redraw_ = on;
    if (on) {
        UpdateScrollBars();
        update();
    }
}

void TOwnerDrawList::SetScrollBarsAllowed(bool horizontal, bool vertical) {
    allowHorizontal_ = horizontal;
    allowVertical_ = vertical;
    UpdateScrollBars();
}

// isHidden tells what was set for the bar itself. isVisible would also be false while the list or
// its page is not shown.
bool TOwnerDrawList::VerticalBarShown() const { return !vbar_->isHidden(); }
bool TOwnerDrawList::HorizontalBarShown() const { return !hbar_->isHidden(); }

void TOwnerDrawList::UpdateScrollBars() {
    int total = 0;
    for (const TItem& it : items_) total += it.Height;
    // Without its bar the list still scrolls by keys and wheel.
    const bool overflow = total > height();
    const bool v = allowVertical_ && overflow;
    // The vertical bar takes width away, so it is decided first. With width 300, a bar of 16 and
    // extent 290, the horizontal bar is needed only because the vertical one is there.
    const bool h = allowHorizontal_ && extent_ > width() - (v ? vbar_->sizeHint().width() : 0);
    const int vw = vbar_->sizeHint().width(), hh = hbar_->sizeHint().height();
    vbar_->setVisible(v);
    hbar_->setVisible(h);
    if (overflow) {
        // The last top index that still fills the window.
        int rest = 0, last = ItemCount();
        // Counts rows back from the end while they fit. Ten rows of 20 in a height of 100 stop at
        // 5, giving a range of 0 to 5 and a page of 5.
        while (last > 0 && rest + items_[size_t(last - 1)].Height <= height() - (h ? hh : 0))
            rest += items_[size_t(--last)].Height;
        // Changing range and value would otherwise emit valueChanged and write back into top_.
        const QSignalBlocker block(vbar_);
        vbar_->setRange(0, std::max(0, last));
        vbar_->setPageStep(std::max(1, ItemCount() - last));
        vbar_->setValue(top_);
        vbar_->setGeometry(width() - vw, 0, vw, height() - (h ? hh : 0));
    } else {
        const QSignalBlocker block(vbar_);
        vbar_->setRange(0, 0);
    }
    if (h) {
        const QSignalBlocker block(hbar_);
        hbar_->setRange(0, extent_ - ClientWidth());
        hbar_->setPageStep(ClientWidth());
        hbar_->setGeometry(0, height() - hh, width() - (v ? vw : 0), hh);
    }
}

// A row above the window becomes the top row; for one below, rows are dropped from the top until
// it fits. Repainting is left to the caller.
void TOwnerDrawList::EnsureVisible(int index) {
    if (index < top_) {
        SetTopIndex(index);
        return;
    }
    int y = 0;
    for (int i = top_; i <= index && i < ItemCount(); ++i) y += items_[size_t(i)].Height;
    // With rows of 20, a client height of 50 and index 4, the sum falls from 100 to 40 and the top
    // row becomes 3. Stopping at index keeps a row taller than the window shown from its upper
    // edge.
    while (y > ClientHeight() && top_ < index) {
        y -= items_[size_t(top_)].Height;
        ++top_;
    }
    const QSignalBlocker block(vbar_);
    vbar_->setValue(top_);
}

// Draws the visible rows into the widget's buffer, clipped so that the area of the scroll bars is
// left out.
void TOwnerDrawList::RenderItems() {
    plat::TDC dc(Buffer().Image());
    dc.SetClip({0, 0, ClientWidth(), ClientHeight()});
    // True from EraseBackground means the ground is already painted and the plain fill is not
    // wanted.
    if (!EraseBackground(dc)) dc.FillRect({0, 0, ClientWidth(), ClientHeight()}, BackgroundColor);
    for (int i = top_; i < ItemCount(); ++i) {
        const plat::TRect rc = ItemRect(i);
        if (rc.top >= ClientHeight()) break;
        // The caret row counts as focused only while the list has the keyboard focus.
        DrawItem(dc, i, rc, i == selected_, hasFocus() && i == caret_);
    }
}

void TOwnerDrawList::PaintAll() {
    RenderItems();
    update();
}

void TOwnerDrawList::paintEvent(QPaintEvent* e) {
    // While redrawing is off, the buffer keeps the rows as they were last drawn.
    if (redraw_) RenderItems();
    plat::TBufferedWidget::paintEvent(e);
}

void TOwnerDrawList::resizeEvent(QResizeEvent* e) {
    plat::TBufferedWidget::resizeEvent(e);
    UpdateScrollBars();
}

void TOwnerDrawList::wheelEvent(QWheelEvent* e) {
    // The wheel goes to the window with the focus; without it, to the page.
    if (!hasFocus()) {
        e->ignore();
        return;
    }
    // One usual wheel notch is 120 units, so the list moves by three rows. The test uses the bar's
    // range, not its visibility, since the range is also kept for a bar that is not allowed to
    // show.
    if (vbar_->maximum() > 0) vbar_->setValue(vbar_->value() - e->angleDelta().y() / 40);
    e->accept();
}

void TOwnerDrawList::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && IndexAt(e->position().toPoint()) >= 0) DoubleClicked();
    e->accept();
}

// The path for mouse and keys, which reports through SelectionChanged. An invalid index, as from a
// click below the last row, leaves the selection alone.
void TOwnerDrawList::ChangeSelectionByUser(int index) {
    if (index < 0 || index >= ItemCount()) return;
    caret_ = index;
    selected_ = index;
    EnsureVisible(index);
    update();
    SelectionChanged();
}

void TOwnerDrawList::DefaultLButtonDown(QPoint p) {
    setFocus(Qt::MouseFocusReason);
    ChangeSelectionByUser(IndexAt(p));
}

void TOwnerDrawList::DefaultKeyDown(int qtKey) {
    if (ItemCount() == 0) return;
    int visible = 0;
    // Counts the rows that fit completely, starting at the top row; a row cut off at the bottom
    // does not count.
    for (int i = top_, y = 0; i < ItemCount() && (y += items_[size_t(i)].Height) <= ClientHeight(); ++i) ++visible;
    const int from = selected_ >= 0 ? selected_ : caret_;
    int to = from;
    switch (qtKey) {
        case Qt::Key_Up: case Qt::Key_Left: to = from - 1; break;
        // Without a selection, Down starts at the first row and not after the caret.
        case Qt::Key_Down: case Qt::Key_Right: to = selected_ < 0 ? 0 : from + 1; break;
        case Qt::Key_Home: to = 0; break;
        case Qt::Key_End: to = ItemCount() - 1; break;
        // A page moves one row less than is visible, so with 10 full rows it moves 9 and one row
        // stays in sight. It moves at least one row.
        case Qt::Key_PageUp: to = from - std::max(1, visible - 1); break;
        case Qt::Key_PageDown: to = from + std::max(1, visible - 1); break;
        default: return;
    }
    to = std::clamp(to, 0, ItemCount() - 1);
    // At either end of the list the clamped target equals the selection, and no change is
    // reported.
    if (to != selected_) ChangeSelectionByUser(to);
}

// ---- TUserTreeWindow ----

TUserTreeWindow::TUserTreeWindow(QWidget* parent, TTreeListItemData* data, int id, int x, int y, int w, int h)
    : TOwnerDrawList(parent), data_(data) {
    setObjectName(QString("tree%1").arg(id));
    setGeometry(x, y, w, h);
    InitFontData(CurrentFontData, 8, false, "MS Sans Serif");
    // A starting font; LookUpBitmaps replaces it with the one for the node at hand.
    CurrentFont = CreateFontFromData(CurrentFontData);
    root_ = new TUserTreeLink(this);
    MinIndent = 10;
    if (data_) BackgroundColor = data_->BackColor;
    UpdateBitmapWidth();
}

// Deleting the root takes every link below it, as each link deletes its children. The record
// behind data_ is not owned and stays.
TUserTreeWindow::~TUserTreeWindow() { delete root_; }

// Takes over the record and its background colour. Row heights and the picture column keep their
// old values until RebuildList.
void TUserTreeWindow::SetTreeData(TTreeListItemData* data) {
    if (!data) return;
    data_ = data;
    BackgroundColor = data_->BackColor;
}

void TUserTreeWindow::ResetModel() {
    // The rows hold pointers into the old tree, so they go before it does.
    ClearItems();
    delete root_;
    root_ = new TUserTreeLink(this);
}

void TUserTreeWindow::UpdateBitmapWidth() {
    BitmapWidth = 0;
    if (!data_) return;
    for (const plat::TDib* b : {data_->ClosedBitmap.get(), data_->OpenBitmap.get()})
        if (b && b->HasBlock()) BitmapWidth = std::max(BitmapWidth, b->Width());
}

// Hands out picture, key colour, transparency and font for a node. The link has no influence here,
// so the nodes share one picture; data_ must be set, as it is read without a test.
const plat::TDib* TUserTreeWindow::GetClosedBitmap(TUserTreeLink*, plat::COLORREF& key, bool& transparent,
                                                   TFontData& font) {
    key = data_->ClosedKeyColor;
    transparent = data_->ClosedTransparent != 0;
    font = data_->Font;
    return data_->ClosedBitmap.get();
}

const plat::TDib* TUserTreeWindow::GetOpenBitmap(TUserTreeLink*, plat::COLORREF& key, bool& transparent,
                                                 TFontData& font) {
    key = data_->OpenKeyColor;
    transparent = data_->OpenTransparent != 0;
    font = data_->Font;
    return data_->OpenBitmap.get();
}

void TUserTreeWindow::CaptureBackground() {
    // Does nothing until BackgroundStale is set again, so it can be called for each row drawn.
    if (!BackgroundStale || !data_ || !data_->TransparentBack) return;
    const QSize size(std::max(1, width()), std::max(1, height()));
    if (!Background || Background->size() != size) {
        Background = std::make_unique<QImage>(size, QImage::Format_RGB32);
        // This fill remains the background when the parent is not a TObjectWindow.
        Background->fill(plat::ToQColor(data_->BackColor));
    }
    if (auto* page = dynamic_cast<TObjectWindow*>(parentWidget())) {
        const QRect r = geometry();
        // The page has to compose this area first, because the copy is taken from its buffer. The
        // rectangle is in the parent's coordinates and the copy starts at 0, 0.
        page->Compose(r);
        QPainter p(Background.get());
        p.drawImage(QPoint(0, 0), page->Buffer().Image(), r);
    }
    BackgroundStale = false;
}

// The width of one level. With MinIndent 10, pictures 16 wide and no extra indent it is 16.
int TUserTreeWindow::GetIndent() const { return std::max(MinIndent, BitmapWidth) + (data_ ? data_->ExtraIndent : 0); }

TUserTreeLink* TUserTreeWindow::GetNodeAt(int index) const {
    // An index of -1 gives null, so callers can pass SelectedIndex() without a test.
    if (index < 0 || index >= ItemCount()) return nullptr;
    return reinterpret_cast<TUserTreeLink*>(ItemData(index));
}

int TUserTreeWindow::FindListIndex(const TUserTreeLink* link) const {
    for (int i = 0; i < ItemCount(); ++i)
        if (GetNodeAt(i) == link) return i;
    return -1;
}

namespace {
// The selection and caret as inserting a listing one item at a time leaves them.
struct TListing {
    int Count, Selected, Caret;
    // InsertItem's bookkeeping for one item; the index where it lands.
    int Insert(int position) {
        // These four steps must stay the same as those in TOwnerDrawList::InsertItem, or block
        // insertion would leave another selection than single insertion.
        if (position < 0 || position > Count) position = Count;
        ++Count;
        if (Selected >= position) ++Selected;
        if (Caret >= position && Count > 1) ++Caret;
        return position;
    }
};

// The root has no row and no expanded state of its own to show, so its children are listed in any
// case.
bool ListsChildren(const TUserTreeLink* link) { return (link->HasChildren() && link->Expanded) || !link->Parent; }

// The order of InsertVisible: the link, then its children from the last to
// the first right after it; sets the levels.
void NoteListing(TListing& l, TUserTreeLink* link, int depth, int position) {
    // Stays -1 for the root, which puts its children at index 0. Elsewhere the children go right
    // behind the link's own row.
    int index = -1;
    if (link->Parent) index = l.Insert(position);
    else depth = 0;
    // Going backwards at one fixed index, each child pushes the later ones down, so the rows end
    // up from first to last.
    if (ListsChildren(link))
        for (TUserTreeLink* c = link->LastChild; c; c = c->PrevSibling) NoteListing(l, c, depth + 1, index + 1);
    link->Level = depth;
}

// The link (not the root) and its listed descendants in list order.
void CollectListed(TUserTreeLink* link, std::vector<uintptr_t>& out) {
    // A parent goes in before its children, the order in which rows stand in the list.
    if (link->Parent) out.push_back(reinterpret_cast<uintptr_t>(link));
    if (ListsChildren(link))
        for (TUserTreeLink* c = link->FirstChild; c; c = c->NextSibling) CollectListed(c, out);
}
}  // namespace

// The items go in as one block (inserting them one by one moved every item
// behind them each time: a branch of n entries cost n² steps).
void TUserTreeWindow::InsertVisible(TUserTreeLink* link, int depth, int position) {
    // NoteListing only computes: it works out levels, selection and caret from the old count, so
    // it must run before PlaceItems changes the list.
    TListing l{ItemCount(), SelectedIndex(), CaretIndex()};
    NoteListing(l, link, depth, position);
    std::vector<uintptr_t> block;
    CollectListed(link, block);
    const int at = !link->Parent ? 0 : (position < 0 || position > ItemCount()) ? ItemCount() : position;
    PlaceItems(at, block, l.Selected, l.Caret);
}

void TUserTreeWindow::RebuildList() {
    // Forgets which record the font was made from, so the next lookup makes it anew.
    fontMadeFrom_.reset();
    // Both are saved because ClearItems resets them. They come back by row number, so after a
    // change of the model the same number can mean another node.
    const int top = TopIndex();
    const int sel = SelectedIndex();
    SetRedraw(false);
    ClearItems();
    InsertVisible(root_, 0, 0);
    // The horizontal extent below uses BitmapWidth, so the width is brought up to date first.
    UpdateBitmapWidth();
    SetTopIndex(top);
    if (sel != -1) SetSelectedIndex(sel);
    UpdateHorizontalExtent();
    SetRedraw(true);
}

// The link must be collapsed and stand at index, since the state is simply flipped and the rows
// are added regardless.
void TUserTreeWindow::Expand(TUserTreeLink* link, int index) {
    link->ToggleExpanded();
    // Each child from the last to the first at index + 1, as one block.
    TListing l{ItemCount(), SelectedIndex(), CaretIndex()};
    // Three plain children inserted behind row 2 move a selection from 5 to 8, while one at 2
    // stays.
    for (TUserTreeLink* c = link->LastChild; c; c = c->PrevSibling) NoteListing(l, c, link->Level + 1, index + 1);
    std::vector<uintptr_t> block;
    for (TUserTreeLink* c = link->FirstChild; c; c = c->NextSibling) CollectListed(c, block);
    const int at = index + 1 < 0 || index + 1 > ItemCount() ? ItemCount() : index + 1;
    PlaceItems(at, block, l.Selected, l.Caret);
    UpdateHorizontalExtent();
}

// The counterpart of Expand, for an expanded link that stands at index.
void TUserTreeWindow::Collapse(TUserTreeLink* link, int index) {
    link->ToggleExpanded();
    const int i = index + 1;
    if (i >= ItemCount()) return;
    // The listed descendants follow the link as one run; the expanded ones
    // among them are collapsed with it.
    int end = i;
    for (; end < ItemCount(); ++end) {
        TUserTreeLink* l = GetNodeAt(end);
        // The run ends at the first row that is not deeper than the link. For a link at level 2
        // followed by levels 3, 4, 3, 2, three rows go.
        if (!l || l->Level < link->Level + 1) break;
        // A later Expand therefore shows the direct children only, with their own branches closed.
        if (l->Expanded) l->ToggleExpanded();
    }
    DeleteItems(i, end - i);
    UpdateHorizontalExtent();
}

void TUserTreeWindow::SelectNode(TUserTreeLink* link) {
    if (!link) return;
    std::vector<TUserTreeLink*> path;
    // At most 64 links are collected, from the wanted one upwards.
    for (TUserTreeLink* l = link; l && path.size() < 64; l = l->Parent) path.push_back(l);
    // Runs from the top down, because a link has to be listed before it can be expanded. The
    // wanted link is in the path too, so it is opened as well if it has children.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        TUserTreeLink* l = *it;
        if (!l->Parent || l->Expanded) continue;
        if (!l->HasChildren()) continue;
        const int idx = FindListIndex(l);
        if (idx < 0) break;
        Expand(l, idx);
    }
    // A link that could not be brought into the list gives -1, which clears the selection.
    const int idx = FindListIndex(link);
    if (idx != SelectedIndex()) SetSelectedIndex(idx);
}

void TUserTreeWindow::LookUpBitmaps(TUserTreeLink* link, const plat::TDib*& closed, plat::COLORREF& closedKey,
                                    bool& closedTransparent, const plat::TDib*& open, plat::COLORREF& openKey,
                                    bool& openTransparent) {
    // Both calls write CurrentFontData, so the font from the second, the open picture's, is the
    // one in effect.
    closed = GetClosedBitmap(link, closedKey, closedTransparent, CurrentFontData);
    open = GetOpenBitmap(link, openKey, openTransparent, CurrentFontData);
    // The same record as the node before gives the same font: made again only
    // for another one (most nodes share the tree's font).
    TFontData made = CurrentFontData;
    made.LogFont.lfQuality = uint8_t((made.LogFont.lfQuality & 0xFC) | 4);  // as CreateFontFromData sets it
    // An empty fontMadeFrom_ means that no font has been made since the last rebuild, so one is
    // made in any case.
    if (!fontMadeFrom_ || std::memcmp(&*fontMadeFrom_, &made.LogFont, sizeof(plat::LOGFONT)) != 0) {
        CurrentFont = CreateFontFromData(CurrentFontData);
        fontMadeFrom_ = CurrentFontData.LogFont;
    }
    // Set on both paths, so the data looks the same whether or not a font was made.
    CurrentFontData.LogFont.lfQuality = made.LogFont.lfQuality;
}

namespace {
int HeightOf(const plat::TDib* b) { return b && b->HasBlock() ? b->Height() : 0; }
}  // namespace

void TUserTreeWindow::UpdateHorizontalExtent() {
    if (!data_ || !(data_->Flags & kTreeHScroll)) return;
    const int u = GetIndent();
    // The root has no item, so this is the width without text: with pictures 16 wide, gap 4 and no
    // extra indent, 20.
    int w = MeasureNode(root_, BitmapWidth, 0, nullptr).cx;
    for (int i = 0; i < ItemCount(); ++i) {
        if (i % 256 == 0 && plat::CloseAsked()) break;  // the close comes first
        TUserTreeLink* l = GetNodeAt(i);
        if (!l) continue;
        const plat::TDib *closed = nullptr, *open = nullptr;
        plat::COLORREF ck = 0, ok = 0;
        bool ct = false, ot = false;
        LookUpBitmaps(l, closed, ck, ct, open, ok, ot);
        const int h = std::max({0, HeightOf(closed), HeightOf(open)});
        // With an indent of 16, level 2, a text of 50 and the 20 above, a row needs 32 + 70 = 102.
        w = std::max(w, u * l->Level + MeasureNode(l, BitmapWidth, h, &CurrentFont).cx);
    }
    // Setting the extent works out both scroll bars again, so an unchanged width is skipped.
    if (HorizontalExtent() != w) SetHorizontalExtent(w);
}

plat::TSize TUserTreeWindow::MeasureNode(TUserTreeLink* link, int columnWidth, int bitmapHeight,
                                         const QFont* font) const {
    plat::TSize size{0, 0};
    // Without a font given, the record's own is used; with neither, the text counts as empty.
    const QFont* f = font ? font : (data_ ? data_->FontObject.get() : nullptr);
    if (f && link && link->Item && link->Item->HasText()) {
        const QFontMetrics m(*f);
        const QString text = plat::FromCp1252(link->Item->Text());
        size = {m.horizontalAdvance(text), m.height()};
    }
    const int gap = data_ ? data_->TextGap : 4;
    const int extraIndent = data_ ? data_->ExtraIndent : 0;
    const int extraHeight = data_ ? data_->ExtraHeight : 0;
    int height = std::max(size.cy, bitmapHeight) + extraHeight;
    // Text 15 high, a picture of 13 and 2 extra make 17, raised to 18. Even rows keep dotted lines
    // regular from one row to the next, since each row starts its dots at its own top.
    if (height % 2) ++height;
    return {size.cx + columnWidth + gap + extraIndent, height};
}

int TUserTreeWindow::MeasureItem(int index) {
    TUserTreeLink* link = GetNodeAt(index);
    // The same 12 is the lower limit for real nodes below.
    if (!link) return 12;
    const plat::TDib *closed = nullptr, *open = nullptr;
    plat::COLORREF ck = 0, ok = 0;
    bool ct = false, ot = false;
    LookUpBitmaps(link, closed, ck, ct, open, ok, ot);
    const int h = std::max({0, HeightOf(closed), HeightOf(open)});
    return std::max(12, MeasureNode(link, BitmapWidth, h, &CurrentFont).cy);
}

// Looks only at the selected row, so the click must have selected its row before; EvLButtonDown
// sees to that order.
bool TUserTreeWindow::HitExpandBox(QPoint p) const {
    if (!data_ || !(data_->Flags & kTreeBoxes)) return false;
    const int sel = SelectedIndex();
    if (sel < 0) return false;
    const plat::TRect rc = ItemRect(sel);
    // Still needed, because a click below the last row leaves the old selection in place.
    if (p.x() < rc.left || p.x() >= rc.right || p.y() < rc.top || p.y() >= rc.bottom) return false;
    TUserTreeLink* link = GetNodeAt(sel);
    if (!link || !link->HasChildren()) return false;
    const int u = GetIndent();
    // Must match the position that PaintItem computes for the box. With indent 16, level 1 and no
    // scroll the middle is 8, so the box covers x from 4 to 12.
    const int midX = rc.left + u * (link->Level - 1) + u / 2;
    const int midY = rc.top + rc.Height() / 2;
    const int left = midX - 4, top = midY - 4;
    return p.x() >= left && p.x() < left + 9 && p.y() >= top && p.y() < top + 9;
}

void TUserTreeWindow::CountTopLevel(TUserTreeLink* link, int& counter) const {
    if (!link) return;
    // Relies on Level, so the links must have been listed before.
    if (link->Parent && link->Level == 1) ++counter;
    if (!link->Parent || (link->Expanded && link->HasChildren()))
        for (TUserTreeLink* c = link->FirstChild; c; c = c->NextSibling) CountTopLevel(c, counter);
}

// Counts the given link as well, and collapsed branches too.
void TUserTreeWindow::CountNodes(TUserTreeLink* link, int& counter) const {
    if (!link) return;
    ++counter;
    for (TUserTreeLink* c = link->FirstChild; c; c = c->NextSibling) CountNodes(c, counter);
}

void TUserTreeWindow::SetIndent(int n) {
    // Values under 12 are raised to 12. The constructor's starting value of 10 is set directly and
    // not affected.
    MinIndent = std::max(n, 12);
    update();
}

TUserTreeNode TUserTreeWindow::GetSelectedNode() const { return TUserTreeNode(GetNodeAt(SelectedIndex())); }

void DrawTreeBitmap(plat::TDC& dc, const plat::TDib& dib, int x, int y, bool transparent, plat::COLORREF key) {
    QImage img = plat::DibToImage(dib);
    if (img.isNull()) return;
    if (transparent) {
        // The format needs an alpha channel, or the key pixels could not be made transparent.
        img = img.convertToFormat(QImage::Format_ARGB32);
        const QRgb k = qRgb(plat::GetRValue(key), plat::GetGValue(key), plat::GetBValue(key));
        for (int yy = 0; yy < img.height(); ++yy) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(yy));
            // Alpha is left out of the comparison; a match becomes 0, fully transparent.
            for (int xx = 0; xx < img.width(); ++xx)
                if ((row[xx] & 0xFFFFFF) == (k & 0xFFFFFF)) row[xx] = 0;
        }
    }
    dc.Painter().drawImage(x, y, img);
}

namespace {

// Where the parts of one item stand.
struct ItemPlace {
    plat::TRect rc;
    int u;      // the indent unit
    int level;
    int ox;     // the client's left edge, moved with the horizontal scroll
    int midX;   // the middle of the node's own connector column
    int midY;
};

// A connector line, solid or every second pixel from the smaller coordinate on.
void DrawConnector(plat::TDC& t, const TTreeListItemData& d, int x1, int y1, int x2, int y2) {
    // The dotted form handles vertical and horizontal lines only: if the x values differ, y1 is
    // used throughout. The larger coordinate is not drawn.
    if (d.Flags & kTreeDotted) {
        if (x1 == x2)
            for (int y = std::min(y1, y2); y < std::max(y1, y2); y += 2) t.SetPixel(x1, y, d.LineColor);
        else
            for (int x = std::min(x1, x2); x < std::max(x1, x2); x += 2) t.SetPixel(x, y1, d.LineColor);
    } else {
        t.SetPen(d.LineColor);
        t.MoveTo(x1, y1);
        t.LineTo(x2, y2);
    }
}

// The node's own connector, the line down to its open children and the lines
// of the ancestors that have siblings below.
void DrawConnectors(plat::TDC& t, const TUserTreeWindow& w, const TUserTreeLink* link, const ItemPlace& at) {
    const TTreeListItemData& d = *w.Data();
    const plat::TRect& rc = at.rc;
    const int u = at.u, midX = at.midX, midY = at.midY;
    // The very first row has nothing above it, so its line goes downwards, and only when another
    // top-level node follows.
    if (at.level == 1 && link->IsFirstChild()) {
        int top = 0;
        w.CountTopLevel(w.Root(), top);
        if (top > 1) DrawConnector(t, d, midX, rc.bottom, midX, midY);
    } else if (link->IsLastChild()) {
        // The last child's line stops at its middle; other children carry it through to the row
        // below.
        DrawConnector(t, d, midX, rc.top, midX, midY);
    } else {
        DrawConnector(t, d, midX, rc.top, midX, rc.bottom);
    }
    // Without pictures the line runs to the end of the picture column, otherwise to its middle,
    // where the picture covers it. With indent 16 at level 1 it ends at 32 or 24.
    const int end = (d.Flags & kTreeNoBitmaps) ? at.ox + u * at.level + u : at.ox + u * at.level + u / 2;
    DrawConnector(t, d, midX, midY, end, midY);
    // One indent further right is the connector column of the children, whose lines continue this
    // one.
    if (link->Expanded && link->HasChildren()) DrawConnector(t, d, midX + u, midY, midX + u, rc.bottom);
    int column = at.level - 1;
    // The column follows the ancestor upwards. For a node at level 3 with indent 16, the parent
    // gets column 1 and x = 24, the same as its own connector. The loop stops before the root,
    // which has no column.
    for (TUserTreeLink* a = link->Parent; a && a->Parent; a = a->Parent) {
        --column;
        if (!a->IsLastChild()) {
            const int x = at.ox + u * column + u / 2;
            DrawConnector(t, d, x, rc.top, x, rc.bottom);
        }
    }
}

// The 9 x 9 box on the connector: a minus, and a plus while collapsed.
void DrawExpandBox(plat::TDC& t, const TTreeListItemData& d, const TUserTreeLink* link, const ItemPlace& at) {
    const int left = at.midX - 4, top = at.midY - 4, right = left + 9, bottom = top + 9;
    // A hollow box is not filled, so connector lines already drawn show through it.
    if (!d.BoxHollow) t.FillRect({left, top, right, bottom}, d.BoxFillColor);
    t.FrameRect({left, top, right, bottom}, d.BoxColor);
    t.SetPen(d.BoxColor);
    t.MoveTo(left + 2, top + 4);
    t.LineTo(right - 2, top + 4);
    if (!link->Expanded) {
        t.MoveTo(left + 4, top + 2);
        t.LineTo(left + 4, bottom - 2);
    }
}

}  // namespace

// The closed picture of an unselected node, the text after the picture column
// (or after the picture shown) and, selected or focused, the open picture, the
// focus frame and the inverted text.
void TUserTreeWindow::DrawNodeContent(plat::TDC& t, TUserTreeLink* link, const NodePictures& pics, const plat::TRect& rc,
                                      int bitmapHeight, bool selected, bool focused) {
    const TTreeListItemData& d = *data_;
    const int u = GetIndent();
    // The picture column lies right of the connector column. With indent 16 at level 1 it runs
    // from 16 to 32, and with a gap of 4 the text starts at 36.
    const int colLeft = rc.left + u * link->Level;
    const int colRight = colLeft + u;
    // Taken from the measurement and not from rc, which can be higher because of the minimum of
    // 12.
    const int itemHeight = MeasureNode(link, BitmapWidth, bitmapHeight, &CurrentFont).cy;
    int closedRight = colRight, openRight = colRight;
    // Centres a picture in its column and row and reports its right edge. A picture 16 wide in a
    // column of 20 starts 2 pixels in.
    auto place = [&](const plat::TDib* b, int& right) {
        const int x = colLeft + (u - b->Width()) / 2;
        right = x + b->Width();
        return QPoint(x, rc.top + (itemHeight - b->Height()) / 2);
    };
    if (pics.closed) {
        const QPoint at = place(pics.closed, closedRight);
        if (!selected && !focused)
            DrawTreeBitmap(t, *pics.closed, at.x(), at.y(), pics.closedTransparent, pics.closedKey);
    }
    QPoint openAt;
    if (pics.open) openAt = place(pics.open, openRight);
    const QString text = link->Item && link->Item->HasText() ? plat::FromCp1252(link->Item->Text()) : QString();
    const plat::TSize ext = t.TextExtent(text);
    int x = colRight + d.TextGap;
    // The text follows the picture that is really shown, so it can shift on selection when the two
    // differ in width. Without the shown picture it stays at the column's edge.
    if ((d.Flags & kTreeTextAfterBitmap) && (pics.closed || pics.open)) {
        if (!selected && !focused && pics.closed) x = closedRight + d.TextGap;
        else if ((selected || focused) && pics.open) x = openRight + d.TextGap;
    }
    const int y = rc.top + (itemHeight - ext.cy) / 2;
    plat::TRect textRect{x, y, x + ext.cx, y + ext.cy};
    // DrawText gets a copy, so textRect is still the measured place for the frame and the
    // inversion.
    plat::TRect drawRect = textRect;
    t.DrawText(text, drawRect, plat::DT_SINGLELINE | plat::DT_NOPREFIX | plat::DT_LEFT);
    if (selected || focused) {
        if (pics.open) DrawTreeBitmap(t, *pics.open, openAt.x(), openAt.y(), pics.openTransparent, pics.openKey);
        t.DrawFocusRect({textRect.left - 1, textRect.top - 1, textRect.right + 1, textRect.bottom + 1});
    }
    // Comes last, because it inverts the pixels already there, text and ground together.
    if (selected) t.InvertRect(textRect);
}

void TUserTreeWindow::PaintItem(plat::TDC& dc, int index, const plat::TRect& rc, bool selected, bool focused) {
    TUserTreeLink* link = GetNodeAt(index);
    if (!link || !data_) return;
    CaptureBackground();
    const TTreeListItemData& d = *data_;
    // A transparent tree composes the item on a copy of the background first.
    const bool dbl = d.TransparentBack && Background && !Background->isNull();
    QImage off;
    std::unique_ptr<plat::TDC> offDc;
    plat::TDC* t = &dc;
    if (dbl) {
        // As large as the whole background, so the row is drawn at the same coordinates as in the
        // window.
        off = QImage(Background->size(), QImage::Format_RGB32);
        off.fill(Qt::white);
        offDc = std::make_unique<plat::TDC>(off);
        t = offDc.get();
    }
    const int oldMode = t->BkMode();
    const plat::COLORREF oldText = t->TextColor();
    t->SetBkMode(plat::TRANSPARENT);
    // Pictures and the font of this node.
    NodePictures pics;
    LookUpBitmaps(link, pics.closed, pics.closedKey, pics.closedTransparent, pics.open, pics.openKey,
                  pics.openTransparent);
    // A picture without data counts as none, so the drawing below needs only a null test.
    if (pics.closed && !pics.closed->HasBlock()) pics.closed = nullptr;
    if (pics.open && !pics.open->HasBlock()) pics.open = nullptr;
    t->SelectFont(CurrentFont);
    t->SetTextColor(CurrentFontData.Color);
    const int h = std::max({0, HeightOf(pics.closed), HeightOf(pics.open)});
    // Background.
    const QRect client(0, 0, width(), height());
    if (dbl) {
        // The first row drawn brings the whole client area along; later ones copy just their own
        // rectangle.
        const QRect from = FirstDraw ? client : plat::ToQRect(rc);
        plat::BitBlt(*t, from.left(), from.top(), from.width(), from.height(), Background.get(), from.left(),
                     from.top(), plat::SRCCOPY);
    } else {
        t->FillRect(rc, d.BackColor);
    }
    const int u = GetIndent();
    const ItemPlace at{rc, u, link->Level, rc.left, rc.left + u * (link->Level - 1) + u / 2, rc.top + rc.Height() / 2};
    // The order matters: the box lies over the lines, and the pictures cover the line's end.
    if (d.Flags & kTreeLines) DrawConnectors(*t, *this, link, at);
    if ((d.Flags & kTreeBoxes) && link->HasChildren()) DrawExpandBox(*t, d, link, at);
    DrawNodeContent(*t, link, pics, rc, h, selected, focused);
    // When drawing directly, the same device context serves the following rows, so its settings
    // are put back.
    t->SetBkMode(oldMode);
    t->SetTextColor(oldText);
    // The composed item onto the window.
    if (dbl) {
        const QRect to = FirstDraw ? client : plat::ToQRect(rc);
        // Ends the drawing on the image before it is used as the source of the copy.
        offDc.reset();
        plat::BitBlt(dc, to.left(), to.top(), to.width(), to.height(), &off, to.left(), to.top(), plat::SRCCOPY);
        FirstDraw = false;
    }
}

void TUserTreeWindow::DrawItem(plat::TDC& dc, int index, const plat::TRect& rc, bool selected, bool focused) {
    PaintItem(dc, index, rc, selected, focused);
}

bool TUserTreeWindow::EraseBackground(plat::TDC& dc) {
    // False leaves the plain fill with BackgroundColor to RenderItems.
    if (!data_ || !data_->TransparentBack) return false;
    CaptureBackground();
    if (!Background) return false;
    plat::BitBlt(dc, 0, 0, Background->width(), Background->height(), Background.get(), 0, 0, plat::SRCCOPY);
    return true;
}

void TUserTreeWindow::Scrolled() {
    if (data_ && data_->TransparentBack) update();
}

void TUserTreeWindow::ToggleLink(TUserTreeLink* link, int index) {
    // Accepts the null link and the index -1 that come from an empty selection.
    if (!link || !link->HasChildren() || index < 0) return;
    if (link->Expanded) Collapse(link, index);
    else Expand(link, index);
    update();
}

void TUserTreeWindow::EvLButtonDown(QPoint p) {
    // Selects the row under the pointer first, since the tests after it work on the selection.
    DefaultLButtonDown(p);
    if ((data_ && (data_->Flags & kTreeSingleClickExpands)) || HitExpandBox(p))
        ToggleLink(GetNodeAt(SelectedIndex()), SelectedIndex());
}

void TUserTreeWindow::EvKeyDown(int qtKey) {
    const int h = HorizontalPosition(), v = TopIndex();
    DefaultKeyDown(qtKey);
    if (data_ && data_->TransparentBack && (h != HorizontalPosition() || v != TopIndex())) update();
}

void TUserTreeWindow::EvChar(int ch) {
    // Works on the caret row, which can exist without a selection.
    TUserTreeLink* link = GetNodeAt(CaretIndex());
    if (!link || !link->HasChildren()) return;
    // The state is tested because Expand and Collapse both flip it; a second plus must not close
    // the branch.
    if (ch == '+' && !link->Expanded) Expand(link, CaretIndex());
    else if (ch == '-' && link->Expanded) Collapse(link, CaretIndex());
    update();
}

void TUserTreeWindow::EvDblClk() { ToggleLink(GetNodeAt(SelectedIndex()), SelectedIndex()); }

void TUserTreeWindow::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) EvLButtonDown(e->position().toPoint());
    // Other buttons are taken as well, so they do not pass to the parent.
    e->accept();
}

void TUserTreeWindow::keyPressEvent(QKeyEvent* e) {
    e->accept();
    // The key first, then its character, as the list box gets them; the page
    // may have been left meanwhile.
    const QString text = e->text();
    // Moving the selection calls out through SelectionChanged, which may destroy this window. The
    // pointer then turns null and the character is dropped.
    const QPointer<QWidget> alive(this);
    EvKeyDown(e->key());
    if (alive && (text == "+" || text == "-")) EvChar(text.at(0).toLatin1());
}
