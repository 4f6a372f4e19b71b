// Print-job layout on made-up printer measures, wrapping, page breaks, and
// whole jobs into PDF files checked with poppler's tools.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>

#include "TestEnv.h"
#include "actions/tests/ExternalTools.h"
#include "print/PrintOut.h"
#include "print/PrintRun.h"
#include "controls/DialogSupport.h"
#include "core/PlayerServices.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "sys/MessageBox.h"
#include "text/QtText.h"

namespace {

// Measures that give 1 device unit per point and a page of w x h points.
TPrintMetrics Points(double w, double h, double offsetMm = 0) {
    // A point is 0.013837 inch here, so the resolution comes to about 72.27 dots per inch and one
    // device unit is one point. The sheet is given in millimetres, so the size runs the other way:
    // 500 points are 500 x 0.013837 x 25.4, about 175.7 mm.
    TPrintMetrics m;
    m.DpiX = m.DpiY = 1.0 / 0.013837;
    // The offset is in device units, not millimetres. It uses 2.849 units per millimetre, the
    // factor behind the margin expected below, so 5 mm become 14.245 units.
    m.OffsetX = m.OffsetY = offsetMm * 2.849;
    m.WidthMm = w * 25.4 * 0.013837;
    m.HeightMm = h * 25.4 * 0.013837;
    return m;
}

// The jobs get only the bare pointer, so a test has to hold the returned owner for as long as its
// job is in use.
std::unique_ptr<plat::TDib> Pic(int w, int h) { return std::make_unique<plat::TDib>(w, h, 24); }

TEST(BmpPrintOut, MarginsAndPictureGeometry) {
    const auto pic = Pic(400, 300);
    TBmpPrintOut job("T", pic.get());
    job.Settings.MarginLeft = 20;
    job.SetPrintParams(Points(600, 800, 5));
    // The margin counts from the edge of the sheet, while drawing starts at the printer's offset,
    // so the offset comes off: 20 x 2.849 = 56.98, less 5 x 2.849 = 14.245, leaves 42.735.
    EXPECT_NEAR(job.MarginLeft, 42.735, 1e-9);

    struct Case { int pw, ph, flags; double wmm, hmm; QRect want; };
    // The page is 500 x 700 points. With 0x05 a 400 x 300 picture fills the width, 500 x 375, and
    // is centred at (700 - 375) / 2 = 162.5, rounded to 163. With 0x01 alone the shape is given up
    // and the whole page filled. With 0x02 the size is in millimetres: 200 x 100 would be about
    // 570 x 285 points, too wide, so it shrinks to 500 x 250, while 50 x 50 fits as 142 x 142,
    // centred at 179, 279.
    const Case cases[] = {
        {400, 300, 0x05, 0, 0, QRect(0, 163, 500, 375)},
        {300, 400, 0x05, 0, 0, QRect(0, 17, 500, 667)},
        {300, 400, 0x01, 0, 0, QRect(0, 0, 500, 700)},
        {300, 400, 0x02, 200, 100, QRect(0, 225, 500, 250)},
        {300, 400, 0x02, 50, 50, QRect(179, 279, 142, 142)},
    };
    for (const Case& c : cases) {
        const auto pic = Pic(c.pw, c.ph);
        TBmpPrintOut p("T", pic.get());
        p.Settings.PictureFlags = c.flags;
        p.Settings.PictureWidth = c.wmm;
        p.Settings.PictureHeight = c.hmm;
        p.SetPrintParams(Points(500, 700));
        EXPECT_DOUBLE_EQ(p.PrintableWidth, 500);
        EXPECT_EQ(p.PictureRect(), c.want) << c.pw << "x" << c.ph << " flags " << c.flags;
    }
}

TEST(BasePrintOut, TitleLeftOutWhenTooTall) {
    TBasePrintOut job("T");
    // PointSize counts tenths, so 120 gives a title about 12 points high. The font objects are
    // separate from the records, so RebuildFonts has to run before the new size has any effect on
    // the layout.
    job.Settings.TitleFontData.PointSize = 120;
    job.Settings.RebuildFonts();
    // Dividing by 2.849 undoes the conversion to device units, so this top margin is 10 points,
    // too low for the 12-point title. The 40 points set further down hold it. SetPrintParams has
    // to be called again after a margin changes, as it works out the layout.
    job.Settings.MarginTop = 10 / 2.849;
    job.SetPrintParams(Points(500, 700));
    QPointF at;
    EXPECT_FALSE(job.TitleOrigin(at));
    job.Settings.MarginTop = 40 / 2.849;
    job.SetPrintParams(Points(500, 700));
    ASSERT_TRUE(job.TitleOrigin(at));
    EXPECT_GT(at.y(), 0);
    EXPECT_EQ(job.PageNumberText(), "-1-");
}

// Every character 10 points wide, lines 14 points high.
struct FixedText : TTextPrintOut {
    using TTextPrintOut::TTextPrintOut;
    // Fixed measures take the fonts of the machine out of the layout, so the expected line breaks
    // can be counted by hand from the number of characters.
    double TextWidth(const std::string& s) const override { return 10.0 * double(s.size()); }
    double LineHeight() const override { return 14.0; }
};

TEST(TextPrintOut, WrapCases) {
    FixedText t("T", "");
    using V = std::vector<std::string>;
    struct Case { const char* text; double width; V lines; };
    // At width 55 "aaa bbb" needs 70 and breaks after each word; at 75 it fits, but "aaa bbb ccc"
    // with 110 does not. A word wider than the line is not split, and in this case the next word
    // stays on its line too. Spaces at a break are dropped and a tab becomes a space. A line of
    // blanks still counts as one empty line, whereas an empty text has no lines.
    const Case cases[] = {
        {"A\r\nB\r\n", 500, V{"A", "B"}},
        {"A\n\nB", 500, V{"A", "", "B"}},
        {"     ", 500, V{""}},
        {"", 500, V{}},
        {"aaa bbb ccc", 55, V{"aaa", "bbb", "ccc"}},
        {"aaa bbb ccc", 75, V{"aaa bbb", "ccc"}},
        {"aaaaaaaaaaaa bb", 75, V{"aaaaaaaaaaaa bb"}},
        {"ab\tcd", 500, V{"ab cd"}},
        {"aaa   bbb", 45, V{"aaa", "bbb"}},
    };
    for (const Case& c : cases) EXPECT_EQ(t.WrapText(c.text, c.width), c.lines) << c.text;
}

std::vector<std::vector<std::string>> PrintAll(TPrintJob& job, const TPrintMetrics& m) {
    // The tiny image only gives the painter something to draw on; the page size comes from the
    // measures passed in. Callers look at the job's PagesPrinted afterwards.
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter p(&image);
    // The order matters: the measures first, then BeginPrinting, then the pages counted from 1
    // until HasPage says no. The limit of 1000 ends the loop if a layout mistake makes HasPage
    // answer yes for ever.
    job.SetPrintParams(m);
    job.BeginPrinting();
    for (int page = 1; job.HasPage(page) && page < 1000; ++page) job.PrintPage(p, page);
    return {};
}

TEST(TextPrintOut, OnlyWholeLinesOnAPage) {
    std::string text;
    for (int i = 0; i < 120; ++i) text += "L" + std::to_string(i) + "\n";
    // Lines of 14 points: 700 points hold 50 whole lines, the 51st would
    // reach past the lower edge and starts the next page.
    struct Case { double height; size_t perPage; };
    // The heights sit on both sides of a limit: 51 lines need 51 x 14 = 714 points, so 713 still
    // holds 50 and 714 holds 51. A height of 10 is less than one line, yet each page must take
    // one, or the job would never get to its end.
    for (const Case c : {Case{700, 50}, Case{713, 50}, Case{714, 51}, Case{10, 1}}) {
        FixedText t("T", text);
        PrintAll(t, Points(500, c.height));
        ASSERT_FALSE(t.PagesPrinted.empty()) << c.height;
        EXPECT_EQ(t.PagesPrinted[0].size(), c.perPage) << c.height;
        EXPECT_EQ(t.PagesPrinted[0].front(), "L0") << c.height;
        ASSERT_GT(t.PagesPrinted.size(), 1u) << c.height;
        EXPECT_EQ(t.PagesPrinted[1].front(), "L" + std::to_string(c.perPage)) << c.height;
        EXPECT_EQ(t.PagesPrinted.back().back(), "L119") << c.height;
        size_t total = 0;
        for (const auto& page : t.PagesPrinted) total += page.size();
        EXPECT_EQ(total, 120u) << c.height;
        // The division rounds up, so a partly filled last page counts: with 50 lines a page (120 +
        // 49) / 50 = 3, and with one line a page 120.
        EXPECT_EQ(t.PagesPrinted.size(), (120 + c.perPage - 1) / c.perPage) << c.height;
    }
    // An empty text still prints one page (title and number only).
    FixedText e("T", "");
    PrintAll(e, Points(500, 700));
    EXPECT_EQ(e.PagesPrinted.size(), 1u);
    EXPECT_TRUE(e.PagesPrinted[0].empty());
}

TEST(TextPrintOut, EachJobKeepsItsOwnLines) {
    FixedText a("T", "eins\nzwei\n"), b("T", "drei\n");
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter p(&image);
    // Both jobs are laid out before either prints a page. If the lines were held in common, b's
    // layout would replace those of a before a is printed.
    for (TTextPrintOut* t : {&a, &b}) {
        t->SetPrintParams(Points(500, 700));
        t->BeginPrinting();
    }
    a.PrintPage(p, 1);
    b.PrintPage(p, 1);
    EXPECT_EQ(a.Lines, (std::vector<std::string>{"eins", "zwei"}));
    EXPECT_EQ(b.Lines, (std::vector<std::string>{"drei"}));
}

struct FixedFile : TQMVPrintOut {
    using TQMVPrintOut::TQMVPrintOut;
    double LineHeight() const override { return 14.0; }
};

TEST(QMVPrintOut, LinesDownToThePagesEdgeAndLongLines) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
    // The last line has no line feed and is far wider than the page. It must come out as one row
    // of 1500 characters, as this job does not wrap, unlike the plain text job. With it the file
    // has 101 lines: 53 on the first page and 48 on the second.
    text += std::string(1500, 'x');
    const auto path = testenv::WriteFile("print/lines.txt", text);
    FixedFile q("T", plat::ToWindowsPath(path));
    // 20 mm margins on a page of 814 points: top 56, usable height 700, bottom
    // y 756. Line n (from 1) stands n lines below the top margin: 53 lines
    // end at 56 + 54 x 14 = 812, within the page; a 54th would end at 826.
    q.SetPrintParams(Points(500, 814));
    EXPECT_EQ(q.TopY, 56);
    EXPECT_EQ(q.UsableHeight, 700);
    EXPECT_EQ(q.BottomY, 756);
    ASSERT_EQ(q.Pages.size(), 2u);
    EXPECT_EQ(q.Pages[0].size(), 53u);
    EXPECT_EQ(q.Pages[0][0], "Zeile 0");
    EXPECT_EQ(q.Pages[1][0], "Zeile 53");
    EXPECT_EQ(q.Pages[1].back().size(), 1500u);
    // No room for a line: one line a page; an empty file: one empty page; a missing file: nothing.
    q.BottomY = 10;
    // LayOut is called directly, because SetPrintParams would work out BottomY anew and undo the
    // value just set.
    q.LayOut();
    ASSERT_EQ(q.Pages.size(), 101u);
    EXPECT_EQ(q.Pages[1], std::vector<std::string>{"Zeile 1"});
    FixedFile empty("T", plat::ToWindowsPath(testenv::WriteFile("print/empty.txt", "")));
    empty.SetPrintParams(Points(500, 814));
    EXPECT_EQ(empty.Pages.size(), 1u);
    EXPECT_TRUE(empty.HasOutput());
    // An empty file and a missing one must stay distinct: the first has a page to print, the
    // second leaves HasOutput false, so there is nothing to print.
    FixedFile missing("T", "C:\\nonexistent\\x.txt");
    missing.SetPrintParams(Points(500, 814));
    EXPECT_FALSE(missing.HasOutput());
}

// ---- Whole jobs into PDF files ----

std::string PdfPath(const char* name) {
    const auto dir = testenv::Root() / "print";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

TEST(PrintToPdf, PictureJobEndToEnd) {
    ASSERT_TRUE(HaveTool("pdfinfo") && HaveTool("pdftotext") && HaveTool("pdftoppm")) << "installed by scripts/install-deps";
    const std::string pdf = PdfPath("bild.pdf");
    std::filesystem::remove(pdf);
    // Setting the output file sends the job to the PDF and skips the print dialog. The setting is
    // global to the program, so it is cleared again after the job, or later tests would print into
    // the same file.
    plat::SetPrintOutputFile(pdf);
    QImage red(400, 300, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    const plat::TDib dib = plat::ImageToDib(red);
    TBmpPrintOut job("Demo", &dib);
    job.Settings.MarginLeft = job.Settings.MarginRight = 20;
    job.Settings.MarginTop = job.Settings.MarginBottom = 20;
    job.Settings.ShowTitle = job.Settings.ShowPageNumber = true;
    job.Settings.PageTitle = "Bildtitel";
    job.Settings.Landscape = 1;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setPageOrientation(QPageLayout::Landscape);
    ASSERT_TRUE(PrintWithDialog(job, &printer, nullptr, "Demo"));
    plat::SetPrintOutputFile("");
    const QString info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+842 x 595"))) << info.toStdString();
    const QString text = RunTool("pdftotext", {QString::fromStdString(pdf), "-"});
    EXPECT_TRUE(text.contains("Bildtitel")) << text.toStdString();
    EXPECT_TRUE(text.contains("-1-")) << text.toStdString();
    // Rendered at 72 dpi: one pixel per PDF point; our points are 72.27 to the inch.
    RunTool("pdftoppm", {"-r", "72", "-png", "-singlefile", QString::fromStdString(pdf),
                     QString::fromStdString(PdfPath("bild"))});
    QImage page(QString::fromStdString(PdfPath("bild.png")));
    ASSERT_FALSE(page.isNull());
    // PictureRect counts from the corner inside the margins, while the rendered image shows the
    // whole sheet, so the margins are added before any pixel is looked up.
    const QRect r = job.PictureRect().translated(int(job.MarginLeft), int(job.MarginTop));
    const double k = 72.0 / 72.27;
    auto at = [&](double x, double y) { return page.pixelColor(int(x * k), int(y * k)); };
    // Each colour channel may be up to 7 off, which leaves room for small changes on the way
    // through the PDF and the renderer, yet still tells red from white.
    auto near = [](QColor c, QColor want) {
        return std::abs(c.red() - want.red()) < 8 && std::abs(c.green() - want.green()) < 8 &&
               std::abs(c.blue() - want.blue()) < 8;
    };
    // The probes stay 4 points inside the picture's edges and 6 points outside them, so that
    // rounding and blended edge pixels do not matter. Together they show that the picture is
    // neither shifted nor too large by more than a few points.
    EXPECT_TRUE(near(at(r.center().x(), r.center().y()), QColor(255, 0, 0)));
    EXPECT_TRUE(near(at(r.left() + 4, r.top() + 4), QColor(255, 0, 0)));
    EXPECT_TRUE(near(at(r.right() - 4, r.bottom() - 4), QColor(255, 0, 0)));
    EXPECT_TRUE(near(at(r.left() - 6, r.center().y()), QColor(255, 255, 255)));
    EXPECT_TRUE(near(at(r.center().x(), r.bottom() + 6), QColor(255, 255, 255)));
}

TEST(PrintToPdf, TextJobPagesAndFailures) {
    ASSERT_TRUE(HaveTool("pdfinfo") && HaveTool("pdftotext")) << "installed by scripts/install-deps";
    const std::string pdf = PdfPath("text.pdf");
    plat::SetPrintOutputFile(pdf);
    std::string text;
    for (int i = 0; i < 200; ++i) text += "Zeile Nummer " + std::to_string(i) + "\r\n";
    TTextPrintOut job("Demo", text);
    job.Settings.MarginTop = job.Settings.MarginBottom = 20;
    job.Settings.ShowPageNumber = true;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(PrintWithDialog(job, &printer, nullptr, "Demo"));
    const QString info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
    // The job's own record of its pages is compared with the page count pdfinfo reads from the
    // file, so a blank or lost page shows up without fixing a number that depends on the installed
    // fonts.
    const int pages = int(job.PagesPrinted.size());
    EXPECT_GT(pages, 1);
    EXPECT_TRUE(info.contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(pages)))) << info.toStdString();
    const QString out = RunTool("pdftotext", {QString::fromStdString(pdf), "-"});
    EXPECT_TRUE(out.contains("Zeile Nummer 0") && out.contains("Zeile Nummer 199"));
    EXPECT_TRUE(out.contains("-2-"));
    // An output file that cannot be written: the job fails and says which and why.
    plat::SetPrintOutputFile("/nonexistent-folder/x/out.pdf");
    // The responder takes the message boxes in place of the user and keeps their texts, so the
    // failing job does not wait for a click and its message can be compared.
    plat::MessageBoxResponder boxes;
    TTextPrintOut bad("Demo", "x");
    QPrinter p2(QPrinter::HighResolution);
    EXPECT_FALSE(PrintWithDialog(bad, &p2, nullptr, "Demo"));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text,
              "Das Dokument konnte nicht gedruckt werden.\n/nonexistent-folder/x/out.pdf\n"
              "Die Datei oder der Ordner existiert nicht.");
    plat::SetPrintOutputFile("");
}

TEST(PrintToPdf, FourHundredLinesAtTheDefaultMarginsAllPrinted) {
    ASSERT_TRUE(HaveTool("pdftotext")) << "installed by scripts/install-deps";
    const std::string pdf = PdfPath("vierhundert.pdf");
    std::filesystem::remove(pdf);
    plat::SetPrintOutputFile(pdf);
    std::string text;
    for (int i = 1; i <= 400; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
    TTextPrintOut job("Demo", text);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(PrintWithDialog(job, &printer, nullptr, "Demo"));
    plat::SetPrintOutputFile("");
    // pdftotext ends each page with a form feed, which would otherwise stick to the first line of
    // the next page. Splitting there too gives clean lines, and the list compares whole entries,
    // so "Zeile 1" is not found in "Zeile 10".
    const QStringList lines = RunTool("pdftotext", {QString::fromStdString(pdf), "-"}).split(QRegularExpression("[\\n\\f]"));
    for (int i = 1; i <= 400; ++i) EXPECT_TRUE(lines.contains(QString("Zeile %1").arg(i))) << i;
}

TEST(PrintDialog, OffersTheRangeOfEachJob) {
    // No output file may be set here, since ShowPrintDialog would then skip the dialog and the
    // driver would never run.
    plat::SetPrintOutputFile("");
    const auto pic = Pic(10, 10);
    TBmpPrintOut picture("T", pic.get());
    TTextPrintOut text("T", "x");
    TQMVPrintOut file("T", "C:\\nonexistent\\x.txt");
    TBasePrintOut base("T");
    struct Case {
        const char* name;
        TPrintJob* job;
        bool range;
        int min, max, from, to;
    } cases[] = {
        {"picture", &picture, false, 0, 0, 0, 0},
        {"text", &text, true, 1, 3, 1, 3},
        {"text file", &file, false, 0, 0, 0, 0},
        {"base", &base, false, 0, 0, 0, 0},
    };
    QPrinter printer(QPrinter::HighResolution);
    for (const Case& c : cases) {
        // A range chosen for an earlier job does not carry over.
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 2);
        // Both start as the opposite of what is expected, so the checks below fail if the driver's
        // function is never called.
        bool range = !c.range, choosable = !c.range;
        int min = -1, max = -1;
        ScopedDialogDriver driver([&](QDialog& d) {
            auto& dialog = static_cast<QPrintDialog&>(d);
            range = dialog.testOption(QAbstractPrintDialog::PrintPageRange);
            min = dialog.minPage();
            max = dialog.maxPage();
            // Qt's dialog sets its buttons up when shown, and enables the
            // server's "Seiten" when a printer is chosen.
            dialog.show();
            auto* pages = dialog.findChild<QWidget*>("pagesRadioButton");
            if (pages) pages->setEnabled(true);
            // Either of the two widgets may be the one present, depending on the form of Qt's
            // dialog, so one that is enabled is enough. In Qt isEnabled is also false while a
            // parent is disabled, so a range blocked at a higher level counts as not choosable.
            choosable = false;
            for (const char* name : {"printRange", "pagesRadioButton"})
                if (auto* b = dialog.findChild<QWidget*>(name)) choosable = choosable || b->isEnabled();
            dialog.hide();
            // The dialog is cancelled, so ShowPrintDialog returns false and nothing is printed.
            // What the printer holds afterwards was set by preparing the dialog and not by a
            // choice in it.
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(ShowPrintDialog(printer, nullptr, *c.job)) << c.name;
        EXPECT_EQ(driver.Runs(), 1) << c.name;
        EXPECT_EQ(range, c.range) << c.name;
        EXPECT_EQ(choosable, c.range) << c.name << ": a range to choose";
        if (c.range) {
            EXPECT_EQ(min, c.min) << c.name;
            EXPECT_EQ(max, c.max) << c.name;
        }
        EXPECT_EQ(printer.printRange(), QPrinter::AllPages) << c.name;
        EXPECT_EQ(printer.fromPage(), c.from) << c.name;
        EXPECT_EQ(printer.toPage(), c.to) << c.name;
    }
}

TEST(PrintToPdf, TheChosenRangeIsPrinted) {
    ASSERT_TRUE(HaveTool("pdfinfo") && HaveTool("pdftotext")) << "installed by scripts/install-deps";
    plat::SetPrintOutputFile("");
    std::string text;
    for (int i = 0; i < 200; ++i) text += "Zeile Nummer " + std::to_string(i) + "\r\n";
    struct Case {
        int from, to;
        bool printed;
        int pages;
    } cases[] = {{2, 3, true, 2}, {1, 1, true, 1}, {40, 40, false, 0}};
    for (const Case& c : cases) {
        const std::string pdf = PdfPath("bereich.pdf");
        std::filesystem::remove(pdf);
        TTextPrintOut job("Demo", text);
        job.Settings.MarginTop = job.Settings.MarginBottom = 20;
        job.Settings.ShowPageNumber = true;
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setPrintRange(QPrinter::PageRange);
        // RunPrintJob is called without the dialog, which would set the range back to all pages,
        // so the range is put on the printer by hand.
        printer.setFromTo(c.from, c.to);
        // The whole job laid out alone, for what each page holds.
        TTextPrintOut whole("Demo", text);
        // The reference job needs the same settings and printer measures, or its pages would break
        // at other lines and the comparison would mean nothing. Full page makes the printer count
        // from the edge of the sheet and not from its own margins.
        whole.Settings = job.Settings;
        printer.setFullPage(true);
        PrintAll(whole, MeasurePrinter(printer));
        // The loop below looks at pages 1 to 4, so the whole job must have at least four.
        ASSERT_GT(whole.PagesPrinted.size(), 3u);
        EXPECT_EQ(RunPrintJob(job, printer), c.printed) << c.from;
        if (!c.printed) {
            EXPECT_FALSE(std::filesystem::exists(pdf));
            continue;
        }
        const QString info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
        EXPECT_TRUE(info.contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(c.pages)))) << info.toStdString();
        const QString out = RunTool("pdftotext", {QString::fromStdString(pdf), "-"});
        for (int page = 1; page <= 4; ++page) {
            const bool inRange = page >= c.from && page <= c.to;
            const QString first = QString::fromStdString(whole.PagesPrinted[size_t(page - 1)].front());
            // The line feed makes this a match up to the end of the line, so a number such as 5 is
            // not found in 50. The page numbers keep their place in the whole job: the range 2 to
            // 3 prints "-2-" and "-3-", not "-1-" and "-2-".
            EXPECT_EQ(out.contains(first + "\n"), inRange) << c.from << " page " << page;
            EXPECT_EQ(out.contains(QString("-%1-").arg(page)), inRange) << c.from << " page " << page;
        }
    }
}

TEST(PrintToPdf, NoRoomForTheTextFileTakesOneLineAPage) {
    ASSERT_TRUE(HaveTool("pdfinfo") && HaveTool("pdftotext")) << "installed by scripts/install-deps";
    const std::string pdf = PdfPath("eng.pdf");
    std::filesystem::remove(pdf);
    plat::SetPrintOutputFile(pdf);
    const auto path = testenv::WriteFile("print/drei.txt", "Erste\r\nZweite\r\nDritte\r\n");
    TQMVPrintOut job("Demo", plat::ToWindowsPath(path));
    QPrinter printer(QPrinter::HighResolution);
    // 30 mm high: the two 20 mm margins leave no room.
    printer.setPageSize(QPageSize(QSizeF(100, 30), QPageSize::Millimeter));
    EXPECT_TRUE(PrintWithDialog(job, &printer, nullptr, "Demo"));
    plat::SetPrintOutputFile("");
    const QString info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.toStdString();
    const QStringList pages = RunTool("pdftotext", {QString::fromStdString(pdf), "-"}).split('\f');
    ASSERT_GE(pages.size(), 3);
    EXPECT_EQ(pages[0].trimmed(), "Erste");
    EXPECT_EQ(pages[2].trimmed(), "Dritte");
}

// Each file line is printed as it stands (carriage returns dropped), one
// line a row, on an A4 page; pdftotext reads the rows back.
TEST(PrintToPdf, TextFileLinesAsTheyStand) {
    ASSERT_TRUE(HaveTool("pdftotext")) << "installed by scripts/install-deps";
    struct Case { const char* name; std::string file; std::vector<QString> rows; };
    // The umlauts are stored as single Windows-1252 bytes, F6 for ö and DF for ß, and must come
    // back as the same letters. That literal is split before the "e", because a C++ hex escape
    // would take the letter as one more digit.
    const Case cases[] = {
        {"tab first", "\tTab\r\nZwei\r\n", {"Tab", "Zwei"}},
        {"tab inside", "A\tB\r\nC\r\n", {"A B", "C"}},
        {"no line feed at the end", "Eins\r\nZwei", {"Eins", "Zwei"}},
        {"empty line kept", "Eins\n\nDrei\n", {"Eins", "", "Drei"}},
        {"umlauts", "Gr\xF6\xDF" "e \xE4\xFC\r\n", {QString::fromUtf8("Größe äü")}},
    };
    for (const Case& c : cases) {
        const std::string pdf = PdfPath("zeilen.pdf");
        std::filesystem::remove(pdf);
        plat::SetPrintOutputFile(pdf);
        TQMVPrintOut job("Demo", plat::ToWindowsPath(testenv::WriteFile("print/zeilen.txt", c.file)));
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        EXPECT_TRUE(PrintWithDialog(job, &printer, nullptr, "Demo")) << c.name;
        plat::SetPrintOutputFile("");
        // The layout option keeps the rows as they stand on the page, with blanks for the margins.
        // Simplifying removes the indent and joins runs of blanks, so a tab at the front
        // disappears and one inside shows as a single space. Blank rows are dropped at both ends
        // only, so the empty line between "Eins" and "Drei" still counts.
        QStringList rows = RunTool("pdftotext", {"-layout", QString::fromStdString(pdf), "-"}).split('\n');
        for (QString& r : rows) r = r.simplified();
        while (!rows.isEmpty() && rows.front().isEmpty()) rows.pop_front();
        while (!rows.isEmpty() && (rows.back().isEmpty() || rows.back() == "\f")) rows.pop_back();
        EXPECT_EQ(rows, QStringList(c.rows.begin(), c.rows.end())) << c.name;
    }
}

TEST(PrintToPdf, NoPrintableAreaIsAFailure) {
    const std::string pdf = PdfPath("negativ.pdf");
    std::filesystem::remove(pdf);
    plat::SetPrintOutputFile(pdf);
    const auto pic = Pic(10, 10);
    TBmpPrintOut picture("Demo", pic.get());
    TTextPrintOut text("Demo", "Zeile");
    for (TBasePrintOut* job : std::initializer_list<TBasePrintOut*>{&picture, &text}) {
        // Top and bottom together take 400 mm of the 297 an A4 sheet has, so the printable height
        // is negative.
        job->Settings.MarginTop = job->Settings.MarginBottom = 200;  // more than an A4 page
        plat::MessageBoxResponder boxes;
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        EXPECT_FALSE(PrintWithDialog(*job, &printer, nullptr, "Demo"));
        ASSERT_EQ(boxes.Calls().size(), 1u);
        // The file did not cause this failure, so the message has no path and no system error
        // after it.
        EXPECT_EQ(boxes.Calls()[0].text, "Das Dokument konnte nicht gedruckt werden.");
    }
    plat::SetPrintOutputFile("");
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST(PrintToPdf, WithoutAPrinterTheDialogOffersAPdfFile) {
    ASSERT_TRUE(HaveTool("pdftotext")) << "installed by scripts/install-deps";
    plat::SetPrintOutputFile("");
    if (plat::PrinterAvailable()) GTEST_SKIP() << "a system printer is set up";
    const std::string pdf = PdfPath("ohne-drucker.pdf");
    std::filesystem::remove(pdf);
    plat::MessageBoxResponder boxes;
    bool offered = false;
    QString offeredName;
    // A null printer stands for the program's shared one, which may still hold a name from an
    // earlier job. Clearing it makes sure the name offered in the dialog comes from this request.
    plat::ThePrinter()->setOutputFileName("");
    ScopedDialogDriver driver([&](QDialog& d) {
        auto* dialog = qobject_cast<QPrintDialog*>(&d);
        // Any other dialog is cancelled, so the cast below cannot go wrong and the test does not
        // hang on an unexpected window.
        if (!dialog) return int(QDialog::Rejected);
        offered = dialog->printer()->outputFormat() == QPrinter::PdfFormat &&
                  dialog->testOption(QAbstractPrintDialog::PrintToFile);
        // The offered name has to be read before the test puts its own path in its place, as a
        // user would, and accepts.
        offeredName = dialog->printer()->outputFileName();
        dialog->printer()->setOutputFileName(QString::fromStdString(pdf));
        return int(QDialog::Accepted);
    });
    TTextPrintOut job("Demo", "Gedruckt ohne Drucker\n");
    EXPECT_TRUE(PrintWithDialog(job, nullptr, nullptr, "Demo"));
    EXPECT_EQ(driver.Runs(), 1);
    EXPECT_TRUE(offered);
    // Named after the whole title, never cut at the dot of its version number.
    EXPECT_EQ(QFileInfo(offeredName).fileName(), plat::FromCp1252(ApplicationTitle()) + ".pdf")
        << offeredName.toStdString();
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_TRUE(RunTool("pdftotext", {QString::fromStdString(pdf), "-"}).contains("Gedruckt ohne Drucker"));
}

}  // namespace
