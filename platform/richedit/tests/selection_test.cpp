// Selection, caret and copying in the rich-edit control and its window.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include "gdi/Gdi.h"
#include "richedit/RichEdit.h"
#include "richedit/RichEditWidget.h"

namespace {

using Move = plat::TRichEditControl::CaretMove;

// The point just right of the boundary before position pos of the first block's line.
QPoint PointAt(plat::TRichEditControl& c, int pos) {
    // The count is not used. The call comes first so that the text is laid out before the block's
    // lines are read.
    c.LineCount();
    const QTextBlock b = c.Document().findBlock(pos);
    const QTextLine line = b.layout()->lineForTextPosition(pos - b.position());
    // One pixel to the right keeps the point on the far side of the boundary after cursorToX is
    // cut to an integer, and half the line height keeps it well inside the line.
    return {int(line.cursorToX(pos - b.position())) + 1, int(line.y() + line.height() / 2)};
}

// Counts exact matches only. Pixels blended at the edge of a letter are left out, so callers
// compare with a low threshold or with zero.
int CountColour(const QImage& img, QColor colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == colour;
    return n;
}

TEST(RichEditSelection, TextOfTheSelection) {
    plat::TRichEditControl c;
    c.LoadBytes("{\\rtf1 ab\\par cd}");
    struct Case { int anchor, caret; const char* text; };
    // The paragraph end takes one position, so b, the break and c are 1 to 3 and the range 1 to 4
    // holds all three. Swapping anchor and caret gives the same text, and ends outside the
    // document are clamped: 99 to 5 and -5 to 0.
    const Case cases[] = {
        {0, 0, ""}, {1, 4, "b\nc"}, {4, 1, "b\nc"}, {0, 99, "ab\ncd"}, {-5, 2, "ab"},
    };
    for (const Case& k : cases) {
        c.SetSel(k.anchor, k.caret);
        EXPECT_EQ(c.SelectedText().toStdString(), k.text) << k.anchor << "," << k.caret;
        EXPECT_LE(c.SelMin(), c.SelMax());
        EXPECT_LE(c.SelMax(), c.TextLength());
    }
    c.SetSel(0, 2);
    EXPECT_TRUE(c.SelectedHtml().contains("ab"));
    // Loading or clearing starts without a selection.
    c.LoadBytes("{\\rtf1 neu}");
    EXPECT_EQ(c.SelMin(), 0);
    EXPECT_EQ(c.SelMax(), 0);
}

TEST(RichEditSelection, CaretMoves) {
    plat::TRichEditControl c;
    c.LoadBytes("{\\rtf1\\fs24 eins zwei\\par drei}");  // positions: "eins zwei" 0-8, end 9, "drei" 10-13
    c.SetClientSize(400, 200);
    struct Case { int from; Move move; int to; };
    // A word move to the right lands behind the space, at 5. Down from 1 keeps the column and
    // reaches 11, one behind the start of "drei". With only two lines PageDown ends there too, and
    // at 14 there is nothing further right.
    const Case cases[] = {
        {0, Move::Right, 1},    {0, Move::Left, 0},     {0, Move::WordRight, 5}, {7, Move::WordLeft, 5},
        {2, Move::LineEnd, 9},  {7, Move::LineStart, 0}, {3, Move::End, 14},     {12, Move::Start, 0},
        {1, Move::LineDown, 11}, {11, Move::LineUp, 1},  {1, Move::PageDown, 11}, {14, Move::Right, 14},
    };
    for (const Case& k : cases) {
        c.SetSel(k.from, k.from);
        EXPECT_EQ(c.MovedCaret(k.move), k.to) << k.from << " move " << int(k.move);
    }
    c.SetSel(0, 0);
    // Position 6 is inside "zwei", not at its start, so the word has to grow to both sides.
    c.SelectWord(6);
    EXPECT_EQ(c.SelectedText(), "zwei");
}

TEST(RichEditSelection, ScrollCaretBringsItsLineIntoView) {
    plat::TRichEditControl c;
    std::string rtf = "{\\rtf1\\fs24 ";
    for (int i = 0; i < 30; ++i) rtf += "Zeile" + std::to_string(i) + "\\par ";
    c.LoadBytes(rtf + "}");
    c.SetClientSize(200, 100);
    const int line20 = c.LineIndex(20);
    c.SetSel(line20, line20);
    // The result tells whether the view had to move, which is why the second call, with the caret
    // unchanged, expects false.
    EXPECT_TRUE(c.ScrollCaret());
    EXPECT_GT(c.FirstVisibleLine(), 0);
    EXPECT_LE(c.FirstVisibleLine(), 20);
    EXPECT_FALSE(c.ScrollCaret());  // already in view
    c.SetSel(0, 0);
    EXPECT_TRUE(c.ScrollCaret());
    EXPECT_EQ(c.FirstVisibleLine(), 0);
}

TEST(RichEditSelection, SelectionAndCaretAreDrawnOnlyWhenAsked) {
    plat::TRichEditControl c;
    c.LoadBytes("{\\rtf1\\fs24 Wort Wort}");
    c.SetClientSize(300, 40);
    const QColor highlight = plat::ToQColor(plat::GetSysColor(plat::COLOR_HIGHLIGHT));
    auto render = [&](bool withSelection) {
        QImage img(300, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        c.FormatRange(&p, QRect(0, 0, 300, 80), 0, true, withSelection);
        return img;
    };
    c.SetSel(0, 4);
    const QImage shown = render(true);
    // The left edge of the second word. The selection ends at 4, before the space, so the width of
    // that space keeps rounding at the edge from upsetting the zero count on the right.
    const int split = PointAt(c, 5).x() - 1;
    EXPECT_GT(CountColour(shown.copy(0, 0, split, 40), highlight), 20);
    EXPECT_EQ(CountColour(shown.copy(split, 0, 300 - split, 40), highlight), 0);
    EXPECT_EQ(CountColour(render(false), highlight), 0);
    // An empty selection shows the caret: a dark column after the last letter.
    c.SetSel(9, 9);
    // Takes back the pixel PointAt adds, to hit the caret's own column.
    const QPoint end = PointAt(c, 9) - QPoint(1, 0);
    EXPECT_LT(render(true).pixelColor(end).lightness(), 80);
    EXPECT_EQ(render(false).pixelColor(end), QColor(Qt::white));
}

TEST(RichEditSelection, WindowSelectsByDragKeysAndCopies) {
    plat::TRichEditControl c;
    c.LoadBytes("{\\rtf1\\fs24 eins zwei drei}");
    plat::TRichEditWidget w(c);
    w.resize(300, 60);
    // A drag from the start of "zwei" to its end.
    w.ControlButtonDown(PointAt(c, 5), false);
    EXPECT_TRUE(w.Selecting());
    w.ControlMouseMove(PointAt(c, 7));
    w.ControlMouseMove(PointAt(c, 9));
    w.ControlButtonUp();
    EXPECT_FALSE(w.Selecting());
    EXPECT_EQ(c.SelectedText(), "zwei");
    // Emptied first, so that the text found afterwards can only come from this copy.
    QGuiApplication::clipboard()->clear();
    w.Copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "zwei");
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasHtml());
    // Shift and a click extend it; a click alone starts anew.
    w.ControlButtonDown(PointAt(c, 14), true);
    w.ControlButtonUp();
    EXPECT_EQ(c.SelectedText(), "zwei drei");
    // Leaves the caret at 1, where the key presses below begin: three steps take it to 4 and
    // select "ins".
    w.ControlButtonDown(PointAt(c, 1), false);
    w.ControlButtonUp();
    EXPECT_EQ(c.SelectedText(), "");
    // Keys: Shift+Right extends, Ctrl+A takes all, Ctrl+C copies.
    auto key = [&](int k, Qt::KeyboardModifiers m) {
        QKeyEvent press(QEvent::KeyPress, k, m);
        // sendEvent handles the key before it returns and does not take ownership, so the event
        // can live on the stack.
        QCoreApplication::sendEvent(&w, &press);
    };
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(c.SelectedText(), "ins");
    key(Qt::Key_Right, Qt::NoModifier);  // ends the selection at its right side
    // It stays at 4, not 5: with a selection present, a plain Right only collapses it.
    EXPECT_EQ(c.SelCaret(), 4);
    EXPECT_EQ(c.SelectedText(), "");
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(c.SelectedText(), "eins zwei drei");
    QGuiApplication::clipboard()->clear();
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "eins zwei drei");
    // A double click selects the word.
    w.ControlDoubleClick(PointAt(c, 11));
    EXPECT_EQ(c.SelectedText(), "drei");
    // Nothing selected: copying leaves the clipboard alone.
    c.SetSel(3, 3);
    // The clipboard is deliberately not emptied here: the text of the earlier Ctrl+C must survive.
    w.Copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "eins zwei drei");
}

}  // namespace
