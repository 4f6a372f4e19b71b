/*
 * Shows categories, subcategories and entries of the key index, and book pages, in a list box or a
 * drop-down list, and turns the user's choice into a message to the book. TKeyListObject does the
 * common work: ApplyData styles the control and refills it, noting each run of rows as a section,
 * and EvSelChange uses those sections to translate a chosen row back into an index or page. The
 * two subclasses supply the row operations for their Qt control and block its signals meanwhile,
 * so filling and selecting by program post nothing. The control classes add key and mouse handling
 * and pass input on to the page.
 */
#include "ListCombo.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

#include "core/BookEvent.h"
#include "core/ObjectKind.h"
#include "DocumentHost.h"
#include "core/BookStruct.h"
#include "core/ObjectFactory.h"
#include "database/Database.h"
#include "database/RecordLists.h"
#include "controls/BitmapScrollBar.h"
#include "controls/DrawHelpers.h"
#include "controls/ListBox.h"
#include "sys/StringTable.h"
#include "text/QtText.h"

// ---- TListItemData ----

TListItemData::TListItemData() { SetDefaults(); }

TListItemData::~TListItemData() { FreeResources(); }

TData& TListItemData::SetDefaults() {
    TData::SetDefaults();
    Brush = std::make_unique<plat::COLORREF>(plat::RGB(192, 192, 192));
    Flags = kListVScroll | kListPages;
    fields::SetDefaults(*this);
    MakeFontFromData(FontObject, Font);
    return *this;
}

void TListItemData::FreeResources() {
    FontObject.reset();
    Brush.reset();
    PageIds.clear();
}

// FreeResources is not called here, because it empties PageIds along with the font and brush.
void TListItemData::LoadResources() {
    MakeFontFromData(FontObject, Font);
    Brush = std::make_unique<plat::COLORREF>(BackColor);
}

// The classes must match exactly: a record of the other list class, like a null one, leaves this
// record at its defaults. The typeid test is stricter than a dynamic_cast, which would accept a
// derived record.
TData& TListItemData::Assign(const TData* other) {
    if (other == this) return *this;
    FreeResources();
    SetDefaults();
    if (!other || typeid(*other) != typeid(*this)) return *this;
    auto* src = static_cast<const TListItemData*>(other);
    TData::Assign(other);
    fields::Copy(*this, *src);
    LoadResources();
    return *this;
}

void TListItemData::Read(TFile& file) {
    FreeResources();
    fields::ReadRecord(*this, file);
    LoadResources();
}

void TListItemData::Write(TFile& file) { fields::WriteRecord(*this, file); }

// ---- helpers ----

TObjectManager* CurrentPageManager() {
    TBookStruct* book = CurrentBook();
    return book ? book->PageManager.get() : nullptr;
}

// Null without a book, a page or an index; FillFromKeyIndex treats that as an empty index.
TKeyEntryArrayManager* CurrentKeyIndex() {
    TObjectManager* page = CurrentPageManager();
    return page ? KeyIndexOf(*page) : nullptr;
}

namespace {

// The combo flag matters only when a record has to be made. A plain TListItemData already held by
// a combo box passes the cast and is kept.
TListItemData* EnsureListData(std::unique_ptr<TData>& data, bool combo) {
    if (!dynamic_cast<TListItemData*>(data.get()))
        data.reset(combo ? new TComboItemData() : new TListItemData());
    return static_cast<TListItemData*>(data.get());
}

// Mouse and keys go on to the page after the control has handled them;
// characters stay with the control.
template <class Base>
class TForwardingControl : public Base {
public:
    TForwardingControl(TKeyListObject* owner, QWidget* parent) : Base(parent), owner_(owner) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Taken in screen coordinates before the control handles the press. ForwardPress maps it
        // back afterwards, relative to where the control is by then.
        const QPoint global = e->globalPosition().toPoint();
        Base::mousePressEvent(e);
        ForwardPress(global);
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Alt with a character is the page's hot key only: the control searches nothing.
        if (!IsMnemonicKey(e)) Base::keyPressEvent(e);
        // Accepted even if the control had no use for the key, so that Qt does not offer it to the
        // parent widget besides the call below.
        e->accept();
        if (DocumentHost().BookOpen()) DocumentHost().PageKeyDown(e->key(), e->modifiers());
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        Base::keyReleaseEvent(e);
        e->accept();
        if (DocumentHost().BookOpen()) DocumentHost().PageKeyUp(e->key(), e->modifiers());
    }
    TKeyListObject* Owner() const { return owner_; }
    void ForwardPress(QPoint global) {
        // Tested after the control's own handling, which may have run EvSelChange in the meantime.
        if (!DocumentHost().BookOpen()) return;
        const QPoint p = this->mapFromGlobal(global);
        DocumentHost().PageLButtonDown(MK_LBUTTON, owner_->ToPageCoords({p.x(), p.y()}));
    }

private:
    TKeyListObject* owner_;
};

// A list box shows no selection until the user or the record step makes one:
// taking the focus moves no current row in, and a typed letter selects the
// next row that begins with it, as in the dialogs' list boxes.
class TListControl : public TForwardingControl<TNotifyListBox> {
public:
    using TForwardingControl::TForwardingControl;

protected:
    // A click on the selected row chooses it again.
    void mousePressEvent(QMouseEvent* e) override {
        // The current row has to be noted before the base class handles the click and moves it.
        const int before = currentRow();
        const QListWidgetItem* hit = itemAt(e->position().toPoint());
        TForwardingControl::mousePressEvent(e);
        // Qt sends currentRowChanged only when the row changes, so a repeated click has to call
        // EvSelChange directly. With row 2 current, a click on row 2 is reported here; a click on
        // row 3 fails the row(hit) test, having been reported by the signal.
        if (hit && e->button() == Qt::LeftButton && before >= 0 && row(hit) == before && currentRow() == before)
            Owner()->EvSelChange(before);
    }
    // One row is selected at a time: a click with Ctrl selects as one without.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* e) const override {
        // In single selection Qt answers a Ctrl click on the selected row with Deselect, which
        // would leave no row selected; ClearAndSelect keeps it.
        const QItemSelectionModel::SelectionFlags flags = TForwardingControl::selectionCommand(index, e);
        return flags & QItemSelectionModel::Deselect ? QItemSelectionModel::ClearAndSelect : flags;
    }
};

// A drop-down list: the closed field is one line high; the object's rectangle
// below it holds the dropped list.
class TComboControl : public TForwardingControl<QComboBox> {
public:
    TComboControl(TKeyListObject* owner, QWidget* parent) : TForwardingControl(owner, parent) {
        // Tab and a click give the focus, the wheel does not.
        setFocusPolicy(Qt::StrongFocus);
        // While the list is open its keys go to the view and not to this widget, hence the filter.
        view()->installEventFilter(this);
    }

    // A row reached by a key in the dropped list is chosen at once, as a click chooses it.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != view() || e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const QChar letter = SearchLetter(k);
        // Returning false leaves all other keys to the view's normal handling.
        if (letter.isNull() && !IsNavigationKey(k)) return false;
        const QModelIndex before = view()->currentIndex();
        if (!letter.isNull()) {
            // With no row marked the search starts from -1, that is, before the first row.
            const int row = NextItem(before.isValid() ? before.row() : -1, letter);
            if (row >= 0) view()->setCurrentIndex(model()->index(row, modelColumn(), rootModelIndex()));
        } else {
            // event() is protected in the view class but public in QObject, and being virtual it
            // still runs the view's version. Calling it directly goes past the event filters, so
            // this function is not entered again.
            static_cast<QObject*>(view())->event(e);
        }
        const QModelIndex now = view()->currentIndex();
        if (now.isValid() && now != before) {
            // setCurrentIndex does not emit activated, the signal that leads to EvSelChange, so it
            // is emitted by hand. Comparing with the earlier index keeps a key that moves nothing
            // from posting.
            setCurrentIndex(now.row());
            emit activated(now.row());
        }
        // The key has been dealt with above; true keeps the view from handling it a second time.
        return true;
    }

    // The closed field's height for the current font.
    int FieldHeight() const { return fontMetrics().height() + 6; }
    // Remembers the whole rectangle but covers only its top with the field. With a font 17 pixels
    // high and an object of 200 the field takes 23, which leaves 177 for the dropped list.
    void Place(const QRect& object) {
        object_ = object;
        setGeometry(object.x(), object.y(), object.width(), std::min(object.height(), FieldHeight()));
    }
    // Changes the remembered rectangle only; the widget keeps its size until it is resized
    // elsewhere.
    void SetObjectHeight(int h) { object_.setHeight(h); }
    // As many whole rows as the rectangle holds below the field, at least one.
    int DroppedRows() const {
        // An empty list has no row to measure, so the font's height stands in. For an object of
        // 200, a field of 23 and rows of 16 pixels the result is 177 / 16 = 11 rows. The inner
        // maximum prevents a division by zero.
        const int row = count() > 0 ? view()->sizeHintForRow(0) : 0;
        const int rowHeight = std::max(1, row > 0 ? row : fontMetrics().height());
        return std::max(1, (object_.height() - height()) / rowHeight);
    }
    void showPopup() override {
        // Has to be set before the popup opens, because Qt works out the popup's height while
        // opening it.
        setMaxVisibleItems(DroppedRows());
        // Dropped below the field, never over it, as wide as the field: longer names are cut.
        QWidget* dropped = view()->window();
        // The view's window is normally the popup's own frame. If it were the window that holds
        // the field, the resize and move below would hit that window instead.
        const bool own = dropped && dropped != window();
        if (own) dropped->setFixedWidth(width());
        TForwardingControl::showPopup();
        // Nothing chosen: no row is marked until the pointer or a key reaches one.
        if (currentIndex() < 0) view()->selectionModel()->clear();
        // Moving comes after showPopup, which chooses a position of its own. The point (0,
        // height()) is the field's lower left corner.
        if (own) dropped->move(mapToGlobal(QPoint(0, height())));
    }

protected:
    // The wheel turns the focused field only; elsewhere it is the page's.
    void wheelEvent(QWheelEvent* e) override {
        if (hasFocus()) TForwardingControl::wheelEvent(e);
        else e->ignore();
    }
    // The closed field pages by the dropped list's rows; Space opens nothing;
    // each typed letter is a search of its own, as in the list box.
    void keyPressEvent(QKeyEvent* e) override {
        // The keypad flag does not count as a modifier, so paging keys from the numeric keypad
        // work the same.
        const bool plain = !(e->modifiers() & ~Qt::KeypadModifier);
        const int key = e->key();
        if (const QChar letter = SearchLetter(e); !letter.isNull()) {
            e->accept();
            const int row = NextItem(currentIndex(), letter);
            if (row >= 0) {
                setCurrentIndex(row);
                emit activated(row);
            }
            // The page gets the letter even if no row begins with it.
            if (DocumentHost().BookOpen()) DocumentHost().PageKeyDown(key, e->modifiers());
            return;
        }
        // The base class forwards its keys to the page itself, so this path must return without
        // calling PageKeyDown again. The other paths skip the base class and forward on their own.
        if (!plain || (key != Qt::Key_PageUp && key != Qt::Key_PageDown && key != Qt::Key_Space)) {
            TForwardingControl::keyPressEvent(e);
            return;
        }
        e->accept();
        if (key != Qt::Key_Space && count() > 0) {
            // A page is one row less than the dropped list shows, so one row stays in common: 11
            // rows give a step of 10. From row 5 of 12 rows, PageDown aims at 15 and is clamped to
            // 11. With nothing selected the count starts at row 0.
            const int step = std::max(1, DroppedRows() - 1), from = std::max(0, currentIndex());
            const int to = std::clamp(key == Qt::Key_PageDown ? from + step : from - step, 0, count() - 1);
            if (to != currentIndex()) {
                setCurrentIndex(to);
                emit activated(to);
            }
        }
        if (DocumentHost().BookOpen()) DocumentHost().PageKeyDown(key, e->modifiers());
    }
    void changeEvent(QEvent* e) override {
        TForwardingControl::changeEvent(e);
        // The field's height depends on the font, so it is placed anew from the remembered
        // rectangle. Until SetupWindow has set that rectangle it is null and there is nothing to
        // place.
        if (e->type() == QEvent::FontChange && !object_.isNull()) Place(object_);
    }

private:
    int NextItem(int from, QChar letter) const {
        return NextBeginningWith(from, count(), letter, [this](int r) { return itemText(r); });
    }
    // The object's full rectangle in the parent's coordinates, as opposed to the widget's
    // geometry, which covers the closed field.
    QRect object_;
};

}  // namespace

// ---- TKeyListObject ----

TKeyListObject::TKeyListObject(TObjectWindow* page, const TObjectInfo& info, TData* data, bool combo)
    : TObjectElement(page, info, data) {
    Name = plat::LoadResString(combo ? IDS_COMBO_OBJECT_NAME : IDS_LIST_OBJECT_NAME);
    EnsureListData(Data, combo);
}

TKeyListObject::~TKeyListObject() {
    if (control_) {
        Hide(false, false);
        delete control_.data();
    }
}

void TKeyListObject::SetData(TData* d) {
    // Has to be read before the base call, which may replace the record that tells a combo box
    // from a list box.
    const bool combo = dynamic_cast<TComboItemData*>(Data.get()) != nullptr;
    TObjectElement::SetData(d);
    EnsureListData(Data, combo);
    ApplyData();
}

void TKeyListObject::CopyData(const TData* d) {
    TObjectElement::CopyData(d);
    EnsureListData(Data, dynamic_cast<TComboItemObject*>(this) != nullptr);
    ApplyData();
}

uintptr_t TKeyListObject::CtlColor(int) {
    TListItemData* d = GetData();
    if (!d) return plat::RGB(192, 192, 192);
    // Made anew on each call, so that it follows a BackColor changed since LoadResources.
    d->Brush = std::make_unique<plat::COLORREF>(d->BackColor);
    return *d->Brush;
}

// Translates the object's height into the widget's. A list box uses all of it; a combo box
// remembers it for the dropped list and returns just the field's, so 200 may become 23.
int TKeyListObject::ChildHeight(int h) const {
    auto* combo = dynamic_cast<TComboControl*>(control_.data());
    if (!combo) return h;
    combo->SetObjectHeight(h);
    return std::min(h, combo->FieldHeight());
}

bool TKeyListObject::SetupWindow() {
    if (!control_) return false;
    const plat::TPoint so = DocumentHost().ScrollOrigin(PageWindow);
    const TRect& r = Info.Geometry.Rect;
    const QRect at(r.left - so.x, r.top - so.y, r.Width(), r.Height());
    if (auto* combo = dynamic_cast<TComboControl*>(control_.data())) combo->Place(at);
    else control_->setGeometry(at);
    control_->hide();
    ApplyData();
    return true;
}

void TKeyListObject::ApplyStyle() {
    TListItemData* d = GetData();
    if (!control_ || !d) return;
    // In a combo box a changed font also adjusts the field's height, through changeEvent.
    if (d->FontObject) control_->setFont(*d->FontObject);
    QPalette pal = control_->palette();
    const QColor back = plat::ToQColor(d->BackColor), text = plat::ToQColor(d->Font.Color);
    pal.setColor(QPalette::Base, back);
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::Button, back);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::ButtonText, text);
    control_->setPalette(pal);
    // The dropped list takes the control's colours and font.
    if (auto* combo = qobject_cast<QComboBox*>(control_.data())) {
        combo->view()->setPalette(pal);
        combo->view()->setFont(control_->font());
    }
    // Both scroll bits are cleared before being set from the record, so that a bar switched off
    // there also disappears from the object's style.
    Info.Style.Flags = (Info.Style.Flags & ~(kStyleHScroll | kStyleVScroll)) | ((d->Flags & kListHScroll) ? kStyleHScroll : 0) |
                       ((d->Flags & kListVScroll) ? kStyleVScroll : 0);
    ApplyScrollBars(d->Flags & kListHScroll, d->Flags & kListVScroll);
}

// Rows come in a fixed order: categories, subcategories, entries, then pages, each part only if
// its flag is set. With 3 categories and 5 entries shown, the sections are {0, 0, 3} and {2, 3,
// 5}, so row 4 is entry 1. The sections must always describe the rows now in the control, so both
// are cleared and rebuilt together.
void TKeyListObject::FillFromKeyIndex() {
    TListItemData* d = GetData();
    if (!d) return;
    ClearItems();
    sections_.clear();
    const TKeyEntryArrayManager* index = CurrentKeyIndex();
    // The category and subcategory whose names are shown, or -1 without an index.
    FilledCategory = index ? index->CurrentCategory : -1;
    FilledSubcategory = index ? index->CurrentSubcategory : -1;
    int32_t row = 0;
    auto section = [&](int level, const std::vector<std::string>& names) {
        // An empty part is recorded too; its count of 0 makes RowOf and SelectedItem return -1 for
        // it.
        sections_.push_back({level, row, int32_t(names.size())});
        for (const std::string& n : names) AddItem(n);
        row += int32_t(names.size());
    };
    const int32_t levelFlags[3] = {kListCategoryItems, kListSubcategoryItems, kListEntryItems};
    for (int level = 0; level < 3; ++level) {
        if (!(d->Flags & levelFlags[level])) continue;
        std::vector<std::string> names;
        if (index) {
            names = KeyIndexNames(*index, level, FilledCategory, FilledSubcategory);
            // An entry that cannot be read still takes its row.
            const int32_t n = index->LevelCount(level, FilledCategory, FilledSubcategory);
            if (int32_t(names.size()) < n) names.resize(size_t(n));
        }
        section(level, names);
    }
    if (d->Flags & (kListPages | kListPagesNoJump)) {
        std::vector<std::string> names;
        TBookStruct* book = CurrentBook();
        for (int32_t id : d->PageIds) {
            int n = -1;
            TObjectInfo info;
            // A page that cannot be found or read gets an empty row instead of none. EvSelChange
            // takes the position within the section as an index into PageIds, so a left-out row
            // would shift the pages after it.
            if (book && book->FindPage(id, n) && book->ReadPageInfo(n, info))
                names.emplace_back((d->Flags & kListPageKeywords) ? info.Header.Keyword : info.Header.Name);
            else
                names.emplace_back();
        }
        // Level -1 marks the pages, which do not belong to the key index.
        section(-1, names);
    }
    SelectRow(-1);
}

void TKeyListObject::ApplyData() {
    ApplyStyle();
    FillFromKeyIndex();
}

// The reverse of SelectedItem: it turns an item of a level into its row. With a section {2, 3, 5},
// item 1 is row 4 and item 5 gives -1, as does a level that is not shown.
int TKeyListObject::RowOf(int level, int32_t i) const {
    for (const TListSection& s : sections_)
        if (s.Level == level) return i >= 0 && i < s.Count ? s.Start + i : -1;
    return -1;
}

int32_t TKeyListObject::SelectedItem(int level) const {
    const int row = SelectedRow();
    for (const TListSection& s : sections_)
        if (s.Level == level) return row >= s.Start && row < s.Start + s.Count ? row - s.Start : -1;
    return -1;
}

// Finds the section that holds the row and posts one message for it. A negative row, which the
// list box reports when it loses its current row, is ignored.
void TKeyListObject::EvSelChange(int row) {
    TListItemData* d = GetData();
    if (!d || row < 0) return;
    for (const TListSection& s : sections_) {
        if (row < s.Start || row >= s.Start + s.Count) continue;
        const int32_t i = row - s.Start;
        TSysTimeManagerMsg msg;
        msg.Delay = 0;
        msg.LifeTime = kListMessageLifeTime;
        if (s.Level >= 0) {
            // Adds the level to the event number, so the events for category, subcategory and
            // entry must keep consecutive values: level 2 gives SetCategory + 2.
            msg.Kind = BookEvent::SetCategory + s.Level;
            msg.Param1 = uint32_t(i);
            DocumentHost().PostToBook(msg);
            return;
        }
        TBookStruct* book = CurrentBook();
        int n = -1;
        // Pages shown through kListPagesNoJump alone are for display and post nothing. The same
        // holds for a page the book does not find and for the page already open.
        if (!(d->Flags & kListPages) || i >= int32_t(d->PageIds.size()) || !book ||
            !book->FindPage(d->PageIds[size_t(i)], n) || n == book->CurrentPage)
            return;
        msg.Kind = BookEvent::GoToPage;
        msg.Param1 = uint32_t(n);
        DocumentHost().PostToBook(msg);
        return;
    }
}

// An item without a row becomes -1, which clears the selection.
void TKeyListObject::SelectItem(int level, int32_t item) { SelectRow(RowOf(level, item)); }

uint8_t TKeyListObject::KeyIndexFlags() const {
    const TListItemData* d = GetData();
    // The three flags must fit into eight bits, or the cast would cut them off.
    return d ? uint8_t(d->Flags & (kListCategoryItems | kListSubcategoryItems | kListEntryItems)) : 0;
}

void TKeyListObject::UpdateRecordList(const int32_t position[3]) { UpdateKeyIndexList(*this, position); }

// ---- the list box ----

TListItemObject::TListItemObject(TObjectWindow* page, const TObjectInfo& info, TData* data)
    : TKeyListObject(page, info, data, false) {
    QWidget* parent = DocumentHost().PageWidget(page);
    auto* list = new TListControl(this, parent);
    list->setObjectName(QString("list%1").arg(Id()));
    list->setFrameShape(QFrame::NoFrame);
    list->setSortingEnabled(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(false);
    // With the list as context object, Qt drops the connection when the list is destroyed. The
    // signal also comes when the arrow keys move the current row, so these choose a row just as a
    // click does.
    QObject::connect(list, &QListWidget::currentRowChanged, list, [this](int row) { EvSelChange(row); });
    control_ = list;
}

int TListItemObject::ItemCount() const { return static_cast<QListWidget*>(control_.data())->count(); }

std::string TListItemObject::ItemText(int row) const {
    QListWidgetItem* item = static_cast<QListWidget*>(control_.data())->item(row);
    return item ? plat::ToCp1252(item->text()) : std::string();
}

int TListItemObject::SelectedRow() const { return static_cast<QListWidget*>(control_.data())->currentRow(); }

void TListItemObject::SelectRow(int row) {
    auto* list = static_cast<QListWidget*>(control_.data());
    // Without the blocker currentRowChanged would run EvSelChange, and a selection made by the
    // program would post a message as if the user had chosen.
    const QSignalBlocker block(list);
    list->setCurrentRow(row);
    if (row < 0) list->clearSelection();
    list->viewport()->update();
}

void TListItemObject::ClearItems() {
    // Clearing takes away the current row, which would otherwise be signalled as a change.
    const QSignalBlocker block(control_.data());
    static_cast<QListWidget*>(control_.data())->clear();
}

void TListItemObject::AddItem(const std::string& text) {
    const QSignalBlocker block(control_.data());
    static_cast<QListWidget*>(control_.data())->addItem(plat::FromCp1252(text));
}

void TListItemObject::ApplyScrollBars(bool horizontal, bool vertical) {
    auto* list = static_cast<QListWidget*>(control_.data());
    list->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// ---- the combo box ----

TComboItemObject::TComboItemObject(TObjectWindow* page, const TObjectInfo& info, TData* data)
    : TKeyListObject(page, info, data, true) {
    QWidget* parent = DocumentHost().PageWidget(page);
    auto* combo = new TComboControl(this, parent);
    combo->setObjectName(QString("combo%1").arg(Id()));
    combo->setEditable(false);
    combo->setFrame(false);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Rows of the dropped list as high as the font, as the list box's.
    combo->setItemDelegate(new QStyledItemDelegate(combo));
    // Every choice of the user posts, also of the entry shown; the program's selections do not.
    QObject::connect(combo, &QComboBox::activated, combo, [this](int row) { EvSelChange(row); });
    control_ = combo;
}

int TComboItemObject::ItemCount() const { return static_cast<QComboBox*>(control_.data())->count(); }

std::string TComboItemObject::ItemText(int row) const {
    auto* combo = static_cast<QComboBox*>(control_.data());
    return row >= 0 && row < combo->count() ? plat::ToCp1252(combo->itemText(row)) : std::string();
}

int TComboItemObject::SelectedRow() const { return static_cast<QComboBox*>(control_.data())->currentIndex(); }

void TComboItemObject::SelectRow(int row) {
    auto* combo = static_cast<QComboBox*>(control_.data());
    // Keeps a selection by the program from being announced; row -1 leaves the closed field empty.
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(row);
}

void TComboItemObject::ClearItems() {
    const QSignalBlocker block(control_.data());
    static_cast<QComboBox*>(control_.data())->clear();
}

void TComboItemObject::AddItem(const std::string& text) {
    const QSignalBlocker block(control_.data());
    // Qt makes the first row added to an empty combo box the current one. FillFromKeyIndex
    // therefore ends with SelectRow(-1).
    static_cast<QComboBox*>(control_.data())->addItem(plat::FromCp1252(text));
}

// The record's scroll flags have no effect on the dropped list, whose scroll bars are left to Qt.
void TComboItemObject::ApplyScrollBars(bool, bool) {}

// ---- factories ----

TData* CreateListItemData() { return new TListItemData(); }
TData* CreateComboItemData() { return new TComboItemData(); }

TObjectElement* CreateListItemObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    auto object = std::make_unique<TListItemObject>(page, info, data);
    // A failed setup deletes the object through the unique_ptr and returns null; otherwise
    // ownership goes to the caller.
    if (!object->SetupWindow()) return nullptr;
    return object.release();
}

TObjectElement* CreateComboItemObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    auto object = std::make_unique<TComboItemObject>(page, info, data);
    if (!object->SetupWindow()) return nullptr;
    return object.release();
}

// Must run before the first object is made, since the TKeyListObject constructor loads its name by
// one of these ids.
void RegisterListComboStrings() {
    static const plat::ResString kStrings[] = {
        {IDS_LIST_OBJECT_NAME, "Listen-Objekt"},
        {IDS_COMBO_OBJECT_NAME, "ComboBox-Objekt"},
    };
    plat::RegisterStrings(kStrings);
}
