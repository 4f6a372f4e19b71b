// Print settings records (layout, copies, fonts) and the page-setup dialog
// driven through its controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QProcess>
#include <QValidator>
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "ByteFixture.h"
#include "TestEnv.h"
#include "print/PrintDialog.h"
#include "controls/DialogSupport.h"

namespace {

TEST(PrintSettings, RecordRoundTripAndFonts) {
    TBasePrintOutInfo a;
    a.PageTitle = "Abc";
    a.ShowTitle = true;
    a.MarginLeft = 12.5;
    a.TitleFontData.PointSize = 240;
    a.PictureFlags = 6;
    // The last of the 31 reserved bytes is set, so a record that drops or shortens them fails the
    // comparison.
    a.PrintReserved[30] = 7;
    std::string path;
    auto f = NewFile(&path);
    a.Write(*f);
    const std::string bytes = ReadBack(*f);
    // A record takes 256 bytes plus the letters of its page title, so "Abc" gives 259. The file
    // position stands at the end after writing and has to go back to 0 before reading.
    EXPECT_EQ(bytes.size(), 259u);
    f->Seek(0);
    TBasePrintOutInfo b;
    b.Read(*f);
    EXPECT_TRUE(b.SameSettings(a));
    EXPECT_EQ(b.PageTitle, "Abc");
    // Fonts rebuilt from the records: cell height PointSize / 10.
    EXPECT_NEAR(QFontMetricsF(*b.TitleFont).height(), 24.0, 1.0);
    EXPECT_NEAR(QFontMetricsF(*b.PageNumberFont).height(), 10.0, 1.0);
    // Copies are deep and rebuild their fonts.
    TBasePrintOutInfo c(b);
    EXPECT_TRUE(c.SameSettings(b));
    EXPECT_EQ(*c.TitleFont, *b.TitleFont);
    // Equal fonts in separate objects: if two records shared one, rebuilding the fonts of the copy
    // would change the original as well.
    EXPECT_NE(c.TitleFont.get(), b.TitleFont.get());
    c.PageTitle = "X";
    EXPECT_EQ(b.PageTitle, "Abc");
}

TEST(PrintSettings, NegativeShortsWidenWithSign) {
    TBasePrintOutInfo a;
    a.TitleAlign = -2;
    // The record keeps these fields as 16-bit numbers. FFFF is read back as a signed short and
    // becomes -1, not 65535, and -2 survives for the same reason.
    a.PictureFlags = 0xFFFF;
    std::string path;
    auto f = NewFile(&path);
    a.Write(*f);
    f->Seek(0);
    TBasePrintOutInfo b;
    b.Read(*f);
    EXPECT_EQ(b.TitleAlign, -2);
    EXPECT_EQ(b.PictureFlags, -1);
}

// A font record as stored: flags, the LOGFONT fields one by one, point size,
// colour, font type, smallest and largest size (82 bytes).
Bytes& FontRecord(Bytes& b, int32_t pointSize, uint32_t colour, const char* face) {
    // The height in the LOGFONT part is 0, so the font's size can only come from the point size
    // stored after it. The sizes checked later, 18 for 180 and 9 for 90, depend on that.
    b.i32(0x52103).i32(0).zeros(12).i32(400).zeros(8).fixed(face, 32);
    return b.i32(pointSize).i32(colour).i16(0x6000).i32(1).i32(36);
}

// Values no dialog stores, assembled from the record's table: flags other
// than 1, alignments outside 0..2, a high picture-flag bit, landscape 7.
TEST(PrintSettings, ReadsValuesNoDialogStores) {
    Bytes b;
    // The flags are 16 bits wide and any value but 0 means true. 0100 has a low byte of 0, so
    // reading just one byte would give false.
    b.i16(0x0100).i16(0xFFFF).str("Kopf").f64(1.5).f64(2.5).f64(3.5).f64(4.5);
    FontRecord(b, 180, 0x0000FF, "Arial");
    FontRecord(b, 90, 0x00FF00, "Courier New");
    b.i16(5).i16(-1).i16(0x8005).f64(12.5).f64(0.05).u8(7);
    for (int i = 0; i < 31; ++i) b.u8(uint8_t(i + 1));
    b.u8(0xAB);
    // All fields but the title take 254 bytes, and the title takes its four letters and two bytes
    // more, which makes 260. The extra AB byte stands for whatever follows in a file: reading must
    // stop at 260 and leave it alone.
    ASSERT_EQ(b.size(), 256u + 4 + 1);
    auto f = OpenBytes(b.str());
    TBasePrintOutInfo r;
    r.Read(*f);
    EXPECT_EQ(f->Position(), 260);
    EXPECT_TRUE(r.ShowPageNumber);
    EXPECT_TRUE(r.ShowTitle);
    EXPECT_EQ(r.PageTitle, "Kopf");
    EXPECT_EQ((std::vector<double>{r.MarginLeft, r.MarginTop, r.MarginRight, r.MarginBottom}),
              (std::vector<double>{1.5, 2.5, 3.5, 4.5}));
    EXPECT_EQ(r.PageNumberFontData.PointSize, 180);
    EXPECT_EQ(r.PageNumberFontData.Color, 0x0000FFu);
    EXPECT_EQ(std::string(r.TitleFontData.LogFont.lfFaceName), "Courier New");
    EXPECT_NEAR(QFontMetricsF(*r.PageNumberFont).height(), 18.0, 1.0);
    EXPECT_NEAR(QFontMetricsF(*r.TitleFont).height(), 9.0, 1.0);
    EXPECT_EQ(r.TitleAlign, 5);
    EXPECT_EQ(r.PageNumberAlign, -1);
    EXPECT_EQ(r.PictureFlags, int32_t(int16_t(0x8005)));
    EXPECT_DOUBLE_EQ(r.PictureWidth, 12.5);
    EXPECT_DOUBLE_EQ(r.PictureHeight, 0.05);
    // Only a value other than 0 is required here. The comparison of the written bytes below then
    // shows that the 7 itself is kept.
    EXPECT_NE(r.Landscape, 0);
    EXPECT_EQ(r.PrintReserved[0], 1);
    EXPECT_EQ(r.PrintReserved[30], 31);
    // Written back: the flags as 1, every other byte as read.
    auto g = NewFile(nullptr);
    r.Write(*g);
    std::string want = b.str().substr(0, 260);
    want[0] = 1, want[1] = 0, want[2] = 1, want[3] = 0;
    EXPECT_EQ(ReadBack(*g), want);
}

template <class T = QWidget>
T* C(QWidget* d, int id) {
    // A missing control is reported with its id, which the failure would not show otherwise. The
    // default type serves checks that need only a control's place or state.
    T* w = FindControl<T>(d, id);
    EXPECT_NE(w, nullptr) << id;
    return w;
}

TEST(PrintDialog, MinimumSizesAndOrientation) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    // A size of 0 and an empty field are treated alike: both are raised to 0.1 mm on OK, so the
    // picture never gets a width or height of nothing.
    for (const char* text : {"0", ""}) {
        TBasePrintOutInfo s;
        TBasePrintInfoDialog d(nullptr, s, nullptr, &printer);
        C<QRadioButton>(&d, IDC_PRINT_FIXED)->click();
        C<QLineEdit>(&d, IDC_PRINT_WIDTH)->setText(text);
        // The aspect box is cleared before the height is entered, so that the height is a value of
        // its own and not one worked out from the width.
        C<QCheckBox>(&d, IDC_PRINT_ASPECT)->setChecked(false);
        C<QLineEdit>(&d, IDC_PRINT_HEIGHT)->setText(text);
        C<QRadioButton>(&d, IDC_PRINT_LANDSCAPE)->setChecked(true);
        C<QLineEdit>(&d, IDC_PRINT_LEFT)->setText("25");
        C<QPushButton>(&d, IDOK_CTL)->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(s.PictureWidth, 0.1) << text;
        EXPECT_DOUBLE_EQ(s.PictureHeight, 0.1);
        EXPECT_EQ(s.PictureFlags & 3, 2);
        EXPECT_EQ(s.Landscape, 1);
        EXPECT_DOUBLE_EQ(s.MarginLeft, 25.0);
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    }
}

TEST(PrintDialog, ShortFormForText) {
    TBasePrintOutInfo s;
    // Bit 0x08 asks for the short form without the picture controls. It has to be still set after
    // OK, or the next dialog for the same text would show them again.
    s.PictureFlags |= 0x08;
    TBasePrintInfoDialog d(nullptr, s, nullptr, nullptr);
    TBasePrintOutInfo full;
    TBasePrintInfoDialog big(nullptr, full, nullptr, nullptr);
    // isHidden tells whether a control was hidden on purpose. The dialog is never shown here, so
    // isVisible would be false for all of them and prove nothing.
    for (int id : {IDC_PRINT_FILL, IDC_PRINT_FIXED, IDC_PRINT_ASPECT, IDC_PRINT_WIDTH, IDC_PRINT_HEIGHT, IDC_PRINT_PIC_LABEL, IDC_PRINT_PIC_GROUP}) EXPECT_TRUE(C(&d, id)->isHidden()) << id;
    const int groupTop = C(&d, IDC_PRINT_PIC_GROUP)->geometry().top();
    EXPECT_EQ(C(&d, IDOK_CTL)->geometry().top(), groupTop + 5);
    EXPECT_EQ(C(&d, IDCANCEL_CTL)->geometry().top(), groupTop + 5);
    EXPECT_EQ(C(&d, IDOK_CTL)->x(), C(&big, IDOK_CTL)->x());
    // In Qt a rectangle's bottom is its top plus height less 1, so the 1 gives the true lower
    // edge, and 10 pixels of space follow below the button.
    EXPECT_EQ(d.height(), C(&d, IDOK_CTL)->geometry().bottom() + 1 + 10);
    EXPECT_LT(d.height(), big.height());
    EXPECT_FALSE(C(&big, IDC_PRINT_PIC_GROUP)->isHidden());
    C<QPushButton>(&d, IDOK_CTL)->click();
    EXPECT_TRUE(s.PictureFlags & 0x08);
}

TEST(PrintDialog, AspectCouplingWithPicture) {
    plat::TDib pic(300, 200, 24);
    TBasePrintOutInfo s;
    s.PictureFlags = 0x02 | 0x04;
    TBasePrintInfoDialog d(nullptr, s, &pic, nullptr);
    // 300 / 200 = 1.5, so entering a width of 30 must set the height to 30 / 1.5 = 20. Both fields
    // are then written anew with two decimals.
    EXPECT_DOUBLE_EQ(d.AspectRatio(), 1.5);
    EXPECT_TRUE(C(&d, IDC_PRINT_HEIGHT)->isEnabled());
    C<QLineEdit>(&d, IDC_PRINT_WIDTH)->setText("30");
    EXPECT_EQ(C<QLineEdit>(&d, IDC_PRINT_WIDTH)->text(), "30.00");
    EXPECT_EQ(C<QLineEdit>(&d, IDC_PRINT_HEIGHT)->text(), "20.00");
    C<QPushButton>(&d, IDOK_CTL)->click();
    EXPECT_DOUBLE_EQ(s.PictureWidth, 30.0);
    EXPECT_DOUBLE_EQ(s.PictureHeight, 20.0);
}

TEST(PrintDialog, NoPictureDisablesHeightAndKeepsOddAlignment) {
    TBasePrintOutInfo s;
    s.PictureFlags = 0x02 | 0x04;
    s.TitleAlign = 5;
    s.MarginTop = 3.14159;
    TBasePrintInfoDialog d(nullptr, s, nullptr, nullptr);
    EXPECT_TRUE(C(&d, IDC_PRINT_WIDTH)->isEnabled());
    // With the aspect kept but no picture there is no ratio to follow, so only the width can be
    // entered.
    EXPECT_FALSE(C(&d, IDC_PRINT_HEIGHT)->isEnabled());
    EXPECT_EQ(C<QLineEdit>(&d, IDC_PRINT_TOP)->text(), "3.14");
    for (int id : {IDC_PRINT_TITLE_LEFT, IDC_PRINT_TITLE_CENTRE, IDC_PRINT_TITLE_RIGHT}) EXPECT_FALSE(C<QRadioButton>(&d, id)->isChecked());
    EXPECT_TRUE(C<QRadioButton>(&d, IDC_PRINT_NUMBER_CENTRE)->isChecked());
    C<QPushButton>(&d, IDOK_CTL)->click();
    // An alignment of 5 matches none of the three buttons, so none is checked, and OK must leave
    // the value as it was instead of choosing one.
    EXPECT_EQ(s.TitleAlign, 5);
    EXPECT_EQ(s.PageNumberAlign, 1);
}

TEST(PrintDialog, CancelLeavesSettings) {
    TBasePrintOutInfo s;
    TBasePrintInfoDialog d(nullptr, s, nullptr, nullptr);
    C<QLineEdit>(&d, IDC_PRINT_LEFT)->setText("40");
    C<QPushButton>(&d, IDCANCEL_CTL)->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_DOUBLE_EQ(s.MarginLeft, 0.0);
    // The number edits take digits and the point only.
    auto* e = C<QLineEdit>(&d, IDC_PRINT_LEFT);
    e->clear();
    // setText does not ask the validator, so the loop plays the keyboard: each character is added
    // only if the longer text is acceptable. "1a" is refused, "12", "12." and "12.5" pass, and the
    // final "x" is refused.
    for (QChar ch : QStringLiteral("1a2.5x")) {
        QString t = e->text() + ch;
        int pos = t.size();
        if (e->validator()->validate(t, pos) == QValidator::Acceptable) e->setText(t);
    }
    EXPECT_EQ(e->text(), "12.5");
}

// Switches the C library's numbers to German ("12,50"), as a German desktop
// does for every Qt program; the locale is built with localedef when the
// system has none. False when it cannot be had.
bool GermanNumbers() {
    // The system's own locale is tried first. Otherwise one is built in the test folder, and
    // LOCPATH has to be set before the second try, as the C library looks there for it.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return true;
    const std::string dir = (testenv::Root() / "locale").string();
    std::filesystem::create_directories(dir);
    QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", QString::fromStdString(dir + "/de_DE.UTF-8")});
    setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

// The number edits show and read numbers with a point whatever the locale:
// the point is the only separator their filter lets through.
TEST(PrintDialog, NumbersWithAPointInAGermanLocale) {
    // The name is copied into a string, because the text setlocale returns may be overwritten by
    // its next call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_TRUE(GermanNumbers()) << "localedef and the locales package (scripts/install-deps)";
    TBasePrintOutInfo s;
    s.MarginTop = 12.5;
    s.PictureWidth = 80.25;
    TBasePrintInfoDialog d(nullptr, s, nullptr, nullptr);
    EXPECT_EQ(C<QLineEdit>(&d, IDC_PRINT_TOP)->text(), "12.50");
    EXPECT_EQ(C<QLineEdit>(&d, IDC_PRINT_WIDTH)->text(), "80.25");
    C<QLineEdit>(&d, IDC_PRINT_LEFT)->setText("7.75");
    C<QRadioButton>(&d, IDC_PRINT_FIXED)->click();
    C<QCheckBox>(&d, IDC_PRINT_ASPECT)->setChecked(false);
    C<QLineEdit>(&d, IDC_PRINT_HEIGHT)->setText("33.5");
    // OK has to come before the old locale is restored, since this is where the fields are read.
    // Under German rules a plain C conversion would stop at the point and turn "33.5" into 33.
    C<QPushButton>(&d, IDOK_CTL)->click();
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_DOUBLE_EQ(s.MarginLeft, 7.75);
    EXPECT_DOUBLE_EQ(s.MarginTop, 12.5);
    EXPECT_DOUBLE_EQ(s.PictureWidth, 80.25);
    EXPECT_DOUBLE_EQ(s.PictureHeight, 33.5);
}

}  // namespace
