// The PDF file offered for a printer without a file of its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QPrinter>
#include <filesystem>

#include "TestEnv.h"
#include "gdi/Gdi.h"

namespace {

// A current folder below home is kept; from one outside, the offer goes to the home folder.
TEST(OfferPdfFileName, WholeTitleInTheCurrentOrHomeFolder) {
    const QString home = QDir::homePath();
    const auto inside = testenv::MakeDir("home/arbeit");
    const auto outside = testenv::MakeDir("anderswo");
    const QString before = QDir::currentPath();
    struct Case { const char* title; std::filesystem::path cwd; QString want; };
    // The ".0" of a title is no extension and stays before ".pdf", a slash turns into an
    // underscore, and a blank title falls back to "print". Joining with "" only adds the closing
    // separator.
    const Case cases[] = {
        {"KAVEL F\xC3\x9CR WINDOWS V4.21", inside, QString::fromStdString((inside / "").string()) + "KAVEL FÜR WINDOWS V4.21.pdf"},
        {"Tiere 2.0", outside, home + "/Tiere 2.0.pdf"},
        {"Bilder/Texte", outside, home + "/Bilder_Texte.pdf"},
        {"  ", outside, home + "/print.pdf"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(c.cwd.string())));
        QPrinter printer;
        plat::OfferPdfFileName(printer, QString::fromUtf8(c.title));
        EXPECT_EQ(printer.outputFileName(), c.want) << c.title;
    }
    // A file already chosen stays.
    QPrinter chosen;
    // The name is set before the call, which must then leave it alone.
    chosen.setOutputFileName(home + "/gewaehlt.pdf");
    plat::OfferPdfFileName(chosen, "Titel");
    EXPECT_EQ(chosen.outputFileName(), home + "/gewaehlt.pdf");
    // The current folder belongs to the whole process, so later tests need the old one back.
    QDir::setCurrent(before);
}

}  // namespace
