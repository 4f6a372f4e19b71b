#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QThread>

#include "sys/ProgramStart.h"

namespace plat {
namespace {

// The address space in use now, in bytes.
unsigned long long AddressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Leaves 8 MiB of address space: no thread with a stack of the usual 8 MiB starts.
void LimitAddressSpaceToWhatIsUsed() {
    const rlim_t cap = AddressSpaceInUse() + (8ull << 20);
    const rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
}

// A fill large enough that Qt draws it in parts on its thread pool, and a smooth
// scaling; true when both drew.
bool DrawLargeGradientAndScaling(QImage& target, const QImage& source) {
    QPainter p(&target);
    QLinearGradient gradient(0, 0, 0, target.height());
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::white);
    p.fillRect(target.rect(), gradient);
    const bool filled = target.pixelColor(0, target.height() - 1) != QColor(Qt::black);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, target.width() - 24, target.height() - 24), source);
    p.end();
    return filled && target.pixelColor(500, 500) == QColor(Qt::red);
}

class DrawingThreads : public ::testing::Test {
protected:
    // A child of its own: no pool thread of the test process is counted there.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The threads of the pool started at start serve every later drawing: with no
// room left for another thread's stack, large fills and scalings still end.
TEST_F(DrawingThreads, DrawingAfterTheStartNeedsNoNewThread) {
    EXPECT_EXIT(
        {
            WatchThreadStarts("Test", StartLanguage::German);
            StartDrawingThreads();
            QImage target(1024, 1024, QImage::Format_RGB32);
            target.fill(Qt::black);
            QImage source(512, 512, QImage::Format_RGB32);
            source.fill(Qt::red);
            LimitAddressSpaceToWhatIsUsed();
            bool drawn = true;
            for (int i = 0; i < 3; ++i) drawn = DrawLargeGradientAndScaling(target, source) && drawn;
            std::_Exit(drawn ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A thread Qt cannot start ends the program with one line naming the cause and
// the limit, instead of leaving whoever waits for it waiting for ever.
TEST_F(DrawingThreads, ThreadThatCannotStartEndsTheProgramWithOneLine) {
    const struct {
        StartLanguage language;
        const char* line;
    } cases[] = {
        {StartLanguage::German,
         "Test: kann keinen Thread starten: [^;\n]+; der Adressraum ist auf [0-9]+ KiB begrenzt \\(ulimit -v\\)\n"},
        {StartLanguage::English,
         "Test: cannot start a thread: [^;\n]+; the address space is limited to [0-9]+ KiB \\(ulimit -v\\)\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                WatchThreadStarts("Test", c.language);
                LimitAddressSpaceToWhatIsUsed();
                QThread thread;
                thread.setStackSize(64u << 20);
                thread.start();
                thread.wait();
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(kExitNoThreads), c.line);
    }
}

}  // namespace
}  // namespace plat
