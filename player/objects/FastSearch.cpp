/*
 * Provides a one-line input field that moves the page's database to the record whose chosen column
 * equals the typed text. The data record holds the stored fields plus the font and brush made from
 * them; the object owns the edit widget and copies the record into it through ApplyData. Enter
 * leads to RunQuickSearch, which looks up the column, fills a sorted list of lower-case values
 * from the page's key index when needed, searches it by bisection and hands the hit's position to
 * DocumentHost. An object needs SetupWindow after its construction, as the factory does it, to get
 * its place on the page.
 */
#include "FastSearch.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>
#include <cstring>

#include "core/ObjectKind.h"
#include "DocumentHost.h"
#include "ListCombo.h"
#include "core/ObjectFactory.h"
#include "core/ObjectManager.h"
#include "database/Database.h"
#include "controls/BitmapScrollBar.h"
#include "controls/DrawHelpers.h"
#include "controls/ListBox.h"
#include "sys/MessageBox.h"
#include "sys/StringTable.h"
#include "text/CaseMap.h"
#include "text/QtText.h"

// ---- TFastSearchData ----

TFastSearchData::TFastSearchData() { SetDefaults(); }

TFastSearchData::~TFastSearchData() { FreeResources(); }

TData& TFastSearchData::SetDefaults() {
    TData::SetDefaults();
    Brush = std::make_unique<plat::COLORREF>(plat::RGB(192, 192, 192));
    Flags = 0;
    fields::SetDefaults(*this);
    MakeFontFromData(FontObject, Font);
    return *this;
}

void TFastSearchData::FreeResources() {
    FontObject.reset();
    Brush.reset();
}

// Font and brush are derived from the stored Font and BackColor. FreeResources drops just these
// two, so the stored fields are still there to rebuild them from.
void TFastSearchData::LoadResources() {
    FreeResources();
    MakeFontFromData(FontObject, Font);
    Brush = std::make_unique<plat::COLORREF>(BackColor);
}

// The defaults are set before the type is checked, so a null record or one of another class leaves
// this record at its defaults instead of half copied. Assigning a record to itself must return
// early, because FreeResources and SetDefaults would wipe the source.
TData& TFastSearchData::Assign(const TData* other) {
    if (other == this) return *this;
    FreeResources();
    SetDefaults();
    auto* src = dynamic_cast<const TFastSearchData*>(other);
    if (!src) return *this;
    TData::Assign(other);
    fields::Copy(*this, *src);
    LoadResources();
    return *this;
}

// LoadResources has to follow the reading: the font and brush must be made from the values just
// read.
void TFastSearchData::Read(TFile& file) {
    FreeResources();
    fields::ReadRecord(*this, file);
    LoadResources();
}

void TFastSearchData::Write(TFile& file) { fields::WriteRecord(*this, file); }

// ---- the lookup list ----

void InsertSorted(std::vector<TSearchTripelAndString>& list, TSearchTripelAndString item) {
    // upper_bound gives the place behind equal values: a "c" added to "a", "c", "c" goes to index
    // 3. The comparison is by plain bytes, and FindExact depends on the same order.
    auto at = std::upper_bound(list.begin(), list.end(), item,
                               [](const TSearchTripelAndString& a, const TSearchTripelAndString& b) {
                                   return a.Value < b.Value;
                               });
    list.insert(at, std::move(item));
}

// With duplicates the result is whichever equal element the bisection meets first, not the lowest
// index: three equal values give mid = (0 + 2) / 2 = 1. The text must already be in lower case
// like the values, since the comparison is exact.
int FindExact(const std::vector<TSearchTripelAndString>& list, const std::string& text) {
    if (list.empty()) return -1;
    int lo = 0, hi = int(list.size()) - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const std::string& v = list[size_t(mid)].Value;
        if (v == text) return mid;
        if (v < text)
            lo = mid + 1;
        else
            hi = mid - 1;
        if (hi < 0) break;
    }
    // When the bounds meet, one element has not been compared yet. When they cross there is none
    // left: with two values and a text below the first, mid is 0 and hi becomes -1.
    if (lo == hi && list[size_t(lo)].Value == text) return lo;
    return -1;
}

// ---- TFastSearchObject ----

namespace {

// Replaces a missing record or one of another class by a default one, which makes the static_cast
// below valid.
TFastSearchData* EnsureSearchData(std::unique_ptr<TData>& data) {
    if (!dynamic_cast<TFastSearchData*>(data.get())) data = std::make_unique<TFastSearchData>();
    return static_cast<TFastSearchData*>(data.get());
}

// A borderless one-line field: Enter searches and goes nowhere else; other
// keys and the mouse go on to the page after the field.
class TSearchEdit : public QLineEdit {
public:
    TSearchEdit(TFastSearchObject* owner, QWidget* parent) : QLineEdit(parent), owner_(owner) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        e->accept();
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            owner_->RunQuickSearch();
            // Alt with Enter also reaches the page; Enter alone ends here.
            if (e->modifiers() & Qt::AltModifier && DocumentHost().BookOpen())
                DocumentHost().PageKeyDown(e->key(), e->modifiers());
            return;
        }
        // Alt with a character is the page's hot key only: it types nothing.
        if (!IsMnemonicKey(e)) QLineEdit::keyPressEvent(e);
        // The line edit ignores keys it has no use for, and Qt would then offer them to the parent
        // widget. Accepting again leaves the explicit call below as the page's way to get the key.
        e->accept();
        if (DocumentHost().BookOpen()) DocumentHost().PageKeyDown(e->key(), e->modifiers());
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        QLineEdit::keyReleaseEvent(e);
        e->accept();
        if (DocumentHost().BookOpen()) DocumentHost().PageKeyUp(e->key(), e->modifiers());
    }
    void mousePressEvent(QMouseEvent* e) override {
        QLineEdit::mousePressEvent(e);
        if (DocumentHost().BookOpen()) DocumentHost().PageLButtonDown(MK_LBUTTON, PagePoint(e));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLineEdit::mouseReleaseEvent(e);
        if (DocumentHost().BookOpen()) DocumentHost().PageLButtonUp(0, PagePoint(e));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        QLineEdit::mouseMoveEvent(e);
        if (DocumentHost().BookOpen()) DocumentHost().PageMouseMove(0, PagePoint(e));
    }

private:
    // Mouse positions arrive relative to the field, while the page calls take page coordinates.
    plat::TPoint PagePoint(QMouseEvent* e) const {
        const QPoint p = e->position().toPoint();
        return owner_->ToPageCoords({p.x(), p.y()});
    }
    // Not owned: the owner creates this widget and deletes it in its destructor.
    TFastSearchObject* owner_;
};

// The previous cursor comes back on every way out.
struct TWaitCursor {
    // Override cursors need a GUI application; with no application or a plain QCoreApplication
    // nothing is set. Qt stacks these cursors, so the flag keeps each set paired with one restore.
    TWaitCursor() : shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (shown) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TWaitCursor() {
        if (shown) QGuiApplication::restoreOverrideCursor();
    }
    const bool shown;
};

// Cuts blanks and tabs only. For " ab " a is 1 and b is 2, which gives substr(1, 2) = "ab"; a text
// of blanks alone gives an empty string.
std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

}  // namespace

TFastSearchObject::TFastSearchObject(TObjectWindow* page, const TObjectInfo& info, TData* data)
    : TObjectElement(page, info, data) {
    Name = plat::LoadResString(IDS_FASTSEARCH_NAME);
    EnsureSearchData(Data);
    edit_ = new TSearchEdit(this, DocumentHost().PageWidget(page));
    edit_->setObjectName(QString("fastsearch%1").arg(Id()));
    edit_->setFrame(false);
    edit_->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // the text starts at the field's top, not its middle
}

TFastSearchObject::~TFastSearchObject() {
    // The page widget is the edit's parent and may have deleted it already; the QPointer is null
    // then, which prevents a second delete.
    if (edit_) {
        Hide(false, false);
        delete edit_.data();
    }
    HitList.clear();
}

QWidget* TFastSearchObject::ChildWidget() const { return edit_.data(); }

// The record's class is checked again after the base call, because ApplyData and SetContent work
// on a TFastSearchData.
void TFastSearchObject::SetData(TData* d) {
    TObjectElement::SetData(d);
    EnsureSearchData(Data);
    ApplyData();
}

void TFastSearchObject::CopyData(const TData* d) {
    TObjectElement::CopyData(d);
    EnsureSearchData(Data);
    ApplyData();
}

uintptr_t TFastSearchObject::CtlColor(int) {
    TFastSearchData* d = GetData();
    return d && d->Brush ? *d->Brush : plat::RGB(192, 192, 192);
}

void TFastSearchObject::SetContent(const std::string& text) {
    TObjectElement::SetContent(text);
    // The text goes into the record first, since ApplyData fills the field from there.
    GetData()->Text = text;
    ApplyData();
}

bool TFastSearchObject::SetupWindow() {
    if (!edit_) return false;
    const plat::TPoint so = DocumentHost().ScrollOrigin(PageWindow);
    const TRect& r = Info.Geometry.Rect;
    // The stored rectangle is in page coordinates, the widget's in those of the scrolled window: a
    // left edge of 300 with the page scrolled by 100 puts the field at 200.
    edit_->setGeometry(r.left - so.x, r.top - so.y, r.Width(), r.Height());
    edit_->hide();
    ApplyData();
    return true;
}

// Whatever the user has typed is replaced by the record's Text, so each change of data resets the
// field.
void TFastSearchObject::ApplyData() {
    TFastSearchData* d = GetData();
    if (!edit_ || !d) return;
    if (d->FontObject) edit_->setFont(*d->FontObject);
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Base, plat::ToQColor(d->BackColor));
    pal.setColor(QPalette::Text, plat::ToQColor(d->Font.Color));
    edit_->setPalette(pal);
    edit_->setText(plat::FromCp1252(d->Text));
    edit_->setCursorPosition(0);  // a new text puts the caret before it
}

void TFastSearchObject::BuildHitList(TObjectManager& page, int column) {
    HitList.clear();
    const TKeyEntryArrayManager* index = KeyIndexOf(page);
    if (!index) return;
    for (int32_t c = 0; c < index->Count(); ++c)
        for (int32_t s = 0; s < index->LevelCount(1, c, 0); ++s)
            for (int32_t e = 0; e < index->LevelCount(2, c, s); ++e) {
                TKeyEntry key;
                std::string value;
                // Entries whose key or column value cannot be read are left out, so positions in
                // HitList do not match those in the index. This is why every element carries its
                // own three index numbers.
                if (!index->GetKey(2, c, s, e, key) || !GetFieldValue(page, key, column, value)) continue;
                InsertSorted(HitList, {c, s, e, plat::ToLower1252(value)});
            }
}

void TFastSearchObject::RunQuickSearch() {
    TFastSearchData* d = GetData();
    TObjectManager* page = CurrentPageManager();
    QWidget* owner = DocumentHost().PageWidget(PageWindow);
    const std::string title = DocumentHost().AppTitle();
    auto tell = [&](const char* text) { plat::MessageBox(owner, text, title, plat::MB_OK | plat::MB_ICONINFORMATION); };
    if (!d || !page || !(page->DBInfo.DbFlags & kDbBound)) {
        tell("Kann Datenbank nicht finden.");
        return;
    }
    TWaitCursor wait;
    const std::string& dbName = page->DBInfo.Name;
    // The list is reused while it is marked as built and both names are unchanged; clearing
    // HitListBuilt forces a new one.
    if (!HitListBuilt || HitListDatabase != dbName || HitListColumn != d->ColumnName) {
        HitList.clear();
        int column = -1;
        if (!d->ColumnName.empty())
            for (int n = 3; n < 33; ++n) {
                // strnlen bounds the name at 11 bytes, so a name that fills them all needs no
                // terminating zero.
                const std::string name(page->DBInfo.Columns[n], strnlen(page->DBInfo.Columns[n], 11));
                if (plat::EqualsNoCase1252(name, d->ColumnName)) {
                    column = n;
                    break;
                }
            }
        if (column < 0) {
            // HitList is empty by now while the remembered names are still the old ones. Without
            // this reset, going back to the old column would match those names and search the
            // empty list.
            HitListBuilt = false;
            tell("Es wurde noch kein Datenfeld ausgew\xE4hlt.");
            return;
        }
        HitListDatabase = dbName;
        HitListColumn = d->ColumnName;
        HitListBuilt = true;
        BuildHitList(*page, column);
    }
    // The typed text gets the same code page and lower case as the list's values, as FindExact
    // compares bytes. An empty field searches for an empty column value.
    const std::string text = plat::ToLower1252(Trimmed(edit_ ? plat::ToCp1252(edit_->text()) : d->Text));
    const int hit = FindExact(HitList, text);
    if (hit < 0) {
        tell("Der Eintrag wurde nicht gefunden.");
        return;
    }
    const TSearchTripelAndString& h = HitList[size_t(hit)];
    DocumentHost().GoToDBRecord(h.Category, h.Subcategory, h.Entry, false);
}

// ---- factories ----

TData* CreateFastSearchData() { return new TFastSearchData(); }

TObjectElement* CreateFastSearchObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    // The unique_ptr deletes the object if SetupWindow fails; on success the caller takes it over.
    auto object = std::make_unique<TFastSearchObject>(page, info, data);
    if (!object->SetupWindow()) return nullptr;
    return object.release();
}

// The constructor loads the object's name by this id, so the strings have to be registered before
// the first field is made.
void RegisterFastSearchStrings() {
    static const plat::ResString kStrings[] = {{IDS_FASTSEARCH_NAME, "Schnellsucheingabe"}};
    plat::RegisterStrings(kStrings);
}
