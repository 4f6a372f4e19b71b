/*
 * Prints one page to a PDF through a staged file, once under a file-size limit of 8192 bytes and
 * once with the limit as it was, and looks at what the folder holds after the commit. Begin comes
 * before the drawing and Commit after the painter has ended. The limit belongs to the whole
 * process, so it is put back before any result is checked.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRandomGenerator>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestEnv.h"
#include "sys/PrintFile.h"
#include "sys/ProgramStart.h"

namespace {

std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A job whose PDF (a page with a picture of noise) is far larger than 8 KiB.
void PrintNoise(QPrinter& printer) {
    QImage noise(300, 300, QImage::Format_RGB32);
    QRandomGenerator random(7);
    // The fixed seed gives the same picture in each run. Random pixels hardly compress, and 300 x
    // 300 of them at 4 bytes are 360000 bytes raw, far above the limit.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random.generate());
    QPainter painter(&printer);
    painter.drawImage(QRect(0, 0, 3000, 3000), noise);
    // Ending the painter finishes the PDF, so Commit finds it with its end written.
    painter.end();
}

// The print engine does not report its own write errors: a PDF cut by the
// file-size limit is found by its own structure, and the old file stays.
TEST(StagedPrintFile, APdfCutByTheFileSizeLimitKeepsTheOldFile) {
    // Without this the first write past the limit would end the test program by SIGXFSZ.
    plat::IgnoreFileSizeSignal();
    const std::filesystem::path folder = testenv::MakeDir("print_file");
    const std::filesystem::path pdf = folder / "druck.pdf";
    struct Case {
        rlim_t limit;  // 0: none
        bool whole;
    };
    for (const Case c : {Case{8192, false}, Case{0, true}}) {
        { std::ofstream(pdf, std::ios::trunc) << "alt"; }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        plat::StagedPrintFile file;
        ASSERT_TRUE(file.Begin(printer));
        rlimit before{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        if (c.limit) {
            // Only the soft limit goes down. The hard one stays, since a process without
            // privileges could not raise it again afterwards.
            const rlimit cut{c.limit, before.rlim_max};
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &cut), 0);
        }
        PrintNoise(printer);
        // Cleared here and read straight after Commit, so that the EFBIG below comes from Commit
        // and not from the drawing or from setrlimit.
        errno = 0;
        const bool committed = file.Commit();
        const int error = errno;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
        EXPECT_EQ(committed, c.whole) << c.limit;
        if (c.whole) {
            EXPECT_EQ(Read(pdf).substr(0, 5), "%PDF-");
            EXPECT_GT(std::filesystem::file_size(pdf), 8192u);
        } else {
            EXPECT_EQ(error, EFBIG);
            EXPECT_EQ(Read(pdf), "alt");
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "nothing beside it";
        EXPECT_EQ(printer.outputFileName().toStdString(), pdf.string());
    }
}

}  // namespace
