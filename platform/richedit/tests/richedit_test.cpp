/*
 * Drives a rich-text control from RTF or plain bytes through position, line, scrolling and
 * hit-testing calls, then through drawing and printing. Most tests load text, give the control a
 * client size and compare its answers with positions worked out by hand, with FindText or with a
 * second control. Drawing is checked by looking for painted pixels in a QImage. Printed output is
 * written to a PDF and read back with the external tools pdftotext, pdfinfo and pdftoppm, which
 * must be installed. The print target is set outside the control, so each printing test sets it
 * before making its printer and replaces it afterwards.
 */
#include <map>
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QPainter>
#include <QPrinter>
#include <QProcess>

#include <filesystem>
#include <string>

#include "testing/RunProgram.h"
#include "richedit/RichEdit.h"
#include "testing/TestEnv.h"

namespace {

// Gives n numbered paragraphs plus a last one, "Ende", that has no \par of its own, so the text
// has n + 1 lines as long as none wraps: ManyLines(30) gives 31.
std::string ManyLines(int n) {
    std::string rtf = "{\\rtf1\\fs24 ";
    for (int i = 0; i < n; ++i) rtf += "Zeile" + std::to_string(i) + "\\par ";
    return rtf + "Ende}";
}

// Counts the pixel rows in which at least one pixel differs from bg; the break makes a row count
// once however much is drawn in it. QRect's bottom() and right() are inclusive, hence the <=. The
// area must lie inside the image, because pixelColor outside it gives an invalid colour, which
// would count as ink.
int InkRows(const QImage& img, QRect area, QColor bg) {
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (img.pixelColor(x, y) != bg) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// The paragraph end takes one position like a character: a is 0, b 1, the separator 2, c 3 and d
// 4, so the length is 5. The end of a deleted range is exclusive: DeleteRange(1, 4) takes b, the
// separator and c, which joins the paragraphs to "ad". Searching ignores case.
TEST(RichEdit, PositionsCountCharactersParagraphsAndPictures) {
    plat::TRichEditControl c;
    c.LoadBytes("{\\rtf1 ab\\par cd}");
    EXPECT_EQ(c.TextLength(), 5);
    EXPECT_EQ(c.Text(), QString("ab") + QChar(QChar::ParagraphSeparator) + "cd");
    EXPECT_EQ(c.FindText("CD", 0), 3);
    EXPECT_EQ(c.FindText("cd", 4), -1);
    c.DeleteRange(1, 4);
    EXPECT_EQ(c.Text(), "ad");
    EXPECT_TRUE(c.Modified);
    c.DeleteRange(5, 1);  // inverted: nothing
    EXPECT_EQ(c.TextLength(), 2);
}

// A position cut to 16 bits would come out as 70000 - 65536 = 4464. The deletion removes the last
// x and the M, so "ARK" begins at 69999.
TEST(RichEdit, PositionsBeyondSixteenBits) {
    std::string text(70000, 'x');
    text += "MARK";
    plat::TRichEditControl c;
    c.LoadBytes(text);
    EXPECT_EQ(c.FindText("mark", 0), 70000);
    c.DeleteRange(69999, 70001);
    EXPECT_EQ(c.FindText("ARK", 0), 69999);
}

TEST(RichEdit, LinesAndScrolling) {
    plat::TRichEditControl c;
    c.LoadBytes(ManyLines(30));
    c.SetClientSize(200, 100);
    EXPECT_EQ(c.LineCount(), 31);
    EXPECT_EQ(c.LineIndex(1), c.FindText("Zeile1", 0));
    EXPECT_EQ(c.LineFromChar(c.FindText("Zeile2", 0) + 2), 2);
    // Lines count from 0, so 30 is the last of the 31 and 31 is already out of range.
    EXPECT_EQ(c.LineIndex(31), -1);
    // LineScroll tells whether the view moved: false at the top or bottom, true when a too large
    // request is cut short. The last line may become the first visible one, so scrolling by 1000
    // stops at 30.
    EXPECT_FALSE(c.LineScroll(-1));
    EXPECT_TRUE(c.LineScroll(1));
    EXPECT_EQ(c.FirstVisibleLine(), 1);
    // ScrollPage returns the lines moved, negative when going up, so a page down and a page up
    // must cancel out.
    const int page = c.ScrollPage(true);
    EXPECT_GT(page, 2);
    EXPECT_EQ(c.FirstVisibleLine(), 1 + page);
    EXPECT_EQ(c.ScrollPage(false), -page);
    EXPECT_TRUE(c.LineScroll(1000));
    EXPECT_EQ(c.FirstVisibleLine(), 30);
    EXPECT_FALSE(c.LineScroll(1));
}

// A long text with tables whose cells wrap: the lines counted as far as each
// request needs are the lines of the whole layout, in the same order.
TEST(RichEdit, LinesCountedAsNeededAreTheWholeLayoutsLines) {
    std::string rtf = "{\\rtf1\\fs24 ";
    for (int i = 0; i < 400; ++i) {
        // Puts a table of two rows in front of paragraphs 20, 60, 100 and so on up to 380, so that
        // table lines lie between ordinary wrapped ones throughout the text.
        if (i % 40 == 20)
            for (int r = 0; r < 2; ++r)
                rtf += "\\trowd\\cellx1500\\cellx3000\\intbl Zelle mit einem langen Text " + std::to_string(i) +
                       "\\cell kurz\\cell\\row ";
        rtf += "\\pard Absatz " + std::to_string(i) + " mit Text, der bei dieser Breite umbricht\\par ";
    }
    rtf += "}";
    plat::TRichEditControl whole, lazy;
    for (auto* c : {&whole, &lazy}) {
        c->LoadBytes(rtf);
        c->SetClientSize(160, 120);
    }
    // This makes whole count everything and serve as the reference. Calling LineCount on lazy here
    // would defeat the checks below that only part of it has been counted.
    const int lines = whole.LineCount();
    ASSERT_GT(lines, 800);
    // The first page shows without the rest being laid out.
    QImage page(160, 120, QImage::Format_RGB32);
    QPainter painter(&page);
    const int next = lazy.FormatRange(&painter, QRect(0, 0, 160, 120), 0, true);
    EXPECT_EQ(next, whole.FormatRange(nullptr, QRect(0, 0, 160, 120), 0, false));
    EXPECT_FALSE(lazy.AllLinesCounted());
    EXPECT_LT(lazy.CountedLines(), lines / 4);
    // Requests from the middle, then the rest counted a part at a time.
    const int middle = whole.LineIndex(lines / 2);
    EXPECT_EQ(lazy.LineFromChar(middle), lines / 2);
    EXPECT_TRUE(lazy.LineScroll(lines / 3));
    EXPECT_EQ(lazy.LineIndex(lazy.FirstVisibleLine()), whole.LineIndex(lines / 3));
    // The loop ends only when CountMoreLines returns true, so each call has to get further even
    // when given 0.
    while (!lazy.CountMoreLines(0)) {
    }
    ASSERT_EQ(lazy.CountedLines(), lines);
    for (int i = 0; i < lines; ++i) ASSERT_EQ(lazy.LineIndex(i), whole.LineIndex(i)) << "line " << i;
    EXPECT_DOUBLE_EQ(lazy.ContentHeight(), whole.ContentHeight());
    // Another width measures only what the request needs, and the control's own count starts again.
    lazy.LineScroll(-lazy.FirstVisibleLine());
    EXPECT_EQ(lazy.FormatRange(nullptr, QRect(0, 0, 300, 120), 0, false),
              whole.FormatRange(nullptr, QRect(0, 0, 300, 120), 0, false));
    // The formatting above used a width of 300, but the control's own lines still follow its
    // client width of 160, so the count must be the old one.
    EXPECT_EQ(lazy.LineCount(), lines);
}

TEST(RichEdit, CharFromPosFollowsScrollingAndMargins) {
    plat::TRichEditControl c;
    c.LoadBytes(ManyLines(10));
    c.SetClientSize(200, 100);
    EXPECT_EQ(c.CharFromPos({1, 2}), 0);
    c.LineScroll(2);
    EXPECT_EQ(c.CharFromPos({1, 2}), c.LineIndex(2));
    c.SetFormatRect(QRect(5, 5, 190, 90));
    EXPECT_EQ(c.CharFromPos({6, 7}), c.LineIndex(2));
}

TEST(RichEdit, CharFromPosGivesTheCharacterUnderThePoint) {
    plat::TRichEditControl c;
    c.LoadBytes("{\\rtf1\\fs24 WWWW}");
    c.SetClientSize(300, 50);
    // Called for the layout, not the result: lineAt below needs a block that has been laid out.
    c.LineCount();
    const QTextBlock b = c.Document().begin();
    const QTextLine line = b.layout()->lineAt(0);
    for (int i = 0; i < 4; ++i) {
        const double left = line.cursorToX(i), right = line.cursorToX(i + 1);
        EXPECT_EQ(c.CharFromPos({int(left) + 1, 5}), i);
        // One pixel inside the right edge must still give character i. Rounding to the nearest
        // cursor position would give i + 1 in the right half of each W.
        EXPECT_EQ(c.CharFromPos({int(right) - 1, 5}), i);
    }
}

TEST(RichEdit, FormatRangeDrawsWholeLinesInsideTheRectangle) {
    plat::TRichEditControl c;
    c.LoadBytes(ManyLines(20));
    c.SetClientSize(180, 50);
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // The width equals the client width, so the lines drawn break where LineIndex says they do.
    // The rectangle covers rows 20 to 69, which is why the blank areas checked below end at row 19
    // and start at row 70.
    const QRect rect(10, 20, 180, 50);
    const int next = c.FormatRange(&p, rect, c.LineIndex(3), true);
    p.end();
    // The first line drawn is line 3; it stops before a line that would not fit.
    const int lineH = int(c.Document().documentLayout()->blockBoundingRect(c.Document().begin()).height());
    ASSERT_GT(lineH, 0);
    EXPECT_EQ(next, c.LineIndex(3 + 50 / lineH));
    EXPECT_EQ(InkRows(img, QRect(0, 0, 200, 20), Qt::white), 0);
    EXPECT_EQ(InkRows(img, QRect(0, 70, 200, 130), Qt::white), 0);
    EXPECT_GT(InkRows(img, rect, Qt::white), 0);
    // Measuring only draws nothing and gives the same answer.
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QPainter q(&blank);
    EXPECT_EQ(c.FormatRange(&q, rect, c.LineIndex(3), false), next);
    q.end();
    EXPECT_EQ(InkRows(blank, blank.rect(), Qt::white), 0);
    // All of it fits.
    EXPECT_EQ(c.FormatRange(nullptr, QRect(0, 0, 180, 5000), 0, false), c.TextLength());
}

// Prints the control into a PDF through the default printer's PDF output.
void PrintInto(const std::string& pdf, plat::TRichEditControl& c) {
    plat::SetPrintOutputFile(pdf);
    auto printer = plat::MakeDefaultPrinter();
    ASSERT_TRUE(printer);
    ASSERT_TRUE(plat::PrintRichEdit(c, *printer, "Titel"));
    // Destroying the printer closes its output, so the PDF is complete before the caller reads it.
    printer.reset();
    plat::SetPrintOutputFile("");
}

// The "-" sends the extracted text to standard output. simplified() turns line and page breaks
// into single spaces, so callers can match words across them. A failed run is recorded, but the
// function still returns what it read.
QString PdfWords(const std::string& pdf) {
    QProcess text;
    text.start("pdftotext", {QString::fromStdString(pdf), "-"});
    EXPECT_TRUE(testenv::WaitFinished(text)) << "pdftotext";
    return QString::fromUtf8(text.readAllStandardOutput()).simplified();
}

TEST(RichEdit, PrintsToPdf) {
    const auto dir = testenv::MakeDir("print");
    const std::string pdf = (dir / "out.pdf").string();
    plat::TRichEditControl c;
    c.LoadBytes(ManyLines(150));
    PrintInto(pdf, c);

    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(pdf)});
    ASSERT_TRUE(testenv::WaitFinished(info)) << "pdfinfo";
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(infoText.contains(QRegularExpression("Pages:\\s+[3-9]"))) << infoText.toStdString();
    EXPECT_TRUE(infoText.contains("Titel"));

    const QString words = PdfWords(pdf);
    EXPECT_TRUE(words.startsWith("Zeile0 Zeile1 Zeile2")) << words.left(80).toStdString();
    EXPECT_TRUE(words.contains("Zeile149 Ende"));
    // Every line once: no line is lost or repeated at a page break.
    EXPECT_EQ(words.count("Zeile"), 150);

    // The first page's corner pixel is black.
    QProcess ppm;
    // Renders only the top left 4 by 4 pixels of page 1 at 1200 dpi, where a pixel is 1/1200 inch.
    // The mark must darken pixel (0, 0) and leave (3, 3) light, so it has to be tiny. With
    // -singlefile the name gets no page number and the result is corner.png.
    ppm.start("pdftoppm", {"-r", "1200", "-x", "0", "-y", "0", "-W", "4", "-H", "4", "-f", "1", "-l", "1", "-png",
                           "-singlefile", QString::fromStdString(pdf), QString::fromStdString((dir / "corner").string())});
    ASSERT_TRUE(testenv::WaitFinished(ppm)) << "pdftoppm";
    QImage corner(QString::fromStdString((dir / "corner.png").string()));
    ASSERT_FALSE(corner.isNull());
    EXPECT_LT(corner.pixelColor(0, 0).lightness(), 60);
    EXPECT_GT(corner.pixelColor(3, 3).lightness(), 200);
}

// Paragraphs of mixed runs whose lines end right at page breaks: a paragraph
// that starts where a page's range ends is drawn on the next page only.
TEST(RichEdit, PrintedParagraphsStandOnOnePageEach) {
    const auto dir = testenv::MakeDir("print-mixed");
    const std::string pdf = (dir / "out.pdf").string();
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}\\f0\\fs20 ";
    for (int i = 1; i <= 600; ++i)
        rtf += "\\pard Absatz " + std::to_string(i) + " {\\b Seite Bild} {\\f1\\i Text}\\par\n";
    plat::TRichEditControl c;
    c.LoadBytes(rtf + "}");
    PrintInto(pdf, c);
    const QString words = PdfWords(pdf);
    // A paragraph drawn on both sides of a page break would raise the count to 601, and a lost one
    // would lower it to 599.
    EXPECT_EQ(words.count("Absatz"), 600);
    EXPECT_TRUE(words.contains("Absatz 600 Seite Bild Text"));
}

// Paragraphs longer than a page: each of their lines is printed on one page
// only, never also clipped at the foot of the page before or the head of the
// page after.
TEST(RichEdit, ParagraphsBrokenAcrossPagesPrintEachLineOnce) {
    const auto dir = testenv::MakeDir("print-long-paragraphs");
    const std::string pdf = (dir / "out.pdf").string();
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ";
    int word = 0;
    for (int p = 0; p < 6; ++p) {
        rtf += "\\pard ";
        // The number runs on across paragraphs, giving 6 * 900 = 5400 different words, w0x to
        // w5399x, so any repeated word in the PDF comes from printing it twice.
        for (int i = 0; i < 900; ++i) rtf += "w" + std::to_string(word++) + "x ";
        rtf += "\\par\n";
    }
    plat::TRichEditControl c;
    c.LoadBytes(rtf + "}");
    PrintInto(pdf, c);
    const QStringList words = PdfWords(pdf).split(' ');
    std::map<QString, int> seen;
    for (const QString& w : words) ++seen[w];
    int missing = 0, twice = 0;
    for (int i = 0; i < word; ++i) {
        // Looking up a word that is not in the map yields 0, which counts it as missing. Lost and
        // repeated words are totalled apart so that one cannot hide the other.
        const int n = seen[QString("w%1x").arg(i)];
        missing += n == 0;
        twice += n > 1;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(twice, 0);
}

TEST(RichEdit, EmptyTextPrintsOnePage) {
    const auto dir = testenv::MakeDir("print-empty");
    const std::string pdf = (dir / "empty.pdf").string();
    plat::SetPrintOutputFile(pdf);
    auto printer = plat::MakeDefaultPrinter();
    plat::TRichEditControl c;
    ASSERT_TRUE(plat::PrintRichEdit(c, *printer, "Leer"));
    printer.reset();
    plat::SetPrintOutputFile("");
    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(pdf)});
    ASSERT_TRUE(testenv::WaitFinished(info)) << "pdfinfo";
    // The line break after the 1 is part of the pattern, so 10 or more pages do not match.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\n")));
}

// The printer must be obtainable even for a target in a folder that does not exist; the failure
// shows as false from PrintRichEdit.
TEST(RichEdit, UnwritablePrintTargetFails) {
    plat::SetPrintOutputFile("/nonexistent-folder/x/out.pdf");
    auto printer = plat::MakeDefaultPrinter();
    plat::TRichEditControl c;
    c.LoadBytes("text");
    EXPECT_FALSE(plat::PrintRichEdit(c, *printer, "x"));
    plat::SetPrintOutputFile("");
}

}  // namespace
