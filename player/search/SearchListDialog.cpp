/*
 * Fills two modeless keyword dialogs with words from a walk over the book and jumps to the place
 * of the chosen word. The constructors build and connect the controls; SetupWindow must follow,
 * since it collects the words and fills the lists. The result of a walk over all pages goes into a
 * process-wide cache per dialog form, which the next dialog uses instead of walking again. The
 * one-level form shares its word list with the rows and the cache, while the two-level form copies
 * and groups repeated words under one record. Both end in ShowSearchPlace, on selection or on
 * request, depending on the action's options.
 */
#include "SearchListDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QAbstractListModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "SearchDialog.h"
#include "SearchWalk.h"
#include "core/BookStruct.h"
#include "foundation/WindowHelpers.h"
#include "controls/DialogSupport.h"
#include "controls/ListBox.h"
#include "text/CaseMap.h"
#include "sys/Trace.h"
#include "text/QtText.h"

namespace {

// The slot behind Open(), handed out by reference so that the constructor can set it and Dismiss
// or the destructor can clear it. It does not own the dialog.
TSearchListDialog*& OpenList() {
    static TSearchListDialog* d = nullptr;
    return d;
}
TSearchListDialog2*& OpenList2() {
    static TSearchListDialog2* d = nullptr;
    return d;
}
// Shared with the dialogs that list it: a listed word is never changed.
std::shared_ptr<TSearchRecordList<TSearchTripelWord>>& Cache() {
    static std::shared_ptr<TSearchRecordList<TSearchTripelWord>> c;
    return c;
}
TSearchRecordList<TSearchTripelWord2>& Cache2() {
    static TSearchRecordList<TSearchTripelWord2> c(101);
    return c;
}

QString ListText(const std::string& s) { return plat::FromCp1252(s); }

// Wait cursor for a scope.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// rfind with position 0 can match at index 0 alone, so this is a prefix test that does not search
// the rest: "Hundehaus" starts with "hu", "Schuh" does not. An empty typed text matches every
// word.
bool StartsWithNoCase(const std::string& text, const std::string& typed) {
    return plat::ToLower1252(text).rfind(plat::ToLower1252(typed), 0) == 0;
}

// One of these four options is enough to hold back the jump on selection. As kSearchAllPages is
// among them, a list over all pages jumps on OK or double-click, not while the user moves through
// it.
bool ShowsOnlyOnRequest(const TActionStruct& a) { return (a.SearchOptions & (kSearchAllPages | kSearchShowButton | kSearchOkButton | kSearchShowOnRequest)) != 0; }

void Place(QWidget* w, int id, int x, int y, int cx, int cy) {
    SetControlId(w, id);
    w->setGeometry(DluX(x), DluY(y), DluX(cx), DluY(cy));
}

// Controls of both layouts; IDC_KEYLIST_WORDS only in the second. L: the list 101.
template <class L>
struct TListControls {
    QLineEdit* Field;
    L* List;
    QListWidget* Words;
    QLabel* Label;
    QPushButton* Ok;
    QPushButton* Cancel;
};

// Shared builder for both dialogs, with the list class as template parameter. The empty braces
// below null all pointers, so Words stays null in the one-level form. The controls are children of
// d, which deletes them.
template <class L>
TListControls<L> BuildListDialog(QDialog* d, const char* name, bool twoLevel) {
    d->setObjectName(name);
    d->setModal(false);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(QStringLiteral("Stichwortliste"));
    d->setFixedSize(DluX(200), DluY(twoLevel ? 220 : 190));
    SetDialogFont(d);
    TListControls<L> c{};
    c.Label = new QLabel(QStringLiteral("Suchwort:"), d);
    Place(c.Label, IDC_KEYLIST_LABEL, 8, 8, 184, 8);
    c.Field = new QLineEdit(d);
    Place(c.Field, IDC_KEYLIST_FIELD, 8, 18, 184, 12);
    if (twoLevel) {
        c.Words = new QListWidget(d);
        c.Words->setSelectionMode(QAbstractItemView::MultiSelection);
        Place(c.Words, IDC_KEYLIST_WORDS, 8, 36, 184, 70);
    }
    c.List = new L(d);
    // One line of one font each: the first item's size stands for all, so a
    // list of many thousand words is not measured word by word.
    c.List->setUniformItemSizes(true);
    // A word wider than the box is clipped at its edge, as a list box draws it.
    c.List->setTextElideMode(Qt::ElideNone);
    Place(c.List, IDC_KEYLIST_LIST, 8, twoLevel ? 110 : 36, 184, twoLevel ? 80 : 120);
    const int buttons = twoLevel ? 196 : 164;
    c.Ok = new QPushButton(QStringLiteral("OK"), d);
    Place(c.Ok, IDOK_CTL, 40, buttons, 50, 14);
    c.Ok->setDefault(true);
    c.Cancel = new QPushButton(QStringLiteral("Abbruch"), d);
    Place(c.Cancel, IDCANCEL_CTL, 110, buttons, 50, 14);
    QObject::connect(c.Cancel, &QPushButton::clicked, d, &QDialog::reject);
    return c;
}

// Steps 1 to 3 of the set-up: centre, the OK button, the configuration.
void SetupLayout(QDialog* d, const TActionStruct& a, QLabel* label, QPushButton* ok, QPushButton* cancel) {
    CenterWindow(d, d->parentWidget());
    // Without OK the cancel button moves to the middle: width 200 and button 50 give 100 - 25 = 75
    // dialog units instead of 110.
    if (!(a.SearchOptions & kSearchOkButton)) {
        ok->hide();
        const int w = d->width();
        cancel->move(w / 2 - cancel->width() / 2, cancel->y());
    }
    const std::string caption = SearchDialogSetting("CAPTION");
    if (!caption.empty()) d->setWindowTitle(ListText(caption));
    const std::string word = SearchDialogSetting("TITLE_SEARCHWORD");
    if (!word.empty()) label->setText(ListText(word));
    FitDialogTexts(d);
}

// The walk of steps 4 to 7 of the set-up: every visited text to add.
template <class Add>
void WalkWords(TBookStruct* book, const TActionStruct& a, bool allPages, Add add) {
    if (!book) return;
    const TWalkSettings s = WalkSettingsOf(a, false, "Lade Datenbankinformation...");
    WalkBook(*book, s, [&add](const std::string& t, const TSearchPos& p, TObjectManager&) {
        add(p, t);
        return true;
    }, allPages ? DefaultWalkProgress() : TWalkProgress());
}

// Steps 4 to 7 of the set-up: the words from a walk, or copies from the
// cache when all pages are walked and the cache holds words. True: walked.
template <class W, class Add>
bool CollectWords(TBookStruct* book, const TActionStruct& a, bool allPages, TSearchRecordList<W>& words,
                  const TSearchRecordList<W>& cache, Add add) {
    words.Clear();
    // An empty cache counts as no cache, so a book without words is walked again for each all-page
    // dialog.
    const bool walked = !allPages || cache.Count() == 0;
    if (walked) WalkWords(book, a, allPages, add);
    else words.CopyFrom(cache);
    return walked;
}

}  // namespace

// The words of a keyword list as the rows of its list 101, each text made when
// the row is drawn or read.
class TKeywordRows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // The reset calls bracket the swap, so the view discards its row state together with the old
    // list. Null empties the rows and gives up this model's share.
    void SetWords(std::shared_ptr<const TSearchRecordList<TSearchTripelWord>> words) {
        beginResetModel();
        words_ = std::move(words);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() || !words_ ? 0 : int(words_->Count());
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole || !words_ || !i.isValid() || size_t(i.row()) >= words_->Count()) return {};
        return ListText(words_->At(size_t(i.row())).Text);
    }

private:
    std::shared_ptr<const TSearchRecordList<TSearchTripelWord>> words_;
};

namespace {
// A piece without its trailing blanks.
std::string Trimmed(std::string_view s) {
    // For "Hund  " the last non-blank is at index 3, so 4 characters stay; a text of blanks alone
    // gives npos and becomes empty. Leading blanks are kept.
    const size_t end = s.find_last_not_of(' ');
    return std::string(s.substr(0, end == std::string_view::npos ? 0 : end + 1));
}
}  // namespace

// With ';' as separator, "Hund;Katze ;;Hund" gives "Hund" and "Katze": the blank after Katze, the
// empty piece and the second Hund go. The comparison is exact, so "Hund" and "hund" both stay.
// Uncut, a text of blanks still gives one empty piece, which the cut form drops.
std::vector<std::string> KeywordPieces(const std::string& text, bool cut, char separator) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    if (!cut) {
        out.push_back(Trimmed(text));
        return out;
    }
    size_t start = 0;
    // start equals the size when the text ends with a separator; that last empty piece is dropped
    // below. After the last piece start is size + 1 and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        std::string piece = Trimmed(std::string_view(text).substr(start, end - start));
        if (!piece.empty() && std::find(out.begin(), out.end(), piece) == out.end()) out.push_back(std::move(piece));
        start = end + 1;
    }
    return out;
}

void ClearKeywordCaches() {
    // Gives up the cache's share alone: a dialog still open on the list keeps it alive.
    Cache().reset();
    Cache2().Clear();
}
size_t KeywordCacheCount() { return Cache() ? Cache()->Count() : 0; }
size_t KeywordCache2Count() { return Cache2().Count(); }

void ShowSearchPlace(TBookStruct* book, bool allPages, const TSearchPos& r) {
    if (!book) return;
    // The page changes when the list spans all pages, the place names a page (-1 stands for none)
    // and that page is not the current one. The record jump below follows in either case.
    if (allPages && r.Page != -1 && r.Page != book->CurrentPage) {
        const TDbJumpRequest jump{r.Category, r.Subcategory, r.Entry};
        book->GoToPage(r.Page, false, &jump);
    }
    book->GoToDBRecord(r.Category, r.Subcategory, r.Entry, false);
}

// ---- TSearchListDialog

TSearchListDialog* TSearchListDialog::Open() { return OpenList(); }

// The action is copied, so the caller's may go away; book_ is a plain pointer and has to outlive
// its use here. words_ starts as an empty list, so Words() and the handlers have something to read
// before SetupWindow.
TSearchListDialog::TSearchListDialog(QWidget* parent, const TActionStruct& action, TBookStruct* book)
    : QDialog(parent),
      book_(book),
      words_(std::make_shared<TSearchRecordList<TSearchTripelWord>>(101)),
      action_(std::make_unique<TActionStruct>(action)) {
    const auto c = BuildListDialog<TNotifyListView>(this, "IDD_SUCHLISTE", false);
    field_ = c.Field;
    list_ = c.List;
    rows_ = new TKeywordRows(list_);
    list_->setModel(rows_);
    label_ = c.Label;
    ok_ = c.Ok;
    cancel_ = c.Cancel;
    connect(ok_, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(field_, &QLineEdit::textChanged, this, [this] { TypeAhead(); });
    // Every choice in the list notifies, also of the word selected already.
    list_->OnSelChange = [this] {
        // quiet_ is set around row changes made by the code itself, so that these do not jump to a
        // record.
        if (!quiet_) WordSelected();
    };
    list_->OnDblClk = [this] { ShowSelectedWord(); };
    connect(this, &QDialog::finished, this, [this] { Dismiss(); });
    OpenList() = this;
}

TSearchListDialog::~TSearchListDialog() {
    // A newer dialog may have taken the slot; it must not lose it when an older one goes.
    if (OpenList() == this) OpenList() = nullptr;
}

// Clears the slot first, so Open() no longer returns a dialog waiting for deletion. deleteLater is
// needed because this runs inside the dialog's own finished signal, where a direct delete would
// destroy the sender in the middle of its call.
void TSearchListDialog::Dismiss() {
    if (OpenList() == this) OpenList() = nullptr;
    hide();
    deleteLater();
}

void TSearchListDialog::SetupWindow() {
    SetupLayout(this, *action_, label_, ok_, cancel_);
    field_->setFocus();
    allPages_ = (action_->SearchOptions & kSearchAllPages) != 0;
    TWaitCursor busy;
    quiet_ = true;
    // Empties the view before the walk, so it does not show words of an earlier set-up while new
    // ones are collected.
    rows_->SetWords(nullptr);
    const bool walked = !allPages_ || KeywordCacheCount() == 0;
    if (walked) {
        // The words of the walk are sorted once at its end.
        words_ = std::make_shared<TSearchRecordList<TSearchTripelWord>>(101);
        std::vector<std::unique_ptr<TSearchTripelWord>> found;
        WalkWords(book_, *action_, allPages_, [this, &found](const TSearchPos& p, const std::string& t) { NewWords(p, t, found); });
        words_->InsertAll(std::move(found));
    } else {
        words_ = Cache();
    }
    repaint();
    // The list's rows are the words, set in one step; the cache and this dialog
    // share them too, as equal copies would be.
    rows_->SetWords(words_);
    // Stored after a full walk alone: the words of one page would otherwise pass for those of the
    // whole book.
    if (allPages_ && walked && words_->Count() > 0) Cache() = words_;
    quiet_ = false;
    if (plat::TraceOn()) {
        shownTraced_ = false;
        list_->viewport()->installEventFilter(this);
    }
    // A single-page list opens on its first word. The row is set quietly and WordSelected is
    // called by hand, so the jump happens once, whether or not the view reports the change.
    if (!allPages_ && list_->count() > 0) {
        quiet_ = true;
        list_->setCurrentRow(0);
        quiet_ = false;
        WordSelected();
    }
}

void TSearchListDialog::NewWords(const TSearchPos& p, const std::string& text,
                                 std::vector<std::unique_ptr<TSearchTripelWord>>& out) const {
    // Unlike the split form below, a text of blanks alone still yields a record with an empty text
    // here.
    if (!(action_->SearchOptions & kSearchSplitWords)) {
        // The text is the one piece: made in its record, with no list of pieces.
        if (!text.empty()) out.push_back(std::make_unique<TSearchTripelWord>(p, Trimmed(text), true, 0));
        return;
    }
    for (std::string& w : KeywordPieces(text, true, char(action_->Separator)))
        out.push_back(std::make_unique<TSearchTripelWord>(p, std::move(w), true, 0));
}

void TSearchListDialog::AddWords(const TSearchPos& p, const std::string& text) {
    std::vector<std::unique_ptr<TSearchTripelWord>> words;
    NewWords(p, text, words);
    // Leaves before the sharing test, so a text without pieces costs no copy of the list.
    if (words.empty()) return;
    if (words_.use_count() > 1) {
        // Listed by the list's rows, the cache or another dialog too: this dialog's own copy changes.
        auto own = std::make_shared<TSearchRecordList<TSearchTripelWord>>(101);
        own->CopyFrom(*words_);
        words_ = std::move(own);
    }
    for (auto& w : words) words_->Insert(std::move(w));
}

// When selection already jumps, OK just closes the dialog; otherwise OK is the request to jump and
// the dialog stays open.
void TSearchListDialog::OkClicked() {
    if (ShowsOnlyOnRequest(*action_)) ShowSelectedWord();
    else accept();
}

void TSearchListDialog::WordSelected() {
    if (!ShowsOnlyOnRequest(*action_)) ShowSelectedWord();
}

void TSearchListDialog::ShowSelectedWord() {
    const int i = list_->currentRow();
    if (i < 0 || size_t(i) >= words_->Count()) return;
    ShowSearchPlace(book_, allPages_, words_->At(size_t(i)).Pos);
}

// Moves the selection to the first word that begins with the typed text: with Hase, Hund and Hut,
// "hu" picks row 1. This does not jump, and with no match the selection stays. An emptied field
// goes back to row 0 and acts like a choice there, which may jump.
void TSearchListDialog::TypeAhead() {
    const std::string typed = plat::ToCp1252(field_->text());
    if (typed.empty()) {
        if (list_->count() == 0) return;
        quiet_ = true;
        list_->setCurrentRow(0);
        quiet_ = false;
        WordSelected();
        return;
    }
    for (size_t i = 0; i < words_->Count(); ++i) {
        if (StartsWithNoCase(words_->At(i).Text, typed)) {
            quiet_ = true;
            list_->setCurrentRow(int(i));
            quiet_ = false;
            return;
        }
    }
}

bool TSearchListDialog::eventFilter(QObject* watched, QEvent* e) {
    // The trace's "shown": after the first paint of the filled list is on the screen.
    if (watched == list_->viewport() && e->type() == QEvent::Paint && !shownTraced_) {
        shownTraced_ = true;
        list_->viewport()->removeEventFilter(this);
        // The zero timer fires once control is back in the event loop, after this paint has been
        // handled. With this as context, the call is dropped if the dialog dies first.
        QTimer::singleShot(0, this, [n = words_->Count()] { plat::Trace("keyword list shown words=" + std::to_string(n)); });
    }
    return QDialog::eventFilter(watched, e);
}

namespace {
// Enter is the dialog's OK command, also while the OK button is hidden; a
// focused push button takes it itself.
bool EnterIsOk(const QKeyEvent* e, const QPushButton* ok) {
    // A visible OK is the default button and gets Enter through QDialog. isHidden asks for the
    // explicit hide() from SetupLayout, not whether the window is on screen. Shift+Enter counts,
    // Ctrl and Alt do not.
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && ok->isHidden() &&
           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}
}  // namespace

void TSearchListDialog::keyPressEvent(QKeyEvent* e) {
    if (EnterIsOk(e, ok_)) OkClicked();
    else QDialog::keyPressEvent(e);
}

// ---- TSearchListDialog2

TSearchListDialog2* TSearchListDialog2::Open() { return OpenList2(); }

TSearchListDialog2::TSearchListDialog2(QWidget* parent, const TActionStruct& action, TBookStruct* book)
    : QDialog(parent), book_(book), words_(101), action_(std::make_unique<TActionStruct>(action)) {
    const auto c = BuildListDialog<TNotifyListBox>(this, "IDD_SUCHLISTE2", true);
    field_ = c.Field;
    places_ = c.List;
    wordList_ = c.Words;
    label_ = c.Label;
    connect(c.Ok, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(field_, &QLineEdit::textChanged, this, [this] { FillWordList(plat::ToCp1252(field_->text())); });
    places_->OnSelChange = [this] {
        if (!quiet_) WordSelected();
    };
    // A change by the user refills the places; quiet_ keeps this from running for each item that
    // FillWordList selects.
    connect(wordList_, &QListWidget::itemSelectionChanged, this, [this] {
        if (!quiet_) FillPlaceList();
    });
    places_->OnDblClk = [this] { ShowSelectedWord(); };
    connect(this, &QDialog::finished, this, [this] { Dismiss(); });
    OpenList2() = this;
    okButton_ = c.Ok;
    cancelButton_ = c.Cancel;
}

TSearchListDialog2::~TSearchListDialog2() {
    if (OpenList2() == this) OpenList2() = nullptr;
}

void TSearchListDialog2::Dismiss() {
    if (OpenList2() == this) OpenList2() = nullptr;
    hide();
    deleteLater();
}

void TSearchListDialog2::SetupWindow() {
    SetupLayout(this, *action_, label_, okButton_, cancelButton_);
    field_->setFocus();
    allPages_ = (action_->SearchOptions & kSearchAllPages) != 0;
    TWaitCursor busy;
    const bool walked = CollectWords(book_, *action_, allPages_, words_, Cache2(),
                                     [this](const TSearchPos& p, const std::string& t) { AddWords(p, t); });
    repaint();
    FillWordList("");
    if (allPages_ && walked) Cache2().CopyFrom(words_);
    if (!allPages_ && places_->count() > 0) {
        quiet_ = true;
        places_->setCurrentRow(0);
        quiet_ = false;
        WordSelected();
    }
}

void TSearchListDialog2::keyPressEvent(QKeyEvent* e) {
    if (EnterIsOk(e, okButton_)) OkClicked();
    else QDialog::keyPressEvent(e);
}

// The first place of a word becomes its record, later ones go to its Occurrences: "Hund" found on
// pages 2, 5 and 9 gives one record for page 2 with two occurrences. The probe for Find gets a
// copy of w, so w can still be moved into the stored record.
void TSearchListDialog2::AddWords(const TSearchPos& p, const std::string& text) {
    for (std::string& w : KeywordPieces(text, (action_->SearchOptions & kSearchSplitWords) != 0, char(action_->Separator))) {
        const int at = words_.Find(TSearchTripelWord2(p, w, true, 0));
        if (at < 0) words_.Insert(std::make_unique<TSearchTripelWord2>(p, std::move(w), true, 0));
        else words_.At(size_t(at)).Occurrences.Insert(std::make_unique<TSearchTripelWord>(p, std::move(w), true, 0));
    }
}

// Item i and wordRecords_[i] belong together, so skipped words get neither. The pointers are
// borrowed from words_ and hold while it keeps those records.
void TSearchListDialog2::FillWordList(const std::string& typed) {
    quiet_ = true;
    wordList_->setUpdatesEnabled(false);
    wordList_->clear();
    wordRecords_.clear();
    for (const auto& w : words_) {
        if (!typed.empty() && !StartsWithNoCase(w->Text, typed)) continue;
        auto* item = new QListWidgetItem(ListText(w->Text), wordList_);
        // Every listed word starts selected, so the place list shows the places of all words that
        // match.
        item->setSelected(true);
        wordRecords_.push_back(w.get());
    }
    wordList_->setUpdatesEnabled(true);
    quiet_ = false;
    FillPlaceList();
}

// Each selected word adds its own place and then its occurrences, so a word with two occurrences
// takes three rows. Each addItem has its push_back, which lets ShowSelectedWord use the row as
// index into placeRecords_.
void TSearchListDialog2::FillPlaceList() {
    quiet_ = true;
    places_->setUpdatesEnabled(false);
    places_->clear();
    placeRecords_.clear();
    for (int i = 0; i < wordList_->count(); ++i) {
        if (!wordList_->item(i)->isSelected() || size_t(i) >= wordRecords_.size()) continue;
        const TSearchTripelWord2* w = wordRecords_[size_t(i)];
        places_->addItem(ListText(w->Text));
        placeRecords_.push_back(w);
        for (const auto& o : w->Occurrences) {
            places_->addItem(ListText(o->Text));
            placeRecords_.push_back(o.get());
        }
    }
    if (places_->count() > 0) places_->setCurrentRow(0);
    places_->setUpdatesEnabled(true);
    quiet_ = false;
    // Called after quiet_ is cleared, and once for the whole refill. All-page lists skip it and
    // wait for the user.
    if (!allPages_) WordSelected();
}

void TSearchListDialog2::OkClicked() {
    if (ShowsOnlyOnRequest(*action_)) ShowSelectedWord();
    else accept();
}

void TSearchListDialog2::WordSelected() {
    if (!ShowsOnlyOnRequest(*action_)) ShowSelectedWord();
}

void TSearchListDialog2::ShowSelectedWord() {
    const int i = places_->currentRow();
    if (i < 0 || size_t(i) >= placeRecords_.size()) return;
    ShowSearchPlace(book_, allPages_, placeRecords_[size_t(i)]->Pos);
}
