// The browser plugin itself, loaded by name as the player loads it: a local
// page's colour shows in the host window, a link leads on, back returns.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QUrl>
#include <QWidget>

#include "TestEnv.h"
#include "web/IExp.h"
#include "web/WebEnv.h"

namespace {

QRgb CentreColour(QWidget& w) {
    const QImage img = w.grab().toImage();
    return img.isNull() ? 0 : img.pixel(img.width() / 2, img.height() / 2) & 0xFFFFFF;
}

// Runs the event loop until the host shows the colour (the engine renders on its own clock).
bool ShowsColour(QWidget& w, QRgb colour) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (CentreColour(w) == colour) return true;
    }
    return false;
}

std::string Page(const std::string& name, const char* colour, const std::string& link) {
    const std::string body = "<html><body style='margin:0;background:" + std::string(colour) + "'>" +
                             (link.empty() ? "" : "<a href='" + link + "' style='display:block;width:100%;height:100vh'></a>") +
                             "</body></html>";
    return QUrl::fromLocalFile(QString::fromStdString(testenv::WriteFile("web/" + name, body).string())).toString().toStdString();
}

}  // namespace

TEST(IExpPlugin, RendersALocalPageAndFollowsHistory) {
#if defined(__SANITIZE_ADDRESS__)
    // Qt WebEngine itself frees with mismatched sizes and leaks at exit.
    GTEST_SKIP() << "Qt WebEngine is not clean under AddressSanitizer";
#endif
    const QString file = QString(QMV_BINARY_DIR) + "/bin/qmvrun/" + iexp::kLibraryFile;
    if (!QFile::exists(file)) GTEST_SKIP() << "plugin not built";
    plat::PrepareBrowserEnvironment();
    int argc = 1;
    char name[] = "iexp_plugin_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QLibrary lib(file);
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    auto add = reinterpret_cast<IExpAddEle>(lib.resolve("IEXP_AddEle"));
    auto create = reinterpret_cast<IExpCreate>(lib.resolve("IEXP_Create"));
    auto navigate = reinterpret_cast<IExpNavigate2>(lib.resolve("IEXP_Navigate2"));
    auto setRect = reinterpret_cast<IExpSetEleRect>(lib.resolve("IEXP_SetEleRect"));
    auto back = reinterpret_cast<IExpElementCall>(lib.resolve("IEXP_GoBack"));
    auto forward = reinterpret_cast<IExpElementCall>(lib.resolve("IEXP_GoForward"));
    auto largest = reinterpret_cast<IExpElementCall>(lib.resolve("IEXP_ViewFontsLargest"));
    auto del = reinterpret_cast<IExpElementCall>(lib.resolve("IEXP_DeleteEle"));
    ASSERT_TRUE(add && create && navigate && setRect && back && forward && largest && del);
    EXPECT_FALSE(lib.resolve("IEXP_NoSuchEntry"));

    const std::string second = Page("zwei.html", "#0000ff", "");
    const std::string first = Page("eins.html", "#00ff00", second);
    QWidget host;
    host.resize(200, 150);
    host.show();
    const int32_t id = add();
    const int32_t zero[4] = {};
    ASSERT_NE(create(id, 0x56000000, zero, &host, 4000), 0);
    const int32_t rect[4] = {0, 0, 200, 150};
    setRect(id, rect);
    EXPECT_EQ(back(id), 0);  // no history yet
    ASSERT_NE(navigate(id, first.c_str()), 0);
    ASSERT_TRUE(ShowsColour(host, 0x00ff00));
    ASSERT_NE(navigate(id, second.c_str()), 0);
    ASSERT_TRUE(ShowsColour(host, 0x0000ff));
    EXPECT_NE(back(id), 0);
    EXPECT_TRUE(ShowsColour(host, 0x00ff00));
    EXPECT_NE(forward(id), 0);
    EXPECT_TRUE(ShowsColour(host, 0x0000ff));
    EXPECT_NE(largest(id), 0);
    EXPECT_NE(del(id), 0);
    EXPECT_EQ(del(id), 0);
    EXPECT_EQ(largest(id), 0);
}
