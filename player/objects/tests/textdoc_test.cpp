/*
 * Checks the document object from its on-file record up to the live edit controls. Records are
 * either assembled byte by byte with Bytes and Record, stored by OpenRecord and read back, or
 * filled in directly and handed to a TTextDocObject, whose SetupWindow then builds a plain edit or
 * a rich child from the flags, file name and text. The record therefore has to be complete before
 * SetupWindow runs; later changes go through SetContent. The remaining tests send mouse, key and
 * scroll-bar input to the finished control and compare caret, first visible line, client width and
 * margins.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <cmath>
#include <memory>
#include <string>

#include "core/ObjectKind.h"
#include "DocTestSupport.h"
#include "objects/ObjectKinds.h"
#include "core/ObjectFactory.h"
#include "foundation/File.h"
#include "richedit/RichEditWidget.h"

namespace {

// Little-endian record bytes, field by field from the on-file table.
class Bytes {
public:
    Bytes& u8(uint8_t v) { s_.push_back(char(v)); return *this; }
    // The casts keep the low eight bits of each half, so negative values come out in two's
    // complement: -1 becomes FF FF.
    Bytes& i16(int v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    // The 64-bit parameter takes signed values as well as unsigned colours without a change of
    // value; the low half is written first.
    Bytes& i32(int64_t v) { return i16(int(v & 0xFFFF)).i16(int((v >> 16) & 0xFFFF)); }
    // A string is a 16-bit byte count followed by the bytes, with no terminator, so an empty one
    // takes two bytes.
    Bytes& str(const std::string& t) { i16(int(t.size())); s_ += t; return *this; }
    Bytes& zeros(size_t n) { s_.append(n, '\0'); return *this; }
    // Appends an 82-byte font block: six 32-bit values and 8 zero bytes, the face name in a fixed
    // field of 32, then 18 bytes of further values. The height 17, the face and the colour
    // 0x0000FF are the parts the tests look at again.
    Bytes& font(const std::string& face) {
        i32(0x10103).i32(17).i32(0).i32(0).i32(0).i32(400);
        zeros(8);
        std::string f = face;
        // Pads a short name with zeros and cuts a longer one, so the fields behind it keep their
        // place.
        f.resize(32, '\0');
        s_ += f;
        return i32(170).i32(0x0000FF).i16(0x6000).i32(0).i32(0);
    }
    // The 72-byte scroll-bar settings block.
    Bytes& settings(uint32_t barColor, int thumbStyle) {
        // Seven 32-bit values, six 16-bit ones and 32 zeros give 28 + 12 + 32 = 72 bytes.
        i32(barColor).i32(0x00FF00).i32(0x0000FF).i32(4).i32(100).i32(thumbStyle).i32(1);
        i16(1).i16(0).i16(0).i16(0).i16(0).i16(1);
        return zeros(32);
    }
    // Overwrites the first four bytes with the present size, low byte first: 300 bytes give 2C 01
    // 00 00. It has to be the last call in a chain, because bytes added later would not be
    // counted, and the record must begin with a four-byte placeholder.
    Bytes& patchLength() {
        const int64_t n = int64_t(s_.size());
        for (int k = 0; k < 4; ++k) s_[size_t(k)] = char((n >> (8 * k)) & 0xFF);
        return *this;
    }
    const std::string& str() const { return s_; }

private:
    std::string s_;
};

// Builds the part that the record forms share, 120 bytes plus the file name. The callers append
// the stored text and the settings block where the form has them, then patch the length.
Bytes Record(int32_t flags, const std::string& fileName, int margin) {
    Bytes b;
    b.i32(0).i32(flags).i32(-1).i32(-1);  // length patched later
    b.i32(0x00E0E0E0);
    b.font("Times New Roman");
    b.str(fileName).u8(0).i16(margin).zeros(13);
    return b;
}

std::unique_ptr<TFile> OpenRecord(const std::string& bytes) {
    // The counter gives each record a file name of its own, so a file opened earlier in the same
    // run is not overwritten. The "TAIL" behind the record gives a reader that goes too far real
    // bytes to read, and the position check then shows it.
    static int n = 0;
    auto path = testenv::WriteFile("records/r" + std::to_string(n++) + ".bin", bytes + "TAIL");
    auto f = std::make_unique<TFile>();
    f->OpenNative(path.string(), TFile::ReadWrite);
    return f;
}

class TextDocTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterObjectKinds(); }
    // The host is a member, so it exists before SetUp registers the kinds and lives until the test
    // body is done.
    RecordingHost host;
};

TEST_F(TextDocTest, DefaultsAndFactories) {
    TTextDocData d;
    EXPECT_EQ(d.Flags, 0x1403);
    EXPECT_EQ(d.BackColor, plat::RGB(192, 192, 192));
    EXPECT_EQ(d.FontData.LogFont.lfHeight, 17);
    EXPECT_STREQ(d.FontData.LogFont.lfFaceName, "Arial");
    EXPECT_EQ(d.Margin, 0);
    // The temporary unique_ptr lives to the end of the whole statement, so the pointer is still
    // valid while it is compared and the record is freed afterwards.
    EXPECT_NE(dynamic_cast<TTextDocData*>(std::unique_ptr<TData>(CreateDataOfKind(ObjectKind::Document)).get()), nullptr);
    EXPECT_NE(dynamic_cast<TTextDocData*>(std::unique_ptr<TData>(CreateDataOfKind(ObjectKind::TranspDocument)).get()), nullptr);
    EXPECT_EQ(GetObjectFactory(ObjectKind::Document), &CreateTextDocObject);
    EXPECT_EQ(GetObjectFactory(ObjectKind::TranspDocument), &CreateTranspTextDocObject);
    // No record is passed to the factory, so the object's own record has to carry the transparent
    // mark.
    TObjectInfo info = DocInfo(ObjectKind::TranspDocument, {0, 0, 100, 50});
    std::unique_ptr<TObjectElement> o(GetObjectFactory(ObjectKind::TranspDocument)(nullptr, info, nullptr));
    auto* t = dynamic_cast<TTranspTextDocObject*>(o.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetData()->Transparent, 1);
    EXPECT_EQ(t->DisplayName, "RTF-Dokument transparent");
}

TEST_F(TextDocTest, ReadsRecordsOfEachForm) {
    const std::string plain = WriteDoc("plain.txt", "Text aus der Datei");
    struct Case {
        const char* name;
        std::string bytes;
        int32_t flags;     // after reading
        std::string text;  // Text after reading
        uint32_t barColor;
    };
    // The flags tell which parts follow the shared fields. With 0x40 there is a settings block;
    // without it the bar colour stays at its default grey. Of the two records with 0x80, the one
    // with 0x100 stores a text and the other has none. With 0x1000 the text comes from the named
    // file. The old record has neither 0x80 nor 0x1000: its stored text is kept although the named
    // file exists, and 0x1000 is added to its flags.
    const Case cases[] = {
        {"inline text with settings",
         Record(0x80 | 0x100 | 0x40, "", 3).str("{\\rtf1 inline}").settings(0x123456, 3).patchLength().str(),
         0x80 | 0x100 | 0x40, "{\\rtf1 inline}", 0x123456},
        {"file-based: text from the file", Record(0x1000 | 0x40, plain, 0).settings(0x00FF00, 1).patchLength().str(),
         0x1000 | 0x40, "Text aus der Datei", 0x00FF00},
        {"old record: marked file-based, stored text wins", Record(0x3, plain, 0).str("gespeichert").patchLength().str(),
         0x1003, "gespeichert", plat::RGB(192, 192, 192)},
        {"inline record without text", Record(0x80, "", 0).patchLength().str(), 0x80, "", plat::RGB(192, 192, 192)},
    };
    for (const Case& c : cases) {
        auto f = OpenRecord(c.bytes);
        TTextDocData d;
        d.Read(*f);
        EXPECT_EQ(d.Flags, c.flags) << c.name;
        EXPECT_EQ(d.Text, c.text) << c.name;
        EXPECT_EQ(d.BackColor, 0x00E0E0E0u) << c.name;
        EXPECT_STREQ(d.FontData.LogFont.lfFaceName, "Times New Roman") << c.name;
        EXPECT_EQ(d.FontData.Color, 0x0000FFu) << c.name;
        EXPECT_EQ(d.ScrollBarTemplate.BarColor, c.barColor) << c.name;
        // The size was taken before OpenRecord added its tail, so this position is the first byte
        // of "TAIL".
        EXPECT_EQ(f->Position(), int64_t(c.bytes.size())) << c.name;  // at the record's end
    }
}

TEST_F(TextDocTest, WriteThenReadKeepsTheRecord) {
    TTextDocData d;
    d.Flags = 0x80 | 0x100 | 0x200;
    d.Text = "{\\rtf1 Inhalt}";
    d.FileName = "C:\\x\\y.rtf";
    d.Margin = 4;
    d.BackColor = plat::RGB(1, 2, 3);
    // Index 12 is the last of the 13 reserved bytes, so a block stored one byte short would show
    // up here.
    d.Reserved[12] = 9;
    d.ScrollBarTemplate.ThumbStyle = 5;
    d.ScrollBarTemplate.FillGroove = 1;
    // The file starts out with nothing but the tail, which the record written from position 0
    // overwrites.
    auto f = OpenRecord("");
    f->Seek(0);
    d.Write(*f);
    const int64_t end = f->Position();
    // The flags were set without 0x40, so Write itself has to add the bit that announces the
    // settings block.
    EXPECT_EQ(d.Flags & 0x40, 0x40);
    EXPECT_EQ(d.Length, end);
    // In file order: base fields, background colour, font, file name (2 + 10), one byte, margin,
    // reserved bytes, text (2 + 14) and settings, 218 bytes together. A new field in the record
    // changes this sum.
    EXPECT_EQ(end, 16 + 4 + 82 + 2 + 10 + 1 + 2 + 13 + 2 + 14 + 72);
    f->Seek(0);
    TTextDocData r;
    r.Read(*f);
    EXPECT_EQ(f->Position(), end);
    EXPECT_EQ(r.Text, d.Text);
    EXPECT_EQ(r.FileName, d.FileName);
    EXPECT_EQ(r.Margin, 4);
    EXPECT_EQ(r.BackColor, d.BackColor);
    EXPECT_EQ(r.Reserved[12], 9);
    EXPECT_EQ(r.ScrollBarTemplate.ThumbStyle, 5);
    EXPECT_EQ(r.ScrollBarTemplate.FillGroove, 1);
    TTextDocData copy;
    copy.Assign(&r);
    EXPECT_EQ(copy.Text, r.Text);
    EXPECT_EQ(copy.Margin, 4);
    EXPECT_EQ(copy.ScrollBarTemplate.ThumbStyle, 5);
}

TEST_F(TextDocTest, PlainFilesAreCutAtTheLimit) {
    std::string big(40000, 'a');
    // The marker sits on the last character that may be kept. Finding it at the end of the text
    // shows that the cut falls neither early nor late.
    big[kPlainTextLimit - 1] = 'z';
    TTextDocData d;
    d.Flags = kDocFileBased;
    d.FileName = WriteDoc("big.txt", big);
    EXPECT_TRUE(d.LoadTextFile());
    EXPECT_EQ(d.Text.size(), size_t(kPlainTextLimit));
    EXPECT_EQ(d.Text.back(), 'z');
    d.Text = "vorher";
    d.FileName = WriteDoc("doc.rtf", "{\\rtf1 x}");
    EXPECT_TRUE(d.LoadTextFile());  // an RTF name loads nothing
    EXPECT_EQ(d.Text, "vorher");
    d.FileName = "C:\\docs\\fehlt.txt";
    EXPECT_FALSE(d.LoadTextFile());
    // With the explicit-mode bit added, the same missing name is no longer reported as a failure.
    d.Flags |= kDocExplicitMode;
    EXPECT_TRUE(d.LoadTextFile());
}

TEST_F(TextDocTest, ModeFollowsFlagsOrName) {
    struct Case {
        const char* name;
        int32_t flags;
        std::string fileName;
        bool rich;
    };
    // The explicit-mode bit leaves the decision to the rich-text bit alone. Without it the file
    // name decides, and ".rtf" counts even in the middle, as in "readme.rtf.txt".
    const Case cases[] = {
        {"explicit plain beats an RTF name", kDocExplicitMode, "C:\\a\\doc.RTF", false},
        {"explicit rich", kDocExplicitMode | kDocRichText, "", true},
        {".rtf anywhere in the name", kDocFileBased, "C:\\a\\readme.rtf.txt", true},
        {"plain name", kDocFileBased, "C:\\a\\readme.txt", false},
    };
    for (const Case& c : cases) {
        auto* data = new TTextDocData();
        data->Flags = c.flags;
        data->FileName = c.fileName;
        data->Text = "{\\rtf1 rich}";
        TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {0, 0, 200, 100}), data);
        doc.SetupWindow();
        EXPECT_EQ(doc.IsRichText(), c.rich) << c.name;
        EXPECT_EQ(doc.RichChild != nullptr, c.rich) << c.name;
        // A plain control must show the RTF markup as ordinary characters, which proves that the
        // text was not parsed.
        if (!c.rich) {
            EXPECT_EQ(doc.Edit()->toPlainText(), "{\\rtf1 rich}") << c.name;
        }
    }
}

TEST_F(TextDocTest, ScrollFlagsAndMargins) {
    auto* data = new TTextDocData();
    data->Flags = kDocExplicitMode | kDocRichText | kDocHScroll;
    data->Text = "{\\rtf1 x}";
    data->Margin = 5;
    TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {10, 10, 210, 110}), data);
    doc.SetupWindow();
    EXPECT_EQ(doc.Info.Style.Flags & (kStyleHScroll | kStyleVScroll), kStyleHScroll);
    ASSERT_TRUE(doc.RichChild);
    EXPECT_EQ(doc.RichChild->Control.ClientRect(), QRect(0, 0, 200, 100));
    // The object's rectangle is given by its edges, so 10 to 210 and 10 to 110 make a client area
    // of 200 x 100. A margin of 5 on each side leaves 190 x 90, because QRect takes width and
    // height.
    EXPECT_EQ(doc.RichChild->Control.FormatRect(), QRect(5, 5, 190, 90));  // (5, 5, 195, 95)

    // Plain mode with word wrap shows no horizontal scroll bar; the vertical
    // one its flag asks for stays although one line fits.
    auto* plain = new TTextDocData();
    plain->Flags = kDocExplicitMode | kDocWordWrap | kDocHScroll | kDocVScroll;
    plain->Text = "eine Zeile";
    TTextDocObject p(nullptr, DocInfo(ObjectKind::Document, {0, 0, 200, 100}), plain);
    p.SetupWindow();
    EXPECT_EQ(p.Edit()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(p.Edit()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(p.Edit()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

TEST_F(TextDocTest, SetContentReloadsOrReplaces) {
    const std::string one = WriteDoc("eins.txt", "erste Datei");
    const std::string two = WriteDoc("zwei.txt", "zweite Datei");
    auto* data = new TTextDocData();
    data->Flags = kDocFileBased;
    data->FileName = one;
    // The record did not pass through Read, so the test loads the file's text itself before the
    // window is set up.
    data->LoadTextFile();
    TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {0, 0, 200, 100}), data);
    doc.SetupWindow();
    EXPECT_EQ(doc.Edit()->toPlainText(), "erste Datei");
    // For a file-based record the argument is a file name: it is stored and the file's text
    // replaces the shown one. For the inline record at the end of this test the same call takes
    // the argument as the text itself.
    doc.SetContent(two);
    EXPECT_EQ(doc.GetData()->FileName, two);
    EXPECT_EQ(doc.Edit()->toPlainText(), "zweite Datei");
    // A missing file keeps the text loaded before.
    doc.SetContent("C:\\docs\\fehlt.txt");
    EXPECT_EQ(doc.Edit()->toPlainText(), "zweite Datei");

    // An old record shows the text it stores until a file's text replaces it.
    auto* old = new TTextDocData();
    old->Flags = kDocFileBased;
    // Converted marks a record whose stored text counts more than its file. A failed load must
    // leave the mark alone, or the old text would lose its protection; a successful load clears
    // it.
    old->Converted = true;
    old->Text = "alter Text";
    TTextDocObject o(nullptr, DocInfo(ObjectKind::Document, {0, 0, 200, 100}), old);
    o.SetupWindow();
    o.SetContent("C:\\docs\\fehlt.txt");
    EXPECT_TRUE(o.GetData()->Converted);
    EXPECT_EQ(o.Edit()->toPlainText(), "alter Text");
    o.SetContent(two);
    EXPECT_FALSE(o.GetData()->Converted);
    EXPECT_EQ(o.Edit()->toPlainText(), "zweite Datei");

    auto* inline_ = new TTextDocData();
    inline_->Flags = kDocExplicitMode;
    TTextDocObject in(nullptr, DocInfo(ObjectKind::Document, {0, 0, 200, 100}), inline_);
    in.SetupWindow();
    in.SetContent("neuer Text");
    EXPECT_EQ(in.GetData()->Text, "neuer Text");
    EXPECT_EQ(in.Edit()->toPlainText(), "neuer Text");
    // Starts as true so that the check proves GetFile sets it to false for an inline record.
    bool fileBased = true;
    std::string path;
    EXPECT_TRUE(in.GetFile(0, fileBased, path));
    EXPECT_FALSE(fileBased);
}

TEST_F(TextDocTest, MissingRtfFileShowsAnEmptyControl) {
    auto* data = new TTextDocData();
    data->Flags = kDocFileBased;
    data->FileName = "C:\\docs\\fehlt.rtf";
    data->BackColor = plat::RGB(10, 20, 30);
    TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {0, 0, 200, 100}), data);
    doc.SetupWindow();
    // The name alone makes this document rich, and the child is built even though there is no file
    // to load. The background still comes from the record.
    ASSERT_TRUE(doc.RichChild);
    EXPECT_EQ(doc.RichChild->Control.TextLength(), 0);
    EXPECT_EQ(doc.RichChild->Control.Background(), plat::RGB(10, 20, 30));
}

}  // namespace

namespace {

TEST_F(TextDocTest, PlainClicksReachThePageWithoutACaret) {
    struct Case {
        const char* name;
        int32_t flags;
        bool caretMoves;
    };
    const Case cases[] = {
        {"no scroll bars", kDocExplicitMode, false},
        {"vertical scroll bar", kDocExplicitMode | kDocVScroll, true},
    };
    for (const Case& c : cases) {
        // The host is shared by both cases, so the clicks recorded in the first must not count in
        // the second.
        host.pageDowns.clear();
        auto* data = new TTextDocData();
        data->Flags = c.flags;
        data->Text = "Ein Satz in der Mitte des Fensters";
        TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {30, 40, 330, 140}), data);
        doc.SetupWindow();
        doc.Show(true, true);
        QWidget* view = doc.Edit()->viewport();
        // The point lies inside the line of text, so a caret that follows the click leaves
        // position 0. The host gets page coordinates: 30 + 60 = 90 and 40 + 8 = 48.
        const QPoint at(60, 8);
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view, &release);
        // Exactly one entry also shows that the release is not reported as a second press.
        ASSERT_EQ(host.pageDowns.size(), 1u) << c.name;
        EXPECT_EQ(host.pageDowns[0].x, 90) << c.name;
        EXPECT_EQ(host.pageDowns[0].y, 48) << c.name;
        EXPECT_EQ(doc.Edit()->textCursor().position() != 0, c.caretMoves) << c.name;
        // Without scroll bars a click does not take the keyboard (the window gets it by TAB only).
        EXPECT_EQ((doc.Edit()->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus, c.caretMoves) << c.name;
    }
}

// A read-only edit control takes no character: Space neither scrolls nor
// moves the caret, while the arrow keys move the caret and Ctrl+End reaches the end.
TEST_F(TextDocTest, PlainKeysMoveTheCaretAndSpaceDoesNothing) {
    auto* data = new TTextDocData();
    data->Flags = kDocExplicitMode | kDocVScroll;
    std::string text;
    // Sixty lines are far more than 100 pixels can hold, so a Space that scrolled would be
    // noticed.
    for (int i = 0; i < 60; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
    data->Text = text;
    TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {0, 0, 300, 100}), data);
    doc.SetupWindow();
    doc.Show(true, true);
    QPlainTextEdit* edit = doc.Edit();
    auto press = [&](int key, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& t = {}) {
        QKeyEvent e(QEvent::KeyPress, key, m, t);
        QApplication::sendEvent(edit, &e);
    };
    press(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(edit->verticalScrollBar()->value(), 0);
    EXPECT_EQ(edit->textCursor().position(), 0);
    press(Qt::Key_Down);
    EXPECT_EQ(edit->textCursor().blockNumber(), 1);
    EXPECT_EQ(edit->verticalScrollBar()->value(), 0);  // the caret is still in view
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(edit->verticalScrollBar()->value(), edit->verticalScrollBar()->maximum());
    // Without this the comparison above would also hold for a bar that cannot move at all, as 0
    // equals 0.
    EXPECT_GT(edit->verticalScrollBar()->maximum(), 0);
}

}  // namespace

namespace {

TEST_F(TextDocTest, RichScrollBarMovesTheFirstLine) {
    std::string rtf = "{\\rtf1\\fs24 ";
    for (int i = 0; i < 40; ++i) rtf += "Zeile " + std::to_string(i) + "\\par ";
    auto* data = new TTextDocData();
    data->Flags = kDocExplicitMode | kDocRichText | kDocVScroll;
    data->Text = rtf + "}";
    TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {0, 0, 300, 120}), data);
    doc.SetupWindow();
    plat::TRichEditWidget* w = doc.RichChild->Widget();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->VerticalScrollBar(), nullptr);
    // The bar takes its room from the text area, so the client is narrower than the object's 300
    // pixels.
    EXPECT_LT(doc.RichChild->Control.ClientRect().width(), 300);
    plat::TRichEditControl& c = doc.RichChild->Control;
    // The lines below the first page are counted between events.
    EXPECT_FALSE(c.AllLinesCounted());
    // Counting goes on in the event loop, so the test has to run it. The limit of 1000 rounds
    // turns a count that never finishes into a failed assertion instead of a hang.
    for (int i = 0; i < 1000 && !c.AllLinesCounted(); ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(c.AllLinesCounted());
    // At its end the bar shows the last page whole, down to the final paragraph's end.
    const int max = w->VerticalScrollBar()->maximum();
    EXPECT_EQ(max, c.LastPageLine());
    EXPECT_GT(max, 20);
    EXPECT_LT(max, 40);
    w->VerticalScrollBar()->setValue(7);
    EXPECT_EQ(c.FirstVisibleLine(), 7);
    w->VerticalScrollBar()->setValue(max);
    EXPECT_EQ(c.FirstVisibleLine(), max);
    // Measures from the first character of line max how far the text fits into the format
    // rectangle, without drawing. Getting the text length back means that nothing remains below
    // the last page.
    EXPECT_EQ(c.FormatRange(nullptr, c.FormatRect(), c.LineIndex(max), false), c.TextLength());
    // A page of 120 pixels holds five lines at least: the last page is full, not the final line alone.
    EXPECT_LE(max, c.LineCount() - 5);
}

// The thumb taken to the end while the lines are still counted goes to the
// text's end: the rest is counted then.
TEST_F(TextDocTest, RichThumbAtTheEndWhileCountingGoesToTheTextsEnd) {
    std::string rtf = "{\\rtf1\\fs24 ";
    // Enough lines that counting is still under way after SetupWindow. No events may be processed
    // before the bar is moved, or the case would no longer be tested.
    for (int i = 0; i < 3000; ++i) rtf += "Zeile " + std::to_string(i) + "\\par ";
    auto* data = new TTextDocData();
    data->Flags = kDocExplicitMode | kDocRichText | kDocVScroll;
    data->Text = rtf + "Ende}";
    TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {0, 0, 300, 120}), data);
    doc.SetupWindow();
    plat::TRichEditControl& c = doc.RichChild->Control;
    QScrollBar* bar = doc.RichChild->Widget()->VerticalScrollBar();
    ASSERT_FALSE(c.AllLinesCounted());
    // The range is estimated from the share counted: about the whole text's.
    EXPECT_GT(bar->maximum(), 2000);
    // Moving the bar finishes the count at once, without the event loop. The maximum may change
    // from the estimate to the exact one, so the checks below read it afresh.
    bar->setValue(bar->maximum());
    EXPECT_TRUE(c.AllLinesCounted());
    EXPECT_EQ(c.FirstVisibleLine(), c.LastPageLine());
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(c.FormatRange(nullptr, c.FormatRect(), c.LineIndex(c.FirstVisibleLine()), false), c.TextLength());
}

}  // namespace

namespace {

// The rich child's vertical bar shows only while the text does not fit at the
// window's full width; a text that fits stays at its top whatever scrolls it.
TEST_F(TextDocTest, RichBarOnlyWhileTheTextDoesNotFit) {
    const std::string head = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs28 ";
    auto lines = [&](int n) {
        std::string t = head;
        // The paragraph break goes before each line but the first, so n lines end without an empty
        // one behind them. For n = 2 the body is "Zeile 1\par Zeile 2". An extra line would spoil
        // the exact height used below.
        for (int i = 1; i <= n; ++i) t += (i > 1 ? "\\par Zeile " : "Zeile ") + std::to_string(i);
        return t + "}";
    };
    auto make = [](const std::string& rtf, int height) {
        auto* data = new TTextDocData();
        data->Flags = kDocExplicitMode | kDocRichText | kDocWordWrap | kDocVScroll;
        data->Text = rtf;
        auto doc = std::make_unique<TTextDocObject>(nullptr, DocInfo(ObjectKind::Document, {0, 0, 280, height}), data);
        doc->SetupWindow();
        return doc;
    };
    // Five lines' height at the full width.
    int fiveHigh = 0;
    {
        auto* data = new TTextDocData();
        // The vertical bar flag is left out, so the text is laid out at the full 280 pixels. The
        // height is rounded up because a fraction cut off would make the exactly fitting window
        // too low.
        data->Flags = kDocExplicitMode | kDocRichText | kDocWordWrap;
        data->Text = lines(5);
        TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {0, 0, 280, 400}), data);
        doc.SetupWindow();
        fiveHigh = int(std::ceil(doc.RichChild->Control.ContentHeight()));
    }
    ASSERT_GT(fiveHigh, 20);
    struct Case { const char* name; std::string rtf; int height; bool bar; };
    // The two middle cases differ by a single pixel of height and so pin down the point at which
    // the bar appears.
    const Case cases[] = {
        {"one line", head + "Kurzer Text\\par}", 200, false},
        {"exactly fitting", lines(5), fiveHigh, false},
        {"a row too low", lines(5), fiveHigh - 1, true},
        {"long", lines(60), 200, true},
    };
    for (const auto& c : cases) {
        auto doc = make(c.rtf, c.height);
        plat::TRichEditWidget* w = doc->RichChild->Widget();
        ASSERT_NE(w, nullptr);
        QScrollBar* bar = w->VerticalScrollBar();
        ASSERT_NE(bar, nullptr);
        plat::TRichEditControl& control = doc->RichChild->Control;
        // isHidden tells the bar's own state, so the answer does not depend on whether its parent
        // window is on screen.
        EXPECT_EQ(!bar->isHidden(), c.bar) << c.name;
        // The text wraps beside a shown bar only.
        EXPECT_EQ(control.ClientRect().width() < 280, c.bar) << c.name;
        for (int i = 0; i < 3; ++i) bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(control.FirstVisibleLine() > 0, c.bar) << c.name << " bar";
        // Scrolls back by as many lines as are scrolled now, so the key check starts at the top
        // and cannot pass on what the bar did.
        control.LineScroll(-control.FirstVisibleLine());
        for (const auto& [key, mods] : {std::pair{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_PageDown, Qt::NoModifier},
                                        {Qt::Key_End, Qt::ControlModifier}}) {
            QKeyEvent e(QEvent::KeyPress, key, mods);
            QApplication::sendEvent(w, &e);
        }
        EXPECT_EQ(control.FirstVisibleLine() > 0, c.bar) << c.name << " keys";
    }
}

// A long text loaded into a short document's child shows the bar; a short one
// loaded after it hides the bar again and stands at its top.
TEST_F(TextDocTest, RichBarFollowsANewText) {
    auto* data = new TTextDocData();
    data->Flags = kDocExplicitMode | kDocRichText | kDocWordWrap | kDocVScroll;
    std::string rtf = "{\\rtf1\\fs24 ";
    for (int i = 0; i < 40; ++i) rtf += "Zeile " + std::to_string(i) + "\\par ";
    data->Text = rtf + "}";
    TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {0, 0, 280, 120}), data);
    doc.SetupWindow();
    plat::TRichEditWidget* w = doc.RichChild->Widget();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->VerticalScrollBar()->isHidden());
    w->VerticalScrollBar()->setValue(7);
    EXPECT_EQ(doc.RichChild->Control.FirstVisibleLine(), 7);
    // The bar and control fetched before are used again afterwards, so SetContent has to refill
    // the same rich child instead of building another.
    doc.SetContent("{\\rtf1\\fs24 kurz}");
    EXPECT_TRUE(w->VerticalScrollBar()->isHidden());
    EXPECT_EQ(doc.RichChild->Control.FirstVisibleLine(), 0);
    EXPECT_EQ(doc.RichChild->Control.ClientRect().width(), 280);
}

// The margins stay on all four sides whether the bar shows or not.
TEST_F(TextDocTest, RichBarKeepsTheMargins) {
    std::string longRtf = "{\\rtf1\\fs24 ";
    for (int i = 0; i < 40; ++i) longRtf += "Zeile " + std::to_string(i) + "\\par ";
    longRtf += "}";
    auto* data = new TTextDocData();
    data->Flags = kDocExplicitMode | kDocRichText | kDocWordWrap | kDocVScroll;
    data->Margin = 5;
    data->Text = "{\\rtf1\\fs24 kurz}";
    TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {0, 0, 280, 120}), data);
    doc.SetupWindow();
    plat::TRichEditControl& c = doc.RichChild->Control;
    EXPECT_EQ(c.FormatRect(), QRect(5, 5, 270, 110));
    doc.SetContent(longRtf);
    ASSERT_FALSE(doc.RichChild->Widget()->VerticalScrollBar()->isHidden());
    const int client = c.ClientRect().width();
    EXPECT_LT(client, 280);
    // The width follows the client area that the bar leaves. Were the bar 16 pixels wide, the
    // client would be 264 and the text area 254. The height stays at 120 - 10 = 110.
    EXPECT_EQ(c.FormatRect(), QRect(5, 5, client - 10, 110));
    doc.SetContent("{\\rtf1\\fs24 kurz}");
    EXPECT_EQ(c.FormatRect(), QRect(5, 5, 270, 110));
}

// Plain text breaks its lines at CR LF, and also at a lone LF (how Linux text
// files end their lines) and a lone CR.
TEST_F(TextDocTest, PlainLineEnds) {
    struct Case { const char* name; const char* text; int blocks; };
    // CR and LF make one break in that order only. In "LF CR" each breaks the line by itself,
    // which leaves an empty block between the words and gives three.
    const Case cases[] = {
        {"CR LF", "eins\r\nzwei", 2},
        {"LF", "eins\nzwei", 2},
        {"CR", "eins\rzwei", 2},
        {"empty line between", "eins\r\n\r\nzwei", 3},
        {"LF CR is two", "eins\n\rzwei", 3},
    };
    for (const auto& c : cases) {
        auto* data = new TTextDocData();
        data->Flags = kDocExplicitMode | kDocWordWrap | kDocVScroll;
        data->Text = c.text;
        TTextDocObject doc(nullptr, DocInfo(ObjectKind::Document, {0, 0, 200, 100}), data);
        doc.SetupWindow();
        EXPECT_EQ(doc.Edit()->document()->blockCount(), c.blocks) << c.name;
        // An exact "zwei" shows that no line-end character is left over at the start of the last
        // block.
        EXPECT_EQ(doc.Edit()->document()->lastBlock().text().toStdString(), "zwei") << c.name;
    }
}

}  // namespace
