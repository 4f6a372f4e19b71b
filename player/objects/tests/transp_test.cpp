#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>

#include <memory>
#include <string>

#include "core/ObjectKind.h"
#include "DocTestSupport.h"
#include "gdi/Gdi.h"

namespace {

const QColor kPage(0, 160, 0);

std::string Lines(int n) {
    std::string rtf = "{\\rtf1\\fs24 ";
    for (int i = 0; i < n; ++i) rtf += "Zeile " + std::to_string(i) + "\\par ";
    return rtf + "Ende}";
}

std::unique_ptr<TTranspTextDocObject> Transp(const std::string& rtf, int32_t flags, TRect rect, int margin = 0) {
    auto* data = new TTextDocData();
    data->Flags = kDocExplicitMode | kDocRichText | flags;
    data->Text = rtf;
    data->Margin = int16_t(margin);
    return std::make_unique<TTranspTextDocObject>(nullptr, DocInfo(ObjectKind::TranspDocument, rect), data);
}

struct Page {
    QImage image{400, 300, QImage::Format_RGB32};
    Page() { image.fill(kPage); }
    void Paint(TTranspTextDocObject& o) {
        plat::TDC dc(image);
        TObjectDrawInfo info;
        info.Dc = &dc;
        info.UpdateRect = {0, 0, 400, 300};
        o.Paint(info);
    }
    // Pixels of the area that are not the page's own colour.
    int Ink(QRect area) const {
        int n = 0;
        area = area.intersected(image.rect());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) != kPage) ++n;
        return n;
    }
};

int LineHeight(TTranspTextDocObject& o) {
    auto& doc = o.RichChild->Control.Document();
    o.RichChild->Control.LineCount();
    return int(doc.documentLayout()->blockBoundingRect(doc.begin()).height());
}

class TranspTest : public ::testing::Test {
protected:
    RecordingHost host;
};

TEST_F(TranspTest, PageShowsBetweenTheLetters) {
    auto o = Transp("{\\rtf1\\fs24 Kurzer Text}", kDocVScroll, {50, 40, 250, 140});
    EXPECT_FALSE(o->ScrollBar.Visible);  // fits: no bar even with the flag
    Page page;
    page.Paint(*o);
    const QRect r(50, 40, 200, 100);
    const int ink = page.Ink(r);
    EXPECT_GT(ink, 20);
    EXPECT_LT(ink, r.width() * r.height() / 4);  // mostly page between the letters
    EXPECT_EQ(page.Ink(QRect(0, 0, 400, 40)), 0);
    EXPECT_EQ(page.Ink(QRect(0, 140, 400, 160)), 0);
    // Text is black, drawn onto the page without the document's background.
    EXPECT_EQ(o->GetData()->BackColor, plat::RGB(192, 192, 192));
    bool black = false;
    for (int y = r.top(); y < r.bottom(); ++y)
        for (int x = r.left(); x < r.right(); ++x)
            if (page.image.pixelColor(x, y) == QColor(0, 0, 0)) black = true;
    EXPECT_TRUE(black);
}

TEST_F(TranspTest, LongDocumentWithoutTheFlagHasNoBarAndIsCut) {
    auto o = Transp(Lines(40), 0, {50, 40, 250, 140});
    EXPECT_FALSE(o->ScrollBar.Visible);
    Page page;
    page.Paint(*o);
    EXPECT_GT(page.Ink(QRect(50, 40, 200, 100)), 0);
    EXPECT_EQ(page.Ink(QRect(0, 140, 400, 160)), 0);
}

TEST_F(TranspTest, PageDownMovesTheFirstLineAndTheThumb) {
    auto o = Transp(Lines(40), kDocVScroll, {50, 40, 250, 140});
    ASSERT_TRUE(o->ScrollBar.Visible);
    // The lines below the first page are counted between events.
    EXPECT_LT(o->LineCount, 41);
    for (int i = 0; i < 1000 && !o->RichChild->Control.AllLinesCounted(); ++i) QCoreApplication::processEvents();
    EXPECT_EQ(o->LineCount, 41);
    EXPECT_EQ(o->ScrollBar.Maximum, 40);
    const int barWidth = o->ScrollBar.GetBarRect().Width();
    EXPECT_GT(barWidth, 0);
    EXPECT_EQ(o->RichChild->Control.ClientRect().width(), 200 - barWidth);
    Page page;
    page.Paint(*o);
    EXPECT_GT(page.Ink(QRect(250 - barWidth, 40, barWidth, 100)), 0);  // the bar
    const TRect thumbBefore = o->ScrollBar.GetThumbRect();

    o->KeyDown(VK_NEXT, 1, 0);
    const int perPage = 100 / LineHeight(*o);
    EXPECT_EQ(o->FirstLine, perPage);
    EXPECT_EQ(o->ScrollBar.Position, o->FirstLine);
    EXPECT_EQ(o->RichChild->Control.FirstVisibleLine(), o->FirstLine);
    EXPECT_GT(o->ScrollBar.GetThumbRect().top, thumbBefore.top);

    // The first drawn line is now line perPage.
    Page after;
    after.Paint(*o);
    EXPECT_NE(after.image.copy(50, 40, 200 - barWidth, 100), page.image.copy(50, 40, 200 - barWidth, 100));

    // A position set by the host neither scrolls nor repaints.
    const int first = o->FirstLine;
    o->Scroll(SB_CODE_HOST, 0, o->ScrollBar);
    EXPECT_EQ(o->FirstLine, first);
    // Up one line, then the thumb dragged to a line.
    o->KeyDown(VK_UP, 1, 0);
    EXPECT_EQ(o->FirstLine, first - 1);  // the control moves one line per arrow step
    EXPECT_EQ(o->ScrollBar.Position, first - 1);
    o->ScrollBar.Position = 12;
    o->Scroll(SB_CODE_THUMB, 0, o->ScrollBar);
    EXPECT_EQ(o->FirstLine, 12);
}

TEST_F(TranspTest, MarginZeroDrawsThePartialLastLine) {
    // Measure a line, then make the object three and a half lines high.
    auto probe = Transp(Lines(20), 0, {0, 0, 200, 100});
    const int lh = LineHeight(*probe);
    ASSERT_GT(lh, 8);
    const int h = 3 * lh + lh / 2;
    const QRect band(50, 40 + 3 * lh + 2, 200, h - 3 * lh - 2);  // below the third line

    auto zero = Transp(Lines(20), 0, {50, 40, 250, 40 + h}, 0);
    Page a;
    a.Paint(*zero);
    EXPECT_GT(a.Ink(band), 0);                            // the fourth line, cut
    EXPECT_EQ(a.Ink(QRect(0, 40 + h, 400, 300)), 0);      // clipped at the edge

    auto margin = Transp(Lines(20), 0, {50, 40, 250, 40 + h}, 1);
    Page b;
    b.Paint(*margin);
    EXPECT_GT(b.Ink(QRect(50, 40, 200, 3 * lh)), 0);
    EXPECT_EQ(b.Ink(band), 0);  // only whole lines fit the rectangle
}

TEST_F(TranspTest, SetContentReloadsAndResets) {
    auto o = Transp(Lines(40), kDocVScroll, {50, 40, 250, 140});
    o->KeyDown(VK_NEXT, 1, 0);
    ASSERT_GT(o->FirstLine, 0);
    o->SetContent("{\\rtf1 kurz}");
    EXPECT_EQ(o->FirstLine, 0);
    EXPECT_EQ(o->ScrollBar.Position, 0);
    EXPECT_FALSE(o->ScrollBar.Visible);
    EXPECT_EQ(o->RichChild->Control.Text(), "kurz");

    // File-based: a missing file empties the text and drops the bar.
    auto* data = new TTextDocData();
    data->Flags = kDocFileBased | kDocVScroll;
    data->FileName = WriteDoc("lang.rtf", Lines(40));
    TTranspTextDocObject f(nullptr, DocInfo(ObjectKind::TranspDocument, {0, 0, 200, 100}), data);
    EXPECT_TRUE(f.ScrollBar.Visible);
    f.SetContent("");
    EXPECT_EQ(f.RichChild->Control.TextLength(), 0);
    EXPECT_FALSE(f.ScrollBar.Visible);
    Page page;
    page.Paint(f);
    EXPECT_EQ(page.Ink(page.image.rect()), 0);
}

TEST_F(TranspTest, HiddenObjectPaintsNothing) {
    auto o = Transp("{\\rtf1 Text}", 0, {0, 0, 200, 100});
    o->Visible = false;
    Page page;
    page.Paint(*o);
    EXPECT_EQ(page.Ink(page.image.rect()), 0);
}

// A paint of part of the page keeps the copy behind the text in step with the
// page: the copy is read where the object lies, not from the update's corner.
TEST_F(TranspTest, PartialPaintCopiesThePageUnderTheObject) {
    auto o = Transp(Lines(40), kDocVScroll, {100, 80, 300, 200});
    ASSERT_TRUE(o->ScrollBar.Visible);
    QImage image(400, 300, QImage::Format_RGB32);
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < 300; ++y) image.setPixelColor(x, y, QColor(x % 256, y % 256, 90));
    const QImage page = image.copy();
    for (const TRect update : {TRect{0, 0, 400, 300}, TRect{100, 80, 300, 200}, TRect{150, 120, 260, 190}}) {
        image = page.copy();
        plat::TDC dc(image);
        TObjectDrawInfo info;
        info.Dc = &dc;
        info.UpdateRect = update;
        o->Paint(info);
        ASSERT_TRUE(o->PageCopy);
        const TRect both = update.Intersect({100, 80, 300, 200});
        EXPECT_EQ(o->PageCopy->pixelColor(both.left - 100, both.top - 80), page.pixelColor(both.left, both.top))
            << update.left << "," << update.top;
    }
}

}  // namespace
