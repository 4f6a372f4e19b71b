/*
 * Follows links in rich-text documents from their markup to their effect. Setting up the window
 * cuts the markup out of the shown text and fills the rich child's Links with commands and hit
 * ranges; clicks are compared with those ranges, and a hit runs the command. RunDocLinkCommand
 * then acts on the host (page changes, database jumps), the shell (addresses) or the link's owner
 * (loading and history). The command tests call it directly with a FakeOwner, while the mouse
 * tests go through a real document, and the recording host shows what arrived.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QWidget>

#include <string>

#include "core/BookEvent.h"
#include "core/ObjectKind.h"
#include "DocTestSupport.h"
#include "objects/ButtonAssets.h"
#include "objects/ObjectKinds.h"
#include "richedit/RichEditWidget.h"
#include "sys/MessageBox.h"
#include "sys/Shell.h"

namespace {

// Inline rich text with links active.
std::unique_ptr<TTextDocObject> LinkDoc(const std::string& body, int32_t extraFlags) {
    // Without extra flags the links answer to a double click; kDocSingleClick makes them answer to
    // a single one.
    auto* data = new TTextDocData();
    data->Flags = kDocExplicitMode | kDocRichText | kDocLinks | extraFlags;
    data->Text = LinkRtf(body);
    auto doc = std::make_unique<TTextDocObject>(nullptr, DocInfo(ObjectKind::Document, {0, 0, 400, 200}), data);
    doc->SetupWindow();
    return doc;
}

// Stands in for a document: it notes what it is told to load and loads nothing. The current file
// name stays "a.rtf" whatever was loaded, which is why the history in the tests starts with that
// name. History and HistoryIndex come from the base.
struct FakeOwner : TDocLinkOwner {
    void SetContent(const std::string& s) override { loaded.push_back(s); }
    std::string CurrentFileName() const override { return "a.rtf"; }
    QWidget* MessageOwner() const override { return nullptr; }
    std::vector<std::string> loaded;
};

// The range is a filler, since no click is involved and just the command matters here.
void RunCmd(TDocLinkOwner& o, const std::string& command) { RunDocLinkCommand(o, TFindBookM{command, 0, 1}); }

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterObjectKinds(); }
    RecordingHost host;
};

TEST_F(LinkTest, WorkedExampleCutsTheMarkup) {
    auto doc = LinkDoc("see \\\\BEGIN_QMVPARMhere\\\\QMVPARM=\\{GOTOPAGE=Index\\}.", 0);
    ASSERT_TRUE(doc->RichChild);
    EXPECT_EQ(doc->RichChild->Control.Text(), "see here.");
    ASSERT_EQ(doc->RichChild->Links.size(), 1u);
    const TFindBookM& link = doc->RichChild->Links[0];
    EXPECT_EQ(link.Command, "GOTOPAGE=Index");
    EXPECT_EQ(link.First, 5);  // the e after the h
    EXPECT_EQ(link.Last, 8);   // the full stop, exclusive
}

TEST_F(LinkTest, ScanCases) {
    struct Case {
        const char* name;
        std::string body;
        std::string text;
        std::vector<TFindBookM> links;
    };
    const std::string longCommand = "OPENURL=" + std::string(600, 'x');
    // First is one past the first character of the link text and Last is its exclusive end, both
    // counted after the markup is cut. In "ab cd!" the links start at 0 and 3, which gives 1 to 2
    // and 4 to 5. The one-letter link in "xyz" gives 2 to 2, an empty range. The marker words
    // match in either case. A begin marker is cut even when its parameter block is missing or not
    // closed, but an unclosed block stays in the text.
    const Case cases[] = {
        {"two links in a row",
         "\\\\BEGIN_QMVPARMab\\\\QMVPARM=\\{GOTOPAGE=A\\} \\\\begin_qmvparmcd\\\\qmvparm=\\{GOTOPAGE=B\\}!",
         "ab cd!",
         {{"GOTOPAGE=A", 1, 2}, {"GOTOPAGE=B", 4, 5}}},
        {"a command of any length", "x\\\\BEGIN_QMVPARMy\\\\QMVPARM=\\{" + longCommand + "\\}z", "xyz",
         {{longCommand, 2, 2}}},
        {"begin without parameter block", "a\\\\BEGIN_QMVPARMb", "ab", {}},
        {"parameter block without end", "a\\\\BEGIN_QMVPARMb\\\\QMVPARM=\\{GOTOPAGE=x", "ab\\QMVPARM={GOTOPAGE=x", {}},
        {"no markup", "plain words", "plain words", {}},
    };
    for (const Case& c : cases) {
        auto doc = LinkDoc(c.body, 0);
        EXPECT_EQ(doc->RichChild->Control.Text().toStdString(), c.text) << c.name;
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(doc->RichChild->Links.size(), c.links.size()) << c.name;
        for (size_t i = 0; i < c.links.size(); ++i) {
            EXPECT_EQ(doc->RichChild->Links[i].Command, c.links[i].Command) << c.name;
            EXPECT_EQ(doc->RichChild->Links[i].First, c.links[i].First) << c.name;
            EXPECT_EQ(doc->RichChild->Links[i].Last, c.links[i].Last) << c.name;
        }
    }
}

// Without kDocLinks the markup is ordinary text: nothing is cut and no link is recorded.
TEST_F(LinkTest, LinksInactiveKeepTheMarkup) {
    auto* data = new TTextDocData();
    data->Flags = kDocExplicitMode | kDocRichText;
    data->Text = LinkRtf("a\\\\BEGIN_QMVPARMb\\\\QMVPARM=\\{GOTOPAGE=x\\}");
    TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {0, 0, 300, 100}), data);
    doc.SetupWindow();
    EXPECT_TRUE(doc.RichChild->Links.empty());
    EXPECT_EQ(doc.RichChild->Control.Text(), "a\\BEGIN_QMVPARMb\\QMVPARM={GOTOPAGE=x}");
}

TEST_F(LinkTest, SingleAgainstDoubleClick) {
    // Page numbers count from 0 in this list, so a link to "Index" is expected to post 1.
    host.pages = {"Start", "Index"};
    struct Case {
        const char* name;
        int32_t flags;
        int charPos;  // where the click lands
        bool single;  // single click (else double)
        bool runs;
        // Telling the page depends on the document's flag and the kind of click, not on hitting
        // the link: a single click in a single-click document is passed on from anywhere in the
        // text.
        bool pageTold;
    };
    // "see here." with the link hit from 5 to 8.
    const Case cases[] = {
        {"single-click link, single click", kDocSingleClick, 6, true, true, true},
        {"single-click link, double click", kDocSingleClick, 6, false, false, false},
        {"double-click link, double click", 0, 6, false, true, false},
        {"double-click link, single click reaches nobody", 0, 6, true, false, false},
        {"first character of the link text", kDocSingleClick, 4, true, false, true},
        {"last character of the link text", kDocSingleClick, 7, true, true, true},
        {"after the link", kDocSingleClick, 8, true, false, true},
    };
    for (const Case& c : cases) {
        // The host belongs to the fixture and lives through all the cases, so its records are
        // emptied or counts would add up.
        host.posted.clear();
        host.pageDowns.clear();
        auto doc = LinkDoc("see \\\\BEGIN_QMVPARMhere\\\\QMVPARM=\\{GOTOPAGE=Index\\}.", c.flags);
        THighEditChildWindow& w = *doc->RichChild;
        const plat::TPoint p = PointAtChar(w.Control, c.charPos);
        // Makes sure the computed point really falls on the wanted character; otherwise a case at
        // the edge of the range could pass or fail for the wrong reason.
        ASSERT_EQ(w.Control.CharFromPos(QPoint(p.x, p.y)), c.charPos) << c.name;
        if (c.single) w.ButtonDown(MK_LBUTTON, p);
        else w.DoubleClick(MK_LBUTTON, p);
        EXPECT_EQ(host.posted.size(), c.runs ? 1u : 0u) << c.name;
        if (c.runs && !host.posted.empty()) { EXPECT_EQ(uint32_t(host.posted[0].Param1), 1u) << c.name; }
        EXPECT_EQ(host.pageDowns.size(), c.pageTold ? 1u : 0u) << c.name;
        // Over the hit range the program's own pointing hand (cursor 100), elsewhere the I-beam.
        w.MouseMove(0, p);
        const QCursor cursor = w.Widget()->cursor();
        // Images of different pixel formats never compare equal, so both sides are converted to
        // ARGB32 first.
        const bool hand = cursor.shape() == Qt::BitmapCursor && cursor.hotSpot() == QPoint(kHandHotX, kHandHotY) &&
                          cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32) ==
                              PointingHandImage().convertToFormat(QImage::Format_ARGB32);
        // The hand depends on the range alone, so it shows for double-click links as well. It
        // starts at 5, not at the h of "here" at 4.
        EXPECT_EQ(hand, c.charPos >= 5 && c.charPos < 8) << c.name;
        if (!hand) { EXPECT_EQ(cursor.shape(), Qt::IBeamCursor) << c.name; }
    }
}

TEST_F(LinkTest, TheMouseSelectsNoRichText) {
    host.pages = {"Start", "Index"};
    struct Case {
        const char* name;
        int32_t flags;  // on top of rich text
        size_t pageDowns;  // of the drag, the Shift+click and the double click
    };
    // With single-click links the page hears of the drag's press and of the Shift+click, which
    // makes 2; the double click adds nothing. In the other two cases it hears of none.
    const Case cases[] = {
        {"without link flags", 0, 0},
        {"double-click links", kDocLinks, 0},
        {"single-click links", kDocLinks | kDocSingleClick, 2},
    };
    for (const Case& c : cases) {
        host.posted.clear();
        host.pageDowns.clear();
        auto* data = new TTextDocData();
        data->Flags = kDocExplicitMode | kDocRichText | kDocVScroll | c.flags;
        // "see here. more words" with the link hit from 5 to 8.
        data->Text = LinkRtf("see \\\\BEGIN_QMVPARMhere\\\\QMVPARM=\\{GOTOPAGE=Index\\}. more words");
        TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {0, 0, 400, 200}), data);
        doc.SetupWindow();
        THighEditChildWindow& w = *doc.RichChild;
        plat::TRichEditControl& t = w.Control;
        // A drag over "see", a Shift+click on "more", a double click on "words": nothing selected, nothing run.
        w.ButtonDown(MK_LBUTTON, PointAtChar(t, 0));
        w.MouseMove(MK_LBUTTON, PointAtChar(t, 2));
        w.MouseMove(MK_LBUTTON, PointAtChar(t, 3));
        w.ButtonUp(0, PointAtChar(t, 3));
        EXPECT_EQ(t.SelectedText(), "") << c.name << ": drag";
        // Position 12 lies in "more" and 17 below lies in "words", both outside the hit range, so
        // nothing may be posted in any of the cases.
        w.ButtonDown(MK_LBUTTON | MK_SHIFT, PointAtChar(t, 12));
        w.ButtonUp(MK_SHIFT, PointAtChar(t, 12));
        EXPECT_EQ(t.SelectedText(), "") << c.name << ": Shift+click";
        w.DoubleClick(MK_LBUTTON, PointAtChar(t, 17));
        EXPECT_EQ(t.SelectedText(), "") << c.name << ": double click";
        EXPECT_TRUE(host.posted.empty()) << c.name;
        EXPECT_EQ(host.pageDowns.size(), c.pageDowns) << c.name;
    }
}

TEST_F(LinkTest, HitTestBeyondSixteenBits) {
    host.pages = {"Ziel"};
    std::string body;
    // A paragraph has 34 characters plus the digits of its number, about 74900 over 2000
    // paragraphs before paragraph ends are counted. That puts the link beyond 65536, where a
    // position cut to 16 bits would miss it.
    for (int i = 0; i < 2000; ++i) body += "Absatz " + std::to_string(i) + " mit etwas Text zum Fuellen\\par ";
    body += "zum \\\\BEGIN_QMVPARMZiel\\\\QMVPARM=\\{GOTOPAGE=Ziel\\} gehen";
    auto doc = LinkDoc(body, kDocSingleClick);
    THighEditChildWindow& w = *doc->RichChild;
    ASSERT_EQ(w.Links.size(), 1u);
    const int pos = w.Links[0].First;
    ASSERT_GT(pos, 65536);
    // The link is in the last paragraph, so its line is scrolled to before a point for the click
    // is computed.
    w.Control.LineScroll(w.Control.LineFromChar(pos));
    w.ButtonDown(MK_LBUTTON, PointAtChar(w.Control, pos));
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(uint32_t(host.posted[0].Param1), 0u);
}

TEST_F(LinkTest, GotoPagePostsKindElevenToTheBook) {
    host.pages = {"Start", "Inhalt", "Index und mehr"};
    FakeOwner o;
    // The target may be a part of the page name in another case: "index" finds "Index und mehr",
    // the third page, which has number 2.
    RunCmd(o, "GOTOPAGE=index");
    ASSERT_EQ(host.posted.size(), 1u);
    const TSysTimeManagerMsg& m = host.posted[0];  // packed: fields compared by value
    EXPECT_EQ(m.Kind, BookEvent::GoToPage);
    EXPECT_EQ(uint32_t(m.Param1), 2u);
    EXPECT_EQ(uint32_t(m.Param2), 0u);
    EXPECT_EQ(int32_t(m.Delay), 0);
    EXPECT_EQ(int32_t(m.LifeTime), 600000);
    EXPECT_EQ(uint32_t(m.Sender), 0u);
    EXPECT_EQ(uint32_t(m.Object), 0u);
    RunCmd(o, "GOTOPAGE=Inhalt");
    EXPECT_EQ(uint32_t(host.posted.back().Param1), 1u);
    EXPECT_EQ(host.pageNameReads, 1);  // the names are read once
    // An unknown page name posts nothing, and neither does a valid one while no book is open, so
    // the count stays at 2.
    RunCmd(o, "GOTOPAGE=Nirgends");
    EXPECT_EQ(host.posted.size(), 2u);
    host.bookOpen = false;
    RunCmd(o, "GOTOPAGE=Start");
    EXPECT_EQ(host.posted.size(), 2u);
}

TEST_F(LinkTest, KeywordOrderDecidesNotPosition) {
    host.pages = {"Start", "x"};
    plat::ShellRecorder shell;
    FakeOwner o;
    // GOTOPAGE is looked for before OPENURL, so it wins although it stands later in the command.
    // Its argument starts after its own equals sign, giving the page "x" with number 1, and the
    // shell is not asked.
    RunCmd(o, "OPENURL=GOTOPAGE=x");
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(uint32_t(host.posted[0].Param1), 1u);
    EXPECT_TRUE(shell.Calls().empty());
    RunCmd(o, "openurl=https://example.org/seite");
    ASSERT_EQ(shell.Calls().size(), 1u);
    EXPECT_EQ(shell.Calls()[0].kind, plat::ShellCall::Url);
    EXPECT_EQ(shell.Calls()[0].target, "https://example.org/seite");
    // An unknown keyword is passed over without effect: no shell call is added and the owner loads
    // nothing.
    RunCmd(o, "NOTHING=here");
    EXPECT_EQ(shell.Calls().size(), 1u);
    EXPECT_TRUE(o.loaded.empty());
}

TEST_F(LinkTest, DatabaseJumpNeedsThreePieces) {
    struct Case {
        const char* command;
        std::vector<std::vector<int>> jumps;
    };
    // Three pieces are needed, no fewer and no more. Each is trimmed and lowered by one, and a
    // fixed 0 follows: " 4 , x5 ,6" gives 3, -1, 5, 0. A piece that is no number counts as 0 and
    // so becomes -1.
    const Case cases[] = {
        {"GOTODBREC=1,2,3", {{0, 1, 2, 0}}},
        {"GOTODBREC= 4 , x5 ,6", {{3, -1, 5, 0}}},
        {"GOTODBREC=1,2", {}},
        {"GOTODBREC=1,2,3,4", {}},
    };
    for (const Case& c : cases) {
        host.dbJumps.clear();
        FakeOwner o;
        RunCmd(o, c.command);
        EXPECT_EQ(host.dbJumps, c.jumps) << c.command;
    }
}

TEST_F(LinkTest, HistoryBranchesAfterBack) {
    FakeOwner o;
    // The first load enters two names, the file shown so far and the new one, so that there is
    // something to go back to.
    RunCmd(o, "LOADRTF=b.rtf");
    EXPECT_EQ(o.History, (std::vector<std::string>{"a.rtf", "b.rtf"}));
    EXPECT_EQ(o.HistoryIndex, 1);
    RunCmd(o, "NAVIGATE=BACK");
    EXPECT_EQ(o.HistoryIndex, 0);
    // A load after going back is inserted behind the current entry and does not cut off what
    // follows. With a, b and index 0, loading c gives a, c, b and index 1, and going forward then
    // leads to b again.
    RunCmd(o, "LOADRTF=c.rtf");
    EXPECT_EQ(o.History, (std::vector<std::string>{"a.rtf", "c.rtf", "b.rtf"}));
    EXPECT_EQ(o.HistoryIndex, 1);
    EXPECT_EQ(o.loaded, (std::vector<std::string>{"b.rtf", "a.rtf", "c.rtf"}));
    RunCmd(o, "navigate=forward");
    EXPECT_EQ(o.HistoryIndex, 2);
    EXPECT_EQ(o.loaded.back(), "b.rtf");
}

TEST_F(LinkTest, NavigateAtBothEndsOfTheHistory) {
    plat::MessageBoxResponder boxes;
    FakeOwner o;
    // The history is still empty here, so both directions are at their end: each shows its own
    // message and nothing is loaded.
    RunCmd(o, "NAVIGATE=BACK");
    RunCmd(o, "NAVIGATE=FORWARD");
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[0].text, "Der Anfang der Dokumentenliste wurde erreicht!");
    EXPECT_EQ(boxes.Calls()[1].text, "Das Ende der Dokumentenliste wurde erreicht!");
    EXPECT_EQ(boxes.Calls()[0].caption, "Testbuch");
    EXPECT_EQ(boxes.Calls()[0].flags & plat::MB_ICONMASK, plat::MB_ICONINFORMATION);
    EXPECT_TRUE(o.loaded.empty());

    // Back and forward in one command: both steps when both are possible.
    RunCmd(o, "LOADRTF=b.rtf");
    boxes.Clear();
    // The back step is taken before the forward step. From b at index 1 it loads a, then b again,
    // and ends at index 1 without a message.
    RunCmd(o, "NAVIGATE=BACK,FORWARD");
    EXPECT_EQ(o.loaded, (std::vector<std::string>{"b.rtf", "a.rtf", "b.rtf"}));
    EXPECT_EQ(o.HistoryIndex, 1);
    EXPECT_TRUE(boxes.Calls().empty());
    // At the end only the forward step complains.
    RunCmd(o, "NAVIGATE=FORWARD");
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Das Ende der Dokumentenliste wurde erreicht!");
}

TEST_F(LinkTest, LoadRtfLinkLoadsTheOtherDocument) {
    const std::string b = WriteDoc("b.rtf", "{\\rtf1 Zweites Dokument}");
    std::string escaped;
    // The path is put into RTF text, where a single backslash would start a control word, so each
    // one is doubled.
    for (char ch : b) escaped += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    const std::string a =
        WriteDoc("a.rtf", "{\\rtf1 Erstes \\\\BEGIN_QMVPARMweiter\\\\QMVPARM=\\{LOADRTF=" + escaped + "\\}}");
    auto* data = new TTextDocData();
    data->Flags = kDocFileBased | kDocLinks | kDocSingleClick;
    data->FileName = a;
    TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {0, 0, 400, 200}), data);
    doc.SetupWindow();
    ASSERT_TRUE(doc.IsRichText());
    ASSERT_EQ(doc.RichChild->Control.Text(), "Erstes weiter");
    ASSERT_EQ(doc.RichChild->Links.size(), 1u);
    doc.RunLinkCommand(doc.RichChild->Links[0]);
    EXPECT_EQ(doc.GetData()->FileName, b);
    EXPECT_EQ(doc.RichChild->Control.Text(), "Zweites Dokument");
    // The owner is the real document here, so the entries are its full file names and the first is
    // the file it was opened with.
    EXPECT_EQ(doc.History, (std::vector<std::string>{a, b}));
    doc.RunLinkCommand(TFindBookM{"NAVIGATE=BACK", 0, 0});
    EXPECT_EQ(doc.RichChild->Control.Text(), "Erstes weiter");
    // A link to a missing file empties the control but enters the history.
    doc.RunLinkCommand(TFindBookM{"LOADRTF=C:\\docs\\fehlt.rtf", 0, 0});
    EXPECT_EQ(doc.RichChild->Control.TextLength(), 0);
    // The missing file was loaded from index 0 and joins the two entries already there, which
    // makes three.
    EXPECT_EQ(doc.History.size(), 3u);
}

// A link that loads a plain file swaps the rich child out from inside that
// child's own mouse handler: the child must outlive the handler.
TEST_F(LinkTest, LinkToPlainTextSwapsTheRichChildAfterItsClick) {
    const std::string plain = WriteDoc("plain.txt", "Nur Text");
    std::string escaped;
    for (char ch : plain) escaped += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    const std::string a =
        WriteDoc("to-plain.rtf", "{\\rtf1 Erstes \\\\BEGIN_QMVPARMweiter\\\\QMVPARM=\\{LOADRTF=" + escaped + "\\}}");
    auto* data = new TTextDocData();
    data->Flags = kDocFileBased | kDocLinks | kDocSingleClick;
    data->FileName = a;
    // Declared before the document and so destroyed after it. The edit becomes a child of this
    // widget below and must not lose its parent first.
    QWidget page;
    page.resize(400, 200);
    TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {0, 0, 400, 200}), data);
    doc.SetupWindow();
    doc.Edit()->setParent(&page);
    doc.Show(false, false);
    page.show();
    ASSERT_TRUE(doc.RichChild && doc.RichChild->Widget());
    ASSERT_EQ(doc.RichChild->Links.size(), 1u);
    QWidget* rich = doc.RichChild->Widget();
    const plat::TPoint p = PointAtChar(doc.RichChild->Control, doc.RichChild->Links[0].First);
    // A real press is sent through Qt, so the link runs inside the rich widget's event handler.
    // sendEvent returns after that handler, and the swap can be checked at once.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p.x, p.y), rich->mapToGlobal(QPointF(p.x, p.y)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rich, &press);
    EXPECT_EQ(doc.RichChild, nullptr);
    EXPECT_EQ(doc.Edit()->toPlainText().toStdString(), "Nur Text");
    ASSERT_EQ(host.pageDowns.size(), 1u) << "the click still reaches the page";
    EXPECT_EQ(host.pageDowns[0].x, p.x);
    QCoreApplication::processEvents();
    // processEvents does not carry out deferred deletions when called outside a running event
    // loop. They are sent here by hand, so the old child's widget goes while the page still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
