// The action codes that work on page objects, run by the player's own
// executor on the real objects of a book: documents, texts, pictures, slide
// windows, media, lists, trees, the page database, printing into PDF files.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QApplication>
#include <QImage>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>

#include "actions/tests/ExternalTools.h"
#include "app/PlayerStart.h"
#include "bookdesc/BookDescription.h"
#include "controls/DialogSupport.h"
#include "database/DatabaseDescribe.h"
#include "core/ActionCode.h"
#include "core/BookStruct.h"
#include "core/ObjectManager.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "database/Database.h"
#include "database/KeyIndex.h"
#include "desktop/Wallpaper.h"
#include "fs/Drives.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "media/mci/MCIObjects.h"
#include "media/mci/TMCI.h"
#include "objects/ListCombo.h"
#include "objects/TreeList.h"
#include "pictures/PicDlg.h"
#include "pictures/SlideOverview.h"
#include "foundation/File.h"
#include "slideshow/DiaData.h"
#include "slideshow/DiaWindow.h"
#include "sys/Clipboard.h"
#include "sys/Clock.h"
#include "sys/MessageBox.h"
#include "testing/TestEnv.h"

namespace {

namespace fs = std::filesystem;

// A mono 8-bit WAV of n samples at 8000 Hz.
std::string Wav(int n) {
    // Puts the low byte first, as RIFF needs on any host: le(8000, 4) gives the bytes 40 1F 00 00.
    auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xFF);
        return s;
    };
    std::string data(size_t(n), '\0');
    // Eight samples at 88, then eight at 168, swing round 128, the silent middle of unsigned 8-bit
    // sound. A period of 16 samples at 8000 Hz makes a 500 Hz square wave.
    for (int i = 0; i < n; ++i) data[size_t(i)] = char(128 + ((i / 8) % 2 ? 40 : -40));
    // The RIFF length counts what follows its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8
    // for the data header, so 36 + n, or 8036 for n = 8000. With one channel of one byte the byte
    // rate equals the sample rate and the block size is 1.
    return "RIFF" + le(36 + uint32_t(n), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) +
           le(8000, 4) + le(1, 2) + le(8, 2) + "data" + le(uint32_t(n), 4) + data;
}

const char* kBook = R"({"options": {"Title": "Codes", "Rect": [0, 0, 640, 480]},
 "databases": [{"Name": "tiere.dbd", "categories": [
   {"Name": "Fische", "Id": 1, "subcategories": [{"Name": "See", "Id": 2, "entries": [
     {"Name": "Hecht", "Id": 3, "Row": ["Hecht", "schweigt"]},
     {"Name": "Karpfen", "Id": 4, "Row": ["Karpfen", "blubbert"]}]}]}]}],
 "pages": [{"PageId": 1, "database": {"Name": "tiere.dbd", "Flags": 1,
   "Columns": ["CAT", "SUBCAT", "KEY", "Tier", "Laut"]},
  "objects": [
   {"Kind": "Text", "Id": 1, "Rect": [0, 0, 100, 20], "data": {"Text": "Ein Text"}},
   {"Kind": "Grafik", "Id": 2, "Rect": [0, 30, 40, 60],
    "data": {"Flags": "0x0001", "FileName": "HAUS.JPG",
             "Embed": {"Width": 40, "Height": 30, "Colors": ["0x0000FF", "0x00FF00", "0xFF0000", "0x00FFFF"]}}},
   {"Kind": "Sound", "Id": 4, "Rect": [0, 70, 20, 90], "data": {"FileName": "E:\\ton.wav"}},
   {"Kind": "Dokument", "Id": 8, "Rect": [100, 0, 300, 100], "data": {"Flags": "0x1000", "FileName": "E:\\liesmich.txt"}},
   {"Kind": "Dokument", "Id": 9, "Rect": [100, 110, 300, 210], "data": {"Flags": "0x1000", "FileName": "E:\\brief.rtf"}},
   {"Kind": "Dokument", "Id": 10, "Rect": [100, 220, 300, 260], "data": {"Flags": "0x80", "Text": "Nur im Buch"}},
   {"Kind": "RTF-Dokument", "Id": 15, "Rect": [100, 270, 300, 330],
    "data": {"Flags": "0x180", "Text": "{\\rtf1\\ansi Durchsichtig gedruckt}"}},
   {"Kind": "Listenfenster", "Id": 11, "Rect": [320, 0, 480, 100], "data": {"Flags": "0x41"}},
   {"Kind": "NaviBaum", "Id": 12, "Rect": [320, 110, 480, 210]},
   {"Kind": 13, "Id": 13, "Rect": [0, 100, 60, 160], "data": {"FileName": "E:\\dias.cnt"}},
   {"Kind": "Diafenster", "Id": 16, "Rect": [320, 220, 620, 460], "data": {"PictureFolder": "E:\\bilder"}}]}]})";

class PageCodes : public ::testing::Test {
protected:
    // The drive roots and the files must stand before the window opens E:\codes.zqv, because the
    // book's objects name paths on E:. Printing is turned to the PDF file before a test can start
    // a job.
    void SetUp() override {
        InstallPlayerServices();
        RegisterDatabaseDescriber();
        folder = testenv::MakeDir("codes");
        drive = testenv::MakeDir("codes-c");
        plat::SetDriveRoot('E', folder);
        // C: gets a folder of its own, so the wallpaper files the actions write there stay in the
        // test area and out of the home folder, which TearDown puts back as C:.
        plat::SetDriveRoot('C', drive);
        testenv::WriteFile("codes/liesmich.txt", "Erste Zeile der Datei\r\nZweite Zeile der Datei\r\n");
        testenv::WriteFile("codes/brief.rtf", "{\\rtf1\\ansi Sehr geehrte Damen\\par Zweiter Absatz}");
        testenv::WriteFile("codes/ton.wav", Wav(8000));
        fs::create_directories(folder / "bilder");
        QImage red(24, 12, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(QString::fromStdString((folder / "bilder" / "rot.bmp").string()), "BMP"));
        {
            TBmpContainer dias;
            plat::TDib thumb(8, 6, 24);
            // The container's one slide points at the bitmap saved above by its E: path and has an
            // 8 x 6 thumbnail. The inner block destroys f before the window opens the book, whose
            // object 13 names this file.
            dias.Add("E:\\bilder\\rot.bmp", thumb.Release());
            TFile f;
            ASSERT_TRUE(f.OpenNative((folder / "dias.cnt").string(), TFile::WriteOnly | TFile::Create | TFile::Truncate));
            ASSERT_TRUE(dias.Write(f));
        }
        std::string error;
        ASSERT_TRUE(MakeBookFromJson(kBook, (folder / "codes.zqv").string(), error)) << error;
        pdf = (folder / "druck.pdf").string();
        plat::SetPrintOutputFile(pdf);
        window = std::make_unique<TObjectWindow>("E:\\codes.zqv", false);
        ASSERT_TRUE(window->SetupWindow(false));
        window->resize(640, 480);
    }
    void TearDown() override {
        window.reset();
        plat::SetPrintOutputFile("");
        plat::ClearDriveRoot('E');
        plat::SetDriveRoot('C', plat::NormalPath(std::getenv("HOME")));
        ActionKeys().Clear();
    }
    TBookStruct& Book() { return *window->Book(); }
    template <class T>
    T* Object(int32_t id) {
        // Gives null for an object of another class too, so callers assert the pointer before they
        // use it.
        return dynamic_cast<T*>(Book().PageManager->FindObject(id));
    }
    // Codes that work on an object get its Id as target; codes that work on a file get 0 and the
    // path in text1. Flags and Param keep their defaults, so a code that needs them, such as
    // RecordStep, is built by hand.
    void Run(int16_t code, int32_t target, const std::string& text1 = {}) {
        TActionStruct a;
        a.Code = code;
        a.TargetId = target;
        a.SourceId = 1;
        a.Text1 = text1;
        a.PathMode1 = 3;
        PlayerServices().ExecuteAction(Book(), a, -1);
    }
    // The text of the PDF printed last; the file is removed for the next job.
    QString Printed() {
        // The answer for an absent PDF contains none of the expected phrases, so a job that
        // printed nothing fails the caller's check.
        if (!fs::exists(pdf)) return "(no PDF)";
        const QString text = RunTool("pdftotext", {QString::fromStdString(pdf), "-"});
        fs::remove(pdf);
        return text;
    }
    void Tick(uint64_t ms) {
        // Time moves 10 ms at a time with one Tick after each step, not in one jump: 200 ms makes
        // 20 rounds, and 205 would be rounded up to 21.
        for (uint64_t t = 0; t < ms; t += 10) {
            clock.Advance(10);
            Book().TimeManager->Tick();
        }
    }

    // Members are built before SetUp and destroyed after TearDown, so clock and boxes are there
    // before the window is created and outlast it.
    plat::FakeClock clock{5000};
    fs::path folder, drive;
    std::string pdf;
    std::unique_ptr<TObjectWindow> window;
    plat::MessageBoxResponder boxes;
};

// Codes 23 and 72 on every document kind, code 72 on a text.
TEST_F(PageCodes, DocumentsPrintAndCopy) {
    ASSERT_TRUE(HaveTool("pdftotext")) << "installed by scripts/install-deps";
    // Counts every dialog while refusing it; the 0 checked below shows that PrintDocument asks for
    // no page setup.
    ScopedDialogDriver driver([](QDialog&) { return int(QDialog::Rejected); });
    struct Case { int32_t id; const char* printed; };
    for (const Case& c : {Case{8, "Zweite Zeile der Datei"}, Case{9, "Zweiter Absatz"}, Case{15, "Durchsichtig gedruckt"}}) {
        Run(ActionCode::PrintDocument, c.id);
        EXPECT_TRUE(Printed().contains(c.printed)) << c.id;
    }
    // A document with its text in the book prints nothing; no page setup anywhere.
    Run(ActionCode::PrintDocument, 10);
    // Rests on Printed() having removed the PDF of object 15. That object also keeps its text in
    // the book and does print; object 10 is of another kind and has the flags 0x80, not 0x180.
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(driver.Runs(), 0);

    struct Copy { int32_t id; std::string text; };
    // The RTF document kept in the book gives its raw source with the control words, not the
    // readable text that is printed.
    const Copy copies[] = {
        {8, (folder / "liesmich.txt").string()},  // the file's full path, not its text
        {10, "Nur im Buch"},
        {15, "{\\rtf1\\ansi Durchsichtig gedruckt}"},
        {1, "Ein Text"},
    };
    for (const Copy& c : copies) {
        // With a known text set first, a CopyText that does nothing leaves "vorher" and cannot
        // pass on what the case before had copied.
        plat::ClipboardSetText("vorher");
        Run(ActionCode::CopyText, c.id);
        EXPECT_EQ(plat::ClipboardText(), c.text) << c.id;
    }
    // A picture is no text: the clipboard stays.
    plat::ClipboardSetText("vorher");
    Run(ActionCode::CopyText, 2);
    EXPECT_EQ(plat::ClipboardText(), "vorher");
    // Document history at its start on both kinds: the box says so.
    Run(ActionCode::DocumentBack, 8);
    Run(ActionCode::DocumentForward, 15);
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[0].text, "Der Anfang der Dokumentenliste wurde erreicht!");
    EXPECT_EQ(boxes.Calls()[1].text, "Das Ende der Dokumentenliste wurde erreicht!");
}

// Codes 22, 27, 28 and 30 through the page setup into the PDF file.
TEST_F(PageCodes, PrintCodesAfterThePageSetup) {
    ASSERT_TRUE(HaveTool("pdftotext") && HaveTool("pdfinfo")) << "installed by scripts/install-deps";
    int setups = 0;
    ScopedDialogDriver driver([&](QDialog& d) {
        ++setups;
        d.accept();
        return int(QDialog::Accepted);
    });
    Run(ActionCode::PrintDocumentFile, 0, "E:\\liesmich.txt");
    EXPECT_TRUE(Printed().contains("Erste Zeile der Datei"));
    for (int16_t code : {ActionCode::PrintPicture, ActionCode::PrintPage}) {
        Run(code, 2);
        ASSERT_TRUE(fs::exists(pdf)) << code;
        // The line end after the 1 keeps page counts such as 10 or 12 from matching.
        EXPECT_TRUE(RunTool("pdfinfo", {QString::fromStdString(pdf)}).contains(QRegularExpression("Pages:\\s+1\\n")))
            << code;
        // Otherwise the exists() check of the next job would pass on the PDF of this one.
        fs::remove(pdf);
    }
    Run(ActionCode::PrintPictureFile, 0, "E:\\bilder\\rot.bmp");
    EXPECT_TRUE(fs::exists(pdf));
    fs::remove(pdf);
    // One setup for each job: the document file, the picture, the page and the picture file.
    EXPECT_EQ(setups, 4);
}

// Codes 25, 26, 31, 35 and 53 on the picture object and a picture file.
TEST_F(PageCodes, PictureCodes) {
    std::vector<QSize> shown;
    ScopedDialogDriver driver([&](QDialog& d) {
        if (auto* p = dynamic_cast<TPicDlg*>(&d)) shown.push_back(p->size());
        return int(QDialog::Rejected);
    });
    Run(ActionCode::ShowPicture, 2);
    Run(ActionCode::ShowPictureFile, 0, "E:\\bilder\\rot.bmp");
    EXPECT_EQ(shown.size(), 2u);
    Run(ActionCode::CopyPicture, 2);
    // 40 x 30 are the book's embedded pixels and 24 x 12 below those of rot.bmp, so the second
    // check also proves that the clipboard was replaced.
    EXPECT_EQ(plat::ClipboardImage().size(), QSize(40, 30));
    Run(ActionCode::CopyPictureFile, 0, "E:\\bilder\\rot.bmp");
    EXPECT_EQ(plat::ClipboardImage().size(), QSize(24, 12));
    plat::WallpaperRecorder wallpapers;
    Run(ActionCode::PictureWallpaper, 2);
    ASSERT_EQ(wallpapers.Calls().size(), 1u);
    // The name comes from the object's FileName: HAUS.JPG becomes HAUS.bmp in a folder on C:,
    // which SetUp has mapped to drive.
    EXPECT_EQ(wallpapers.Calls()[0], drive / "QMV_Out" / "Wallpaper" / "HAUS.bmp");
    EXPECT_TRUE(fs::exists(drive / "QMV_Out" / "Wallpaper" / "HAUS.bmp"));
    // Hide and show.
    TObjectElement* picture = Book().PageManager->FindObject(2);
    ASSERT_TRUE(picture);
    Run(ActionCode::Hide, 2);
    EXPECT_FALSE(picture->Visible);
    Run(ActionCode::Show, 2);
    EXPECT_TRUE(picture->Visible);
}

// Codes 33 and 34: the overview of the page's container and of a container file.
TEST_F(PageCodes, SlideOverviews) {
    // Windows of their own beside the page window.
    auto overviews = [this] {
        std::vector<QWidget*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->findChild<TOverViewWindow*>()) open.push_back(w);
        return open;
    };
    Run(ActionCode::OpenOverview, 13);
    EXPECT_EQ(overviews().size(), 1u);
    Run(ActionCode::OpenContainerOverview, 0, "E:\\dias.cnt");
    EXPECT_EQ(overviews().size(), 2u);
    // Another kind: nothing.
    Run(ActionCode::OpenOverview, 2);
    EXPECT_EQ(overviews().size(), 2u);
    // The range-for evaluates overviews() once, so deleting windows does not disturb the list
    // being walked. TearDown resets only the page window; these would stay open and be counted by
    // a later test.
    for (QWidget* w : overviews()) delete w;
}

// The slide window: its current picture on the clipboard, as wallpaper, in
// the viewer; the show list filled and emptied.
TEST_F(PageCodes, SlideWindowCodes) {
    auto* slides = Object<TDiaWindowObject>(16);
    ASSERT_TRUE(slides && slides->List());
    ASSERT_EQ(slides->Model()->rowCount(), 1);
    // Nothing chosen yet: "Wählen Sie zuerst einen Eintrag aus!"
    Run(ActionCode::SlideToClipboard, 16);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    // \xE4 is the one Windows-1252 byte for the umlaut. The escape ends at the h, which is no hex
    // digit; a letter from a to f would be swallowed.
    EXPECT_EQ(boxes.Calls()[0].text, "W\xE4hlen Sie zuerst einen Eintrag aus!");
    // The codes below work on this choice until SlideClear drops it.
    slides->List()->setCurrentIndex(slides->Model()->index(0));
    Run(ActionCode::SlideToClipboard, 16);
    EXPECT_EQ(plat::ClipboardImage().size(), QSize(24, 12));
    Run(ActionCode::CopyPicture, 16);
    EXPECT_EQ(plat::ClipboardImage().size(), QSize(24, 12));
    plat::WallpaperRecorder wallpapers;
    Run(ActionCode::SlideWallpaper, 16);
    Run(ActionCode::PictureWallpaper, 16);
    ASSERT_EQ(wallpapers.Calls().size(), 2u);
    EXPECT_EQ(wallpapers.Calls()[0], drive / "QMV_Out" / "Wallpaper" / "rot.bmp");
    int viewers = 0;
    ScopedDialogDriver driver([&](QDialog& d) {
        viewers += dynamic_cast<TPicDlg*>(&d) != nullptr;
        return int(QDialog::Rejected);
    });
    Run(ActionCode::ShowPicture, 16);
    EXPECT_EQ(viewers, 1);
    TDiaWindowData* data = slides->GetDiaData();
    ASSERT_TRUE(data);
    // The show list goes 1, 0, 0, 1: the folder's only picture is added, the list emptied, nothing
    // added without a selection, and the picture added again once it is chosen anew.
    Run(ActionCode::SlideAddAll, 16);
    EXPECT_EQ(data->Options.Pictures.size(), 1u);
    Run(ActionCode::SlideClear, 16);
    EXPECT_EQ(data->Options.Pictures.size(), 0u);
    // Emptying the show also clears the list's selection.
    Run(ActionCode::SlideAddSelected, 16);
    EXPECT_EQ(data->Options.Pictures.size(), 0u);
    slides->List()->setCurrentIndex(slides->Model()->index(0));
    Run(ActionCode::SlideAddSelected, 16);
    EXPECT_EQ(data->Options.Pictures.size(), 1u);
    // This is still the box of the first SlideToClipboard: SlideAddSelected without a selection
    // stays silent.
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

// Media codes 0 to 5 on a WAV sound.
TEST_F(PageCodes, MediaCodesOnASound) {
    auto* sound = Object<TMCIObject>(4);
    ASSERT_TRUE(sound && sound->Device);
    // Pause stops the device and keeps the position; Resume plays on from there.
    Run(ActionCode::Play, 4);
    EXPECT_EQ(sound->Device->State, kMciPlaying);
    Run(ActionCode::Pause, 4);
    EXPECT_EQ(sound->Device->State, kMciPaused);
    Run(ActionCode::Resume, 4);
    EXPECT_EQ(sound->Device->State, kMciPlaying);
    Run(ActionCode::Stop, 4);
    EXPECT_EQ(sound->Device->State, kMciReady);
    Run(ActionCode::SeekEnd, 4);
    EXPECT_EQ(sound->GetPosition(), sound->GetLength());
    // Without this, a length of 0 would let both position checks pass though nothing had moved.
    EXPECT_GT(sound->GetLength(), 0);
    Run(ActionCode::SeekStart, 4);
    EXPECT_EQ(sound->GetPosition(), 0);
    Run(ActionCode::Eject, 4);
    // None of the steps may raise a message, not even Eject on a sound file.
    EXPECT_TRUE(boxes.Calls().empty());
}

// Record steps move the page database; the list and the tree follow; the
// record export writes the current record.
TEST_F(PageCodes, DatabaseListTreeAndExport) {
    auto* list = Object<TListItemObject>(11);
    auto* tree = Object<TTreeDBFListItemObject>(12);
    ASSERT_TRUE(list && tree);
    TKeyEntryArrayManager* index = KeyIndexOf(*Book().PageManager);
    ASSERT_TRUE(index);
    EXPECT_EQ(index->CurrentEntry, 0);
    // Built by hand because Run sets neither Flags nor Param. Param 1 takes the index from entry 0
    // to entry 1.
    TActionStruct step;
    step.Code = ActionCode::RecordStep;
    step.Flags = kActionEntry;
    step.Param = 1;
    PlayerServices().ExecuteAction(Book(), step, -1);
    Tick(200);
    EXPECT_EQ(index->CurrentEntry, 1);
    EXPECT_EQ(list->SelectedRow(), 1);
    // Fische, See, Hecht, Karpfen: the tree opens the path to the record and selects it.
    ASSERT_TRUE(tree->Window());
    // Category rows count too: Fische 0, See 1, Hecht 2, Karpfen 3. The list shows the same record
    // as row 1.
    EXPECT_EQ(tree->Window()->SelectedIndex(), 3);

    const std::string dbf = (folder / "karpfen.dbf").string();
    ScopedDialogDriver driver([&](QDialog& d) {
        auto* f = dynamic_cast<QFileDialog*>(&d);
        // Only the file dialog is accepted, after it has been given the target path; any other
        // dialog is refused.
        if (!f) return int(QDialog::Rejected);
        f->selectFile(QString::fromStdString(dbf));
        return int(QDialog::Accepted);
    });
    Run(ActionCode::ExportRecord, 0);
    ASSERT_TRUE(fs::exists(dbf));
    std::ifstream in(dbf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The word stands only in the Karpfen row, so finding it shows that the record stepped to was
    // written, not just the first one.
    EXPECT_NE(bytes.find("blubbert"), std::string::npos);
}

}  // namespace
