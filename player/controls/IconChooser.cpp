/*
 * Turns the icons of a file into 32-pixel images and lets the user choose one in a dialog.
 * LoadIconsFromFile takes the best image of each group and passes it to DecodeIconImage; TIconList
 * keeps the results and paints them through its delegate. Execute runs Setup, which shows the
 * caller's current file and icon, and then the dialog itself. The dialog holds references to the
 * caller's file name and icon number, so both must outlive it, and Ok is the one place that writes
 * them.
 */
#include "controls/IconChooser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <cstring>

#include "bytes/ByteReader.h"
#include "dib/Dib.h"
#include "foundation/File.h"
#include "controls/Buttons.h"
#include "controls/DialogSupport.h"
#include "controls/Dialogs.h"
#include "controls/EditLimit.h"
#include "gdi/Gdi.h"
#include "sys/MessageBox.h"
#include "sys/StringTable.h"
#include "text/QtText.h"

using namespace plat;

// Returns a null image for data it cannot decode. PNG data goes to Qt with its own alpha; a DIB
// gets its alpha from its fourth colour byte or from the mask.
QImage DecodeIconImage(const TIconImage& icon) {
    const auto& b = icon.bytes;
    if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG", 4) == 0)
        return QImage::fromData(b.data(), int(b.size())).convertToFormat(QImage::Format_ARGB32);
    if (b.size() < plat::kDibHeaderSize) return {};
    // The fields the decoding looks at, from the stored little-endian header.
    struct {
        uint32_t biSize;
        int32_t biWidth, biHeight;
        uint16_t biBitCount;
    } h;
    plat::ByteReader r(b.data(), b.size());
    h.biSize = r.U32();
    h.biWidth = r.I32();
    h.biHeight = r.I32();
    r.Skip(2);  // planes
    h.biBitCount = r.U16();
    // The limits come before any arithmetic on the sizes. A negative height, which marks a
    // top-down DIB, is refused too.
    if (h.biSize < 40 || h.biWidth <= 0 || h.biWidth > 1024 || h.biHeight <= 0 || h.biHeight > 2048) return {};
    // The stored height counts the colour rows and the mask rows together, so 64 means an icon 32
    // pixels high.
    const int w = h.biWidth, ht = h.biHeight / 2;
    if (ht <= 0) return {};
    // The colour part as a DIB of half the stored height.
    HGlobal block = GlobalAlloc(b.size());
    if (!block) return {};
    std::memcpy(block->Lock(), b.data(), b.size());
    TDib dib(std::move(block));
    BITMAPINFOHEADER hh = dib.Header();
    hh.biHeight = ht;
    // The stored image size may include the mask. Zero is valid for uncompressed data, whose size
    // follows from the dimensions.
    hh.biSizeImage = 0;
    // A colour count above what the depth can address, such as 300 at 8 bits, is replaced by 0,
    // which means the full table for that depth.
    if (h.biBitCount <= 8 && hh.biClrUsed > (1u << h.biBitCount)) hh.biClrUsed = 0;
    dib.SetHeader(hh);
    if (!dib.Valid()) return {};
    QImage img = DibToImage(dib).convertToFormat(QImage::Format_ARGB32);
    if (img.isNull()) return {};
    // Many 32-bit icons leave the fourth byte zero throughout. Taken as alpha, that would make the
    // whole icon invisible, so a single nonzero byte is needed before the channel counts;
    // otherwise the mask decides.
    bool hasAlpha = false;
    if (h.biBitCount == 32)
        for (int y = 0; y < ht && !hasAlpha; ++y)
            for (int x = 0; x < w; ++x)
                if (dib.Row(y)[4 * x + 3]) {
                    hasAlpha = true;
                    break;
                }
    // The mask follows the colour rows directly. For 32 by 32 at 4 bits that is 40 + 64 + 16 * 32
    // = 616, and 32 mask rows of 4 bytes end at 744. If the data stops short of that end, the mask
    // is ignored.
    const size_t maskOff = DibBitsOffset(dib.Header()) + dib.RowBytes() * size_t(ht);
    const size_t maskRow = DibRowBytes(w, 1);
    const bool hasMask = maskOff + maskRow * size_t(ht) <= b.size();
    for (int y = 0; y < ht; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const uint8_t* src = dib.Row(y);
        // Mask rows are stored bottom-up, so the top line of the image takes the last one.
        const uint8_t* mask = hasMask ? b.data() + maskOff + maskRow * size_t(ht - 1 - y) : nullptr;
        for (int x = 0; x < w; ++x) {
            // A set mask bit means transparent, highest bit first: x = 10 looks at bit 0x20 of
            // byte 1.
            int a = 255;
            if (hasAlpha)
                a = src[4 * x + 3];
            else if (mask && (mask[x >> 3] & (0x80 >> (x & 7))))
                a = 0;
            line[x] = (line[x] & 0xFFFFFF) | (uint32_t(a) << 24);
        }
    }
    return img;
}

// An image's position in the result is its group's position in what ReadIcons returns. Skipping a
// group that fails to decode would shift the numbers of the later ones, so the loop stops there.
std::vector<QImage> LoadIconsFromFile(const std::string& fileName, int maxCount) {
    std::vector<QImage> out;
    if (fileName.empty()) return out;
    TFile file(fileName, TFile::ReadOnly);
    if (!file.IsOpen()) return out;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (int64_t n; (n = file.Read(chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    for (const TIconGroup& g : ReadIcons(bytes)) {
        if (int(out.size()) >= maxCount) break;
        const TIconImage* best = BestIconImage(g, kSystemIconSize);
        QImage img = best ? DecodeIconImage(*best) : QImage();
        if (img.isNull()) break;  // icons are taken up to the first one missing
        if (img.width() != kSystemIconSize || img.height() != kSystemIconSize)
            img = img.scaled(kSystemIconSize, kSystemIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        out.push_back(img);
    }
    return out;
}

// ---- Icon list ----

namespace {

constexpr int kIconMargin = 4;

// Draws each item from the image that TIconList::RenderItem makes. The list becomes the delegate's
// parent and so deletes it, which setItemDelegate alone would not arrange; the const_cast is there
// for that.
class IconDelegate : public QStyledItemDelegate {
public:
    explicit IconDelegate(const TIconList* list) : QStyledItemDelegate(const_cast<TIconList*>(list)), list_(list) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        const QImage img = list_->RenderItem(index.row(), opt.state & QStyle::State_Selected,
                                             opt.state & QStyle::State_HasFocus);
        p->drawImage(opt.rect.topLeft(), img);
    }
    // Must match the image size in RenderItem, 36 by 53 pixels, since paint draws that image
    // unscaled.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {kSystemIconSize + kIconMargin, kSystemIconSize + kIconMargin + kHScrollHeight};
    }

private:
    const TIconList* list_;
};

}  // namespace

TIconList::TIconList(QWidget* parent) : QListWidget(parent) {
    SetControlId(this, IDC_ICON_LIST);
    // Items run downward and wrap into new columns. Setup makes the list 57 pixels high, too
    // little for two items of 53, so the icons form one row that scrolls sideways.
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new IconDelegate(this));
}

void TIconList::AddIcon(const QImage& icon) {
    // Constructing the item with the list as parent also appends it.
    auto* item = new QListWidgetItem(this);
    item->setData(Qt::UserRole, icon);
}

// An index without an item gives a null image, for which RenderItem paints just the background.
QImage TIconList::Icon(int index) const {
    const QListWidgetItem* it = item(index);
    return it ? it->data(Qt::UserRole).value<QImage>() : QImage();
}

QImage TIconList::RenderItem(int index, bool selected, bool focused) const {
    const int w = kSystemIconSize + kIconMargin, h = kSystemIconSize + kIconMargin + kHScrollHeight;
    QImage img(w, h, QImage::Format_RGB32);
    TDC dc(img);
    dc.FillRect({0, 0, w, h}, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const QImage icon = Icon(index);
    if (!icon.isNull()) dc.Painter().drawImage(2, 2, icon);
    dc.Flush();
    if (focused) dc.DrawFocusRect({0, 0, w, h});
    return img;
}

// ---- Dialog ----

TChangeIconDialog::TChangeIconDialog(QWidget* parent, std::string& fileName, int& iconNumber)
    : QDialog(parent), fileName_(fileName), iconNumber_(iconNumber) {
    SetControlId(this, IDD_CHANGE_ICON);
    setWindowTitle(QStringLiteral("Benutzerdefiniertes Symbol"));
    setFixedSize(DluX(247), DluY(134));
    auto* nameLabel = new QLabel(QStringLiteral("Dateiname:"), this);
    nameLabel->setGeometry(DluX(7), DluY(7), DluX(180), DluY(9));
    edit_ = new QLineEdit(this);
    SetControlId(edit_, IDC_ICON_FILE);
    edit_->setGeometry(DluX(7), DluY(18), DluX(165), DluY(13));
    new TEditLimit(edit_, 260);
    browse_ = new QPushButton(QStringLiteral("..."), this);
    SetControlId(browse_, IDC_ICON_BROWSE);
    browse_->setGeometry(DluX(176), DluY(18), DluX(12), DluY(13));
    auto* listLabel = new QLabel(QStringLiteral("Aktuelles Symbol:"), this);
    listLabel->setGeometry(DluX(7), DluY(38), DluX(180), DluY(9));
    list_ = new TIconList(this);
    list_->setGeometry(DluX(7), DluY(49), DluX(181), DluY(50));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok, IDOK_CTL);
    ok->setDefault(true);
    ok->setGeometry(DluX(193), DluY(6), DluX(50), DluY(14));
    auto* cancel = new QPushButton(QStringLiteral("Abbruch"), this);
    SetControlId(cancel, IDCANCEL_CTL);
    cancel->setGeometry(DluX(193), DluY(23), DluX(50), DluY(14));
    auto* help = new THelpButton(this, IDHELP_CTL);
    help->setGeometry(DluX(193), DluY(40), DluX(50), DluY(14));
    help->hide();
    // Registration comes before the two lookups that follow it.
    RegisterControlStrings();
    filter_ = DialogString(this, IDS_ICON_FILTER);
    noIcons_ = DialogString(this, IDS_NO_ICONS);
    connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });
    connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Ok(); });
}

// The name is set before LoadIcons runs, because a failed load empties the edit again. LoadIcons
// selects the first icon; the caller's number replaces that choice only when it lies inside the
// list.
void TChangeIconDialog::Setup() {
    list_->setFixedHeight(kSystemIconSize + kHScrollHeight + 4 + 4);
    if (!fileName_.empty()) {
        SetEditText(edit_, FromCp1252(fileName_));
        LoadIcons(fileName_);
        if (iconNumber_ >= 0 && iconNumber_ < list_->count()) list_->setCurrentRow(iconNumber_);
    }
    // From here on the name changes through Browse or a failed load, not by typing.
    edit_->setReadOnly(true);
}

// On failure both the list and the edit end up empty, so CanClose refuses OK until another file is
// chosen. An empty name just clears the list, without a message.
int TChangeIconDialog::LoadIcons(const std::string& fileName) {
    list_->clear();
    if (fileName.empty()) return 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<QImage> icons = LoadIconsFromFile(fileName);
    // Restored before the message box can open, so the user does not answer it under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (icons.empty()) {
        edit_->clear();
        MessageBox(this, noIcons_, ToCp1252(windowTitle()), MB_OK);
        return 0;
    }
    // Keeps the list from repainting after each added icon.
    list_->setUpdatesEnabled(false);
    for (const QImage& icon : icons) list_->AddIcon(icon);
    list_->setUpdatesEnabled(true);
    list_->setCurrentRow(0);
    return int(icons.size());
}

void TChangeIconDialog::Browse() {
    std::string path = ToCp1252(edit_->text());
    if (RunFileDialog(this, path, true, filter_, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY)) {
        SetEditText(edit_, FromCp1252(path));
        LoadIcons(path);
    }
}

bool TChangeIconDialog::CanClose() const { return !edit_->text().isEmpty() && list_->currentRow() >= 0; }

// Runs for the button and for a double click. Without a name and a selected icon it does nothing
// and the dialog stays open.
void TChangeIconDialog::Ok() {
    if (!CanClose()) return;
    fileName_ = ToCp1252(edit_->text());
    // LoadIconsFromFile stops at 65535 icons by default, so the row fits in 16 bits.
    iconNumber_ = uint16_t(list_->currentRow());
    accept();
}

void TChangeIconDialog::closeEvent(QCloseEvent* e) {
    list_->clear();
    QDialog::closeEvent(e);
}

// Ok has stored the icon number before the list is cleared here, so callers read the result from
// their own variables and not from List().
int TChangeIconDialog::Execute() {
    Setup();
    const int r = ExecDialog(*this);
    list_->clear();
    return r;
}
