/*
 * Lists the picture files of a folder as thumbnail cells on a page and collects, copies and shows
 * the selected ones. SetContent, SetData or CopyData changes the data, then Refresh colours the
 * list and rescans the folder into the model, and the delegate has DrawCell paint each cell when
 * Qt asks for it. DrawCell takes its picture from a thumbnail folder, the module-wide cache or the
 * original file, and a cache miss writes a small BMP for the next paint. Left button and key
 * events reach the list first and then the page's object manager. The cache exists between
 * InitSlideModule and ExitSlideModule, and all lists share one cell size.
 */
#include "DiaWindow.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "DiaConfig.h"
#include "DiaShow.h"
#include "bytes/ByteWriter.h"
#include "core/BookStruct.h"
#include "core/ModalHold.h"
#include "core/ObjectManager.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "foundation/DirList.h"
#include "foundation/FailureText.h"
#include "foundation/Paths.h"
#include "foundation/TextHelpers.h"
#include "controls/DialogSupport.h"
#include "controls/EditLimit.h"
#include "controls/Dialogs.h"
#include "controls/DrawHelpers.h"
#include "controls/ObjectFrame.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "drawing/DibDraw.h"
#include "pictures/PicDlg.h"
#include "sys/MessageBox.h"
#include "sys/StringTable.h"
#include "text/CaseMap.h"
#include "text/QtText.h"

namespace {

// Returned by reference so that InitSlideModule and ExitSlideModule can replace the pointer
// itself. It is null until the first initialisation and again after the exit.
std::unique_ptr<THotSpotManager>& Manager() {
    static std::unique_ptr<THotSpotManager> manager;
    return manager;
}

constexpr const char* kPictureTypes[] = {".WMF", ".EMF", ".BMP", ".DIB", ".PCX", ".TGA", ".GIF", ".TIF", ".PCD", ".JPG"};

bool IsListedPicture(const std::string& path) {
    return std::any_of(std::begin(kPictureTypes), std::end(kPictureTypes),
                       [&](const char* t) { return ContainsNoCase(path, t); });
}

// Strips spaces but no tabs, and a string of spaces alone gives an empty one. For " .bmp " a is 1
// and b is 4, so four characters from position 1 remain: ".bmp".
std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

std::string AppTitleText() { return ApplicationTitle(); }

// A BMP file of a 24-bit DIB created exclusively; false when the name exists or writing fails.
bool WriteNewBmp(const std::filesystem::path& native, const plat::TDib& dib) {
    const plat::GlobalBlock* block = dib.Block();
    if (!block) return false;
    plat::NativeAccess access;
    access.read = false;
    access.write = access.create = access.exclusive = access.noFollow = true;
    plat::FileHandle f = plat::OpenNativeFile(native, access);
    if (!f) return false;
    // The file is a 14-byte header followed by the block as it lies in memory. The offset of the
    // pixels skips that header, the info header and four bytes per palette colour: with a 40-byte
    // info header and no palette it is 14 + 40 + 0 = 54. The header bytes not stored here stay
    // zero from the initialiser.
    const uint32_t size = uint32_t(14 + block->Size());
    const uint32_t offset = 14 + dib.Header().biSize + dib.NumColors() * 4;
    uint8_t head[14] = {'B', 'M'};
    plat::StoreLe32(head + 2, size);
    plat::StoreLe32(head + 10, offset);
    const bool ok = f.Write(head, sizeof head) && f.Write(block->Lock(), block->Size());
    f.Close();
    // The file is closed before it is removed. The exclusive creation above means that this
    // deletes a file made by this call, not one that was there before.
    if (!ok) plat::RemoveFileNative(native);
    return ok;
}

// Hands size and painting of a cell to the owning object. owner_ is borrowed: the delegate is a
// child of the list, and the object deletes the list in its destructor, so the pointer holds for
// the delegate's whole life.
class TDiaDelegate : public QStyledItemDelegate {
public:
    TDiaDelegate(TDiaWindowObject* owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(DiaThumbSize().cx, DiaThumbSize().cy);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const bool focused = (option.state & QStyle::State_HasFocus) != 0;
        p->drawImage(option.rect.topLeft(), owner_->DrawCell(index.row(), selected, focused));
    }

private:
    TDiaWindowObject* owner_;
};

// Null while no book is current or the book has no page manager, so each event handler tests the
// result before passing its event on.
TObjectManager* PageManagerOf() {
    TBookStruct* book = CurrentBook();
    return book && book->PageManager ? book->PageManager.get() : nullptr;
}

// The bits are those of the Windows mouse messages (MK_LBUTTON, MK_RBUTTON, MK_SHIFT, MK_CONTROL).
// A left press with Ctrl held gives 0x1 | 0x8 = 9.
uint32_t MouseKeys(const QMouseEvent* e) {
    uint32_t keys = 0;
    if (e->buttons() & Qt::LeftButton) keys |= 0x1;
    if (e->buttons() & Qt::RightButton) keys |= 0x2;
    if (e->modifiers() & Qt::ShiftModifier) keys |= 0x4;
    if (e->modifiers() & Qt::ControlModifier) keys |= 0x8;
    return keys;
}

}  // namespace

// ---- cache ----

const THotSpot* THotSpotManager::Find(const std::string& key) const {
    // A binary search, so spots_ must stay sorted by Key, which Insert sees to. Keys compare byte
    // for byte: callers pass the path in lower case, or the same file would miss. The result
    // points into spots_ and should not be kept across an Insert or Flush.
    auto it = std::lower_bound(spots_.begin(), spots_.end(), key,
                               [](const THotSpot& s, const std::string& k) { return s.Key < k; });
    return it != spots_.end() && it->Key == key ? &*it : nullptr;
}

void THotSpotManager::Insert(THotSpot spot) {
    // Places the entry before the first greater key, which keeps the order Find relies on: "b"
    // goes between "a" and "c". An equal key goes behind those already there, so Find still
    // returns the earlier entry.
    auto it = std::upper_bound(spots_.begin(), spots_.end(), spot.Key,
                               [](const std::string& k, const THotSpot& s) { return k < s.Key; });
    spots_.insert(it, std::move(spot));
}

// The entries hold the names of the files CacheThumbnail made, so the files must be deleted before
// the entries are cleared. Files that have already gone are passed over.
void THotSpotManager::Flush() {
    for (const THotSpot& s : spots_) {
        if (plat::IsFile(s.BitmapFile)) plat::RemoveFile(s.BitmapFile);
        if (plat::IsFile(s.TempFile)) plat::RemoveFile(s.TempFile);
    }
    spots_.clear();
}

// Null outside the module's lifetime; LoadCellPicture tests for that and then asks for no caching.
THotSpotManager* HotSpots() { return Manager().get(); }

void InitSlideModule() {
    DiaThumbSize() = plat::TSize{96, 96};
    // On a repeated initialisation the old cache deletes its files before a new manager takes its
    // place.
    if (Manager()) Manager()->Flush();
    Manager() = std::make_unique<THotSpotManager>();
}

void ExitSlideModule() {
    if (!Manager()) return;
    Manager()->Flush();
    Manager().reset();
}

// ---- list ----

QVariant TDiaListModel::data(const QModelIndex& index, int role) const {
    // The paths are kept in code page 1252 and converted here on request. The cells show no text,
    // but Qt's search by typed letters reads this role.
    if (!index.isValid() || index.row() >= int(Items.size())) return {};
    if (role == Qt::DisplayRole) return plat::FromCp1252(Items[size_t(index.row())]);
    return {};
}

// The reset makes the view drop its selection and current row, and its modelReset signal brings
// the list back to FitScrollBar with the new row count.
void TDiaListModel::SetItems(std::vector<std::string> items) {
    beginResetModel();
    Items = std::move(items);
    endResetModel();
}

// Top-to-bottom flow with wrapping gives columns that grow to the right. Both bars start switched
// off; FitScrollBar alone decides about the horizontal one.
TDiaListView::TDiaListView(QWidget* parent, TDiaWindowObject* owner) : QListView(parent), owner_(owner) {
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSpacing(0);
    ApplyCellSize();
}

void TDiaListView::ApplyCellSize() { FitScrollBar(); }

void TDiaListView::FitScrollBar() {
    // A multi-column list box: as many rows as the client height holds (one at
    // least), the scroll bar only when those columns are wider than the client,
    // and then the rows of the height it leaves. Qt's own choice keeps room for
    // the bar whether it shows or not.
    const QSize cell(DiaThumbSize().cx, DiaThumbSize().cy);
    // Protects the divisions below, and gives the clamp further down an upper bound of at least 1.
    if (cell.width() <= 0 || cell.height() <= 0) return;
    const QSize client = contentsRect().size();
    const int64_t count = model() ? model()->rowCount() : 0;
    // With 96 by 96 cells in a client of 300 by 200 there are 2 rows. Six pictures need 3 columns,
    // 288 wide, and no bar; seven need (7 + 1) / 2 = 4 columns, 384 wide, and the bar comes on.
    const int64_t rows = std::max(1, client.height() / cell.height());
    const bool bar = (count + rows - 1) / rows * cell.width() > client.width();
    const Qt::ScrollBarPolicy policy = bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    // The policy, like the grid and the margins below, is set only when it differs. Each setter
    // can trigger a new layout or a resize, and resizeEvent leads back here.
    if (horizontalScrollBarPolicy() != policy) setHorizontalScrollBarPolicy(policy);
    // Qt starts a new column once a cell reaches the layout's bottom edge, and
    // even before the first cell when it is taller than the layout: the layout
    // reaches one pixel lower (a margin below the visible list or under the
    // bar), and a list lower than a cell lays out cells of its own height, each
    // still drawn whole as far as the list shows it.
    const int height = client.height() - (bar ? horizontalScrollBar()->sizeHint().height() : 0);
    // For a 96 high cell, 200 pixels of height give a grid of 96, 60 pixels give 60, and no height
    // at all gives 1.
    const QSize grid(cell.width(), std::clamp(height, 1, cell.height()));
    if (gridSize() != grid) setGridSize(grid);
    if (viewportMargins() != QMargins(0, 0, 0, -1)) setViewportMargins(0, 0, 0, -1);
}

void TDiaListView::resizeEvent(QResizeEvent* e) {
    // Grid and bar are settled before the base class handles the resize, so that its layout works
    // with the new values.
    FitScrollBar();
    QListView::resizeEvent(e);
}

void TDiaListView::setModel(QAbstractItemModel* m) {
    // The links to the former model are cut first, or its changes would still refit this list. A
    // null model is allowed and leaves nothing watched; the object's destructor uses that to
    // detach.
    for (const QMetaObject::Connection& c : modelWatch_) disconnect(c);
    modelWatch_.clear();
    QListView::setModel(m);
    if (!m) return;
    modelWatch_.push_back(connect(m, &QAbstractItemModel::modelReset, this, &TDiaListView::FitScrollBar));
    modelWatch_.push_back(connect(m, &QAbstractItemModel::rowsInserted, this, &TDiaListView::FitScrollBar));
    modelWatch_.push_back(connect(m, &QAbstractItemModel::rowsRemoved, this, &TDiaListView::FitScrollBar));
    FitScrollBar();
}

void TDiaListView::paintEvent(QPaintEvent* e) {
    // The module-wide size is the last record's: grid, cells and frames all follow it.
    const QSize grid = gridSize();
    FitScrollBar();
    // Runs the pending layout at once, so that this paint already places the cells by the new
    // grid.
    if (gridSize() != grid) executeDelayedItemsLayout();
    QListView::paintEvent(e);
}

void TDiaListView::mousePressEvent(QMouseEvent* e) {
    // Other buttons neither select nor reach the page. For the left one the list goes first, so
    // the selection already reflects this press when the page's manager is told of it, in page
    // coordinates.
    if (e->button() != Qt::LeftButton) return;
    QListView::mousePressEvent(e);
    if (TObjectManager* m = PageManagerOf()) {
        const QPoint at = e->position().toPoint();
        m->LButtonDown(MouseKeys(e), owner_->ToPageCoords({at.x(), at.y()}));
    }
}

void TDiaListView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) QListView::mouseReleaseEvent(e);
}

void TDiaListView::mouseMoveEvent(QMouseEvent* e) {
    // Dragging with another button held selects nothing.
    if (e->buttons() == Qt::NoButton || (e->buttons() & Qt::LeftButton)) QListView::mouseMoveEvent(e);
}

void TDiaListView::mouseDoubleClickEvent(QMouseEvent* e) {
    // As with a press, the list moves its current row before the page hears of the double click;
    // GetCurrentFileName depends on that row.
    if (e->button() != Qt::LeftButton) return;
    QListView::mouseDoubleClickEvent(e);
    const QPoint at = e->position().toPoint();
    if (TObjectManager* m = PageManagerOf()) m->LButtonDblClk(MouseKeys(e), owner_->ToPageCoords({at.x(), at.y()}));
}

void TDiaListView::keyPressEvent(QKeyEvent* e) {
    // A list box knows no Ctrl+A: the key goes to the page only.
    if (!e->matches(QKeySequence::SelectAll)) QListView::keyPressEvent(e);
    if (TObjectManager* m = PageManagerOf()) {
        // The count passed on is 1 for a first press and 2 for an automatic repeat, and keys with
        // Alt held take the separate system-key path.
        const int key = VirtualKeyOf(e->key(), e->modifiers());
        if (e->modifiers() & Qt::AltModifier)
            m->SysKeyDown(key, e->isAutoRepeat() ? 2 : 1, 0x20000000u);
        else
            m->KeyDown(key, e->isAutoRepeat() ? 2 : 1, 0);
    }
}

void TDiaListView::keyReleaseEvent(QKeyEvent* e) {
    QListView::keyReleaseEvent(e);
    if (TObjectManager* m = PageManagerOf()) m->KeyUp(VirtualKeyOf(e->key(), e->modifiers()), 1, 0xC0000000u);
}

// ---- input dialog ----

TInputDialog::TInputDialog(QWidget* parent, const std::string& caption, const std::string& prompt,
                           std::string& buffer, int limit)
    : QDialog(parent), buffer_(buffer) {
    // The caller's string is held by reference and must outlive the dialog. It supplies the
    // initial text and is written again in accept alone, so cancelling leaves it as it was.
    setWindowTitle(plat::FromCp1252(caption));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(plat::FromCp1252(prompt), this);
    label->setObjectName("prompt");
    edit_ = new QLineEdit(this);
    edit_->setObjectName("edit");
    new TEditLimit(edit_, limit);
    SetEditText(edit_, plat::FromCp1252(buffer));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    SetControlId(ok, IDOK_CTL);
    // Enter in the edit line presses this button and so stores the text.
    ok->setDefault(true);
    SetControlId(buttons->addButton("Abbrechen", QDialogButtonBox::RejectRole), IDCANCEL_CTL);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit_);
    layout->addWidget(buttons);
}

void TInputDialog::accept() {
    // Stored before the base class ends the dialog, so the caller finds the new text once
    // ExecDialog returns.
    buffer_ = plat::ToCp1252(edit_->text());
    QDialog::accept();
}

// ---- object ----

TDiaWindowObject::TDiaWindowObject(TObjectWindow* page, const TObjectInfo& info, TData* data)
    : TObjectElement(page, info, data) {
    // Data that is missing or not of the slide kind is replaced by a fresh record, so the rest of
    // the set-up has one to work on.
    if (!GetDiaData()) Data.reset(CreateDiaWindowData());
    Name = plat::LoadResString(IDS_DIA_OBJECT_NAME);
    // The list must exist and have its model before SetupWindow, which positions it and fills it
    // through Refresh.
    list_ = std::make_unique<TDiaListView>(page, this);
    list_->setModel(&model_);
    list_->setItemDelegate(new TDiaDelegate(this, list_.get()));  // the list deletes it
    list_->hide();  // the page shows it
    SetupWindow();
}

TDiaWindowObject::~TDiaWindowObject() {
    if (list_) {
        list_->hide();
        // The view lets go of model_ before it is deleted, and it is deleted here, while the
        // object its delegate points back to still exists.
        list_->setModel(nullptr);
    }
    list_.reset();
}

void TDiaWindowObject::SetupWindow() {
    // The rectangle is in page coordinates and the list is placed in the scrolled window: a left
    // edge of 300 with the origin at 100 lands at 200.
    const TPoint origin = GetScrollOrigin();
    const TRect& r = Info.Geometry.Rect;
    list_->setGeometry(r.left - origin.x, r.top - origin.y, r.Width(), r.Height());
    Refresh();
}

void TDiaWindowObject::SetData(TData* d) {
    TObjectElement::SetData(d);
    // The same replacement as in the constructor, needed again because the base class takes
    // whatever record it is given.
    if (!GetDiaData()) Data.reset(CreateDiaWindowData());
    Refresh();
}

void TDiaWindowObject::CopyData(const TData* d) {
    TObjectElement::CopyData(d);
    Refresh();
}

uintptr_t TDiaWindowObject::CtlColor(int) {
    TDiaWindowData* d = GetDiaData();
    if (!d) return 0;
    // Set from ListColor on each call, so the dereference below has a value and follows a colour
    // changed since the last one.
    d->ListBrush = d->ListColor;
    return uintptr_t(*d->ListBrush);
}

void TDiaWindowObject::Refresh() {
    if (TDiaWindowData* d = GetDiaData()) {
        d->ListBrush = d->ListColor;
        QPalette pal = list_->palette();
        const QColor c(plat::GetRValue(d->ListColor), plat::GetGValue(d->ListColor), plat::GetBValue(d->ListColor));
        // Both roles take the list colour, so that the area beside the cells matches the
        // background DrawCell fills in.
        pal.setColor(QPalette::Base, c);
        pal.setColor(QPalette::Window, c);
        list_->setPalette(pal);
        list_->viewport()->setAutoFillBackground(true);
    }
    list_->ApplyCellSize();
    FillList();
}

void TDiaWindowObject::FillList() {
    TDiaWindowData* d = GetDiaData();
    // The old rows go first, the scan collects into a separate vector, and one reset puts in the
    // result; with updates off no half-built list is painted. Without data or a picture folder the
    // list stays empty. Any selection is lost, so a refresh also deselects.
    list_->setUpdatesEnabled(false);
    model_.SetItems({});
    std::vector<std::string> items;
    {
        img::TWaitCursor wait;
        wait.SetCapture(true);
        if (d && !d->PictureFolder.empty()) {
            TDirList dir(false, (d->Flags & kDiaSubfolders) != 0);
            // One scan takes in every file, and IsListedPicture then picks out the picture types,
            // instead of one scan per type.
            dir.AddPattern("*.*");
            dir.Scan(d->PictureFolder, false);
            for (const TFileInfo& f : dir.Results())
                if (IsListedPicture(f.Path)) items.push_back(f.Path);
        }
    }
    model_.SetItems(std::move(items));
    list_->setUpdatesEnabled(true);
}

void TDiaWindowObject::SetContent(const std::string& text) {
    TObjectElement::SetContent(text);
    TDiaWindowData* d = GetDiaData();
    if (!d) return;
    // The first part starts empty, so text without one clears the picture folder. The second
    // starts as the present thumbnail folder, which therefore stays if SplitAtBars writes no
    // second part.
    std::string parts[2] = {std::string(), d->ThumbFolder};
    SplitAtBars(text, parts, 2);
    d->PictureFolder = parts[0];
    d->ThumbFolder = parts[1];
    // Both folders are resolved before Refresh, since the scan and the cell drawing use them as
    // they stand.
    DiaResolvePath(d->PictureFolder);
    DiaResolvePath(d->ThumbFolder);
    Refresh();
}

// Rows come back ascending and without duplicates, so adding to the show and copying follow the
// list's order and not that of the clicks: selecting row 5 and then row 2 gives 2, 5.
std::vector<int> TDiaWindowObject::SelectedRows() const {
    std::vector<int> rows;
    if (!list_->selectionModel()) return rows;
    for (const QModelIndex& i : list_->selectionModel()->selectedIndexes()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::string TDiaWindowObject::GetCurrentFileName() {
    // The file is that of the current row, not of the first selected one, but it counts only while
    // something is selected. With rows 2 and 5 selected and the current row at 7, the answer is
    // the file of row 7.
    const int caret = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
    if (caret < 0 || caret >= int(model_.Items.size()) || SelectedRows().empty()) return {};
    return model_.Items[size_t(caret)];
}

std::unique_ptr<plat::TDib> TDiaWindowObject::GetCurrentDib() {
    const std::string path = GetCurrentFileName();
    TDiaWindowData* d = GetDiaData();
    if (path.empty() || !d) return nullptr;
    img::TWaitCursor wait;
    wait.SetCapture(true);
    // Loads the original file by the show's PCD settings, not the thumbnail. The caller owns the
    // result and must expect null.
    return LoadDibWithPcdSettings(path, d->Options.PcdResolution, d->Options.PcdColorDepth);
}

// Picks the file a cell is drawn from. An existing thumbnail folder takes precedence and bypasses
// the cache; otherwise it is the cached bitmap or, failing that, the original. cacheIt comes back
// true only when the cache exists and has no entry for the picture.
std::unique_ptr<plat::TDib> TDiaWindowObject::LoadCellPicture(const std::string& item, bool& cacheIt) {
    TDiaWindowData* d = GetDiaData();
    cacheIt = false;
    if (!d) return nullptr;
    const std::string key = plat::ToLower1252(item);
    std::string file = item;
    const bool thumbFolder = !d->ThumbFolder.empty() && FileExists(d->ThumbFolder);
    if (!thumbFolder) {
        const THotSpot* hit = HotSpots() ? HotSpots()->Find(key) : nullptr;
        if (hit && plat::IsFile(hit->BitmapFile))
            file = hit->BitmapFile;
        // An entry whose bitmap file has gone makes the original load, but asks for no caching, so
        // a key does not get a second entry.
        cacheIt = hit == nullptr && HotSpots() != nullptr;
    } else {
        d->ThumbExtension = Trimmed(d->ThumbExtension);
        std::string name, folder = d->ThumbFolder, replaced;
        ExtractFileName(item, name);
        ReplaceExtension(name, replaced, d->ThumbExtension);
        AddTrailingBackslash(folder);
        // With the folder "d:\th" and the extension "jpg", the picture "c:\pics\a.tif" is looked
        // up as "d:\th\a.jpg". The picture's own folder plays no part. If no replaced name
        // results, the original name is used.
        file = folder + (replaced.empty() ? name : replaced);
    }
    const plat::TSize cell = DiaThumbSize();
    // One side of up to 128 is enough for the fixed setting: the initial 96 by 96 cell uses 1, a
    // 200 by 200 cell the value from the options.
    const int resolution = (cell.cx <= 128 || cell.cy <= 128) ? 1 : d->Options.PcdResolution;
    return LoadDibWithPcdSettings(file, resolution, d->Options.PcdColorDepth);
}

// Null means that no thumbnail could be made, and the caller keeps the full picture. Once the
// thumbnail exists it is returned even if saving it fails, so a full disk costs the cache entry
// but not the cell. HotSpots() must not be null, which cacheIt guarantees.
std::unique_ptr<plat::TDib> TDiaWindowObject::CacheThumbnail(const std::string& key, const plat::TDib& picture,
                                                             const plat::TRect& cell) {
    plat::TSize size{};
    if (!FitSizeKeepAspect(picture.Width(), picture.Height(), cell.Width(), cell.Height(), size) || size.cx <= 0 ||
        size.cy <= 0)
        return nullptr;
    const QImage thumb = plat::DibToImage(picture).scaled(size.cx, size.cy, Qt::IgnoreAspectRatio,
                                                          Qt::SmoothTransformation);
    auto dib = std::make_unique<plat::TDib>(plat::ImageToDib(thumb, 24));
    if (!dib->Valid()) return nullptr;
    std::string temp;
    if (!MakeTempFileName(temp, "zoq")) return dib;
    std::string bitmap, name;
    ReplaceExtension(temp, bitmap, "bmp");
    plat::ToLower1252InPlace(bitmap);
    ExtractFileName(bitmap, name);
    // The file has the name its entry keeps, beside the temporary file, so
    // finding it again needs no case-blind search of the temporary folder.
    const std::filesystem::path native = plat::ToNativePath(temp).parent_path() / plat::NameFrom1252(name);
    if (bitmap.empty() || native.parent_path().empty() || !WriteNewBmp(native, *dib)) {
        // WriteNewBmp has removed its own partial file by then, so the temporary one is all that
        // is left to delete.
        plat::RemoveFile(temp);
        return dib;
    }
    // Entered only after the bitmap is completely written. Both names are kept, because Flush has
    // to delete both files.
    HotSpots()->Insert(THotSpot{key, bitmap, temp});
    return dib;
}

QImage TDiaWindowObject::DrawCell(int index, bool selected, bool focused) {
    const plat::TSize size = DiaThumbSize();
    // At least one pixel each way, since Qt treats an image without area as null and cannot paint
    // on it.
    QImage image(std::max(1, int(size.cx)), std::max(1, int(size.cy)), QImage::Format_RGB32);
    TDiaWindowData* d = GetDiaData();
    const plat::COLORREF back = d ? d->ListColor : plat::RGB(192, 192, 192);
    image.fill(QColor(plat::GetRValue(back), plat::GetGValue(back), plat::GetBValue(back)));
    // A row outside the list, or an object without data, yields the plain background.
    if (index < 0 || index >= int(model_.Items.size()) || !d) return image;
    // dc draws into image, so every return from here on flushes it first.
    plat::TDC dc(image);
    const plat::TRect cell{0, 0, size.cx, size.cy};
    dc.FillRect({cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2}, plat::RGB(192, 192, 192));
    const std::string& item = model_.Items[size_t(index)];
    bool cacheIt = false;
    std::unique_ptr<plat::TDib> picture = LoadCellPicture(item, cacheIt);
    if (!picture || !picture->Valid()) return (dc.Flush(), image);
    // A new thumbnail draws its cell as the cache will draw it from then on.
    if (cacheIt)
        if (std::unique_ptr<plat::TDib> thumb = CacheThumbnail(plat::ToLower1252(item), *picture, cell))
            picture = std::move(thumb);
    TDrawDibParams params;
    params.Stretch = 1;
    params.Fit = 1;
    params.HorizontalAlign = 1;
    params.VerticalAlign = 1;
    params.Source = {0, 0, picture->Width(), picture->Height()};
    // The insets are staggered. In a 96 by 96 cell the grey panel and the selection frame span 2
    // to 94, the picture is fitted into 4 to 92, and the object frame runs at 6 to 90 over the
    // picture's edge.
    params.Destination = {cell.left + 4, cell.top + 4, cell.right - 4, cell.bottom - 4};
    DrawDibFitted(dc, picture.get(), params);
    DrawObjectFrame(&dc, {cell.left + 6, cell.top + 6, cell.right - 6, cell.bottom - 6}, selected ? 7 : 6, nullptr,
                    false);
    if (selected) dc.FrameRect({cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2}, d->SelectionColor);
    if (focused) dc.DrawFocusRect(cell);
    dc.Flush();
    return image;
}

void TDiaWindowObject::LButtonDblClk(uint32_t, TPoint) {
    TDiaWindowData* d = GetDiaData();
    if (!d || !(d->Flags & kDiaViewerOnDblClk)) return;
    std::unique_ptr<plat::TDib> picture = GetCurrentDib();
    if (!picture) return;
    // Declared before the dialog and therefore released after it is gone; the other operations
    // that open dialogs keep the same order. picture outlives dlg as well, which gets only a plain
    // pointer to it.
    TPageChangeHold hold;
    TPicDlg dlg(PageWindow, picture.get(), (d->Flags & kDiaViewerFullScreen) != 0, d->ViewerColor);
    ExecDialog(dlg);
}

// ---- operations ----

void TDiaWindowObject::AddSelectedToShow() {
    TDiaWindowData* d = GetDiaData();
    if (!d) return;
    for (int row : SelectedRows()) {
        // Paths enter the show in lower case, so one file spelled in two ways is found as the
        // same. Pictures already there are skipped and keep their place, new ones go to the end,
        // and adding the same selection twice changes nothing.
        const std::string path = plat::ToLower1252(model_.Items[size_t(row)]);
        if (d->Options.Find(path) < 0) d->Options.Pictures.push_back(std::make_unique<TDiaFileInfo>(path));
    }
}

void TDiaWindowObject::AddAllToShow() {
    TDiaWindowData* d = GetDiaData();
    if (!d) return;
    // Goes through the model and not the selection, so it works whatever is selected; the
    // selection is brought into line at the end.
    for (const std::string& item : model_.Items) {
        const std::string path = plat::ToLower1252(item);
        if (d->Options.Find(path) < 0) d->Options.Pictures.push_back(std::make_unique<TDiaFileInfo>(path));
    }
    list_->selectAll();
}

void TDiaWindowObject::ClearShow() {
    // Empties the show alone. The folder's files stay in the list.
    if (TDiaWindowData* d = GetDiaData()) d->Options.Pictures.clear();
    list_->clearSelection();
}

void TDiaWindowObject::CopySelectedFiles(const std::string* defaultFolder) {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    std::string folder = defaultFolder ? *defaultFolder : std::string("C:\\ZOQ-Diamodul\\Kopie");
    // Cut to length before the dialog takes the text, since a caller's default folder may be
    // longer than a path can be.
    if (folder.size() > kMaxPath) folder.resize(kMaxPath);
    TPageChangeHold hold;
    {
        TInputDialog dlg(list_.get(), AppTitleText(), plat::LoadResString(IDS_DIA_TARGET_FOLDER), folder, int(kMaxPath) + 1);
        if (ExecDialog(dlg) != QDialog::Accepted) return;
    }
    // A typed native path enters in drive form, as in the copy dialog.
    const QString typed = plat::FromCp1252(folder);
    if (!TypedTargetFolder(typed, folder)) {
        plat::MessageBox(list_.get(), TargetOutsideDrivesText(typed), AppTitleText(),
                         plat::MB_OK | plat::MB_ICONINFORMATION);
        return;
    }
    AddTrailingBackslash(folder);
    // The result is not looked at: if the folder could not be made, the first copy fails and its
    // message reports it.
    MakeDirectoryPath(folder.c_str());
    std::string failure;
    for (int row : rows) {
        const std::string& source = model_.Items[size_t(row)];
        std::string name;
        ExtractFileName(source, name);
        // Cleared before each copy and read straight after a failure, before the calls that build
        // the message can change it.
        errno = 0;
        if (!CopyFileTo(source.c_str(), (folder + name).c_str(), 0, true)) {
            const int code = errno;
            // The file that failed: the source when it cannot be read, else the copy.
            const bool sourceGone = !plat::IsFile(source);
            failure = FailureMessage(plat::LoadResString(IDS_DIA_COPY_FAILED), ShownPath(sourceGone ? source : folder + name),
                                     CauseText(sourceGone ? ENOENT : code));
            // The first failure ends the run. If the third of five files fails, the first two stay
            // copied and the last two are not tried; one message at the end reports either the
            // failure or success.
            break;
        }
    }
    plat::MessageBox(list_.get(), failure.empty() ? plat::LoadResString(IDS_DIA_COPY_DONE) : failure, AppTitleText(),
                     plat::MB_OK | plat::MB_ICONINFORMATION);
}

void TDiaWindowObject::Configure() {
    TDiaWindowData* d = GetDiaData();
    if (!d) return;
    TPageChangeHold hold;
    TDiaConfigDialog dlg(list_.get(), d->Options);
    ExecDialog(dlg);
}

void TDiaWindowObject::RunShow() {
    TDiaWindowData* d = GetDiaData();
    if (!d) return;
    TPageChangeHold hold;
    // An empty show ends in a message here, so the show window opens with at least one picture.
    if (d->Options.Pictures.empty()) {
        plat::MessageBox(list_.get(), plat::LoadResString(IDS_DIA_NO_PICTURES), AppTitleText(), plat::MB_OK | plat::MB_ICONINFORMATION);
        return;
    }
    // The window borrows the options by reference. That holds because it is a local that runs
    // modally and is gone before this method returns.
    TDiaShowWindow show(list_.get(), d->Options);
    ExecDialog(show);
}

TObjectElement* CreateDiaWindowObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    // The constructor has already scanned the folder and filled the list, so the object comes back
    // complete, with its list still hidden.
    return new TDiaWindowObject(page, info, data);
}
