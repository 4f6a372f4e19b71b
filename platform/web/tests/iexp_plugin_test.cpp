// The browser plugin itself, loaded by name as the player loads it: a local
// page's colour shows in the host window, a link leads on, back returns, and
// a missing page shows our German message; print writes the page into the
// caller's printer (here a PDF file), whole even when the element is deleted
// while it prints, and tells the caller when it has ended.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QPrinter>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <sys/resource.h>

#include "TestEnv.h"
#include "TimeFactor.h"
#include "web/IExp.h"
#include "web/WebEnv.h"

namespace {

QRgb ColourAt(QWidget& w, QPoint at) {
    const QImage img = w.grab().toImage();
    return img.isNull() ? 0 : img.pixel(at) & 0xFFFFFF;
}

// Runs the event loop until done() holds (the engine renders on its own clock),
// 30 s at most on an idle machine.
bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    const int deadline = testenv::Scaled(30000);
    while (t.elapsed() < deadline) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (done()) return true;
    }
    return false;
}

// Until the host shows the colour at its centre (or at the given point).
bool ShowsColour(QWidget& w, QRgb colour, QPoint at = {100, 75}) {
    return WaitFor([&] { return ColourAt(w, at) == colour; });
}

QString PageText(QWebEngineView& view) {
    QString text;
    bool got = false;
    view.page()->toPlainText([&](const QString& t) {
        text = t;
        got = true;
    });
    WaitFor([&] { return got; });
    return text;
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
    auto printTo = reinterpret_cast<IExpPrintTo>(lib.resolve("IEXP_PrintTo"));
    // Each print into a PDF printer of its own, at screen resolution (the pages
    // are what is judged; a fine raster takes minutes on a busy machine); done
    // counts the prints ended well.
    std::vector<std::unique_ptr<QPrinter>> printers;
    int done = 0;
    QString pdfFile;
    auto print = [&](int32_t element) {
        printers.push_back(std::make_unique<QPrinter>(QPrinter::ScreenResolution));
        printers.back()->setOutputFormat(QPrinter::PdfFormat);
        printers.back()->setOutputFileName(pdfFile);
        return printTo(element, printers.back().get(), [](void* c, int32_t ok, const char*) { *static_cast<int*>(c) += ok; }, &done);
    };
    auto del = reinterpret_cast<IExpElementCall>(lib.resolve("IEXP_DeleteEle"));
    ASSERT_TRUE(add && create && navigate && setRect && back && forward && largest && printTo && del);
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
    // A missing page shows our German message on our grey, and back leaves it.
    const std::string missing = QUrl(QString::fromStdString(second)).resolved(QUrl("fehlt.html")).toString().toStdString();
    ASSERT_NE(navigate(id, missing.c_str()), 0);
    EXPECT_TRUE(ShowsColour(host, 0xf0f0f0, {195, 145}));
    auto* view = host.findChild<QWebEngineView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(WaitFor([&] { return PageText(*view).startsWith("Die Seite wurde nicht gefunden."); }))
        << PageText(*view).toStdString();
    EXPECT_TRUE(PageText(*view).contains("fehlt.html"));
    EXPECT_NE(back(id), 0);
    EXPECT_TRUE(ShowsColour(host, 0x0000ff));
    EXPECT_NE(forward(id), 0);
    EXPECT_TRUE(WaitFor([&] { return PageText(*view).startsWith("Die Seite wurde nicht gefunden."); }));
    EXPECT_NE(largest(id), 0);
    EXPECT_NE(back(id), 0);
    EXPECT_TRUE(ShowsColour(host, 0x0000ff));
    const QString pdf = QString::fromStdString((testenv::MakeDir("web_print") / "seite.pdf").string());
    pdfFile = pdf;
    auto printing = reinterpret_cast<IExpElementCall>(lib.resolve("IEXP_Printing"));
    auto running = reinterpret_cast<IExpCount>(lib.resolve("IEXP_PrintsRunning"));
    ASSERT_TRUE(printing && running);
    EXPECT_EQ(printing(id), 0);
    EXPECT_NE(print(id), 0);
    // One print at a time; the player can ask whether it still runs.
    EXPECT_EQ(printing(id), 1);
    EXPECT_EQ(running(), 1);
    EXPECT_EQ(print(id), 0);
    // The element deleted while it prints: its view leaves the host at once
    // and lives on until the print is whole.
    EXPECT_NE(del(id), 0);
    EXPECT_EQ(host.findChild<QWebEngineView*>(), nullptr);
    EXPECT_EQ(printing(id), 0);
    EXPECT_EQ(running(), 1);
    EXPECT_TRUE(WaitFor([&] { return running() == 0; }));
    EXPECT_EQ(done, 1);
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF")) << bytes.size();
    EXPECT_GT(bytes.size(), 1000);
    EXPECT_EQ(del(id), 0);
    EXPECT_EQ(largest(id), 0);
    EXPECT_EQ(print(id), 0);

    // A print asked right after a navigation, before the engine reports the
    // load's start, prints the page navigated to, not the blank one before it.
    std::string lines;
    for (int i = 1; i <= 150; ++i) lines += "<p>Zeile " + std::to_string(i) + "</p>";
    const std::string tall = QUrl::fromLocalFile(QString::fromStdString(
        testenv::WriteFile("web/lang.html", "<html><body>" + lines + "</body></html>").string())).toString().toStdString();
    const QString pdf2 = QString::fromStdString((testenv::MakeDir("web_print2") / "lang.pdf").string());
    pdfFile = pdf2;
    const int32_t fresh = add();
    ASSERT_NE(create(fresh, 0x56000000, zero, &host, 4000), 0);
    setRect(fresh, rect);
    ASSERT_NE(navigate(fresh, tall.c_str()), 0);
    EXPECT_NE(print(fresh), 0);
    EXPECT_EQ(running(), 1);
    EXPECT_TRUE(WaitFor([&] { return running() == 0; })) << "the print of the page navigated to";
    EXPECT_EQ(done, 2);
    QFile out2(pdf2);
    ASSERT_TRUE(out2.open(QIODevice::ReadOnly));
    const QByteArray pdfBytes = out2.readAll();
    EXPECT_TRUE(pdfBytes.trimmed().endsWith("%%EOF")) << pdfBytes.size();
    const qsizetype pages = pdfBytes.count("/Type /Page\n") + pdfBytes.count("/Type /Page\r") +
                            pdfBytes.count("/Type /Page ") + pdfBytes.count("/Type /Page>");
    EXPECT_GE(pages, 3) << "pages of the 150 lines' print";

    // The same, stopped at once: the print still ends (whatever the engine had).
    auto stop = reinterpret_cast<IExpElementCall>(lib.resolve("IEXP_Stop"));
    ASSERT_TRUE(stop);
    ASSERT_NE(navigate(fresh, second.c_str()), 0);
    EXPECT_NE(print(fresh), 0);
    EXPECT_NE(stop(fresh), 0);
    EXPECT_TRUE(WaitFor([&] { return running() == 0; })) << "the print of a navigation stopped at once";
    EXPECT_EQ(done, 3);

    // Under a file-size limit the PDF file (made before, as the player stages
    // it) is printed by the print process beside the plugin, from the page's
    // address: whole, also when the element is deleted meanwhile; a page that
    // cannot be loaded again fails with that cause.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limited = before;
    limited.rlim_cur = 1ull << 30;
    if (before.rlim_max != RLIM_INFINITY && before.rlim_max < limited.rlim_cur) limited.rlim_cur = before.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString pdf3 = QString::fromStdString((testenv::MakeDir("web_print3") / "lang.pdf").string());
    testenv::WriteFile("web_print3/lang.pdf", "");
    pdfFile = pdf3;
    ASSERT_NE(navigate(fresh, tall.c_str()), 0);
    ASSERT_TRUE(ShowsColour(host, 0xffffff));
    EXPECT_NE(print(fresh), 0);
    EXPECT_NE(del(fresh), 0);
    EXPECT_TRUE(WaitFor([&] { return running() == 0; })) << "the print made apart";
    EXPECT_EQ(done, 4);
    QFile out3(pdf3);
    ASSERT_TRUE(out3.open(QIODevice::ReadOnly));
    const QByteArray apartBytes = out3.readAll();
    EXPECT_TRUE(apartBytes.trimmed().endsWith("%%EOF")) << apartBytes.size();
    EXPECT_EQ(apartBytes.count("/Type /Page\n") + apartBytes.count("/Type /Page\r") + apartBytes.count("/Type /Page ") +
                  apartBytes.count("/Type /Page>"),
              pages);

    const std::string gone = Page("weg.html", "#ff0000", "");
    const int32_t third = add();
    ASSERT_NE(create(third, 0x56000000, zero, &host, 4000), 0);
    setRect(third, rect);
    ASSERT_NE(navigate(third, gone.c_str()), 0);
    ASSERT_TRUE(ShowsColour(host, 0xff0000));
    ASSERT_TRUE(QFile::remove(QUrl(QString::fromStdString(gone)).toLocalFile()));
    std::string cause;
    printers.push_back(std::make_unique<QPrinter>(QPrinter::ScreenResolution));
    printers.back()->setOutputFormat(QPrinter::PdfFormat);
    printers.back()->setOutputFileName(pdf3);
    ASSERT_NE(printTo(third, printers.back().get(),
                      [](void* c, int32_t ok, const char* why) { *static_cast<std::string*>(c) = ok ? "ok" : why; }, &cause),
              0);
    EXPECT_TRUE(WaitFor([&] { return running() == 0; })) << "the print of a page gone";
    EXPECT_EQ(cause, "the page could not be loaded again to be printed");
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    EXPECT_NE(del(third), 0);
}
