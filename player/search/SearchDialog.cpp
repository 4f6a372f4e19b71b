/*
 * Runs the modeless search dialog from typed word to listed hit. Search reads the options into the
 * shared search state, walks the book and passes matching texts to AddLabelResult or
 * AddResultValue, which collect them in results_; FillResultList then copies these into the
 * drop-down list. Items and results share their order, so a list index leads straight to the place
 * to show. While the program itself changes the list, filling_ must be set, or the change would
 * count as a choice of the user. The constructor registers the dialog as the open one, and
 * SetupWindow has to follow before it is shown.
 */
#include "SearchDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "SearchListDialog.h"
#include "SearchQuery.h"
#include "SearchWalk.h"
#include "core/BookStruct.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "database/Database.h"
#include "database/KeyIndex.h"
#include "foundation/Paths.h"
#include "foundation/WindowHelpers.h"
#include "controls/DialogSupport.h"
#include "controls/ListBox.h"
#include "fs/FileOps.h"
#include "store/Profile.h"
#include "sys/EventLoop.h"
#include "sys/MessageBox.h"
#include "sys/StringTable.h"
#include "text/QtText.h"

namespace {

// Holds the one open dialog: set by the constructor, cleared by Dismiss or the destructor.
TSearchDialog*& OpenDialog() {
    static TSearchDialog* d = nullptr;
    return d;
}

QString Q(const std::string& s) { return plat::FromCp1252(s); }

// Wait cursor for a scope; lifted on every way out.
class TBusy {
public:
    TBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusy() { End(); }
    // Can be called early, before a message box appears. Qt stacks override cursors, so on_ makes
    // sure that the destructor does not restore a second time.
    void End() {
        if (on_) QApplication::restoreOverrideCursor();
        on_ = false;
    }

private:
    bool on_ = true;
};

// Removes spaces at both ends, but no tabs. For "  ab " the first other character is at 2 and the
// last at 3, so two characters are kept; a text of spaces alone gives "".
std::string StripBlanks(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Tested texts between two polls for a key that stops the search.
constexpr int kPollEvery = 1000;
constexpr char kStoppedText[] = "Die Suche wurde abgebrochen.";

}  // namespace

std::string SearchDialogSetting(const char* key) {
    const std::string ini = GetProgramDir() + "QMVRUN32.INI";
    if (!plat::IsFile(ini)) return {};
    char buffer[256] = {};
    plat::GetPrivateProfileString("SEARCHDIALOG_RC", key, "", buffer, sizeof buffer, ini);
    return buffer;
}

std::string FormatEntriesFound(const std::string& text, int count) {
    std::string out = text;
    const size_t at = out.find("%d");
    if (at != std::string::npos) out.replace(at, IDCANCEL_CTL, std::to_string(count));
    if (out.size() > 255) out.resize(255);
    return out;
}

void SetDialogFont(QWidget* dialog) {
    QFont f = dialog->font();
    // Set in pixels, so the font does not grow with the screen's dpi setting: 8 points at 96 dpi
    // are 10.67 pixels, rounded to 11.
    f.setPixelSize(11);
    dialog->setFont(f);
}

TSearchDialog* TSearchDialog::Open() { return OpenDialog(); }

// The action is copied because the modeless dialog goes on using it after the caller has returned.
TSearchDialog::TSearchDialog(QWidget* parent, const TActionStruct& action, TBookStruct* book)
    : QDialog(parent), book_(book), action_(std::make_unique<TActionStruct>(action)), results_(101) {
    setObjectName("IDD_SUCHE");
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Suchfunktion"));
    setFixedSize(DluX(275), DluY(116));
    PlaceAtTemplatePosition(this, 23, 57);
    SetDialogFont(this);
    TSearchState& s = SearchState();
    // These texts live in the shared state and would otherwise survive from an earlier dialog:
    // ApplyConfiguration sets a text when the ini file has one, but never clears it.
    s.HelpText.clear();
    s.ErrorText.clear();
    s.NotFoundText.clear();
    s.NoNewEntryText.clear();
    s.OneEntryText.clear();
    s.SeveralEntriesText.clear();

    // Takes position and size in dialog units and converts them to pixels.
    auto place = [this](QWidget* w, int id, int x, int y, int cx, int cy) {
        SetControlId(w, id);
        w->setGeometry(DluX(x), DluY(y), DluX(cx), DluY(cy));
    };
    // Created in tab order.
    word_ = new QLineEdit(this);
    place(word_, IDC_SEARCH_WORD, 59, 11, 144, 12);
    wholeBox_ = new QCheckBox(QStringLiteral("Ganzes Wort"), this);
    place(wholeBox_, IDC_SEARCH_WHOLE_WORD, 59, 29, 121, 12);
    caseBox_ = new QCheckBox(Q("Gro\xDF/Kleinschreibung beachten"), this);
    place(caseBox_, IDC_SEARCH_MATCH_CASE, 59, 43, 126, 13);
    clearBox_ = new QCheckBox(Q("Bisheriges Suchergebnis l\xF6schen"), this);
    place(clearBox_, IDC_SEARCH_CLEAR, 59, 58, 142, 12);
    list_ = new TNotifyComboBox(this);
    place(list_, IDC_SEARCH_RESULTS, 25, 91, 235, 12);
    list_->SetDropHeight(DluY(98));
    searchButton_ = new QPushButton(QStringLiteral("&Suchen"), this);
    place(searchButton_, IDOK_CTL, 209, 10, 50, 14);
    // The default button; a push button that has the focus takes Enter itself.
    searchButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Abbruch"), this);
    place(cancelButton_, IDCANCEL_CTL, 209, 27, 50, 14);
    wordLabel_ = new QLabel(QStringLiteral("Suchwort:"), this);
    place(wordLabel_, IDC_SEARCH_WORD_LABEL, 8, 13, 51, 7);
    resultLabel_ = new QLabel(QStringLiteral("Suchergebnis:"), this);
    place(resultLabel_, IDC_SEARCH_RESULT_LABEL, 8, 77, 51, 8);
    helpButton_ = new QPushButton(QStringLiteral("&Hilfe"), this);
    place(helpButton_, IDC_SEARCH_HELP, 209, 44, 50, 14);
    showButton_ = new QPushButton(QStringLiteral("&Anzeigen"), this);
    place(showButton_, IDC_SEARCH_SHOW, 59, 75, 50, 14);
    for (QWidget* w : {static_cast<QWidget*>(wordLabel_), static_cast<QWidget*>(resultLabel_)})
        w->setFocusPolicy(Qt::NoFocus);
    QWidget* order[] = {word_, wholeBox_, caseBox_, clearBox_, list_, searchButton_, cancelButton_, helpButton_,
                        showButton_};
    // setTabOrder links two widgets at a time, so the chain is built pair by pair from the front.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(searchButton_, &QPushButton::clicked, this, [this] { Search(); });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(word_, &QLineEdit::textChanged, this, [this] { UpdateSearchButton(); });
    // A choice of the user, also of the item selected already.
    list_->OnSelChange = [this] {
        // Filling, clearing or preselecting by the program must not jump to another page.
        if (!filling_) ResultSelected();
    };
    connect(helpButton_, &QPushButton::clicked, this, [this] { ShowHelp(); });
    connect(showButton_, &QPushButton::clicked, this, [this] { ShowSelectedResult(); });
    // "Abbruch" ends in reject, which emits finished, so closing this way also frees the place of
    // the open dialog.
    connect(this, &QDialog::finished, this, [this] { Dismiss(); });

    allPages_ = (action_->SearchOptions & kSearchAllPages) != 0;
    OpenDialog() = this;
}

TSearchDialog::~TSearchDialog() {
    // Compared first, because a dismissed dialog is deleted later, when a new one may already be
    // registered.
    if (OpenDialog() == this) OpenDialog() = nullptr;
    ClearResults();
}

// May be running inside one of the dialog's own signals, so the object is not deleted at once. The
// registration is cleared right away, which lets a new dialog open before the old one is gone.
void TSearchDialog::Dismiss() {
    if (OpenDialog() == this) OpenDialog() = nullptr;
    hide();
    deleteLater();
}

void TSearchDialog::SetupWindow() {
    showButton_->setVisible((action_->SearchOptions & kSearchShowButton) != 0);
    // Comes before FitDialogTexts, which has to work with the configured captions.
    ApplyConfiguration();
    const TSearchState& s = SearchState();
    word_->setText(Q(s.SearchText));
    caseBox_->setChecked(s.CaseSensitive);
    wholeBox_->setChecked(s.WholeWord);
    clearBox_->setChecked(s.ClearPrevious);
    // Called explicitly, since setText emits no signal when the text stays the same, as with an
    // empty last search.
    UpdateSearchButton();
    FitDialogTexts(this);
    CenterWindow(this, parentWidget());
    word_->setFocus();
}

// A missing or empty key leaves the built-in caption as it is. Message texts go into the search
// state, where an empty string makes the message code use its default.
void TSearchDialog::ApplyConfiguration() {
    auto text = [](const char* key, auto apply) {
        const std::string v = SearchDialogSetting(key);
        if (!v.empty()) apply(v);
    };
    text("CAPTION", [this](const std::string& v) { setWindowTitle(Q(v)); });
    text("TITLE_SEARCHWORD", [this](const std::string& v) { wordLabel_->setText(Q(v)); });
    text("TITLE_WHOLEWORD", [this](const std::string& v) { wholeBox_->setText(Q(v)); });
    text("TITLE_CASESENSITIVE", [this](const std::string& v) { caseBox_->setText(Q(v)); });
    text("TITLE_EXCLUSIVE", [this](const std::string& v) { clearBox_->setText(Q(v)); });
    text("TITLE_RESULT", [this](const std::string& v) { resultLabel_->setText(Q(v)); });
    text("TITLE_OK_BUTTON", [this](const std::string& v) { searchButton_->setText(Q(v)); });
    text("TITLE_CANCEL_BUTTON", [this](const std::string& v) { cancelButton_->setText(Q(v)); });
    text("TITLE_HELP_BUTTON", [this](const std::string& v) { helpButton_->setText(Q(v)); });
    TSearchState& s = SearchState();
    // An ini value is a single line, so the section sign stands for a tab and "$" for a line
    // break: "A$B" becomes two lines. The value is taken as a copy because it is changed in place.
    text("TITLE_HELP_TEXT", [&s](std::string v) {
        for (char& c : v) {
            if (c == '\xA7') c = '\t';
            else if (c == '$') c = '\n';
        }
        s.HelpText = v;
    });
    text("TITLE_ERR_MSG", [&s](const std::string& v) { s.ErrorText = v; });
    text("TITLE_NOT_FOUND", [&s](const std::string& v) { s.NotFoundText = v; });
    text("TITLE_NEWENTRY_NOT_FOUND", [&s](const std::string& v) { s.NoNewEntryText = v; });
    text("TITLE_ONE_ENTRY_FOUND", [&s](const std::string& v) { s.OneEntryText = v; });
    text("TITLE_MULTIPLE_ENTRIES_FOUND", [&s](const std::string& v) { s.SeveralEntriesText = v; });
}

void TSearchDialog::Message(const std::string& text, bool owned) {
    plat::MessageBox(owned ? this : nullptr, text, ApplicationTitle(), plat::MB_OK | plat::MB_ICONINFORMATION);
    // The keyboard comes back to the dialog, not to the page behind it.
    if (isVisible()) activateWindow();
}

void TSearchDialog::UpdateSearchButton() { searchButton_->setEnabled(!word_->text().isEmpty()); }

// With the "&Anzeigen" button on the dialog a choice merely selects; without it the choice shows
// the place at once.
void TSearchDialog::ResultSelected() {
    if (!(action_->SearchOptions & kSearchShowButton)) ShowSelectedResult();
}

void TSearchDialog::ShowSelectedResult() {
    const int i = list_->currentIndex();
    // The index is -1 when nothing is selected. The upper bound matters because ClearResults
    // empties results_ without touching the list.
    if (i < 0 || size_t(i) >= results_.Count()) return;
    ShowSearchPlace(book_, allPages_, results_.At(size_t(i)).Pos);
}

void TSearchDialog::ShowHelp() {
    const TSearchState& s = SearchState();
    Message(s.HelpText.empty() ? plat::LoadResString(IDS_SEARCH_HELP) : s.HelpText);
}

// Lists a hit under a numbered label of its search word. Repeated hits are dropped twice over:
// those equal to the last one by a plain comparison, older ones through the set of places in
// labelIndex_.
void TSearchDialog::AddLabelResult(const std::string& userText, const TSearchPos& p) {
    // The page counts too: the same record on another page is another hit.
    if (p == lastAdded_) return;
    lastAdded_ = p;
    ++labelCounter_;
    // A place listed already for this word adds nothing; a new one is
    // numbered after the labels listed for the word.
    const std::string prefix = "Suchwort=" + userText + ", ";
    auto place = [](const TSearchPos& q) { return std::array<int32_t, 4>{q.Category, q.Subcategory, q.Entry, q.Page}; };
    TLabelIndex& index = labelIndex_;
    if (!index.Valid || index.Prefix != prefix) {
        // One scan per word, not one per hit.
        index = {true, prefix, 0, {}};
        // rfind with start 0 can match at the very beginning only, so this tests for the prefix
        // without searching the whole text.
        for (const auto& r : results_)
            if (r->Text.rfind(prefix, 0) == 0) {
                ++index.Count;
                index.Places.insert(place(r->Pos));
            }
    }
    if (index.Places.count(place(p))) return;
    std::string label;
    // With two labels listed for "Haus" the first try is "Suchwort=Haus, 3.er Eintrag"; the number
    // goes up while the label is taken.
    for (size_t n = index.Count + 1; label.empty() || labels_.count(label); ++n)
        label = prefix + std::to_string(n) + ".er Eintrag";
    labels_.insert(label);
    results_.Insert(std::make_unique<TSearchTripelWord>(p, label, false, NextSequenceNumber()));
    // Count and Places must follow each insertion, as the index is not rebuilt while the word
    // stays the same.
    ++index.Count;
    index.Places.insert(place(p));
}

void TSearchDialog::AddValueResult(const std::string& value, const TSearchPos& p) {
    if (p == lastAdded_) return;
    lastAdded_ = p;
    // A value may happen to begin with a label prefix, so the next label has to count the results
    // afresh.
    labelIndex_.Valid = false;
    results_.Insert(
        std::make_unique<TSearchTripelWord>(p, value, (action_->SearchOptions & kSearchSortValues) != 0, NextSequenceNumber()));
}

// Rebuilds the whole list from results_, one item per result in the same order; ShowSelectedResult
// relies on that.
void TSearchDialog::FillResultList() {
    filling_ = true;
    list_->setUpdatesEnabled(false);
    list_->clear();
    QStringList texts;
    texts.reserve(qsizetype(results_.Count()));
    for (const auto& r : results_) texts.push_back(Q(r->Text));
    list_->addItems(texts);
    // Qt selects the first item when an empty combo box is filled; nothing shall be selected until
    // Search or the user does it.
    list_->setCurrentIndex(-1);
    list_->setUpdatesEnabled(true);
    list_->update();
    filling_ = false;
}

// The three belong together: places left in the index would keep hits of the next search out of
// the emptied list, and labels left behind would push its numbering up.
void TSearchDialog::ClearResults() {
    labelIndex_.Valid = false;
    labels_.clear();
    results_.Clear();
}

bool TSearchDialog::AddResultValue(const TSearchPos& p, TObjectManager& page, int column) {
    // A name is visited at its first entry's position: that entry gives the value.
    TKeyEntryArrayManager* index = KeyIndexOf(page);
    TKeyEntry key;
    if (!index || !index->GetKey(2, p.Category, p.Subcategory, p.Entry, key)) return false;
    std::string value;
    // The hit counts even when no value can be read, so the result is true; a missing key alone
    // makes it false.
    if (GetFieldValue(page, key, 3 + column, value)) AddValueResult(value, p);
    return true;
}

void TSearchDialog::Search() {
    if (!book_) return;
    TSearchState& s = SearchState();
    // New hits are counted from here; IDC_SEARCH_CLEAR starts an empty list.
    int before = list_->count();
    if (clearBox_->isChecked()) {
        ClearResults();
        filling_ = true;
        list_->clear();
        filling_ = false;
        before = 0;
    }
    // The options are read when the search starts.
    TBusy busy;
    s.SearchText = plat::ToCp1252(word_->text());
    s.CaseSensitive = caseBox_->isChecked();
    s.WholeWord = wholeBox_->isChecked();
    // The result column is looked up on the shown page.
    int resultColumn = -1;
    if ((action_->Flags & kActionResultColumn) && book_ && book_->PageManager) {
        const std::vector<int> c = MatchingColumns(*book_->PageManager, action_->Text1, true);
        // When several columns match, the first one is used. With none, resultColumn stays -1 and
        // hits are listed as labels.
        if (!c.empty()) resultColumn = c.front();
    }
    // This empties the widget but not results_, so the later refill shows old and new values
    // together, and before keeps the old count.
    if (resultColumn >= 0 && (action_->SearchOptions & kSearchSortValues)) {
        filling_ = true;
        list_->clear();
        filling_ = false;
    }
    // A text with quotes is a query; an odd number of them is refused.
    s.QueryMode = s.QueryFailed = false;
    s.SearchText = StripBlanks(s.SearchText);
    const std::string userText = s.SearchText;
    // "ab cd" in quotes has two and becomes a query; a text with one or three is refused with a
    // message.
    const int quotes = CountQuotes(userText.c_str());
    if (quotes % 2 != 0) {
        // The wait cursor is lifted first, so that it does not stay over the message box.
        busy.End();
        Message(s.ErrorText.empty() ? plat::LoadResString(IDS_SEARCH_QUOTES) : s.ErrorText);
        return;
    }
    if (quotes > 0) {
        s.QueryMode = true;
        // PrepareQuery's result replaces the search text during the walk; userText keeps what was
        // typed, for the labels and for putting it back.
        s.SearchText = PrepareQuery(userText, s.WholeWord, s.CaseSensitive);
    }
    s.CurrentText.clear();
    s.QueryCache = std::make_unique<QX_QueryCache>(this);
    // Forgets the last hit of the search before; otherwise a first hit at that same place would be
    // taken for a repetition and dropped.
    lastAdded_ = {};
    labelCounter_ = 0;
    bool found = false;
    // Set when Escape, in the poll below or in the progress window, stopped the walk.
    bool stopped = false;
    int tested = 0;
    const TWalkSettings settings = WalkSettingsOf(*action_, true, "Durchsuche Datenbank...");
    // Called with the texts of the walk; false ends it. A match goes either to a label or to a
    // column value, depending on resultColumn.
    auto visit = [&](const std::string& text, const TSearchPos& p, TObjectManager& page) {
        std::string t = text;
        if (MatchSearchText(t, s.SearchText, s.CaseSensitive, s.WholeWord)) {
            if (resultColumn < 0) {
                AddLabelResult(userText, p);
                // Set even if the place was listed already, so that the closing message can tell
                // "nothing new" from "not found".
                found = true;
            } else {
                if (AddResultValue(p, page, resultColumn)) found = true;
            }
        }
        if (s.QueryFailed) return false;
        // The count is tested first, so input is polled at the 1000th, 2000th and so on text and
        // not at each one, which would slow the walk.
        if (++tested % kPollEvery == 0 && plat::PollInput().keyPressed) {
            stopped = true;
            return false;
        }
        return true;
    };
    TWalkProgress progress = DefaultWalkProgress();
    // Wraps the progress display to repaint the dialog, since the walk keeps control until it
    // ends, and to note in stopped that the user gave up there.
    auto repaintingProgress = [this, &progress, &stopped](int percent, const std::string& text) {
        const bool goOn = progress(percent, text);
        if (percent < 100) repaint();
        if (!goOn) stopped = true;
        return goOn;
    };
    WalkBook(*book_, settings, visit, repaintingProgress);
    if (s.QueryFailed) {
        busy.End();
        ShowQueryError();
        if (isVisible()) activateWindow();
        // Puts the typed text back in place of the prepared query, because the next dialog fills
        // its input field from it.
        s.SearchText = userText;
        return;
    }
    // A finished or stopped walk lists its hits; the first new one is selected.
    repaint();
    FillResultList();
    const int after = list_->count();
    // List indexes start at 0, so with 5 items before and 7 now, index 5 is the first beyond the
    // old count.
    if (after > before) {
        filling_ = true;
        list_->setCurrentIndex(before);
        filling_ = false;
    }
    // Without "&Anzeigen" a search of the shown page shows its first new hit at once.
    if (!(action_->SearchOptions & kSearchShowButton) && !allPages_ && after > before) ShowSelectedResult();
    // The query cache serves one search and is released with it; the next search makes its own.
    s.QueryCache.reset();
    s.SearchText = userText;
    busy.End();
    // The count of new hits; a stopped search says so before it.
    std::string text;
    if (after > before || found) {
        // With 3 items before and 5 now, n is 2 and the text for several entries is used. If all
        // hits were listed already, n is 0 while found is true, which gives the "no new entry"
        // text.
        const int n = after - before;
        if (n <= 0) text = s.NoNewEntryText.empty() ? "Es wurde kein neuer Eintrag gefunden." : s.NoNewEntryText;
        else if (n == 1) text = s.OneEntryText.empty() ? "Es wurde ein Eintrag gefunden." : s.OneEntryText;
        else text = FormatEntriesFound(s.SeveralEntriesText.empty() ? "Es wurden %d Eintr\xE4ge gefunden"
                                                                    : s.SeveralEntriesText, n);
    } else {
        text = s.NotFoundText.empty() ? plat::LoadResString(IDS_SEARCH_NOT_FOUND) : s.NotFoundText;
    }
    // After a stop the message starts with the note that the search was broken off, and the result
    // follows on a line of its own.
    Message(stopped ? kStoppedText + ("\n" + text) : text);
}
