/*
 * Exercises the media file-open dialog with its preview window and the background dialog, finding
 * controls by their resource ids and setting them from code in place of a user. Expected values
 * mostly sit in case tables walked by a loop, and files to be previewed are written to a test
 * directory first. Several tests touch state that outlives them, such as the preview switch, an
 * environment variable and the table of media devices, and put it back at their end. A test that
 * stops early at an ASSERT skips that last step.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>
#include <climits>
#include <fstream>

#include "TimeFactor.h"
#include "TestEnv.h"
#include "core/Background.h"
#include "dialogs/BkGndDlg.h"
#include "controls/DialogSupport.h"
#include "dialogs/MediaFileDialog.h"
#include "fs/Path.h"
#include "media/MciDevice.h"
#include "sys/EventLoop.h"
#include "store/Registry.h"
#include "sys/Shell.h"
#include "text/QtText.h"

namespace {
// SetFile and RunMediaFileDialog take paths in Windows form, so test files go through here first.
// SelectionChanged takes the native path and is given it unconverted.
std::string Win(const std::filesystem::path& p) { return plat::ToWindowsPath(p); }
QString Text(QWidget* parent, int id) { return FindControl<QLabel>(parent, id)->text(); }
}  // namespace

TEST(MediaFileDialog, MaskGivesFilterAndTemplate) {
    struct Case {
        uint32_t mask;
        std::string filter;
        int tmpl;
    };
    // The entry for all files closes the filter of every mask, and for mask 0 it is the whole
    // filter.
    const std::string all = "Alle Dateien (*.*)|*.*|";
    // The masks are sums of the kMediaMask bits: 0x24 is sound 0x04 plus video 0x20, and 0x19 is
    // pictures 0x01, FLIC 0x08 and animations 0x10. The text template needs one text bit alone, so
    // 0x42, text and RTF together, falls back to the picture template. The order of the filter
    // entries is part of the expectation.
    const Case cases[] = {
        {0, all, IDD_MEDIA_PREVIEW},
        {0x02, "Text- oder RTF-Dateien|*.txt;*.rtf|" + all, IDD_MEDIA_TEXT},
        {0x40, "RTF-Dateien|*.rtf|" + all, IDD_MEDIA_TEXT},
        {0x42, "Text- oder RTF-Dateien|*.txt;*.rtf|RTF-Dateien|*.rtf|" + all, IDD_MEDIA_PREVIEW},
        {0x24,
         "Wave-Dateien (*.wav)|*.wav|Midi-Dateien (*.mid;*.rmi)|*.mid;*.rmi|AVI-Dateien (*.avi)|*.avi|"
         "QuickTime-Dateien (*.mov)|*.mov|MPEG-Dateien (*.mpg)|*.mpg|" + all,
         IDD_MEDIA_PREVIEW},
        {0x19, "Bitmap-Dateien|*.dib;*.bmp;*.gif;*.jpg;*.pcd;*.pcx;*.tga;*.tif;*.wmf|AutoDesk Animationen (*.flc;*.fli)|"
               "*.flc;*.fli|Kavel Animationen|*.abp;*.flx;*.gif|" + all,
         IDD_MEDIA_PREVIEW},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MediaFileFilter(c.mask), c.filter) << c.mask;
        EXPECT_EQ(MediaDialogTemplate(c.mask), c.tmpl) << c.mask;
        // Built without a start path, so nothing is selected and the edit button has to be
        // disabled. The panel carries its template number as its object name, which lets the
        // number itself serve for the lookup.
        TMMFileOpenDialog dlg(nullptr, c.mask, {});
        EXPECT_NE(FindControl(&dlg, c.tmpl), nullptr) << c.mask;
        EXPECT_EQ(FindControl<QTextEdit>(&dlg, IDC_MEDIA_TEXT) != nullptr, c.tmpl == IDD_MEDIA_TEXT);
        EXPECT_FALSE(FindControl<QPushButton>(&dlg, IDC_MEDIA_EDIT)->isEnabled());
    }
    // The four sizes cover both rules: 400 rounds down to 0 and is raised to 1, 1499 rounds to 1,
    // 1500 is exactly half way and goes up to 2, and an empty file still shows 1.
    EXPECT_EQ(PreviewKilobytes(400), 1);
    EXPECT_EQ(PreviewKilobytes(1499), 1);
    EXPECT_EQ(PreviewKilobytes(1500), 2);
    EXPECT_EQ(PreviewKilobytes(0), 1);
}

TEST(MediaFileDialog, InfoLinesAndPreviewSwitch) {
    const auto dir = testenv::MakeDir("mmdlg");
    // At 24 bits a row takes 640 * 3 = 1920 bytes, so the saved bitmap has 921600 bytes of pixels
    // plus its headers. That is where the 922KB and the 16,7M colours expected below come from.
    QImage big(640, 480, QImage::Format_RGB888);
    big.fill(QColor(10, 200, 30));
    ASSERT_TRUE(big.save(QString::fromStdString((dir / "gross.bmp").string())));
    QImage small(20, 10, QImage::Format_RGB888);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(QString::fromStdString((dir / "klein.bmp").string())));
    std::ofstream(dir / "notiz.txt.bak") << std::string(400, 'x');

    // The switch is kept for the whole run, so it is set here rather than taken as an earlier test
    // left it.
    MediaPreviewSwitch() = true;
    TMMFileOpenDialog dlg(nullptr, 0x01, {});
    // The fixed size determines the preview area, and the expectations on the scaled picture
    // depend on its shape.
    dlg.resize(900, 500);
    dlg.SelectionChanged(QString::fromStdString((dir / "gross.bmp").string()));
    EXPECT_EQ(Text(&dlg, IDC_MEDIA_INFO1), QString::fromUtf8("Größe: 640x480"));
    EXPECT_EQ(Text(&dlg, IDC_MEDIA_INFO2), QString("Anzahl Farben: 16,7M"));
    EXPECT_EQ(Text(&dlg, IDC_MEDIA_INFO3), QString::fromUtf8("Dateigrösse: 922KB"));
    EXPECT_TRUE(FindControl<QPushButton>(&dlg, IDC_MEDIA_EDIT)->isEnabled());
    // A larger picture is scaled down keeping its aspect; a smaller one keeps its size, centred.
    TPreviewWindow* pw = dlg.Preview();
    const QRect area = pw->contentsRect();
    QRect r = pw->PictureRect();
    // Width is the limiting side here: the picture fills it and the height follows from 480 / 640.
    // This holds only while the area is no wider than 4:3 in proportion; a layout with a wider
    // area would make the height the limit and change both expectations.
    EXPECT_EQ(r.width(), area.width());
    EXPECT_EQ(r.height(), area.width() * 480 / 640);
    dlg.SelectionChanged(QString::fromStdString((dir / "klein.bmp").string()));
    r = pw->PictureRect();
    EXPECT_EQ(r.size(), QSize(20, 10));
    EXPECT_EQ(r.left(), area.left() + (area.width() - 20) / 2);
    // The ".txt" anywhere in the name counts as text: no picture lines.
    dlg.SelectionChanged(QString::fromStdString((dir / "notiz.txt.bak").string()));
    EXPECT_EQ(pw->PreviewKind(), TPreviewWindow::Text);
    EXPECT_EQ(Text(&dlg, IDC_MEDIA_INFO1), QString());
    // Switching the preview off empties it, and the next dialog starts off.
    dlg.SelectionChanged(QString::fromStdString((dir / "gross.bmp").string()));
    FindControl<QCheckBox>(&dlg, IDC_MEDIA_PREVIEW_ON)->setChecked(false);
    EXPECT_EQ(pw->PreviewKind(), TPreviewWindow::None);
    EXPECT_EQ(Text(&dlg, IDC_MEDIA_INFO1), QString());
    EXPECT_FALSE(MediaPreviewSwitch());
    TMMFileOpenDialog next(nullptr, 0x01, {});
    EXPECT_FALSE(FindControl<QCheckBox>(&next, IDC_MEDIA_PREVIEW_ON)->isChecked());
    // The text template starts ticked regardless.
    TMMFileOpenDialog text(nullptr, 0x02, {});
    EXPECT_TRUE(FindControl<QCheckBox>(&text, IDC_MEDIA_PREVIEW_ON)->isChecked());
    // Later tests in the same process read this switch too, so it goes back on.
    MediaPreviewSwitch() = true;
}

TEST(MediaFileDialog, SoundFilesGetAMediaWindowWithAPlayBar) {
    const auto dir = testenv::MakeDir("mmdlg2");
    // A complete sound file built in memory, so the test needs no media file of its own. The sizes
    // after "RIFF" and "data" count the eight sample bytes, so all three have to change together.
    std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 36 + 8, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                1,   0,   1,   0,   0x40,   0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0,
                                'd', 'a', 't', 'a', 8, 0, 0, 0, 128, 128, 128, 128, 128, 128, 128, 128};
    std::ofstream(dir / "ton.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    // The variable applies to the whole process. It is set before SetFile opens the sound and
    // removed at the end of the test.
    setenv("QMV_AUDIO", "null", 1);
    TPreviewWindow pw(nullptr);
    pw.resize(150, 120);
    pw.SetFile(Win(dir / "ton.wav"));
    EXPECT_EQ(pw.PreviewKind(), TPreviewWindow::Media);
    ASSERT_NE(pw.MediaWindow(), nullptr);
    EXPECT_NE(pw.MediaWindow()->findChild<QWidget*>("play"), nullptr);
    EXPECT_NE(pw.MediaWindow()->findChild<QWidget*>("position"), nullptr);
    // This file was never written. The failed open must also drop the media window of the previous
    // file, so the kind goes from Media to None instead of staying as it was.
    pw.SetFile(Win(dir / "fehlt.wav"));
    EXPECT_EQ(pw.PreviewKind(), TPreviewWindow::None);
    unsetenv("QMV_AUDIO");
}

namespace {
// A device whose replies are whatever numbers it is given.
class TReplyDevice : public plat::MciBackend {
public:
    // Both numbers stay fixed, and playing does not move the position, so the test can expect an
    // exact slider value.
    TReplyDevice(uint64_t length, uint64_t position) : length_(length), position_(position) {}
    uint64_t LengthMs() const override { return length_; }
    uint64_t PositionMs() const override { return position_; }
    bool Play(uint64_t, uint64_t) override { return true; }
    void Stop() override {}
    bool Seek(uint64_t) override { return true; }
    bool Pause() override { return true; }
    bool Resume() override { return true; }

private:
    uint64_t length_, position_;
};
}  // namespace

TEST(MediaFileDialog, PreviewBarTakesRepliesThatDoNotFitAnInt) {
    struct Case {
        uint64_t length, position;
        int range, value;
    };
    // Replies are 64-bit while a QSlider holds int. 5000 and 1200 pass unchanged; INT_MAX + 1
    // would turn negative in a plain conversion, and 3000000000 is above INT_MAX as well, so both
    // must stop at INT_MAX. Positions must not be 0, because the wait below takes 0 to mean that
    // no poll has happened yet.
    const Case cases[] = {
        {5000, 1200, 5000, 1200},
        {uint64_t(INT_MAX) + 1, uint64_t(INT_MAX) + 1, INT_MAX, INT_MAX},
        {UINT64_MAX / 2, 3000000000ull, INT_MAX, INT_MAX},
    };
    const auto dir = testenv::MakeDir("mmdlg_reply");
    std::ofstream(dir / "film.vpg") << "x";
    // The test device takes the extension for the time of the test.
    const plat::MciDeviceType mpeg = *plat::FindMciDeviceType("mpegvideo");
    for (const auto& c : cases) {
        // Registered in each round under the same name. The opener captures c by value, so the
        // device it creates answers with the numbers of this round.
        plat::RegisterMciDeviceType({"replydevice",
                                     [c](const plat::MciOpenRequest&, uint32_t*) -> std::unique_ptr<plat::MciBackend> {
                                         return std::make_unique<TReplyDevice>(c.length, c.position);
                                     },
                                     {".vpg"},
                                     true,
                                     {"milliseconds"}});
        TPreviewWindow pw(nullptr);
        pw.resize(150, 120);
        pw.SetFile(Win(dir / "film.vpg"));
        ASSERT_EQ(pw.PreviewKind(), TPreviewWindow::Media) << c.length;
        auto* slider = pw.MediaWindow()->findChild<QSlider*>("position");
        ASSERT_NE(slider, nullptr);
        // The range is checked without waiting, so it has to be set by the time SetFile returns.
        // The value arrives only with a later poll.
        EXPECT_EQ(slider->maximum(), c.range) << c.length;
        // The bar follows the position at its next poll.
        EXPECT_TRUE(plat::WaitUntil([&] { return slider->value() != 0; }, testenv::Scaled(5000)))
            << "the bar at the next poll: " << c.position;
        EXPECT_EQ(slider->value(), c.value) << c.position;
    }
    // The test device goes first, then the saved entry is registered again, so later tests find
    // ".vpg" with its usual device.
    plat::UnregisterMciDeviceType("replydevice");
    plat::RegisterMciDeviceType(mpeg);
}

TEST(MediaFileDialog, RunReturnsTheChosenPath) {
    const auto dir = testenv::MakeDir("mmdlg3");
    std::ofstream(dir / "a.txt") << "x";
    // The driver plays the user: it receives the dialog that RunMediaFileDialog runs, and its
    // return value becomes the result. The cast holds because that is the dialog run in this test.
    ScopedDialogDriver driver([&](QDialog& d) {
        auto& f = static_cast<TMMFileOpenDialog&>(d);
        EXPECT_EQ(f.Template(), IDD_MEDIA_TEXT);
        f.selectFile(QString::fromStdString((dir / "a.txt").string()));
        return int(QDialog::Accepted);
    });
    std::string path = Win(dir / "a.txt");
    EXPECT_TRUE(RunMediaFileDialog(nullptr, 0x02, path));
    EXPECT_EQ(plat::ToNativePath(path), dir / "a.txt");
}

TEST(BackgroundDialog, EnablingTable) {
    TBackground bg;
    bg.Kind = 2;
    TBkGndDlg dlg(nullptr, bg);
    auto* type = FindControl<QComboBox>(&dlg, IDC_BKGND_TYPE);
    ASSERT_EQ(type->count(), 7);
    // List positions and Kind values are numbered differently: Kind 2 is entry 1. The last column
    // of the table below gives the full mapping, for example entry 4 to Kind 3 and entry 6 to Kind
    // 1.
    EXPECT_EQ(type->currentIndex(), 1);
    EXPECT_EQ(type->itemText(4), QString::fromUtf8("Bitmap-Bild (eingepaßt)"));
    EXPECT_EQ(FindControl<QComboBox>(&dlg, IDC_BKGND_PATTERN)->itemText(5), QString::fromUtf8("Öko"));
    EXPECT_EQ(FindControl<QComboBox>(&dlg, IDC_BKGND_PATTERN)->itemText(8), QString("3.5\" HD"));
    struct Case {
        int entry;
        bool pattern, colors, bitmaps, reference, endColor;
        const char* colorsText;
        int16_t kind;
    };
    // The final row repeats entry 1 after the pattern entry, which shows that controls switched on
    // or off by one choice are set back by the next. The colour button is named "Anfangsfarbe..."
    // just in the rows that also enable the end colour.
    const Case cases[] = {
        {0, false, false, false, false, false, "Farben...", 0},
        {1, false, true, false, false, false, "Farben...", 2},
        {2, false, true, false, false, true, "Anfangsfarbe...", 4},
        {3, false, true, false, false, true, "Anfangsfarbe...", 5},
        {4, false, false, true, true, false, "Farben...", 3},
        {5, false, false, true, true, false, "Farben...", 6},
        {6, true, false, false, false, false, "Farben...", 1},
        {1, false, true, false, false, false, "Farben...", 2},
    };
    for (const auto& c : cases) {
        // Qt signals an index change only when the index really changes, so neighbouring rows need
        // different entries, and the first row differs from the starting entry 1.
        type->setCurrentIndex(c.entry);
        EXPECT_EQ(FindControl(&dlg, IDC_BKGND_PATTERN)->isEnabled(), c.pattern) << c.entry;
        EXPECT_EQ(FindControl(&dlg, IDC_BKGND_COLORS)->isEnabled(), c.colors) << c.entry;
        EXPECT_EQ(FindControl(&dlg, IDC_BKGND_BITMAPS)->isEnabled(), c.bitmaps) << c.entry;
        EXPECT_EQ(FindControl(&dlg, IDC_BKGND_REFERENCE)->isEnabled(), c.reference) << c.entry;
        EXPECT_EQ(FindControl(&dlg, IDC_BKGND_END_COLOR)->isEnabled(), c.endColor) << c.entry;
        EXPECT_EQ(FindControl<QPushButton>(&dlg, IDC_BKGND_COLORS)->text(), QString(c.colorsText)) << c.entry;
        EXPECT_EQ(dlg.WorkingCopy().Kind, c.kind) << c.entry;
    }
    EXPECT_FALSE(FindControl(&dlg, IDC_BKGND_PREVIEW)->isEnabled());  // the preview takes no input
}

TEST(BackgroundDialog, PatternShowsAtOnceAndConfirmCopiesBack) {
    TBackground bg;
    bg.Kind = 2;
    // The low byte is red, as in a Windows COLORREF, so 0x0000FF must render as QColor(255, 0, 0).
    bg.Color1 = 0x0000FF;
    bg.Flags = 0;
    bg.Reload();
    TBkGndDlg dlg(nullptr, bg);
    auto* peep = static_cast<TPeepHole*>(FindControl(&dlg, IDC_BKGND_PREVIEW));
    peep->resize(40, 40);
    EXPECT_EQ(peep->Render().pixelColor(10, 10), QColor(255, 0, 0));
    FindControl<QComboBox>(&dlg, IDC_BKGND_TYPE)->setCurrentIndex(6);
    FindControl<QComboBox>(&dlg, IDC_BKGND_PATTERN)->setCurrentIndex(3);
    EXPECT_EQ(dlg.WorkingCopy().Pattern, 3);
    const QImage shown = peep->Render();
    // Counts the pixels that differ from the top left one, not distinct colours. A plain surface
    // would give 0, so anything above that proves a pattern was drawn.
    int colours = 0;
    QColor first = shown.pixelColor(0, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) colours += shown.pixelColor(x, y) != first;
    EXPECT_GT(colours, 0);
    // Cancel leaves the caller's background alone.
    dlg.reject();
    EXPECT_EQ(bg.Kind, 2);
    // OK copies the working copy back with "Referenz".
    TBkGndDlg again(nullptr, bg);
    FindControl<QComboBox>(&again, IDC_BKGND_TYPE)->setCurrentIndex(2);
    // Entry 2 disables this box, but setChecked works on a disabled control too, and confirming
    // still carries the tick into bit 0 of Flags.
    FindControl<QCheckBox>(&again, IDC_BKGND_REFERENCE)->setChecked(true);
    again.ConfirmClicked();
    EXPECT_EQ(bg.Kind, 4);
    EXPECT_EQ(bg.Flags & 0x1, 1);
}

TEST(BackgroundDialog, AKindOutsideTheListSelectsNothing) {
    TBackground bg;
    bg.Kind = 9;
    TBkGndDlg dlg(nullptr, bg);
    EXPECT_EQ(FindControl<QComboBox>(&dlg, IDC_BKGND_TYPE)->currentIndex(), -1);
    // The blank before the dots matters: once an entry is chosen the caption is "Farben..."
    // without it, so this text shows that no entry's caption was applied. Confirming must then
    // keep the unknown Kind 9.
    EXPECT_EQ(FindControl<QPushButton>(&dlg, IDC_BKGND_COLORS)->text(), QString("Farben ..."));
    dlg.ConfirmClicked();
    EXPECT_EQ(bg.Kind, 9);
}

TEST(MediaFileDialog, EditStartsTheAssociatedProgramWithTheFileAsItsArgument) {
    const auto dir = testenv::MakeDir("mmdlg4");
    std::ofstream(dir / "a b;rm.txt") << "x";
    auto& reg = plat::Registry::Default();
    // The lookup takes two steps, from the extension to the class "txtfile" and from there to its
    // open command, where "%1" stands for the file.
    ASSERT_TRUE(reg.SetString(plat::HKey::ClassesRoot, ".txt", "", "txtfile"));
    ASSERT_TRUE(reg.SetString(plat::HKey::ClassesRoot, "txtfile\\shell\\open\\command", "", "Z:\\usr\\bin\\editor \"%1\""));
    plat::ShellRecorder shell;
    TMMFileOpenDialog dlg(nullptr, 0x02, {});
    dlg.SelectionChanged(QString::fromStdString((dir / "a b;rm.txt").string()));
    ASSERT_TRUE(FindControl<QPushButton>(&dlg, IDC_MEDIA_EDIT)->isEnabled());
    dlg.EditClicked();
    ASSERT_EQ(shell.Calls().size(), 1u);
    EXPECT_EQ(shell.Calls()[0].kind, plat::ShellCall::Program);
    EXPECT_EQ(shell.Calls()[0].target, "/usr/bin/editor");
    // The blank and the semicolon in the name must neither split the argument nor end a command.
    // Program and file both arrive as native paths, although the registry holds the "Z:" form.
    EXPECT_EQ(shell.Calls()[0].args, (std::vector<std::string>{(dir / "a b;rm.txt").string()}));
}
