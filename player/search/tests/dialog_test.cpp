// The search dialog and the keyword lists on a book written by the book
// writer, driven by their controls with message boxes answered by a responder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <fstream>

#include "core/ActionCode.h"
#include "search/SearchDialog.h"
#include "actions/ActionExecutor.h"
#include "actions/BookActions.h"
#include "search/SearchListDialog.h"
#include "search/SearchQuery.h"
#include "search/SearchWalk.h"
#include "WalkBook.h"
#include "core/PlayerServices.h"
#include "database/Database.h"
#include "database/KeyIndex.h"
#include "bookdesc/BookDescription.h"
#include "database/DatabaseDescribe.h"
#include "database/RecordMoves.h"
#include "controls/DialogSupport.h"
#include "controls/ListBox.h"
#include "fs/Drives.h"
#include "objects/ObjectKinds.h"
#include "fs/Folders.h"
#include "sys/MessageBox.h"
#include "testing/TestEnv.h"
#include "text/QtText.h"
#include "testing/UserInput.h"

namespace {

// Fixture with the three-page book open and message boxes answered by the responder. The book is a
// member, so it is opened before SetUp runs and closed after TearDown.
class Dialogs : public ::testing::Test {
protected:
    // The search state and the keyword caches belong to the process and outlast a test, so each
    // test starts by emptying them.
    void SetUp() override {
        RegisterSearch();
        plat::SetProgramFolder(testenv::MakeDir("search-program"));
        // One test writes this file with captions of its own; left in place it would change the
        // texts other tests expect.
        std::filesystem::remove(testenv::Root() / "search-program" / "QMVRUN32.INI");
        SearchState().SearchText.clear();
        SearchState().CaseSensitive = SearchState().WholeWord = false;
        ClearKeywordCaches();
    }
    // Dialogs are created with new and often left open by a test. They must go here, because the
    // window and book they were given are destroyed right afterwards with the fixture.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w)) delete d;
    }
    // Leaves the flags at their defaults, under which entry names are searched as well. Pass an
    // empty list to search no column.
    TActionStruct Action(int32_t options, std::vector<std::string> columns = {"Feld01"}) {
        TActionStruct a;
        a.Code = ActionCode::Search;
        a.SearchOptions = options;
        for (auto& c : columns) a.Strings.Add(c);
        return a;
    }
    // The caller may delete the dialog or leave it to TearDown.
    TSearchDialog* OpenSearch(const TActionStruct& a) {
        auto* d = new TSearchDialog(book.Window.get(), a, book.Book);
        d->SetupWindow();
        d->show();
        return d;
    }
    // The word is given in code page 1252. The click runs the search before it returns, so list
    // and messages can be checked at once. The button is disabled for an empty field, so an empty
    // word would search nothing.
    static void Run(TSearchDialog* d, const char* word, bool clear = true) {
        FindControl<QLineEdit>(d, IDC_SEARCH_WORD)->setText(plat::FromCp1252(word));
        FindControl<QCheckBox>(d, IDC_SEARCH_CLEAR)->setChecked(clear);
        FindControl<QPushButton>(d, IDOK_CTL)->click();
    }
    static std::vector<std::string> Items(TSearchDialog* d) {
        std::vector<std::string> out;
        auto* c = FindControl<QComboBox>(d, IDC_SEARCH_RESULTS);
        for (int i = 0; i < c->count(); ++i) out.push_back(plat::ToCp1252(c->itemText(i)));
        return out;
    }
    std::string LastMessage() const { return responder.Calls().empty() ? "" : responder.Calls().back().text; }
    // Category, subcategory and entry of the record the shown page stands on, read from the live
    // page's key index. Alpha is {0, 0, 0}, Beta {0, 0, 1} and Reh {1, 0, 0}.
    std::vector<int32_t> At() {
        TKeyEntryArrayManager* k = KeyIndexOf(*book.Book->PageManager);
        return {k->CurrentCategory, k->CurrentSubcategory, k->CurrentEntry};
    }

    // Declared before the responder, so the book closes after the responder is gone.
    TSearchBook book{"dialogs"};
    plat::MessageBoxResponder responder;
};

TEST_F(Dialogs, TemplateControlsTextsAndTabOrder) {
    TSearchDialog* d = OpenSearch(Action(5));
    EXPECT_EQ(d->objectName(), "IDD_SUCHE");
    EXPECT_EQ(d->windowTitle(), "Suchfunktion");
    EXPECT_EQ(d->size(), QSize(DluX(275), DluY(116)));
    // Positions and sizes are in dialog units and converted with DluX and DluY when compared.
    struct Ctl {
        int id;
        const char* text;
        int x, y, w, h;
    } controls[] = {{IDC_SEARCH_WORD_LABEL, "Suchwort:", 8, 13, 51, 7},      {IDC_SEARCH_WORD, "", 59, 11, 144, 12},
                    {IDC_SEARCH_WHOLE_WORD, "Ganzes Wort", 59, 29, 121, 12}, {IDC_SEARCH_MATCH_CASE, "Gro\xDF/Kleinschreibung beachten", 59, 43, 126, 13},
                    {IDC_SEARCH_CLEAR, "Bisheriges Suchergebnis l\xF6schen", 59, 58, 142, 12},
                    {IDC_SEARCH_SHOW, "&Anzeigen", 59, 75, 50, 14},    {IDC_SEARCH_RESULT_LABEL, "Suchergebnis:", 8, 77, 51, 8},
                    {IDOK_CTL, "&Suchen", 209, 10, 50, 14},       {IDCANCEL_CTL, "Abbruch", 209, 27, 50, 14},
                    {IDC_SEARCH_HELP, "&Hilfe", 209, 44, 50, 14}};
    for (const Ctl& c : controls) {
        QWidget* w = FindControl(d, c.id);
        ASSERT_TRUE(w) << c.id;
        EXPECT_EQ(w->geometry().topLeft(), QPoint(DluX(c.x), DluY(c.y))) << c.id;
        EXPECT_GE(w->width(), DluX(c.w)) << c.id << ": a control grows only to show its whole text";
        // Stays empty for the line edit, which matches the empty text in its table row.
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        EXPECT_EQ(plat::ToCp1252(text), c.text) << c.id;
    }
    // Tab order (the show button is hidden).
    std::vector<int> order;
    // Object names are the control numbers as text. The inner loop steps over widgets that take no
    // focus or have no number for a name, such as helpers inside a control, so the eight steps
    // collect controls of the template.
    QWidget* w = FindControl(d, IDC_SEARCH_WORD);
    for (int i = 0; i < 8; ++i, w = w->nextInFocusChain()) {
        while (w->focusPolicy() == Qt::NoFocus || !w->objectName().toInt()) w = w->nextInFocusChain();
        order.push_back(w->objectName().toInt());
    }
    EXPECT_EQ(order, (std::vector<int>{IDC_SEARCH_WORD, IDC_SEARCH_WHOLE_WORD, IDC_SEARCH_MATCH_CASE, IDC_SEARCH_CLEAR,
                                       IDC_SEARCH_RESULTS, IDOK_CTL, IDCANCEL_CTL, IDC_SEARCH_HELP}));
    EXPECT_FALSE(FindControl(d, IDC_SEARCH_SHOW)->isVisible());
    EXPECT_FALSE(FindControl(d, IDOK_CTL)->isEnabled());  // empty field
    FindControl<QLineEdit>(d, IDC_SEARCH_WORD)->setText("x");
    EXPECT_TRUE(FindControl(d, IDOK_CTL)->isEnabled());
    EXPECT_TRUE(FindControl<QCheckBox>(d, IDC_SEARCH_CLEAR)->isChecked());
    EXPECT_EQ(TSearchDialog::Open(), d);
    // The dialog is let go through the event queue, so Open() is checked after the queue has run.
    d->close();
    QApplication::processEvents();
    EXPECT_EQ(TSearchDialog::Open(), nullptr);
    // Option 16 is what makes the show button appear; the options 5 above lack it.
    EXPECT_TRUE(FindControl(OpenSearch(Action(16)), IDC_SEARCH_SHOW)->isVisible());
}

TEST_F(Dialogs, SearchesAddLabelsAndCountNewHits) {
    TSearchDialog* d = OpenSearch(Action(5));
    // The blanks around the word are cut before searching, as the label and the stored search text
    // show.
    Run(d, "  Hund ");
    EXPECT_EQ(LastMessage(), "Es wurde ein Eintrag gefunden.");
    EXPECT_EQ(responder.Calls().back().owner, d);
    EXPECT_EQ(Items(d), (std::vector<std::string>{"Suchwort=Hund, 1.er Eintrag"}));
    // Shown page, no button 109: the hit's record is shown at once.
    EXPECT_EQ(At(), (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(SearchState().SearchText, "Hund");
    // With the clear box off, the earlier hit stays listed, and finding the same place under the
    // same word adds nothing.
    Run(d, "Hund", false);
    EXPECT_EQ(LastMessage(), "Es wurde kein neuer Eintrag gefunden.");
    EXPECT_EQ(Items(d).size(), 1u);
    Run(d, "Katze", false);
    EXPECT_EQ(LastMessage(), "Es wurde ein Eintrag gefunden.");
    EXPECT_EQ(Items(d), (std::vector<std::string>{"Suchwort=Hund, 1.er Eintrag", "Suchwort=Katze, 1.er Eintrag"}));
    // Entry name and column of one record give one hit; "Reh" and "scheues Reh" too.
    Run(d, "e");
    // On the shown page Katze and "scheues Reh" match by their column, while the record with Hund
    // matches by its entry name Beta.
    EXPECT_EQ(LastMessage(), "Es wurden 3 Eintr\xE4ge gefunden");
    Run(d, "Elefant");
    EXPECT_EQ(LastMessage(), "Eintrag nicht gefunden!");
    Run(d, "   ");  // blanks only: every text is a hit
    // The shown page has three records, each listed once although several of its texts match.
    EXPECT_EQ(Items(d).size(), 3u);
    // No wait cursor may be left after any of the outcomes above.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Dialogs, RepeatedSearchWithOtherOptionsAddsOnlyNewPlaces) {
    TSearchDialog* d = OpenSearch(Action(5 | 16));
    Run(d, "reh");
    // Found although the case differs, since the box for matching case is off.
    EXPECT_EQ(Items(d), (std::vector<std::string>{"Suchwort=reh, 1.er Eintrag"}));
    FindControl<QCheckBox>(d, IDC_SEARCH_WHOLE_WORD)->setChecked(true);  // whole word: only "Reh"
    Run(d, "reh", false);
    EXPECT_EQ(LastMessage(), "Es wurde kein neuer Eintrag gefunden.");
    FindControl<QCheckBox>(d, IDC_SEARCH_WHOLE_WORD)->setChecked(false);
    Run(d, "e", false);
    // One hit for "reh" and three for "e". The record of Reh is among the three again, so a place
    // counts as known only under the same search word.
    EXPECT_EQ(Items(d).size(), 4u);
    EXPECT_EQ(Items(d)[3], "Suchwort=e, 3.er Eintrag");
}

TEST_F(Dialogs, ResultColumnValuesSortedOrInOrderFound) {
    // Each case searches "e", which finds the same three records; what varies is the order and the
    // text the list shows for them.
    struct Case {
        int32_t options;
        const char* column;
        // The column is written in small letters here, so its name is found ignoring case. The
        // record of Hund is a hit through its entry name Beta and is still shown by its column
        // value.
        std::vector<std::string> items;
    } cases[] = {
        {1 | 16, "feld01", {"Hund", "Katze", "scheues Reh"}},  // sorted ignoring case
        {16, "Feld01", {"Katze", "Hund", "scheues Reh"}},      // in the order found
        {16, "Fehlt", {"Suchwort=e, 1.er Eintrag", "Suchwort=e, 2.er Eintrag", "Suchwort=e, 3.er Eintrag"}},
    };
    for (const Case& c : cases) {
        TActionStruct a = Action(c.options);
        // With this flag set, the list shows the values of the column named in Text1.
        a.Flags |= 0x04000000;
        a.Text1 = c.column;
        TSearchDialog* d = OpenSearch(a);
        Run(d, "e");
        EXPECT_EQ(Items(d), c.items) << c.options << " " << c.column;
        EXPECT_EQ(LastMessage(), "Es wurden 3 Eintr\xE4ge gefunden");
        // The next case opens a dialog with other options and an empty list.
        delete d;
    }
}

TEST_F(Dialogs, QuotesQueriesAndTheirFailures) {
    TSearchDialog* d = OpenSearch(Action(5));
    // A single quotation mark leaves the count odd, which is reported before anything is searched.
    Run(d, "\"Hund");
    EXPECT_EQ(LastMessage(), "Falsche Anzahl von Anf\xFChrungsstrichen!");
    EXPECT_TRUE(Items(d).empty());
    // The two quoted words are joined by "oder", so the records of Hund and Katze both count.
    Run(d, "\"Hund\" oder \"Katze\"");
    EXPECT_EQ(LastMessage(), "Es wurden 2 Eintr\xE4ge gefunden");
    responder.Clear();
    Run(d, "\"Hund\" \"Katze\"");
    // Exactly one message: the failure must not be followed by a count of entries.
    ASSERT_EQ(responder.Calls().size(), 1u);
    EXPECT_EQ(LastMessage(), "Fehlerhafte Suchabfrage!");
    // This message has no owner, unlike the count of hits, which belongs to the dialog.
    EXPECT_EQ(responder.Calls().back().owner, nullptr);
    // A query that failed must not stay cached, while its text is kept as the last search text.
    EXPECT_EQ(SearchState().QueryCache, nullptr);
    EXPECT_EQ(SearchState().SearchText, "\"Hund\" \"Katze\"");
    responder.Clear();
    // The condition of this loop stays 1, so the query cannot end by itself. The search has to
    // come back with the failure message and the normal cursor.
    Run(d, "\"a\"; solange 1 mache 1; \"b\"");
    ASSERT_EQ(responder.Calls().size(), 1u);
    EXPECT_EQ(LastMessage(), "Fehlerhafte Suchabfrage!");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Dialogs, IniTextsOfTheProgramFolder) {
    // Longer than the 255 characters that the title is cut to.
    const std::string longCaption(300, 'x');
    // Written before the dialog opens so that it finds these texts. The literal is split after
    // \xA7 because the e of "eins" is a hex digit.
    testenv::WriteFile("search-program/QMVRUN32.INI",
                       "[SEARCHDIALOG_RC]\r\nCAPTION=" + longCaption +
                           "\r\nTITLE_SEARCHWORD=Wort:\r\nTITLE_MULTIPLE_ENTRIES_FOUND=%s%n%d%d gefunden"
                           "\r\nTITLE_HELP_TEXT=Hilfe\xA7" "eins$zwei\r\nTITLE_ERR_MSG=Falsch!\r\n");
    TSearchDialog* d = OpenSearch(Action(5));
    EXPECT_EQ(d->windowTitle().size(), 255);
    EXPECT_EQ(FindControl<QLabel>(d, IDC_SEARCH_WORD_LABEL)->text(), "Wort:");
    Run(d, "e");
    // The first %d is replaced by the count 3. The other specifiers stay as plain text, so a text
    // from the file is not used as a printf format.
    EXPECT_EQ(LastMessage(), "%s%n3%d gefunden");
    FindControl<QPushButton>(d, IDC_SEARCH_HELP)->click();
    // In the help text the paragraph sign becomes a tab and the dollar sign a line break.
    EXPECT_EQ(LastMessage(), "Hilfe\teins\nzwei");
    Run(d, "\"x");
    EXPECT_EQ(LastMessage(), "Falsch!");
    // The finished message has the same limit of 255 characters, even when the cut removes the
    // number's place.
    EXPECT_EQ(FormatEntriesFound(std::string(300, 'y') + "%d", 5).size(), 255u);
}

TEST_F(Dialogs, HitOnAnotherPageShowsThatPageAndRecord) {
    TSearchDialog* d = OpenSearch(Action(8, {"Feld01", "Feld02"}));
    // The word stands in the RTF document of page 2 and in no column value, so a hit proves that
    // the page was loaded in the background and its document text was taken.
    Run(d, "hortet");
    EXPECT_EQ(LastMessage(), "Es wurde ein Eintrag gefunden.");
    EXPECT_EQ(book.Book->CurrentPage, 0);  // all pages: not shown at once
    // Emitted by hand in place of a user's choice from the list.
    emit FindControl<QComboBox>(d, IDC_SEARCH_RESULTS)->activated(0);
    EXPECT_EQ(book.Book->CurrentPage, 2);
    EXPECT_EQ(TSearchDialog::Open(), d);  // kept over the page change
    EXPECT_TRUE(d->isVisible());
}

TEST_F(Dialogs, CodeOpensOneDialogOfEachKindAndPageChangesEndOrHideThem) {
    // Runs the actions as the book itself would, so the options decide which dialog opens.
    TBookActionHost host(*book.Book);
    ExecuteAction(host, Action(5), -1);
    ASSERT_TRUE(TSearchDialog::Open());
    EXPECT_EQ(TSearchListDialog::Open(), nullptr);
    ExecuteAction(host, Action(5), -1);  // one at a time
    // Option 2 opens the keyword list instead of the search dialog; both may be open together.
    ExecuteAction(host, Action(2 | 8), -1);
    ASSERT_TRUE(TSearchListDialog::Open());
    TSearchListDialog* list = TSearchListDialog::Open();
    // Counted over the top-level windows because Open() would not reveal a second search dialog.
    int dialogs = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<TSearchDialog*>(w)) ++dialogs;
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(list->isVisible());
    // Shown page: ended; all pages: hidden while the page changes, shown when it is built.
    bool hiddenDuringChange = false;
    // The two steps are called directly because after a whole page change the list is visible
    // again and its hiding could not be seen.
    PlayerServices().HideSearchDialogs();
    hiddenDuringChange = !list->isVisible();
    PlayerServices().ShowSearchDialogs();
    EXPECT_TRUE(hiddenDuringChange);
    // The search dialog covers the shown page and ends with it. The list has option 8, all pages,
    // so the same object survives.
    book.Book->GoToPage(1, false);
    EXPECT_EQ(TSearchDialog::Open(), nullptr);
    EXPECT_EQ(TSearchListDialog::Open(), list);
    EXPECT_TRUE(list->isVisible());
}

// A page whose database holds 1,200 entries: 1,202 texts with the names of
// its category and subcategory; each entry's row on file has two columns.
class LargeBook : public ::testing::Test {
protected:
    // Follows the order the book needs: the drive and registrations first, then the file, then the
    // window that opens it from E:.
    void SetUp() override {
        RegisterSearch();
        folder = testenv::MakeDir("search-large");
        plat::SetDriveRoot('E', folder);
        RegisterObjectKinds();
        RegisterDatabaseDescriber();
        RegisterDatabase();
        std::string entries;
        for (int i = 1; i <= 1200; ++i) {
            char name[16];
            // Four digits make the order by name equal to the order by number: "Tier 0002" comes
            // before "Tier 0010".
            std::snprintf(name, sizeof name, "Tier %04d", i);
            // A comma precedes each entry but the first. The numbers start at 101, clear of the 1
            // and 2 used by the category and subcategory.
            entries += std::string(i > 1 ? "," : "") + R"({"Name": ")" + name + R"(", "Id": )" +
                       std::to_string(100 + i) + R"(, "Row": ["Wert )" + std::to_string(i) + R"(", "Text"]})";
        }
        const std::string json = R"({"databases": [{"Name": "gross.dbd", "categories": [{"Name": "Zoo", "Id": 1,
            "subcategories": [{"Name": "Gehege", "Id": 2, "entries": [)" + entries + R"(]}]}]}],
            "pages": [{"PageId": 1, "database": {"Name": "gross.dbd", "Flags": 1}, "objects": []}]})";
        std::string error;
        ASSERT_TRUE(MakeBookFromJson(json, (folder / "gross.zqv").string(), error)) << error;
        window = std::make_unique<TObjectWindow>("E:\\gross.zqv", false);
        ASSERT_TRUE(window->SetupWindow(false));
    }
    void TearDown() override {
        // As in the other fixture, dialogs go before their window, and the window before its
        // drive.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w)) delete d;
        window.reset();
        plat::ClearDriveRoot('E');
    }
    std::filesystem::path folder;
    std::unique_ptr<TObjectWindow> window;
    plat::MessageBoxResponder responder;
};

TEST_F(LargeBook, AKeyStopsTheSearchWhichSaysSoAndListsItsHitsSoFar) {
    // No columns are listed, so the texts walked are the names alone.
    TActionStruct a;
    a.Code = ActionCode::Search;
    a.SearchOptions = 16;  // shown page; hits are not shown at once
    struct Case {
        bool key;
        int items;
        std::string message;
    } cases[] = {
        // The key is seen at the poll after the 1,000th text: 998 entries were hits by then.
        {true, 998, "Die Suche wurde abgebrochen.\nEs wurden 998 Eintr\xE4ge gefunden"},
        {false, 1200, "Es wurden 1200 Eintr\xE4ge gefunden"},
    };
    for (const Case& c : cases) {
        auto* d = new TSearchDialog(window.get(), a, window->Book());
        d->SetupWindow();
        d->show();
        FindControl<QLineEdit>(d, IDC_SEARCH_WORD)->setText("Tier");
        // Posted, not sent: the key waits in the queue until the running search polls it. Sent
        // directly, it would reach the dialog before the search begins.
        if (c.key) QApplication::postEvent(d, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        responder.Clear();
        FindControl<QPushButton>(d, IDOK_CTL)->click();
        // The stop and the count share one message box, so a stopped search also reports once.
        ASSERT_EQ(responder.Calls().size(), 1u) << c.key;
        EXPECT_EQ(responder.Calls().back().text, c.message);
        EXPECT_EQ(FindControl<QComboBox>(d, IDC_SEARCH_RESULTS)->count(), c.items) << c.key;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        delete d;
    }
}

// A count of this process's reads so far: "syscr:" its read system calls,
// "rchar:" the bytes they read; -1 when unknown.
long long ProcessIo(const std::string& name) {
    // This file of the Linux kernel holds pairs of a name with its colon and a number, which is
    // why the names are passed with the colon.
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == name) return value;
    // Also reached when the file cannot be opened, since the loop then reads nothing.
    return -1LL;
}

TEST_F(LargeBook, AWalkReadsTheRowsOnFileInAFewReads) {
    auto reads = [] { return ProcessIo("syscr:"); };
    TWalkSettings s;
    s.Columns = {"Feld01", "Feld02"};
    int values = 0;
    const long long before = reads();
    // A count of -1 means the system gives none, and the comparison below would have no meaning.
    ASSERT_GE(before, 0);
    // The settings leave the page option and the name levels off, so the visitor sees column
    // values of the shown page and nothing else. The empty progress keeps the progress window out
    // of the count.
    WalkBook(*window->Book(), s, [&](const std::string& t, const TSearchPos&, TObjectManager&) {
        values += t.rfind("Wert ", 0) == 0 || t == "Text";
        return true;
    }, TWalkProgress());
    const long long calls = reads() - before;
    // 1,200 rows with two columns each; the check makes sure that few reads do not come from
    // skipped rows.
    EXPECT_EQ(values, 2400);
    // A row was read with two calls for each of its columns: 4,800 here.
    EXPECT_LT(calls, 100);
}

// Walking every page, the shown page's key index is the one in memory: its
// file is not read again, and the walk visits what the shown page's walk does.
TEST_F(LargeBook, AnAllPagesWalkTakesTheShownPagesKeyIndexFromMemory) {
    const auto index = std::filesystem::file_size(folder / "gross.dbx");
    // The index must be large enough for a second reading of it to stand out in the byte counts.
    ASSERT_GT(index, 50000u);
    long long bytes[2] = {};
    // The flag also picks the slot: bytes[0] is the walk of the shown page, bytes[1] the walk of
    // all pages. The book has one page, so both should give the same texts.
    for (bool all : {false, true}) {
        TWalkSettings s;
        s.AllPages = all;
        s.EntryNames = true;
        s.Columns = {"Feld01"};
        std::vector<std::string> texts;
        const long long before = ProcessIo("rchar:");
        ASSERT_GE(before, 0);
        WalkBook(*window->Book(), s, [&](const std::string& t, const TSearchPos&, TObjectManager&) {
            texts.push_back(t);
            return true;
        }, TWalkProgress());
        bytes[all] = ProcessIo("rchar:") - before;
        // Each of the 1,200 entries gives its name and then its Feld01 value, so the first text is
        // a name and the last a value.
        ASSERT_EQ(texts.size(), 2400u) << all;
        EXPECT_EQ(texts[0], "Tier 0001") << all;
        EXPECT_EQ(texts[2399], "Wert 1200") << all;
    }
    // Beyond the rows both walks read: the page's own records, not its key index.
    EXPECT_LT(bytes[1] - bytes[0], (long long)index / 4) << bytes[0] << " " << bytes[1];
}

TEST(KeywordPieces, CutTrimmedAndWithoutRepeats) {
    // Blanks are cut at the end of a piece but kept at its start, hence " Katze". The comma at the
    // end adds no empty piece.
    EXPECT_EQ(KeywordPieces("Hund, Katze,Maus,", true, ','), (std::vector<std::string>{"Hund", " Katze", "Maus"}));
    // A repeated piece is kept once.
    EXPECT_EQ(KeywordPieces("Hund,Hund", true, ','), (std::vector<std::string>{"Hund"}));
    // With false the text is not cut at the separator, but its trailing blanks still go.
    EXPECT_EQ(KeywordPieces("Hund, Katze  ", false, ','), (std::vector<std::string>{"Hund, Katze"}));
    EXPECT_TRUE(KeywordPieces("", true, ',').empty());
    // Pieces made of blanks alone are dropped, so the result is empty.
    EXPECT_TRUE(KeywordPieces(" , ", true, ',').empty());
}

// The keyword list's list 101: the words as rows of a model.
TNotifyListView* KeywordList(QWidget* d) { return dynamic_cast<TNotifyListView*>(FindControl<QListView>(d, IDC_KEYLIST_LIST)); }

TEST_F(Dialogs, KeywordListTypeAheadAndChoice) {
    // The column list is empty, so the words come from the entry names of the flag set below.
    TActionStruct a = Action(2, {});
    a.Flags = 0x1000;  // entry names
    auto* d = new TSearchListDialog(book.Window.get(), a, book.Book);
    d->SetupWindow();
    d->show();
    EXPECT_EQ(d->windowTitle(), "Stichwortliste");
    EXPECT_FALSE(FindControl(d, IDOK_CTL)->isVisible());
    auto* list = KeywordList(d);
    ASSERT_EQ(list->count(), 3);
    // Sorted by text, Alpha comes before Beta and Reh.
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Alpha");
    d->AddWords({1, 0, 0, 0}, "Hund,Hund");
    d->AddWords({0, 0, 1, 0}, "Hund,Hund");
    // The three entry names and one Hund for each place: a repeat within one text is dropped, but
    // the same word at another place is a record of its own.
    EXPECT_EQ(d->Words().Count(), 5u);
    // Moves to the record of Reh, so that a word shown by mistake would change the position.
    book.Book->GoToDBRecord(1, 0, 0, false);
    // Typing selects the first word that begins with the text, ignoring case: "BE" leads to Beta
    // in row 1.
    FindControl<QLineEdit>(d, IDC_KEYLIST_FIELD)->setText("BE");
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(At(), (std::vector<int32_t>{1, 0, 0}));  // selected, not shown
    // Emptying the field selects the first row and, unlike typing, shows its record.
    FindControl<QLineEdit>(d, IDC_KEYLIST_FIELD)->setText("");
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(At(), (std::vector<int32_t>{0, 0, 0}));  // item 0 shown
    testenv::ClickRow(list, 1);  // none of the options 8, 16, 32, 64: a choice shows at once
    EXPECT_EQ(At(), (std::vector<int32_t>{0, 0, 1}));
}

// The list notifies every choice, also of the word selected already; Enter is
// the OK command while the OK button is hidden: it closes the list, or with
// option 64 shows the selected word.
TEST_F(Dialogs, KeywordListChoosingTheSelectedWordAgainAndEnter) {
    TActionStruct a = Action(2, {});
    a.Flags = 0x1000;  // entry names
    auto* d = new TSearchListDialog(book.Window.get(), a, book.Book);
    d->SetupWindow();
    d->show();
    auto* list = KeywordList(d);
    auto* field = FindControl<QLineEdit>(d, IDC_KEYLIST_FIELD);
    field->setText("BE");  // selects Beta without showing it
    // The book is moved away before each step; otherwise a step that shows nothing would pass
    // unnoticed.
    book.Book->GoToDBRecord(1, 0, 0, false);
    testenv::ClickRow(list, 1);
    EXPECT_EQ(At(), (std::vector<int32_t>{0, 0, 1}));
    book.Book->GoToDBRecord(1, 0, 0, false);
    // The row is selected already, so the selection does not change here; the click itself has to
    // show the record.
    testenv::ClickRow(list, 1);
    EXPECT_EQ(At(), (std::vector<int32_t>{0, 0, 1})) << "the selected word chosen again";
    book.Book->GoToDBRecord(1, 0, 0, false);
    // Up goes from Beta to Alpha in row 0, which puts Home below on a row that is current already.
    testenv::Key(list, Qt::Key_Up);
    book.Book->GoToDBRecord(1, 0, 0, false);
    testenv::Key(list, Qt::Key_Home);
    EXPECT_EQ(At(), (std::vector<int32_t>{0, 0, 0})) << "Home on the first word";
    testenv::Key(field, Qt::Key_Return);
    // The closed dialog is let go when the queue runs, so Open() is asked after that.
    QApplication::processEvents();
    EXPECT_EQ(TSearchListDialog::Open(), nullptr) << "Enter is OK, which closes the list";

    // With option 64, Enter shows the word and leaves the list open, where the first dialog
    // closed.
    a.SearchOptions = 2 | 64;
    d = new TSearchListDialog(book.Window.get(), a, book.Book);
    d->SetupWindow();
    d->show();
    FindControl<QLineEdit>(d, IDC_KEYLIST_FIELD)->setText("BE");
    book.Book->GoToDBRecord(1, 0, 0, false);
    testenv::Key(FindControl<QLineEdit>(d, IDC_KEYLIST_FIELD), Qt::Key_Enter);
    EXPECT_EQ(At(), (std::vector<int32_t>{0, 0, 1})) << "Enter shows the word typed to";
    // Running the queue first makes sure that no pending close is overlooked.
    QApplication::processEvents();
    EXPECT_EQ(TSearchListDialog::Open(), d);
    // A push button with the focus takes Enter itself.
    testenv::Key(FindControl<QPushButton>(d, IDCANCEL_CTL), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(TSearchListDialog::Open(), nullptr);
}

// Every key that lands on a hit in the closed result list shows it, also the
// hit shown already.
TEST_F(Dialogs, ResultListKeysShowTheHitAgain) {
    TSearchDialog* d = OpenSearch(Action(5));
    Run(d, "Hund");
    auto* results = FindControl<QComboBox>(d, IDC_SEARCH_RESULTS);
    ASSERT_GT(results->count(), 0);
    ASSERT_EQ(results->currentIndex(), 0);
    const std::vector<int32_t> hit = At();
    // Picks a record that differs from the hit. Hund is at {0, 0, 1}, so the book moves to Reh at
    // {1, 0, 0}.
    const std::vector<int32_t> other = hit == std::vector<int32_t>{1, 0, 0} ? std::vector<int32_t>{0, 0, 0}
                                                                             : std::vector<int32_t>{1, 0, 0};
    book.Book->GoToDBRecord(other[0], other[1], other[2], false);
    ASSERT_EQ(At(), other);
    // The current index is 0 already and Home does not change it, so showing the hit cannot depend
    // on a change of index.
    testenv::Key(results, Qt::Key_Home);
    EXPECT_EQ(At(), hit);
}

// The field opens with the last search text selected, so typing replaces it;
// Enter on a push button that has the focus clicks that button, not "&Suchen".
TEST_F(Dialogs, SearchFieldSelectedAndEnterOnAFocusedButton) {
    // Set before the dialog is created, because the field takes this text when it opens.
    SearchState().SearchText = "Hund";
    TSearchDialog* d = OpenSearch(Action(5));
    auto* word = FindControl<QLineEdit>(d, IDC_SEARCH_WORD);
    EXPECT_EQ(d->focusWidget(), word);
    EXPECT_EQ(word->selectedText(), "Hund");
    // The field holds a word, so "&Suchen" is enabled and would search if Enter went to it.
    testenv::Key(FindControl<QPushButton>(d, IDC_SEARCH_HELP), Qt::Key_Return);
    ASSERT_EQ(responder.Calls().size(), 1u);
    EXPECT_EQ(LastMessage().rfind("Suchen nach einem Wort:", 0), 0u) << LastMessage();
    EXPECT_EQ(FindControl<QComboBox>(d, IDC_SEARCH_RESULTS)->count(), 0) << "nothing searched";
    testenv::Key(FindControl<QPushButton>(d, IDCANCEL_CTL), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(TSearchDialog::Open(), nullptr);
    // Closing by the cancel button brings no further message.
    EXPECT_EQ(responder.Calls().size(), 1u);
}

TEST_F(Dialogs, KeywordCacheUsedBySecondDialogAndEmptiedByAnotherBook) {
    TActionStruct a = Action(2 | 8, {"Feld01"});
    // Turns the name levels off, so the words come from the column alone.
    a.Flags = 0;
    auto* d = new TSearchListDialog(book.Window.get(), a, book.Book);
    d->SetupWindow();
    // Three values from page 0 and one from page 2; page 1 has no database and adds none.
    EXPECT_EQ(d->Words().Count(), 4u);  // Katze, Hund, scheues Reh, Hamster
    EXPECT_EQ(KeywordCacheCount(), 4u);
    delete d;
    auto* second = new TSearchListDialog(book.Window.get(), a, book.Book);
    second->SetupWindow();
    // Same words with the first dialog gone; the list is filled from the cache it left.
    EXPECT_EQ(second->Words().Count(), 4u);
    EXPECT_EQ(second->Words().At(0).Text, "Hamster");
    // A word added to the second dialog's list stays out of the cache.
    second->AddWords({0, 0, 0, 0}, "Amsel");
    EXPECT_EQ(second->Words().Count(), 5u);
    EXPECT_EQ(second->Words().At(0).Text, "Amsel");
    // The dialog works on copies of the cached records, so Amsel is in its own list and not in the
    // cache.
    EXPECT_EQ(KeywordCacheCount(), 4u);
    delete second;
    // A third reading of the cache proves that neither adding a word nor deleting that dialog
    // touched it.
    auto* fourth = new TSearchListDialog(book.Window.get(), a, book.Book);
    fourth->SetupWindow();
    EXPECT_EQ(fourth->Words().Count(), 4u);
    EXPECT_EQ(fourth->Words().At(0).Text, "Hamster");
    delete fourth;
    // Loading empties the cache even though the same file is loaded again.
    ASSERT_TRUE(book.Book->LoadFile("E:\\suche.zqv"));
    EXPECT_EQ(KeywordCacheCount(), 0u);
    // and when the book closes
    auto* third = new TSearchListDialog(book.Window.get(), a, book.Book);
    third->SetupWindow();
    delete third;
    // Makes sure the cache is filled, so that the zero after closing means something.
    EXPECT_GT(KeywordCacheCount(), 0u);
    book.Book->Close();
    EXPECT_EQ(KeywordCacheCount(), 0u);
}

TEST_F(Dialogs, TwoLevelListMergesEqualWords) {
    // The words come from the entry names and from Feld01, six in all before any are added.
    TActionStruct a = Action(2 | 4 | 32, {"Feld01"});
    a.Flags = 0x1000;
    auto* d = new TSearchListDialog2(book.Window.get(), a, book.Book);
    d->SetupWindow();
    // The text is cut at the comma into two words, both placed at the record of Reh.
    d->AddWords({1, 0, 0, 0}, "katze, Maus");
    d->FillWordList("");
    auto* words = FindControl<QListWidget>(d, IDC_KEYLIST_WORDS);
    auto* places = FindControl<QListWidget>(d, IDC_KEYLIST_LIST);
    // Alpha, Beta, Hund, Katze (+ katze), Maus, Reh, scheues Reh
    EXPECT_EQ(words->count(), 7);
    // Limits the words to those beginning with "ka", ignoring case. Katze and katze are one word
    // with two places.
    d->FillWordList("ka");
    ASSERT_EQ(words->count(), 1);
    ASSERT_EQ(places->count(), 2);
    EXPECT_EQ(places->item(1)->text(), "katze");
    // No place has been picked yet, so OK takes the first one, which is Katze at Alpha's record.
    FindControl<QPushButton>(d, IDOK_CTL)->click();  // option 32: OK shows the chosen place
    EXPECT_EQ(At(), (std::vector<int32_t>{0, 0, 0}));
    // The second place belongs to the added katze, so OK now leads to the record of Reh.
    places->setCurrentRow(1);
    FindControl<QPushButton>(d, IDOK_CTL)->click();
    EXPECT_EQ(At(), (std::vector<int32_t>{1, 0, 0}));
    delete d;
}

}  // namespace
