/*
 * Draws a grid of numbered, framed slide thumbnails from a bitmap container file and opens it from
 * a symbol on the page. A double click on the symbol loads the file into a fresh container, whose
 * ownership passes to the overview window, which sits in a full-screen frame that deletes itself
 * on close. Painting, hit testing and scrolling share one cell size and one column count, so a
 * change to the layout must be made in step. The symbol and frame bitmaps are drawn by code and
 * must be registered before a symbol object or an overview looks them up.
 */
#include "SlideOverview.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "AnimationObjects.h"
#include "core/ObjectKind.h"
#include "PicDlg.h"
#include "core/ObjectFactory.h"
#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"
#include "foundation/Paths.h"
#include "foundation/Persist.h"
#include "controls/DialogSupport.h"
#include "controls/DrawHelpers.h"
#include "gdi/Gdi.h"
#include "sys/Screen.h"
#include "drawing/DibDraw.h"
#include "images/LoadImage.h"
#include "objects/DocumentHost.h"
#include "sys/StringTable.h"

namespace {

// 8-bit pictures drawn by hand: a colour table and filled rectangles.
QImage Indexed(int w, int h, const std::vector<QRgb>& table) {
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorTable(QList<QRgb>(table.begin(), table.end()));
    img.fill(0);
    return img;
}

// The right and bottom edges are exclusive, and the rectangle is clipped to the image, so scanLine
// is not asked for a row outside it.
void Fill(QImage& img, int l, int t, int r, int b, uint8_t index) {
    for (int y = std::max(t, 0); y < std::min(b, img.height()); ++y)
        for (int x = std::max(l, 0); x < std::min(r, img.width()); ++x) img.scanLine(y)[x] = index;
}

// Mount colours of the ten frame styles (dark where the numbers are yellow or white).
constexpr QRgb kMounts[10] = {0xF0F0E8, 0xE8E0C8, 0xD0D8E8, 0xE0C8C8, 0x283868,
                              0xC8E0C8, 0xF0E0B0, 0xD8D8D8, 0x303030, 0xB8C8D8};

}  // namespace

QImage DrawBmpContSymbol() {
    // A small stack of three slides.
    QImage img = Indexed(40, 41, {0xC0C0C0, 0x000000, 0xFFFFFF, 0x2060C0, 0x40A040, 0xE0C040});
    // Drawn from back to front, so that the slide with k = 0 at the lower left covers the others:
    // k = 2 starts at (14, 2), k = 1 at (8, 8), k = 0 at (2, 14). The rearmost slide ends at x =
    // 40, exactly the image width.
    for (int k = 2; k >= 0; --k) {
        const int l = 2 + 6 * k, t = 14 - 6 * k;
        Fill(img, l, t, l + 26, t + 24, 1);
        Fill(img, l + 1, t + 1, l + 25, t + 23, 2);
        // The picture area takes colour 3, 4 or 5 of the table above, one for each slide of the
        // stack.
        Fill(img, l + 4, t + 5, l + 22, t + 19, uint8_t(3 + k));
    }
    return img;
}

QImage DrawDiaFrame(int n) {
    // Two consecutive numbers share one mount: 1 and 2 give style 0, 9 and 10 give style 4, 19 and
    // 20 give style 9. Numbers outside 1 to 20 are clamped to the first or last mount.
    const int style = std::clamp((n - 1) / 2, 0, 9);
    const bool landscape = n % 2 == 1;
    QImage img = Indexed(120, 120, {0xC0C0C0, kMounts[style], 0x000000, 0x808080, 0xFFFFFF});
    Fill(img, 2, 2, 118, 118, 3);
    Fill(img, 3, 3, 117, 117, 1);
    // White top and left edges over the grey border make the mount look raised. They have to
    // follow the two larger fills, which would cover them.
    Fill(img, 2, 2, 118, 3, 4);
    Fill(img, 2, 2, 3, 118, 4);
    // The picture opening, where the thumbnail box lands.
    if (landscape)
        Fill(img, 11, 27, 109, 93, 2);
    else
        Fill(img, 27, 11, 93, 109, 2);
    return img;
}

void RegisterSlideBitmaps() {
    plat::RegisterBitmapResource(IDB_BMP_CONT_SYMBOL, [] { return DrawBmpContSymbol(); });
    // The loop covers the ten styles in both orientations. n is captured by value because the
    // function may be called after the loop has moved on.
    for (int n = 1; n <= 20; ++n) plat::RegisterBitmapResource(DiaNormalId(n), [n] { return DrawDiaFrame(n); });
}

// ---- TBmpContainer ----

namespace {
// 16-bit little-endian fields; false when the file holds fewer bytes or refuses them.
template <class T>
bool Read16(T& v, TFile& file) {
    static_assert(sizeof(T) == 2);
    uint8_t b[2];
    // On a short read v keeps its former value, so callers have to look at the result and not at
    // v.
    if (file.Read(b, 2) != 2) return false;
    v = T(plat::ByteReader(b, 2).U16());
    return true;
}
bool Write16(uint16_t v, TFile& file) {
    uint8_t b[2];
    plat::StoreLe16(b, v);
    return file.Write(b, 2) == 2;
}
}  // namespace

// Returns false for an unknown version or an incomplete header, with no items left but header
// fields possibly already overwritten. Damage further on ends the list early and still returns
// true, so the slides read up to there stay usable and Items may hold fewer than the stored count.
bool TBmpContainer::Read(TFile& file, bool resolvePaths) {
    Clear();
    int16_t version = 999;
    if (!Read16(version, file)) version = 999;
    if (version != 1) return false;
    uint16_t count = 0;
    // The order of these fields is the file format. Write uses the same one, and ReadHeader and
    // WriteHeader share it up to the frame style.
    if (!ReadLong(Flags, file) || !ReadLong(SelColor, file) || !Read16(FrameStyle, file) || !Read16(count, file))
        return false;
    for (uint16_t i = 0; i < count; ++i) {
        TBmpItem item;
        uint32_t signature = 0;
        if (!ReadString(item.FileName, file) || !ReadLong(signature, file)) break;
        if (resolvePaths) DocumentHost().ResolveMediaPath(item.FileName);
        // The signature marks a record boundary. A mismatch means that the position in the file no
        // longer fits the format, so nothing after it can be read sensibly.
        if (signature != kBmpItemSignature) break;
        uint16_t present = 0;
        if (!Read16(present, file)) break;
        // A slide without a thumbnail is valid: its record ends after this zero, and Thumb stays
        // null.
        if (present) {
            item.Thumb = ReadDib(file);  // checked against the bytes left
            file.ClearFailed();
            if (!item.Thumb) break;
        }
        Items.push_back(std::move(item));
    }
    return true;
}

bool TBmpContainer::Write(TFile& file) const {
    const int16_t version = 1;
    const uint16_t count = uint16_t(Items.size());
    if (!Write16(uint16_t(version), file) || !WriteLong(Flags, file) || !WriteLong(SelColor, file) ||
        !Write16(FrameStyle, file) || !Write16(count, file))
        return false;
    for (const TBmpItem& item : Items) {
        const uint16_t present = item.Thumb ? 1 : 0;
        if (!WriteString(item.FileName, file) || !WriteLong(kBmpItemSignature, file) || !Write16(present, file))
            return false;
        if (item.Thumb) {
            // TDib takes ownership of the block it gets, so it is handed a copy. Passing the
            // item's own block would take the thumbnail out of a container that is const here.
            const plat::TDib dib(std::make_unique<plat::GlobalBlock>(*item.Thumb));
            if (!WriteDib(file, &dib)) return false;
        }
    }
    return file.Good();
}

// Leaves Items untouched and stops before the slide count. If a later field is missing, the fields
// read before it have already changed although the result is false.
bool TBmpContainer::ReadHeader(const std::string& fileName) {
    TFile file;
    if (!file.Open(fileName, TFile::ReadOnly)) return false;
    int16_t version = 0;
    if (!Read16(version, file) || version != 1) return false;
    return ReadLong(Flags, file) && ReadLong(SelColor, file) && Read16(FrameStyle, file);
}

bool TBmpContainer::WriteHeader(const std::string& fileName) const {
    TFile file;
    // Truncates an existing file, so calling this on a full container file drops its slides. The
    // result has no slide count, and Read therefore returns false for it, while ReadHeader accepts
    // it.
    if (!file.Open(fileName, TFile::WriteOnly | TFile::Create | TFile::Truncate)) return false;
    const int16_t version = 1;
    return Write16(uint16_t(version), file) && WriteLong(Flags, file) && WriteLong(SelColor, file) &&
           Write16(FrameStyle, file);
}

// Takes the thumbnail block over; a null one is stored as a slide without a thumbnail. An overview
// that is already open fixed its slide count when it was built and does not show slides added
// later.
void TBmpContainer::Add(const std::string& fileName, plat::HGlobal thumb) {
    Items.push_back({fileName, std::move(thumb)});
}

// ---- TDiaBitmap ----

TDiaBitmap::TDiaBitmap(int style) {
    // Style 0 and styles above 9 fall back to the first frame pair with the number on a grey
    // plate. Style 4 uses frames 9 and 10, which DrawDiaFrame turns into mount colour 4, so the
    // two mappings must stay in step.
    const bool known = style >= 1 && style <= 9;
    const int pair = known ? style : 0;
    LandscapeId = DiaNormalId(2 * pair + 1);
    PortraitId = DiaNormalId(2 * pair + 2);
    Landscape = plat::LoadBitmapResource(LandscapeId);
    Portrait = plat::LoadBitmapResource(PortraitId);
    // COLORREF keeps red in the lowest byte, so 0x0000FFFF is yellow, unlike the QRgb values of
    // the mounts. Styles 4 and 8 have dark mounts and need a light number.
    NumberColor = style == 4 ? 0x0000FFFF : style == 8 ? 0x00FFFFFF : 0;
    if (!known) {
        LandscapeNumber = {20, 6};
        PortraitNumber = {6, 20};
        GreyPlate = true;
    } else if (style == 1) {
        LandscapeNumber = {3, 11};
        PortraitNumber = {5, 10};
    } else {
        LandscapeNumber = {4, 8};
        PortraitNumber = {5, 7};
    }
}

// ---- TOverViewWindow ----

std::vector<TOverViewWindow*>& TOverViewWindow::Live() {
    // The list does not own the windows: the constructor adds each one and the destructor removes
    // it, so a pointer taken from here is good only as long as its window lives.
    static std::vector<TOverViewWindow*> live;
    return live;
}

// The slide count is taken once, here. Layout and painting work with it, so the grid keeps its
// shape if the container is changed later through Container().
TOverViewWindow::TOverViewWindow(QWidget* parent, std::unique_ptr<TBmpContainer> container, bool emptyOnClose)
    : QAbstractScrollArea(parent),
      container_(std::move(container)),
      emptyOnClose_(emptyOnClose),
      itemCount_(container_ ? uint16_t(container_->Items.size()) : 0) {
    setWindowTitle("DIA_OVERVIEWWINDOW");
    setObjectName("DIA_OVERVIEWWINDOW");
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    Live().push_back(this);
}

TOverViewWindow::~TOverViewWindow() {
    std::erase(Live(), this);
    if (emptyOnClose_ && container_) container_->Clear();
    if (MainWindow) {
        MainWindow->window()->raise();
        MainWindow->window()->activateWindow();
    }
}

// Rounds the row count up and returns at least one column and one row, so callers may divide by
// the column count. For 20 slides in 800 pixels: 800 / 125 gives 6 columns, 20 / 6 gives 3 rows,
// and as 18 places are too few a fourth row is added.
void TOverViewWindow::Grid(int clientWidth, int& columns, int& rows) const {
    columns = std::max(1, clientWidth / kOverviewCell);
    rows = std::max(1, itemCount_ / columns);
    if (columns * rows < itemCount_) ++rows;
}

// Scroll values count whole cells, not pixels. With 4 rows and a client height of 400, 3 rows fit
// and the vertical range is 0 to 1. The horizontal range is above zero only when the viewport is
// narrower than one cell, because Grid otherwise fits the columns to the width.
void TOverViewWindow::UpdateRanges() {
    int columns = 0, rows = 0;
    const QSize client = viewport()->size();
    Grid(client.width(), columns, rows);
    const int h = std::max(0, rows - client.height() / kOverviewCell);
    const int w = std::max(0, columns - client.width() / kOverviewCell);
    horizontalScrollBar()->setRange(0, w);
    verticalScrollBar()->setRange(0, h);
    horizontalScrollBar()->setPageStep(std::max(1, client.width() / kOverviewCell));
    verticalScrollBar()->setPageStep(std::max(1, client.height() / kOverviewCell));
    // Showing or hiding a bar changes the viewport size, which can bring another resizeEvent and
    // so a new calculation with the new size.
    setHorizontalScrollBarPolicy(w > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(h > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TOverViewWindow::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    UpdateRanges();
    viewport()->update();
}

// Adds the scroll offset and divides by the cell size, so the gap to the right of a 120 pixel
// frame and below it counts as part of that slide. With 6 columns, 20 slides and one row scrolled
// away, the point (300, 10) becomes (300, 135), column 2 of row 1, index 8.
int TOverViewWindow::HitTest(plat::TPoint p) const {
    int columns = 0, rows = 0;
    Grid(viewport()->width(), columns, rows);
    const int x = p.x + horizontalScrollBar()->value() * kOverviewCell;
    const int y = p.y + verticalScrollBar()->value() * kOverviewCell;
    if (x < 0 || y < 0) return -1;
    const int column = x / kOverviewCell, row = y / kOverviewCell;
    // Without this check a click in the strip to the right of the last column would hit the first
    // slide of the next row.
    if (column >= columns) return -1;
    const int index = column + row * columns;
    // Tests the count fixed at construction as well as the present size of the container, since
    // either may be the smaller one.
    return index < itemCount_ && container_ && index < int(container_->Items.size()) ? index : -1;
}

QImage TOverViewWindow::Render() {
    const QSize client = viewport()->size();
    // At least one pixel each way, because a QImage of zero width or height is null and cannot be
    // painted on.
    QImage img(std::max(client.width(), 1), std::max(client.height(), 1), QImage::Format_RGB32);
    img.fill(QColor(192, 192, 192));
    if (!container_) return img;
    img::TWaitCursor wait;
    plat::TDC dc(img);
    int columns = 0, rows = 0;
    Grid(client.width(), columns, rows);
    const TDiaBitmap dia(container_->FrameStyle);
    const int ox = horizontalScrollBar()->value() * kOverviewCell;
    const int oy = verticalScrollBar()->value() * kOverviewCell;
    QFont numberFont("Arial");
    numberFont.setPixelSize(14);
    QFont nameFont("Arial");
    // Converts 7 points to pixels at the screen's resolution: at 96 dpi, 7 * 96 / 72 gives 9.
    nameFont.setPixelSize(std::max(1, 7 * plat::GetScreenMetrics().dpiY / 72));
    int c = 0, r = 0;
    for (size_t i = 0; i < container_->Items.size() && int(i) < itemCount_; ++i) {
        const TBmpItem& item = container_->Items[i];
        const int x = kOverviewCell * c - ox, y = kOverviewCell * r - oy;
        const int tw = item.Thumb ? img::GetDibBlockWidth(item.Thumb.get()) : 0;
        const int th = item.Thumb ? img::GetDibBlockHeight(item.Thumb.get()) : 0;
        // A square thumbnail and a missing one both get the portrait frame.
        const bool landscape = tw > th;
        // Leaves out rows that begin below the lower edge. Rows scrolled off the top have a
        // negative y and are clipped by the image.
        if (kOverviewCell * r < oy + client.height()) {
            const QImage& frame = landscape ? dia.Landscape : dia.Portrait;
            plat::BitBlt(dc, x, y, frame.width(), frame.height(), &frame, 0, 0, plat::SRCCOPY);
            // The number.
            dc.SelectFont(numberFont);
            dc.SetTextColor(dia.NumberColor);
            dc.SetBkMode(plat::TRANSPARENT);
            const QString number = QString::number(i + 1);
            const plat::TPoint np = landscape ? dia.LandscapeNumber : dia.PortraitNumber;
            const plat::TSize ext = dc.TextExtent(number);
            int nx = x + np.x;
            const int ny = y + np.y;
            // The plate starts at the number's place and grows with the text. Without a plate the
            // number is centred 9 pixels to the right of that place: a 16 pixel wide number moves
            // by 8 - 9 = -1, so it starts 1 pixel further right and its middle lies at 9.
            if (dia.GreyPlate)
                dc.FillRect({nx, ny, nx + ext.cx, ny + ext.cy}, plat::RGB(192, 192, 192));
            else
                nx -= ext.cx / 2 - 9;
            dc.TextOut(nx, ny, number);
            if (int(i) == Selected) {
                const plat::TRect fr{x, y, x + frame.width(), y + frame.height()};
                dc.FrameRect(fr, container_->SelColor);
                dc.FrameRect({fr.left + 1, fr.top + 1, fr.right - 1, fr.bottom - 1}, container_->SelColor);
            }
            if (container_->Flags & kContShowNames) {
                std::string name = item.FileName;
                // Cuts at either kind of slash or at a drive colon, so that paths of both styles
                // shrink to the bare file name.
                const size_t cut = name.find_last_of("\\/:");
                if (cut != std::string::npos) name = name.substr(cut + 1);
                // The parameter is unsigned char because toupper is undefined for negative values,
                // which accented Latin-1 letters would give where char is signed.
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char ch) { return char(std::toupper(ch)); });
                const QString text = QString::fromLatin1(name.c_str());
                dc.SelectFont(nameFont);
                dc.SetTextColor(0);
                const plat::TSize te = dc.TextExtent(text);
                // Landscape names lie in a 70 pixel wide box near the lower edge. Portrait names
                // stand in an equally long strip at the left edge and read from bottom to top.
                if (landscape) {
                    plat::TRect box{x + 25, y + 108 - te.cy / 2, x + 95, y + 108 - te.cy / 2 + te.cy};
                    DrawBevelFrame(dc, {box.left - 2, box.top - 2, box.right + 2, box.bottom + 2}, {1, 1},
                                   plat::RGB(192, 192, 192), true, false);
                    dc.DrawText(text, box, 0x1 | 0x20 | 0x4);  // centred, one line, vertically centred
                } else {
                    plat::TRect box{x + 12 - te.cy / 2, y + 25, x + 12 - te.cy / 2 + te.cy, y + 95};
                    DrawBevelFrame(dc, {box.left - 2, box.top - 2, box.right + 2, box.bottom + 2}, {1, 1},
                                   plat::RGB(192, 192, 192), true, false);
                    dc.Flush();
                    QPainter& p = dc.Painter();
                    p.save();
                    p.setFont(nameFont);
                    p.setPen(Qt::black);
                    // Centres the rotated text in the 70 pixel strip: a text 50 pixels long starts
                    // 10 pixels above the lower end at y + 95 and runs upwards. The baseline lies
                    // 2 pixels inside the right edge of the box.
                    p.translate(box.left + te.cy - 2, y + 95 - (70 - te.cx) / 2);
                    p.rotate(-90);
                    p.drawText(0, 0, text);
                    p.restore();
                }
            }
            // The thumbnail, stretched into its box.
            if (item.Thumb) {
                // The 96 by 64 box, or 64 by 96 for portrait, is centred in the 120 pixel frame
                // and leaves one pixel of the black opening from DrawDiaFrame visible on each
                // side. Other proportions are distorted to fit it.
                const int bw = landscape ? 96 : 64, bh = landscape ? 64 : 96;
                const int bx = x + (120 - bw) / 2, by = y + (120 - bh) / 2;
                const plat::TDib dib(std::make_unique<plat::GlobalBlock>(*item.Thumb));
                DrawDibBlit(dc, &dib, 0, 0, dib.Width(), dib.Height(), bx, by, bx + bw, by + bh, true, 0);
            }
        }
        // Counts on for skipped cells too. HitTest relies on this row by row order, index = column
        // + row * columns.
        if (++c >= columns) {
            c = 0;
            ++r;
        }
    }
    dc.Flush();
    return img;
}

// The whole grid is rendered for any paint event. A repaint of one cell limits what reaches the
// screen, not the work done in Render.
void TOverViewWindow::paintEvent(QPaintEvent*) {
    const QImage img = Render();
    QPainter p(viewport());
    p.drawImage(0, 0, img);
}

// Takes grid positions, not viewport ones, so a cell remembered before scrolling is still found.
// repaint paints at once, so Selected has to be up to date before the call.
void TOverViewWindow::RepaintCell(int column, int row) {
    const int x = column * kOverviewCell - horizontalScrollBar()->value() * kOverviewCell;
    const int y = row * kOverviewCell - verticalScrollBar()->value() * kOverviewCell;
    viewport()->repaint(x, y, kOverviewCell, kOverviewCell);
}

namespace {
QPoint& LastCell() {
    static QPoint cell;  // column and row of the last click, for the whole program
    return cell;
}
}  // namespace

void TOverViewWindow::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    const bool hadSelection = Selected >= 0;
    Selected = HitTest({pos.x(), pos.y()});
    // Repaints the formerly selected cell, now without its frame. This must come before LastCell
    // is overwritten below.
    if (hadSelection) RepaintCell(LastCell().x(), LastCell().y());
    const int column = (pos.x() + horizontalScrollBar()->value() * kOverviewCell) / kOverviewCell;
    const int row = (pos.y() + verticalScrollBar()->value() * kOverviewCell) / kOverviewCell;
    // Stored even when the click hit no slide; the next press uses it only if there was a
    // selection.
    LastCell() = {column, row};
    RepaintCell(column, row);
}

void TOverViewWindow::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    Selected = HitTest({pos.x(), pos.y()});
    // A hit from HitTest also proves that container_ is not null, so the flag test must stay
    // second.
    if (Selected < 0 || !(container_->Flags & kContViewerOnDblClk)) return;
    const std::string& name = container_->Items[size_t(Selected)].FileName;
    // A missing file or one that cannot be loaded ends the double click without a message; the
    // slide stays selected.
    if (!FileExists(name)) return;
    plat::HGlobal block = img::LoadImageAsDib(name);
    if (!block) return;
    plat::TDib picture(std::move(block));
    // The dialog gets a pointer to a local picture, which must therefore be declared before it and
    // outlive it.
    TPicDlg dlg(this, &picture, false, 0);
    ExecDialog(dlg);
    // Brings the keyboard back from the dialog, so that scrolling and closing by key go on
    // working.
    setFocus();
}

void TOverViewWindow::keyPressEvent(QKeyEvent* e) {
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    const int page = std::max(1, viewport()->height() / kOverviewCell);
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Queued, so that the close runs after this handler has returned: closing the frame leads
        // to the deletion of this window.
        if (QWidget* top = window()) QMetaObject::invokeMethod(top, "close", Qt::QueuedConnection);
        break;
    // The scroll bar limits the value to its range, so paging past either end needs no check here.
    case Qt::Key_PageDown: v->setValue(v->value() + page); break;
    case Qt::Key_PageUp: v->setValue(v->value() - page); break;
    case Qt::Key_Down: v->setValue(v->value() + 1); break;
    case Qt::Key_Up: v->setValue(v->value() - 1); break;
    case Qt::Key_Right: h->setValue(h->value() + 1); break;
    case Qt::Key_Left: h->setValue(h->value() - 1); break;
    // Returns directly, since keys not handled here need no repaint of the grid.
    default: QAbstractScrollArea::keyPressEvent(e); return;
    }
    viewport()->update();
}

// ---- TBmpContData ----

TBmpContData::TBmpContData() { SetDefaults(); }

TData& TBmpContData::SetDefaults() {
    TData::SetDefaults();
    // Set after the base class call, so that this record's own flags stand whatever the base puts
    // there.
    Flags = kContShowSymbol | kContFileFlag;
    fields::SetDefaults(*this);
    return *this;
}

TData& TBmpContData::Assign(const TData* other) {
    // Has to come first: for self-assignment the reset below would wipe the source before it is
    // copied.
    if (other == this) return *this;
    FreeResources();
    SetDefaults();
    // A null pointer or a record of another type gives null here, and the object keeps the
    // defaults just set.
    auto* src = dynamic_cast<const TBmpContData*>(other);
    if (!src) return *this;
    TData::Assign(other);
    fields::Copy(*this, *src);
    return *this;
}

void TBmpContData::Read(TFile& file) {
    FreeResources();
    fields::ReadRecord(*this, file);
    // The name is resolved after reading, so FileName in memory can differ from the stored text,
    // and a later Write stores what is in memory.
    DocumentHost().ResolveMediaPath(FileName);
}

void TBmpContData::Write(TFile& file) { fields::WriteRecord(*this, file); }

// ---- TBmpContObject ----

TBmpContObject::TBmpContObject(TObjectWindow* page, const TObjectInfo& info, TData* data)
    : TObjectElement(page, info, data) {
    if (!data) Data = std::make_unique<TBmpContData>();
    Name = plat::LoadResString(IDS_BMPCONT_OBJECT_NAME);
    const QImage symbol = plat::LoadBitmapResource(IDB_BMP_CONT_SYMBOL);
    TRect& r = Info.Geometry.Rect;
    // Keeps the stored position but takes the size from the symbol, 40 by 41 pixels for the drawn
    // one, whatever size the record held.
    r = {r.left, r.top, r.left + symbol.width(), r.top + symbol.height()};
    Info.Style.Flags &= ~kStyleScaleSize;
}

void TBmpContObject::Paint(const TObjectDrawInfo& info) {
    TObjectElement::Paint(info);
    const TBmpContData* d = GetData();
    // With the symbol switched off nothing is drawn for it, but the double click handler does not
    // look at that flag and still opens the overview.
    if (!Visible || !info.Dc || !d || !(d->Flags & kContShowSymbol)) return;
    const QImage symbol = plat::LoadBitmapResource(IDB_BMP_CONT_SYMBOL);
    const TRect& r = Info.Geometry.Rect;
    // Subtracting the origin turns page coordinates into those of the drawing target.
    plat::BitBlt(*info.Dc, r.left - info.Origin.x, r.top - info.Origin.y, symbol.width(), symbol.height(), &symbol, 0,
                 0, plat::SRCCOPY);
}

void TBmpContObject::LButtonDblClk(uint32_t, TPoint) { OpenSlideOverview(); }

// Returns null without a message if there is no file name, no such file or no readable slide. The
// returned window belongs to its frame and is gone once the user closes that, so callers must not
// keep a plain pointer to it.
TOverViewWindow* TBmpContObject::OpenSlideOverview() {
    TBmpContData* d = GetData();
    if (!d || d->FileName.empty() || !FileExists(d->FileName)) return nullptr;
    // Each overview owns its slides: a second overview never changes the first one's.
    auto container = std::make_unique<TBmpContainer>();
    img::TWaitCursor wait;
    {
        TFile file;
        // The result of Read is not needed: after a failure the container is empty, and the test
        // below catches that along with a file that did not open.
        if (file.Open(d->FileName, TFile::ReadOnly)) container->Read(file);
    }
    if (container->Items.empty()) return nullptr;
    QWidget* page = DocumentHost().PageWidget(PageWindow);
    // Owned by the player's window (transient for it, which X gives dialog-type
    // windows only), so that a window manager keeps it above that window.
    auto* frame = new QWidget(page ? page->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    // Closing the frame deletes it together with its child, the overview, which in turn owns the
    // container. Nothing else has to free them.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowTitle(QString());
    auto* overview = new TOverViewWindow(frame, std::move(container), true);
    overview->MainWindow = page;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(overview);
    // The whole screen even where no window manager maximises.
    const plat::ScreenMetrics screen = plat::GetScreenMetrics();
    frame->setGeometry(0, 0, screen.width, screen.height);
    frame->showMaximized();
    frame->activateWindow();
    // The overview handles the keys, not the frame around it, so it needs the focus for Escape and
    // scrolling to work at once.
    overview->setFocus();
    return overview;
}

void TBmpContObject::SetContent(const std::string& path) {
    TObjectElement::SetContent(path);
    TBmpContData* d = GetData();
    if (!d) return;
    // The resolver changes the string it is given, so it works on a copy of the const argument.
    std::string resolved = path;
    DocumentHost().ResolveMediaPath(resolved);
    d->FileName = resolved;
}

// The index is ignored, as GetFileCount reports exactly one file.
bool TBmpContObject::GetFile(int, bool& flag, std::string& path) {
    const TBmpContData* d = GetData();
    return d && ReportDataFile(d->FileName, d->Flags, flag, path);
}

bool TBmpContObject::GetFileRange(int, std::string& path, int32_t& first, int32_t& last) {
    return ReportFileRange(path, first, last);
}

TData* CreateBmpContData() { return new TBmpContData(); }
TObjectElement* CreateBmpContObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    return new TBmpContObject(page, info, data);
}

// Must run before the first TBmpContObject is built, since its constructor loads the name and
// takes its size from the symbol.
void RegisterSlideOverviewAssets() {
    // The literal is split because a hex escape takes in as many hex digits as follow: without the
    // break, the b and e after \xFC would become part of the number.
    static const plat::ResString kStrings[] = {{IDS_BMPCONT_OBJECT_NAME, "Dia\xFC" "bersichts-Objekt"}};
    plat::RegisterStrings(kStrings);
    RegisterSlideBitmaps();
}
