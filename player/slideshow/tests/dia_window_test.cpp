// The slide window: listing, content texts, drawing from the pictures, the
// cache and thumbnail folders, the viewer, and the show operations.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>

#include "core/ObjectKind.h"
#include "DiaTestUtil.h"
#include "core/ModalHold.h"
#include "controls/DialogSupport.h"
#include "fs/Drives.h"
#include "fs/FileOps.h"
#include "fs/Path.h"
#include "sys/MessageBox.h"
#include "sys/StringTable.h"
#include "text/CaseMap.h"

namespace {

// Exercises the slide window's list, cell drawing, thumbnail cache, viewer, copying and show on
// files in test folders. DiaPage puts a window on a folder, CountingLoader tells how often a file
// was decoded, and ScopedDialogDriver answers dialogs in place of a user. The thumbnail cache and
// the thumbnail size are shared by all slide windows, so the fixture starts and ends the slide
// module around each test. The last tests write a small book, load it and find the window by its
// id, then drive it directly or through action codes.
class DiaWindow : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDiaStrings();
        InitSlideModule();
    }
    void TearDown() override { ExitSlideModule(); }

    // Cuts each path down to its file name and sorts the names, so a test doesn't depend on the
    // order in which the folder was read.
    std::vector<std::string> Items(TDiaWindowObject& o) {
        std::vector<std::string> names;
        for (const std::string& p : o.Model()->Items) names.push_back(p.substr(p.find_last_of('\\') + 1));
        std::sort(names.begin(), names.end());
        return names;
    }
    // Selection and current row are set apart from each other: NoUpdate moves the current row
    // without touching the selected ones. A caret of -1 leaves the current row as it is.
    void Select(TDiaWindowObject& o, std::vector<int> rows, int caret) {
        auto* sel = o.List()->selectionModel();
        sel->clearSelection();
        for (int r : rows) sel->select(o.Model()->index(r), QItemSelectionModel::Select);
        if (caret >= 0) sel->setCurrentIndex(o.Model()->index(caret), QItemSelectionModel::NoUpdate);
    }
};

TEST_F(DiaWindow, ListsPictureFilesByTheirPath) {
    const std::string folder = MakeFolder("dia_list");
    SavePicture(folder, "a.bmp", SolidImage(8, 8, Qt::red), "BMP");
    // The extension counts anywhere in the path, not just at its end: urlaub.jpg.txt is listed
    // because it contains .jpg, while urlaub.jpeg and notiz.txt are not.
    SaveBytes(folder, "urlaub.jpg.txt", "x");
    SaveBytes(folder, "urlaub.jpeg", "x");
    SaveBytes(folder, "notiz.txt", "x");
    SaveBytes(folder, "unter\\b.gif", "x");
    DiaPage withSubfolders(folder, 0xB);
    EXPECT_EQ(Items(*withSubfolders), (std::vector<std::string>{"a.bmp", "b.gif", "urlaub.jpg.txt"}));
    // 0xA is 0xB without bit 0x1, and without that bit the picture in the subfolder drops out of
    // the list.
    DiaPage alone(folder, 0xA);
    EXPECT_EQ(Items(*alone), (std::vector<std::string>{"a.bmp", "urlaub.jpg.txt"}));
    DiaPage empty("", 0xB);
    EXPECT_TRUE(empty->Model()->Items.empty());
    EXPECT_EQ(empty->List()->gridSize(), QSize(96, 96));
}

TEST_F(DiaWindow, ContentTextSetsTheFolders) {
    const std::string a = MakeFolder("dia_content_a"), b = MakeFolder("dia_content_b");
    SavePicture(a, "x.bmp", SolidImage(8, 8, Qt::red), "BMP");
    // The text before the bar is the picture folder, the text after it the thumbnail folder.
    // Without a bar the thumbnail folder keeps its old value "T"; a bar with nothing after it
    // clears the folder.
    struct Case {
        std::string text, thumbBefore, picture, thumb;
    } cases[] = {
        {a + "|" + b, "T", a, b},
        {a, "T", a, "T"},
        {a + "|", "T", a, ""},
    };
    for (const Case& c : cases) {
        DiaPage p("", 0xB, c.thumbBefore);
        p->SetContent(c.text);
        EXPECT_EQ(p->GetDiaData()->PictureFolder, c.picture) << c.text;
        EXPECT_EQ(p->GetDiaData()->ThumbFolder, c.thumb) << c.text;
        // The window started without a folder, so the one item shows that setting the content also
        // read the new folder.
        EXPECT_EQ(p->Model()->Items.size(), 1u) << c.text;
    }
}

TEST_F(DiaWindow, EachPictureIsDecodedOnceAcrossSlideWindows) {
    const std::string folder = MakeFolder("dia_cache");
    const std::string red = SavePicture(folder, "rot.jpg", SolidImage(64, 48, Qt::red), "JPG");
    const std::string green = SavePicture(folder, "gruen.bmp", SolidImage(40, 40, Qt::green), "BMP");
    CountingLoader loader;
    std::vector<std::string> cacheFiles;
    {
        DiaPage first(folder), second(folder);
        for (int i = 0; i < 2; ++i) {
            for (int row = 0; row < 2; ++row) {
                const QImage cell = first->DrawCell(row, false, false);
                const QColor c = Centre(cell);
                // The row order is not assumed, so the path tells which colour to expect. The
                // tolerance of 12 allows for the loss in JPG compression.
                const bool isRed = first->Model()->Items[size_t(row)] == red;
                EXPECT_NEAR(c.red(), isRed ? 255 : 0, 12);
                EXPECT_NEAR(c.green(), isRed ? 0 : 255, 12);
                second->DrawCell(row, true, true);
            }
        }
        // Two windows drawing twice make four drawings of each picture, yet the original is
        // decoded once, because both windows look it up in the same cache.
        EXPECT_EQ(loader.LoadsOf(red), 1);
        EXPECT_EQ(loader.LoadsOf(green), 1);
        ASSERT_EQ(HotSpots()->Count(), 2u);
        // Cache entries are keyed by the lower-case path, so a search has to convert the path
        // first.
        const THotSpot* spot = HotSpots()->Find(plat::ToLower1252(red));
        ASSERT_NE(spot, nullptr);
        EXPECT_TRUE(plat::IsFile(spot->BitmapFile));
        // The first of the four drawings makes the thumbnail, and it too is read back from its
        // file by later ones: 4 - 1 = 3 loads.
        EXPECT_EQ(loader.LoadsOf(spot->BitmapFile), 3);
        // The names are copied out because the entry must not be used once the module has ended.
        cacheFiles = {spot->BitmapFile, spot->TempFile};
        // A selected cell has its frame in the selection colour.
        const QImage selected = second->DrawCell(0, true, false);
        EXPECT_EQ(QColor(selected.pixel(2, 48)), QColor(255, 0, 0));
    }
    // Both windows are gone by now. Ending the module deletes the cache's files, and TearDown()
    // then calls the same function a second time.
    ExitSlideModule();
    for (const std::string& f : cacheFiles) EXPECT_FALSE(plat::IsFile(f)) << f;
}

// A cell looks the same when it is drawn first (its thumbnail just made) as on
// every later drawing from the cache, and the cache's bitmap file carries the
// lower-case name its entry keeps.
TEST_F(DiaWindow, FirstDrawingShowsTheCachedThumbnail) {
    const std::string folder = MakeFolder("dia_first_draw");
    // One-pixel stripes: shrinking blends them, picking pixels does not.
    QImage stripes(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) stripes.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 160));
    SavePicture(folder, "Streifen.bmp", stripes, "BMP");
    CountingLoader loader;
    DiaPage p(folder);
    const QImage first = p->DrawCell(0, false, false);
    const QImage again = p->DrawCell(0, false, false);
    EXPECT_EQ(first, again);
    ASSERT_EQ(HotSpots()->Count(), 1u);
    const THotSpot* spot = HotSpots()->Find(plat::ToLower1252(p->Model()->Items[0]));
    ASSERT_NE(spot, nullptr);
    // Only the second drawing reads the bitmap file; the first one shows the thumbnail it has just
    // made, and both images must still match pixel for pixel.
    EXPECT_EQ(loader.LoadsOf(spot->BitmapFile), 1);
    const std::string name = plat::ToNativePath(spot->BitmapFile).filename().string();
    EXPECT_TRUE(name.starts_with("zoq") && name.ends_with(".bmp")) << name;
    EXPECT_EQ(name, plat::ToLower1252(name));
}

// The thumbnail size is the one of the record read last: a window made
// before that read lays out, paints and frames its cells in that size too.
TEST_F(DiaWindow, OneThumbnailSizeRulesEverySlideWindow) {
    const std::string folder = MakeFolder("dia_sizes");
    for (const char* n : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) SavePicture(folder, n, SolidImage(8, 8, Qt::green), "BMP");
    CountingLoader loader;
    DiaThumbSize() = {96, 96};
    DiaPage first(folder, 0xA);
    DiaThumbSize() = {128, 64};
    DiaPage second(folder, 0xA);
    for (DiaPage* p : {&first, &second}) {
        // Row 3 is selected without becoming the current row, so the selection frame is the only
        // marking to look for.
        Select(**p, {3}, -1);
        p->page->show();
        (*p)->List()->show();
        // The list is laid out and painted from the event loop, so events run before the picture
        // of it is taken.
        QCoreApplication::processEvents();
        const QImage shot = (*p)->List()->grab().toImage();
        EXPECT_EQ((*p)->List()->gridSize(), QSize(128, 64));
        const QRect cell = (*p)->List()->visualRect((*p)->Model()->index(3));
        EXPECT_EQ(cell.size(), QSize(128, 64));
        // The selection frame, 2 pixels inside the cell, is all the red there is.
        QRect red;
        // The pictures are green, so each pure red pixel belongs to the frame. Uniting them gives
        // its outer bounds, which for a cell of 128 by 64 are 124 by 60.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (QColor(shot.pixel(x, y)) == QColor(255, 0, 0)) red |= QRect(x, y, 1, 1);
        EXPECT_EQ(red, cell.adjusted(2, 2, -2, -2));
    }
}

TEST_F(DiaWindow, PictureThatFailsStaysGreyWithoutFrame) {
    const std::string folder = MakeFolder("dia_broken");
    SaveBytes(folder, "kaputt.bmp", "not a picture");
    CountingLoader loader;
    DiaPage p(folder);
    const QImage cell = p->DrawCell(0, true, true);
    // The cell is drawn as selected and focused, yet the centre and the places near the border
    // where a frame would run are all plain grey.
    for (QPoint at : {QPoint(48, 48), QPoint(6, 48), QPoint(2, 48), QPoint(48, 3)})
        EXPECT_EQ(QColor(cell.pixel(at)), QColor(192, 192, 192)) << at.x() << "," << at.y();
    EXPECT_EQ(HotSpots()->Count(), 0u);
}

TEST_F(DiaWindow, ThumbnailFolderModeDrawsTheReadyMadeThumbnail) {
    const std::string folder = MakeFolder("dia_thumbs_pics"), thumbs = MakeFolder("dia_thumbs");
    SavePicture(folder, "a.jpg", SolidImage(32, 32, Qt::red), "JPG");
    SavePicture(folder, "b.jpg", SolidImage(32, 32, Qt::red), "JPG");
    SavePicture(thumbs, "a.bmp", SolidImage(32, 32, Qt::blue), "BMP");
    CountingLoader loader;
    DiaPage p(folder, 0xB, thumbs);
    // The blanks are there on purpose: drawing trims the extension and writes the trimmed text
    // back into the record, as the check after the loop shows.
    p->GetDiaData()->ThumbExtension = " bmp ";
    for (int row = 0; row < 2; ++row) {
        const bool isA = p->Model()->Items[size_t(row)].ends_with("a.jpg");
        const QColor c = Centre(p->DrawCell(row, false, false));
        // b.jpg has no counterpart in the thumbnail folder and stays grey; the window does not
        // fall back to decoding the picture itself. Blue can be compared exactly because BMP loses
        // nothing.
        EXPECT_EQ(c, isA ? QColor(0, 0, 255) : QColor(192, 192, 192));
    }
    EXPECT_EQ(p->GetDiaData()->ThumbExtension, "bmp");
    EXPECT_EQ(HotSpots()->Count(), 0u);
    EXPECT_EQ(loader.LoadsOf(folder + "\\a.jpg"), 0);
}

TEST_F(DiaWindow, SmallCellsLoadPhotoCdAtTheSmallestResolution) {
    const std::string folder = MakeFolder("dia_pcd");
    SavePicture(folder, "a.bmp", SolidImage(16, 16, Qt::red), "BMP");
    CountingLoader loader;
    DiaPage p(folder);
    // The record asks for resolution 5, but a cell of the usual small size passes 1 to the loader.
    // With cells of 200 by 150 the record's 5 is used.
    p->GetDiaData()->Options.PcdResolution = 5;
    p->DrawCell(0, false, false);
    ASSERT_EQ(loader.resolutions.size(), 1u);
    EXPECT_EQ(loader.resolutions[0], 1);
    DiaThumbSize() = {200, 150};
    // Restarting the module empties the cache; otherwise the second drawing would find the
    // thumbnail and not decode the picture again.
    ExitSlideModule();
    InitSlideModule();
    // The size is set again after the restart, so the drawing doesn't depend on what the restart
    // does to it.
    DiaThumbSize() = {200, 150};
    p->DrawCell(0, false, false);
    EXPECT_EQ(loader.resolutions.back(), 5);
}

TEST_F(DiaWindow, DoubleClickOpensTheViewerOnlyWithACurrentPicture) {
    const std::string folder = MakeFolder("dia_dblclk");
    SavePicture(folder, "a.bmp", SolidImage(16, 16, Qt::red), "BMP");
    CountingLoader loader;
    DiaPage p(folder);
    ScopedDialogDriver driver([](QDialog&) { return int(QDialog::Accepted); });
    p->List()->clearSelection();
    p->LButtonDblClk(0, {20, 20});
    EXPECT_EQ(driver.Runs(), 0);
    EXPECT_EQ(p->GetCurrentFileName(), "");
    Select(*p, {0}, 0);
    EXPECT_EQ(p->GetCurrentFileName(), folder + "\\a.bmp");
    p->LButtonDblClk(0, {20, 20});
    EXPECT_EQ(driver.Runs(), 1);
    // 0x9 lacks the bit 0x2 that 0xA and 0xB both carry. With these flags a double click opens
    // nothing, although a picture is current, and the count stays at 1.
    p->GetDiaData()->Flags = 0x9;
    p->LButtonDblClk(0, {20, 20});
    EXPECT_EQ(driver.Runs(), 1);
}

TEST_F(DiaWindow, AddingKeepsListOrderAndSkipsPicturesAlreadyInTheShow) {
    const std::string folder = MakeFolder("dia_add");
    for (const char* n : {"a.bmp", "b.bmp", "c.bmp"}) SavePicture(folder, n, SolidImage(4, 4, Qt::red), "BMP");
    DiaPage p(folder, 0xA);
    // The list is put into sorted order, so that rows 0, 1 and 2 are a, b and c for the rest of
    // the test.
    std::vector<std::string> items = p->Model()->Items;
    std::sort(items.begin(), items.end());
    p->Model()->SetItems(items);
    TDiaOption& show = p->GetDiaData()->Options;
    // b is already in the show, spelled in upper case, to prove that the comparison ignores case.
    show.Pictures.push_back(std::make_unique<TDiaFileInfo>(plat::ToUpper1252(items[1])));
    // Row 2 is selected before row 0, but the pictures join in list order: a goes to index 1 and c
    // to index 2. The second call finds both there and adds nothing, which leaves 3.
    Select(*p, {2, 0}, 2);
    p->AddSelectedToShow();
    p->AddSelectedToShow();
    ASSERT_EQ(show.Pictures.size(), 3u);
    EXPECT_EQ(show.Pictures[1]->Path, plat::ToLower1252(items[0]));
    EXPECT_EQ(show.Pictures[2]->Path, plat::ToLower1252(items[2]));
    // The entry differing only in case counts as the same picture.
    p->AddAllToShow();
    EXPECT_EQ(show.Pictures.size(), 3u);
    // Adding all pictures also selects all rows, and clearing the show takes the selection away
    // again.
    EXPECT_EQ(p->SelectedRows(), (std::vector<int>{0, 1, 2}));
    p->ClearShow();
    EXPECT_TRUE(show.Pictures.empty());
    EXPECT_TRUE(p->SelectedRows().empty());

    DiaPage empty("");
    // With no files listed, adding all is without effect, and an entry that came from elsewhere
    // stays in the show.
    empty->GetDiaData()->Options.Pictures.push_back(std::make_unique<TDiaFileInfo>("x"));
    empty->AddAllToShow();
    EXPECT_EQ(empty->GetDiaData()->Options.Pictures.size(), 1u);
}

TEST_F(DiaWindow, CopySelectedFiles) {
    const std::string folder = MakeFolder("dia_copy");
    SaveBytes(folder, "eins\\bild.bmp", "first");
    SaveBytes(folder, "zwei\\bild.bmp", "second");
    // Neither of the last two folders exists yet, so copying has to create the whole path.
    const std::string target = MakeFolder("dia_copy_target") + "\\neu\\tiefer";
    DiaPage p(folder, 0xB);
    std::vector<std::string> items = p->Model()->Items;
    // Copying follows the list order. Sorting puts "eins" before "zwei", which decides whose
    // content is left under the shared name.
    std::sort(items.begin(), items.end());
    p->Model()->SetItems(items);
    Select(*p, {0, 1}, 0);
    plat::MessageBoxResponder boxes;

    // Cancel: nothing copied, no message; the field shows the action's text.
    std::string shown = "?";
    {
        ScopedDialogDriver driver([&](QDialog& d) {
            shown = d.findChild<QLineEdit*>("edit")->text().toStdString();
            return int(QDialog::Rejected);
        });
        const std::string empty;
        p->CopySelectedFiles(&empty);
    }
    EXPECT_EQ(shown, "");
    EXPECT_TRUE(boxes.Calls().empty());
    {
        ScopedDialogDriver driver([&](QDialog& d) {
            shown = d.findChild<QLineEdit*>("edit")->text().toStdString();
            return int(QDialog::Rejected);
        });
        // A null pointer means that the action brought no text, and the field then offers the
        // default folder.
        p->CopySelectedFiles(nullptr);
    }
    EXPECT_EQ(shown, "C:\\ZOQ-Diamodul\\Kopie");

    // OK: both copied under one name, the second overwriting the first.
    {
        ScopedDialogDriver driver([&](QDialog& d) {
            d.findChild<QLineEdit*>("edit")->setText(QString::fromStdString(target));
            d.accept();
            return int(QDialog::Accepted);
        });
        // The text handed in is only a proposal: the folder typed into the field is the one used.
        p->CopySelectedFiles(&items[0]);
    }
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, plat::LoadResString(2011));
    plat::FileHandle f = plat::OpenFile(target + "\\bild.bmp", plat::OpenMode::Read);
    char buf[16] = {};
    ASSERT_TRUE(f);
    // "second" has 6 characters and "first" has 5, so the length already tells which copy came
    // last. The zeroed buffer ends the text for the comparison.
    EXPECT_EQ(f.Read(buf, sizeof buf), 6);
    EXPECT_EQ(std::string(buf), "second");

    // A native path typed: the copies land there, also when the current folder
    // lies on a drive where the path read in Windows form would lead elsewhere.
    const std::filesystem::path native = plat::ToNativePath(target) / "nativ";
    // Drive C and the current folder are both pointed at an empty folder, so a native path
    // mistaken for a Windows one would put its copies there and not under the typed path.
    const std::filesystem::path home = testenv::MakeDir("dia_home"), before = std::filesystem::current_path();
    const auto drive = plat::DriveRoot('C');
    plat::SetDriveRoot('C', home);
    std::filesystem::current_path(home);
    {
        ScopedDialogDriver driver([&](QDialog& d) {
            d.findChild<QLineEdit*>("edit")->setText(QString::fromStdString(native.string()));
            d.accept();
            return int(QDialog::Accepted);
        });
        p->CopySelectedFiles(nullptr);
    }
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[1].text, plat::LoadResString(2011));
    EXPECT_TRUE(std::filesystem::exists(native / "bild.bmp"));
    // The current folder and the drive's root belong to the whole process. Both go back to what
    // they were, or the root is removed if there was none.
    std::filesystem::current_path(before);
    if (drive) plat::SetDriveRoot('C', *drive);
    else plat::ClearDriveRoot('C');
    boxes.Clear();

    // A source that is gone: the failure message.
    plat::RemoveFile(items[0]);
    {
        ScopedDialogDriver driver([&](QDialog& d) {
            d.findChild<QLineEdit*>("edit")->setText(QString::fromStdString(target));
            d.accept();
            return int(QDialog::Accepted);
        });
        p->CopySelectedFiles(nullptr);
    }
    // The second file is still there, yet there is just one box: the failure message takes the
    // place of the success message.
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Kopiervorgang gescheitert!\n" + plat::ToNativePath(items[0]).string() +
                                         "\nDie Datei oder der Ordner existiert nicht.");
}

TEST_F(DiaWindow, EmptyShowIsRefusedAndPageChangesWaitForTheShow) {
    DiaPage p("");
    plat::MessageBoxResponder boxes;
    ScopedDialogDriver driver([](QDialog&) { return int(QDialog::Accepted); });
    // The refusal comes before any dialog is run and before page changes are held, so nothing has
    // to be released afterwards. In the expected text, \xFC is the Windows-1252 code of the letter
    // ü.
    p->RunShow();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Es wurden noch keine Bilder in die Diashow eingef\xFCgt!");
    EXPECT_EQ(driver.Runs(), 0);
    EXPECT_FALSE(PageChangesHeld());

    // Requests made while the show runs are held; the last one runs afterwards.
    p->GetDiaData()->Options.Pictures.push_back(std::make_unique<TDiaFileInfo>("x.bmp"));
    std::vector<int> ran;
    bool heldDuringShow = false;
    {
        ScopedDialogDriver showDriver([&](QDialog&) {
            heldDuringShow = PageChangesHeld();
            // There is room for one request: the second replaces the first, so only 2 is run once
            // the show has ended.
            HoldPageRequest([&] { ran.push_back(1); });
            HoldPageRequest([&] { ran.push_back(2); });
            return int(QDialog::Accepted);
        });
        p->RunShow();
    }
    EXPECT_TRUE(heldDuringShow);
    EXPECT_TRUE(ran.empty());  // not inside the slide window's own code
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{2}));
    // With no show running the call returns false, which tells the caller that the request was not
    // kept.
    EXPECT_FALSE(HoldPageRequest([] {}));
}

}  // namespace

// ---- on a loaded book ----

#include "core/BookStruct.h"
#include "core/BookWriter.h"
#include "core/ObjectFactory.h"
#include "core/ObjectManager.h"
#include "actions/ActionExecutor.h"
#include "actions/BookActions.h"
#include "slideshow/DiaShow.h"
#include "slideshow/SlideShow.h"

namespace {

TEST_F(DiaWindow, PageChangeDuringTheShowWaitsForItsEnd) {
    // Loading builds the record and the window through these factories, so they are registered
    // before the book is loaded.
    RegisterDataFactory(ObjectKind::DiaWindow, CreateDiaWindowData);
    RegisterObjectFactory(ObjectKind::DiaWindow, CreateDiaWindowObject);
    const std::string path = (testenv::Root() / "dia_hold.zqv").string();
    {
        TWriterBook book;
        book.Options.Flags |= kOptRuntimeFile;
        // The second page gives the show somewhere to go. Page ids start at 1, while GoToPage()
        // and CurrentPage count from 0.
        for (int n = 0; n < 2; ++n) {
            TWriterPage& page = book.Pages.emplace_back();
            page.PageId = n + 1;
        }
        TWriterObject& o = book.Pages[0].Objects.emplace_back();
        o.Info.Header.Kind = ObjectKind::DiaWindow;
        o.Info.Header.Id = 8001;
        o.Info.Geometry.Rect = {0, 0, 200, 100};
        auto d = std::make_unique<TDiaWindowData>();
        // The show needs an entry, or RunShow() would refuse with a message and the driver would
        // not be called.
        d->Options.Pictures.push_back(std::make_unique<TDiaFileInfo>("c:\\x.bmp"));
        o.Data = std::move(d);
        std::string error;
        ASSERT_TRUE(WriteBookFiles(book, path, kWriterMajor, kWriterMinor, &error)) << error;
    }
    TBookStruct book;
    book.AutoTimer = false;
    book.FontManager.SetInstaller({});
    ASSERT_TRUE(book.Load(path, true));
    ASSERT_EQ(book.CurrentPage, 0);
    auto* dia = dynamic_cast<TDiaWindowObject*>(book.PageManager->FindObject(8001));
    ASSERT_NE(dia, nullptr);
    int pageInShow = -1;
    bool aliveInShow = false;
    {
        ScopedDialogDriver driver([&](QDialog&) {
            book.GoToPage(1, false);
            pageInShow = book.CurrentPage;
            // Leaving the page destroys its objects. If that happened here, RunShow() would return
            // into a window that no longer exists.
            aliveInShow = book.PageManager->FindObject(8001) == dia;
            return int(QDialog::Accepted);
        });
        dia->RunShow();
    }
    EXPECT_EQ(pageInShow, 0);
    EXPECT_TRUE(aliveInShow);
    EXPECT_EQ(book.CurrentPage, 0);  // the change runs from the event loop
    QCoreApplication::processEvents();
    EXPECT_EQ(book.CurrentPage, 1);
    // The page change has now removed the window, so dia must not be used from here on.
    EXPECT_EQ(book.PageManager->FindObject(8001), nullptr);
}

TEST_F(DiaWindow, ActionCodesReachTheTargetSlideWindow) {
    RegisterSlideShowKind();
    StartSlideModule();
    const std::string folder = MakeFolder("dia_codes");
    SavePicture(folder, "a.bmp", SolidImage(4, 4, Qt::red), "BMP");
    const std::string path = (testenv::Root() / "dia_codes.zqv").string();
    {
        TWriterBook book;
        book.Options.Flags |= kOptRuntimeFile;
        book.Pages.emplace_back().PageId = 1;
        for (int k = 0; k < 2; ++k) {
            TWriterObject& o = book.Pages[0].Objects.emplace_back();
            // The first object, id 8001, is of kind 16, the slide window; the second, id 8002, is
            // of kind 0 and serves as a wrong target.
            o.Info.Header.Kind = int16_t(k == 0 ? 16 : 0);
            o.Info.Header.Id = 8001 + k;
            o.Info.Geometry.Rect = {0, 0, 200, 100};
            if (k == 0) {
                auto d = std::make_unique<TDiaWindowData>();
                d->PictureFolder = folder;
                o.Data = std::move(d);
            }
        }
        std::string error;
        ASSERT_TRUE(WriteBookFiles(book, path, kWriterMajor, kWriterMinor, &error)) << error;
    }
    TBookStruct book;
    book.AutoTimer = false;
    book.FontManager.SetInstaller({});
    ASSERT_TRUE(book.Load(path, true));
    auto* dia = dynamic_cast<TDiaWindowObject*>(book.PageManager->FindObject(8001));
    ASSERT_NE(dia, nullptr);
    TBookActionHost host(book);
    auto run = [&](int16_t code, int32_t target) {
        TActionStruct a;
        a.Code = code;
        a.TargetId = target;
        ExecuteAction(host, a, -1);
    };
    TDiaOption& show = dia->GetDiaData()->Options;
    run(48, 8002);  // not a slide window: nothing
    EXPECT_TRUE(show.Pictures.empty());
    // Code 48 adds the folder's one picture, though the test has selected no row.
    run(48, 8001);
    EXPECT_EQ(show.Pictures.size(), 1u);
    int dialogs = 0;
    {
        ScopedDialogDriver driver([&](QDialog& d) {
            ++dialogs;
            // The two sides are truth values that must differ, so each dialog is either the show
            // window or the configuration dialog, never both or neither.
            EXPECT_NE(dynamic_cast<TDiaShowWindow*>(&d) != nullptr, d.objectName() == "DIASHOW_CONFIG");
            return int(QDialog::Accepted);
        });
        // The picture added by code 48 is still in the show here, so the show is not refused as
        // empty.
        run(52, 8001);
        run(51, 8001);
    }
    EXPECT_EQ(dialogs, 2);
    // Code 49 empties the show and, like ClearShow(), the selection too.
    run(49, 8001);
    EXPECT_TRUE(show.Pictures.empty());
    EXPECT_TRUE(dia->SelectedRows().empty());
    // The cast starts from the general element type, as for a caller that knows no more about the
    // object, so it is the object itself that must offer the interface.
    EXPECT_NE(dynamic_cast<TSlideWindowSource*>(static_cast<TObjectElement*>(dia)), nullptr);
    // The picture window of code 25 follows the record's viewer settings.
    auto* viewer = dynamic_cast<TSlideViewerQuery*>(static_cast<TObjectElement*>(dia));
    ASSERT_NE(viewer, nullptr);
    // The record is changed after the interface was fetched, so the answers must come from its
    // current values and not from a copy.
    dia->GetDiaData()->Flags &= ~kDiaViewerFullScreen;
    dia->GetDiaData()->ViewerColor = plat::RGB(10, 20, 30);
    EXPECT_FALSE(viewer->ViewerFullScreen());
    EXPECT_EQ(viewer->ViewerColor(), plat::RGB(10, 20, 30));
    dia->GetDiaData()->Flags |= kDiaViewerFullScreen;
    EXPECT_TRUE(viewer->ViewerFullScreen());
}

}  // namespace
