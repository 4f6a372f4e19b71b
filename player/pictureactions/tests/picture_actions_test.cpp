// Picture, print, clipboard and wallpaper codes on a fake book: settings kept
// per sender, the text and document print paths, slide windows without a
// picture, the wallpaper file, and texts on the clipboard.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "actions/tests/FakeHost.h"
#include "core/ActionCode.h"
#include "print/PrintDialog.h"
#include "TestEnv.h"
#include "actions/tests/ExternalTools.h"
#include "actions/ActionExecutor.h"
#include "actions/ObjectQueries.h"
#include "pictureactions/PictureActions.h"
#include "pictureactions/PictureActionsBook.h"
#include "print/PrintRun.h"
#include "core/PrintOutInfo.h"
#include "desktop/Wallpaper.h"
#include "controls/DialogSupport.h"
#include "fs/Drives.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "sys/Clipboard.h"
#include "sys/MessageBox.h"

namespace {

// An object that is its own picture query. The 40 x 30 size and the file name are what later tests
// look for on the clipboard and in the wallpaper folder.
struct PicObject : FakeObject, TPictureQuery {
    plat::TDib dib{40, 30, 24};
    std::string file = "D:\\BILDER\\HAUS.JPG";
    PicObject() { kind = 1; button = false; }
    const plat::TDib* Picture() override { return &dib; }
    std::string PictureFileName() override { return file; }
};

// A slide window in which no picture is chosen: the null picture is the case that leads to the
// message box.
struct SlideObject : FakeObject, TSlideWindowSource {
    SlideObject() { kind = 16; button = false; }
    std::unique_ptr<plat::TDib> GetCurrentDib() override { return nullptr; }
    std::string GetCurrentFileName() override { return {}; }
};

// The test sets the flags directly, so a document's kind and its answers can be combined freely.
// richPrints and links record what the codes asked for.
struct DocObject : FakeObject, TDocumentQuery {
    bool transparent = false, rich = false, fileBased = false;
    std::string path, text;
    int richPrints = 0;
    std::vector<std::string> links;
    explicit DocObject(int16_t k) { kind = k; button = false; }
    bool IsTransparent() const override { return transparent; }
    bool IsRichText() override { return rich; }
    bool ShowsFile() override { return fileBased; }
    std::string DataFileName() override { return path; }
    std::string FullFilePath() override { return path; }
    std::string StoredText() override { return text; }
    void PrintRichText() override { ++richPrints; }
    void RunLinkCommand(const std::string& c) override { links.push_back(c); }
};

struct TextObj : FakeObject, TTextQuery {
    std::string text;
    TextObj() { kind = 0; button = false; }
    std::string Text() override { return text; }
};

// A fake book whose objects are of the kinds above.
struct Book : FakeHost {
    // The map owns the objects. References from Add stay valid until the same id is added again,
    // since only the pointers are stored in the map.
    std::map<int32_t, std::unique_ptr<FakeObject>> kinds;
    TActionObject* FindObject(int32_t id) override {
        auto it = kinds.find(id);
        return it == kinds.end() ? nullptr : it->second.get();
    }
    template <class T>
    T& Add(int32_t id, std::unique_ptr<T> o) {
        // Taken before the move, which empties o; the object itself stays where it is in memory.
        T& r = *o;
        kinds[id] = std::move(o);
        return r;
    }
    // Leaves the path untouched, so an action's file name reaches the codes as the test wrote it.
    void ResolveMediaPath(std::string&, int16_t, const std::string&) override {}
    QImage HostImage() const override {
        QImage page(64, 48, QImage::Format_RGB32);
        page.fill(Qt::yellow);
        return page;
    }
};

// Sets only the code, target and sender; Flags, Param and the texts keep their defaults until a
// test fills them.
TActionStruct Act(int16_t code, int32_t target, int32_t sender) {
    TActionStruct a;
    a.Code = code;
    a.TargetId = target;
    a.SourceId = sender;
    return a;
}

struct PictureCodes : ::testing::Test {
    std::string pdf;
    void SetUp() override {
        RegisterPictureActions();
        // The settings outlive a single test, so without this a margin typed in one test would
        // show up in the dialog of the next.
        ResetPrintPaths();
        const auto dir = testenv::Root() / "pictures";
        std::filesystem::create_directories(dir);
        pdf = (dir / "out.pdf").string();
        // With the old output gone, a PDF found later was printed by the running test.
        std::filesystem::remove(pdf);
        plat::SetPrintOutputFile(pdf);
    }
    void TearDown() override { plat::SetPrintOutputFile(""); }
};

QString Edit(QDialog& d, int id) { return FindControl<QLineEdit>(&d, id)->text(); }

// Each dialog run records the left margin it opens with, then types 12. Sender 101 starts with its
// action's 5, and its second run shows the 12 typed before, not 5 again. Sender 102 differs from
// the remembered one, so its action's 7 is taken. Printing the page uses a path of its own and
// starts at 0.
TEST_F(PictureCodes, SettingsFollowTheSender) {
    Book h;
    h.Add(5, std::make_unique<PicObject>());
    TActionStruct fromA = Act(ActionCode::PrintPicture, 5, 101), fromB = Act(ActionCode::PrintPicture, 5, 102);
    fromA.GetPrintOutInfo().MarginLeft = 5;
    fromB.GetPrintOutInfo().MarginLeft = 7;
    std::vector<std::string> seen;
    ScopedDialogDriver driver([&](QDialog& d) {
        seen.push_back(Edit(d, 1002).toStdString());
        FindControl<QLineEdit>(&d, IDC_PRINT_LEFT)->setText("12");
        FindControl<QPushButton>(&d, IDOK_CTL)->click();
        return d.result();
    });
    ExecuteAction(h, fromA, -1);
    ExecuteAction(h, fromA, -1);
    ExecuteAction(h, fromB, -1);
    // A menu entry: the book is the sender both times.
    TActionStruct menu = Act(ActionCode::PrintPage, 0, h.BookSenderId());
    ExecuteAction(h, menu, -1);
    EXPECT_EQ(seen, (std::vector<std::string>{"5.00", "12.00", "7.00", "0.00"}));
    ASSERT_EQ(driver.Runs(), 4);
    EXPECT_TRUE(std::filesystem::exists(pdf));
    // The 12 typed in the dialog of sender 102 replaced its 7, so the accepted dialog, not the
    // action, has the last word.
    EXPECT_EQ(PrintPathSettings(TPrintPath::PictureObject).MarginLeft, 12.0);
}

// Both runs have the same sender, so the second dialog opens with the 9 typed in the first instead
// of the action's own margin.
TEST_F(PictureCodes, MenuTwiceKeepsTheChoice) {
    Book h;
    // The empty file only provides a path in the test folder; the save below writes the real
    // bitmap over it.
    const auto pic = testenv::WriteFile("pictures/a.bmp", "");
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::green);
    img.save(QString::fromStdString(pic.string()), "BMP");
    const std::string picWin = plat::ToWindowsPath(pic);
    h.files.insert(picWin);
    TActionStruct menu = Act(ActionCode::PrintPictureFile, 0, h.BookSenderId());
    menu.Text1 = picWin;
    std::vector<std::string> seen;
    ScopedDialogDriver driver([&](QDialog& d) {
        seen.push_back(Edit(d, 1003).toStdString());
        FindControl<QLineEdit>(&d, IDC_PRINT_TOP)->setText("9");
        FindControl<QPushButton>(&d, IDOK_CTL)->click();
        return d.result();
    });
    ExecuteAction(h, menu, -1);
    ExecuteAction(h, menu, -1);
    EXPECT_EQ(seen, (std::vector<std::string>{"0.00", "9.00"}));
}

// Covers both ways of printing a document file: rich text goes straight to the service without a
// dialog, while plain text opens the short page setup and is cut at kPrintTextLimit.
TEST_F(PictureCodes, DocumentFilesRichWithoutSetupTextCut) {
    Book h;
    std::vector<std::string> rich;
    PictureActionServices().PrintRichTextFile = [&](TActionHost&, const std::string& p) { rich.push_back(p); };
    int runs = 0;
    bool shortForm = false;
    ScopedDialogDriver driver([&](QDialog& d) {
        ++runs;
        // A hidden picture group is how the test recognises the short form of the dialog.
        shortForm = FindControl(&d, IDC_PRINT_PIC_GROUP)->isHidden();
        FindControl<QPushButton>(&d, IDOK_CTL)->click();
        return d.result();
    });
    TActionStruct a = Act(ActionCode::PrintDocumentFile, 0, 1);
    // The mixed case shows that the ending is compared without regard to case.
    a.Text1 = "C:\\DOCS\\BRIEF.Rtf";
    ExecuteAction(h, a, -1);
    EXPECT_EQ(rich, (std::vector<std::string>{"C:\\DOCS\\BRIEF.Rtf"}));
    EXPECT_EQ(runs, 0);

    // 40000 bytes: the word ZULETZT ends at byte 32766, the rest is not printed.
    std::string text;
    // Stops while there is still room for the marker word and a line of up to 40 bytes. The lines
    // are at most 23 bytes long, so the text cannot run past the limit.
    for (int i = 0; text.size() + 7 + 40 <= kPrintTextLimit; ++i) text += "Zeile " + std::to_string(i) + " des Textes\r\n";
    // The dots fill the remaining gap, so that the 7 letters of the marker end exactly on the last
    // printed byte. The loop leaves a length from 32720 to 32742, which makes 39 to 17 dots.
    text += std::string(kPrintTextLimit - text.size() - 7, '.') + "ZULETZT";
    ASSERT_EQ(text.size(), kPrintTextLimit);
    // Begins at the first byte past the limit. ZULETZT in the output and this word missing
    // together pin the cut to the exact byte.
    text += "GEKAPPT\r\n";
    while (text.size() < 40000) text += "Weiter im Text\r\n";
    text += "ENDE";
    const auto file = testenv::WriteFile("pictures/lang.txt", text);
    a.Text1 = plat::ToWindowsPath(file);
    h.files.insert(a.Text1);
    ExecuteAction(h, a, -1);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(shortForm);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    ASSERT_TRUE(HaveTool("pdftotext")) << "installed by scripts/install-deps";
    const QString out = RunTool("pdftotext", {QString::fromStdString(pdf), "-"});
    EXPECT_TRUE(out.contains("Zeile 0 des Textes"));
    EXPECT_TRUE(out.contains("ZULETZT"));
    EXPECT_FALSE(out.contains("GEKAPPT"));
    EXPECT_FALSE(out.contains("Weiter im Text"));
    EXPECT_FALSE(out.contains("ENDE"));
}

// The driver would reject any dialog, and its run count stays at 0, so none of these prints goes
// through the page setup.
TEST_F(PictureCodes, DocumentObjects) {
    Book h;
    auto& inline8 = h.Add(8, std::make_unique<DocObject>(8));
    inline8.text = "Nur im Buch";
    auto& rich8 = h.Add(9, std::make_unique<DocObject>(8));
    rich8.rich = true;
    auto& transp = h.Add(15, std::make_unique<DocObject>(15));
    transp.transparent = true;
    ScopedDialogDriver driver([](QDialog&) { return int(QDialog::Rejected); });
    // A plain document that only has stored text prints nothing: no PDF and no dialog.
    ExecuteAction(h, Act(ActionCode::PrintDocument, 8, 1), -1);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(driver.Runs(), 0);
    ExecuteAction(h, Act(ActionCode::PrintDocument, 9, 1), -1);
    // This object's rich flag is false, so being transparent is enough to take the rich-text
    // route.
    ExecuteAction(h, Act(ActionCode::PrintDocument, 15, 1), -1);
    EXPECT_EQ(rich8.richPrints, 1);
    EXPECT_EQ(transp.richPrints, 1);
    // A plain document showing a file: printed line by line, no page setup.
    auto& file8 = h.Add(10, std::make_unique<DocObject>(8));
    // With rich still false, the file's own lines are printed and richPrints plays no part.
    file8.fileBased = true;
    file8.path = plat::ToWindowsPath(testenv::WriteFile("pictures/plain.txt", "Erste Zeile\nZweite Zeile\n"));
    h.files.insert(file8.path);
    ExecuteAction(h, Act(ActionCode::PrintDocument, 10, 1), -1);
    EXPECT_EQ(driver.Runs(), 0);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    ASSERT_TRUE(HaveTool("pdftotext")) << "installed by scripts/install-deps";
    EXPECT_TRUE(RunTool("pdftotext", {QString::fromStdString(pdf), "-"}).contains("Zweite Zeile"));
    // History commands on both document kinds.
    ExecuteAction(h, Act(ActionCode::DocumentForward, 15, 1), -1);
    ExecuteAction(h, Act(ActionCode::DocumentBack, 8, 1), -1);
    // The history commands reach the transparent document and also the plain one that could not be
    // printed above.
    EXPECT_EQ(transp.links, (std::vector<std::string>{"NAVIGATE=FORWARD"}));
    EXPECT_EQ(inline8.links, (std::vector<std::string>{"NAVIGATE=BACK"}));
}

// Six codes that need a picture meet a slide window without one, and each must answer with its own
// message box instead of doing nothing.
TEST_F(PictureCodes, SlideWindowWithoutPictureSays2156) {
    Book h;
    h.Add(16, std::make_unique<SlideObject>());
    plat::MessageBoxResponder boxes;
    for (int16_t code : {ActionCode::ShowPicture, ActionCode::PrintPicture, ActionCode::CopyPicture,
                         ActionCode::PictureWallpaper, ActionCode::SlideToClipboard, ActionCode::SlideWallpaper})
        ExecuteAction(h, Act(code, 16, 1), -1);
    ASSERT_EQ(boxes.Calls().size(), 6u);
    // The expected text is in single-byte form, with \xE4 for the umlaut, and not in UTF-8.
    EXPECT_EQ(boxes.Calls()[0].text, "W\xE4hlen Sie zuerst einen Eintrag aus!");
    // The browser commands leave a slide window alone.
    ExecuteAction(h, Act(ActionCode::HtmlStop, 16, 1), -1);
    EXPECT_EQ(boxes.Calls().size(), 6u);
    // No call at all was recorded on the object, neither by the six picture codes nor by the
    // browser command.
    EXPECT_TRUE(h.kinds[16]->calls.empty());
}

// The wallpaper folder lies on C:, so that drive is mapped to a test folder first.
// D:\BILDER\HAUS.JPG loses its folder and gets a new ending, which gives HAUS.bmp.
TEST_F(PictureCodes, WallpaperFromPictureObject) {
    Book h;
    const auto c = testenv::MakeDir("pictures/drive_c");
    plat::SetDriveRoot('C', c);
    auto& pic = h.Add(5, std::make_unique<PicObject>());
    // A size other than the default 40 x 30, so that the 16x8 found in the file proves this very
    // picture was written.
    pic.dib = plat::ImageToDib([] {
        QImage i(16, 8, QImage::Format_RGB32);
        i.fill(Qt::blue);
        return i;
    }());
    // Has to exist before the action runs, since it collects the wallpaper calls that are checked
    // below.
    plat::WallpaperRecorder rec;
    ExecuteAction(h, Act(ActionCode::PictureWallpaper, 5, 1), -1);
    const auto bmp = c / "QMV_Out" / "Wallpaper" / "HAUS.bmp";
    ASSERT_TRUE(std::filesystem::exists(bmp));
    ASSERT_EQ(rec.Calls().size(), 1u);
    EXPECT_EQ(rec.Calls()[0], bmp);
    ASSERT_TRUE(HaveTool("identify")) << "installed by scripts/install-deps";
    const QString id = RunTool("identify", {QString::fromStdString(bmp.string())});
    EXPECT_TRUE(id.contains("BMP") && id.contains("16x8")) << id.toStdString();
    plat::ClearDriveRoot('C');
}

// Runs the copy codes one after another on the same clipboard, so each check also shows whether
// the previous content was replaced or kept.
TEST_F(PictureCodes, TextsToTheClipboard) {
    Book h;
    const auto c = testenv::MakeDir("pictures/drive_c");
    plat::SetDriveRoot('C', c);
    auto& doc = h.Add(8, std::make_unique<DocObject>(8));
    doc.fileBased = true;
    doc.path = "C:\\TEXTE\\INFO.TXT";
    // Different from the path on purpose: for a document that shows a file, the path is copied and
    // not this text.
    doc.text = "Inhalt";
    auto& empty = h.Add(1, std::make_unique<TextObj>());
    auto& pic = h.Add(5, std::make_unique<PicObject>());
    (void)pic;
    ExecuteAction(h, Act(ActionCode::CopyText, 8, 1), -1);
    // The full path as this system names it.
    EXPECT_EQ(plat::ClipboardText(), (c / "TEXTE" / "INFO.TXT").string());
    // An empty text still counts as a text: it replaces the path copied before instead of leaving
    // it there.
    empty.text = "";
    ExecuteAction(h, Act(ActionCode::CopyText, 1, 1), -1);
    EXPECT_EQ(plat::ClipboardText(), "");
    // The literal is split because e is a hex digit and would otherwise be read as part of \xDF.
    empty.text = "Gr\xFC\xDF" "e";
    ExecuteAction(h, Act(ActionCode::CopyText, 1, 1), -1);
    EXPECT_EQ(plat::ClipboardText(), "Gr\xFC\xDF" "e");
    // A picture object is no text: the clipboard stays as it is.
    ExecuteAction(h, Act(ActionCode::CopyText, 5, 1), -1);
    EXPECT_EQ(plat::ClipboardText(), "Gr\xFC\xDF" "e");
    // The object that CopyText ignored does answer the picture code, with its 40 x 30 picture.
    ExecuteAction(h, Act(ActionCode::CopyPicture, 5, 1), -1);
    EXPECT_EQ(plat::ClipboardImage().size(), QSize(40, 30));
    // A path no drive maps stays in its own form.
    plat::ClearDriveRoot('C');
    ExecuteAction(h, Act(ActionCode::CopyText, 8, 1), -1);
    EXPECT_EQ(plat::ClipboardText(), "C:\\TEXTE\\INFO.TXT");
}

// Counts the openings, so the test can tell one overview from several or none.
struct OverviewObject : FakeObject, TSlideOverviewQuery {
    int opened = 0;
    OverviewObject() { kind = 13; button = false; }
    void OpenSlideOverview() override { ++opened; }
};

// The slide window with a picture. Its 8 x 6 size, full-screen answer and colour differ from those
// of the other objects, so a result can be traced back to it.
struct FullSlide : SlideObject, TSlideViewerQuery {
    std::unique_ptr<plat::TDib> GetCurrentDib() override { return std::make_unique<plat::TDib>(8, 6, 24); }
    std::string GetCurrentFileName() override { return "C:\\DIAS\\BILD1.PCX"; }
    bool ViewerFullScreen() override { return true; }
    plat::COLORREF ViewerColor() override { return 0x123456; }
};

// Each source has its own width: 40 for the picture object, 8 for the slide window and 12 for the
// file. A recorded width or clipboard size therefore tells which one was used.
TEST_F(PictureCodes, PictureWindowsOverviewsAndPictureFiles) {
    Book h;
    h.Add(5, std::make_unique<PicObject>());
    h.Add(16, std::make_unique<FullSlide>());
    auto& overview = h.Add(13, std::make_unique<OverviewObject>());
    struct Shown { int w; bool full; plat::COLORREF colour; };
    std::vector<Shown> shown;
    std::vector<std::string> containers;
    // Only the width is kept, because the picture is passed by reference and may be gone after the
    // call.
    PictureActionServices().ShowPicture = [&](TActionHost&, const plat::TDib& d, bool full, plat::COLORREF c) {
        shown.push_back({d.Width(), full, c});
    };
    PictureActionServices().OpenContainerOverview = [&](TActionHost&, const std::string& p) { containers.push_back(p); };
    TActionStruct a = Act(ActionCode::ShowPicture, 5, 1);
    // Set for both runs, but used only in the second: without the flag added below the colour
    // arrives as 0, with it as 0xFF00FF.
    a.Param = 0xFF00FF;
    ExecuteAction(h, a, -1);                   // window sized to the picture
    a.Flags |= 0x1000000;
    ExecuteAction(h, a, -1);                   // whole screen on Param's colour
    ExecuteAction(h, Act(ActionCode::ShowPicture, 16, 1), -1);      // the slide window's own viewer settings
    const auto file = testenv::Root() / "pictures" / "datei.bmp";
    QImage img(12, 9, QImage::Format_RGB32);
    img.fill(Qt::red);
    img.save(QString::fromStdString(file.string()), "BMP");
    const std::string fileWin = plat::ToWindowsPath(file);
    h.files.insert(fileWin);
    TActionStruct f = Act(ActionCode::ShowPictureFile, 0, 1);
    f.Text1 = fileWin;
    ExecuteAction(h, f, -1);
    // This path is not entered in h.files, unlike the bitmap before it.
    f.Text1 = "C:\\FEHLT.BMP";
    ExecuteAction(h, f, -1);                   // missing file: nothing
    // Five actions were run, but the one with the missing file must not reach the service, which
    // leaves four.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].w, 40);
    EXPECT_FALSE(shown[0].full);
    EXPECT_EQ(shown[0].colour, 0u);
    EXPECT_TRUE(shown[1].full);
    EXPECT_EQ(shown[1].colour, 0xFF00FFu);
    EXPECT_TRUE(shown[2].full);
    EXPECT_EQ(shown[2].colour, 0x123456u);
    EXPECT_EQ(shown[3].w, 12);
    // A picture file onto the clipboard.
    f = Act(ActionCode::CopyPictureFile, 0, 1);
    f.Text1 = fileWin;
    ExecuteAction(h, f, -1);
    EXPECT_EQ(plat::ClipboardImage().size(), QSize(12, 9));
    // Slide codes only for slide windows; overviews for kind 13 and container files.
    ExecuteAction(h, Act(ActionCode::SlideToClipboard, 5, 1), -1);
    // The slide code was sent to a picture object, so the 12 x 9 image from the file is still
    // there. The next call, to the slide window, replaces it with 8 x 6.
    EXPECT_EQ(plat::ClipboardImage().size(), QSize(12, 9));
    ExecuteAction(h, Act(ActionCode::SlideToClipboard, 16, 1), -1);
    EXPECT_EQ(plat::ClipboardImage().size(), QSize(8, 6));
    ExecuteAction(h, Act(ActionCode::OpenOverview, 13, 1), -1);
    ExecuteAction(h, Act(ActionCode::OpenOverview, 5, 1), -1);
    // Two overview codes were sent, but object 5 has no overview query, so only the one to object
    // 13 counts.
    EXPECT_EQ(overview.opened, 1);
    TActionStruct c = Act(ActionCode::OpenContainerOverview, 0, 1);
    c.Text1 = "C:\\DIAS\\URLAUB.CNT";
    ExecuteAction(h, c, -1);
    EXPECT_EQ(containers, (std::vector<std::string>{"C:\\DIAS\\URLAUB.CNT"}));
}

// Prints a real rich-text file through PrintRichFile, from the action code to the PDF.
TEST_F(PictureCodes, BookServicesPrintRichTextFiles) {
    // Puts the real services back in place of recorders that an earlier test in the same process
    // may have left in the slots.
    RegisterBookPictureActions();
    Book h;
    // Two paragraphs, both searched for below, so that a print stopping after the first would be
    // noticed.
    const auto rtf = testenv::WriteFile("pictures/brief.rtf", "{\\rtf1\\ansi Sehr geehrte Damen\\par Zweiter Absatz}");
    TActionStruct a = Act(ActionCode::PrintDocumentFile, 0, 1);
    a.Text1 = plat::ToWindowsPath(rtf);
    // Rejecting any dialog would cancel a print that needed one, so the PDF found below also shows
    // that no page setup stood in the way.
    ScopedDialogDriver driver([](QDialog&) { return int(QDialog::Rejected); });
    ExecuteAction(h, a, -1);
    EXPECT_EQ(driver.Runs(), 0);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    ASSERT_TRUE(HaveTool("pdftotext")) << "installed by scripts/install-deps";
    const QString out = RunTool("pdftotext", {QString::fromStdString(pdf), "-"});
    EXPECT_TRUE(out.contains("Sehr geehrte Damen") && out.contains("Zweiter Absatz")) << out.toStdString();
}

}  // namespace
