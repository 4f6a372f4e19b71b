/*
 * Icon files are built byte by byte in memory, read straight by the icon readers or written to
 * disk and opened through the icon dialog. Dialog tests set up a driver before calling Execute,
 * because the driver's function does the clicking that ends the dialog. The scroller is tested
 * against a fake window that records bar settings and repaints, then through the scroll bars of a
 * real one.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>

#include "TestEnv.h"
#include "controls/DialogSupport.h"
#include "controls/IconChooser.h"
#include "controls/IconResources.h"
#include "controls/ProfiScroller.h"
#include "fs/Path.h"
#include "sys/MessageBox.h"

using namespace plat;

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low byte first, and grows the buffer with zeros when the field lies past its end, so
// a builder can skip fields that stay zero.
void Put16(Bytes& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
// The two buffers must be different objects, since inserting a vector's own range into itself is
// undefined.
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A 32 x 32 icon image, 32 bits per pixel, one colour; the mask makes the top
// row transparent.
Bytes IconDib(uint8_t r, uint8_t g, uint8_t bl) {
    Bytes b;
    Put32(b, 0, 40);
    Put32(b, 4, 32);
    // The height counts both bitmaps stacked in the image, 32 colour rows and 32 mask rows.
    Put32(b, 8, 64);
    Put16(b, 12, 1);
    Put16(b, 14, 32);
    b.resize(40);
    // Pixels are stored blue, green, red. The fourth byte stays 0 in each pixel, yet the test
    // expects alpha 255 where the mask is clear, so here opacity has to come from the mask.
    for (int i = 0; i < 32 * 32; ++i) Append(b, {bl, g, r, 0});
    // Each mask row is 32 bits, and a set bit means transparent. Rows are stored bottom up, so the
    // last one written, row 31, is the top row of the picture.
    for (int row = 0; row < 32; ++row) Append(b, row == 31 ? Bytes{0xFF, 0xFF, 0xFF, 0xFF} : Bytes{0, 0, 0, 0});
    return b;
}

Bytes IcoFile(const Bytes& image) {
    Bytes b;
    Put16(b, 0, 0);
    Put16(b, 2, 1);
    Put16(b, 4, 1);
    b.resize(6 + 16);
    b[6] = 32, b[7] = 32;
    Put16(b, 10, 1);
    Put16(b, 12, 32);
    Put32(b, 14, uint32_t(image.size()));
    // The image starts right after the 6-byte header and the single 16-byte entry: 6 + 16 = 22.
    Put32(b, 18, 22);
    Append(b, image);
    return b;
}

// A PE32 file with one .rsrc section: two icons (ids 1, 2) in two groups (100, 101).
Bytes PeFile(const Bytes& icon1, const Bytes& icon2) {
    // The first 256 bytes hold the directories (0 to 191) and four 16-byte data entries (192 to
    // 255). The payloads are appended behind them, so these offsets stay fixed whatever the icon
    // sizes.
    Bytes rs(256, 0);
    // Writes one resource directory: the count of numbered entries at +14, then 8 bytes per entry
    // from +16. A directory with two entries takes 32 bytes and one with a single entry 24, which
    // gives the offsets 0, 32, 64, 96, 120, 144 and 168 used below.
    auto dir = [&](size_t at, std::vector<std::pair<uint32_t, uint32_t>> entries) {
        Put16(rs, at + 14, uint16_t(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            Put32(rs, at + 16 + 8 * i, entries[i].first);
            Put32(rs, at + 20 + 8 * i, entries[i].second);
        }
    };
    // The high bit marks an offset as leading to another directory. Without it, as in the last
    // level, the offset leads to a data entry.
    const uint32_t sub = 0x80000000u;
    // The levels go from type to id to language. Type 3 holds the single icon images and type 14
    // the icon groups.
    dir(0, {{3, sub | 32}, {14, sub | 64}});
    dir(32, {{1, sub | 96}, {2, sub | 120}});
    dir(64, {{100, sub | 144}, {101, sub | 168}});
    dir(96, {{0x407, 192}});
    dir(120, {{0x407, 208}});
    dir(144, {{0x407, 224}});
    dir(168, {{0x407, 240}});
    // A group has the layout of an .ico header, but its entry is 14 bytes long and ends in the
    // 16-bit id of an icon resource instead of a file offset. The id must match one in the type 3
    // directory.
    auto group = [](uint16_t id, uint32_t size) {
        Bytes g;
        Put16(g, 0, 0);
        Put16(g, 2, 1);
        Put16(g, 4, 1);
        g.resize(6 + 14);
        g[6] = 32, g[7] = 32;
        Put16(g, 10, 1);
        Put16(g, 12, 32);
        Put32(g, 14, size);
        Put16(g, 18, id);
        return g;
    };
    // The order must match the data entries at 192, 208, 224 and 240: both icons first, then both
    // groups.
    const Bytes payloads[] = {icon1, icon2, group(1, uint32_t(icon1.size())), group(2, uint32_t(icon2.size()))};
    const uint32_t rva = 0x1000;
    for (int i = 0; i < 4; ++i) {
        // A data entry stores a virtual address, not an offset in the section, and it is taken
        // before the payload is appended. The first icon lands at 0x1000 + 256 = 0x1100, the
        // second 4264 bytes later at 0x21A8.
        Put32(rs, 192 + 16 * i, rva + uint32_t(rs.size()));
        Put32(rs, 196 + 16 * i, uint32_t(payloads[i].size()));
        Append(rs, payloads[i]);
    }
    Bytes pe(0x200, 0);
    pe[0] = 'M', pe[1] = 'Z';
    Put32(pe, 0x3C, 0x40);
    std::memcpy(pe.data() + 0x40, "PE\0\0", 4);
    // The file header follows the 4-byte signature at 0x40 and is 20 bytes long, so the optional
    // header starts at 0x58 and, at 224 bytes, puts the section table at 0x138.
    const size_t coff = 0x44, opt = coff + 20;
    Put16(pe, coff, 0x14C);
    Put16(pe, coff + 2, 1);
    Put16(pe, coff + 16, 224);
    Put16(pe, opt, 0x10B);
    Put32(pe, opt + 92, 16);
    // The data directories start at +96 with 8 bytes each. The resource one has index 2, hence the
    // extra 16 bytes.
    Put32(pe, opt + 96 + 16, rva);
    Put32(pe, opt + 96 + 20, uint32_t(rs.size()));
    const size_t sec = opt + 224;
    std::memcpy(pe.data() + sec, ".rsrc", 5);
    Put32(pe, sec + 8, uint32_t(rs.size()));
    Put32(pe, sec + 12, rva);
    Put32(pe, sec + 16, uint32_t(rs.size()));
    // The raw data offset must equal the size of the header block, because the section is appended
    // right behind it. Address 0x1100 is thus found at file offset 0x300.
    Put32(pe, sec + 20, 0x200);
    Append(pe, rs);
    return pe;
}

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace

TEST(IconResources, IcoAndPeFiles) {
    const Bytes ico = IcoFile(IconDib(255, 0, 0));
    const auto icons = ReadIcons(ico);
    ASSERT_EQ(icons.size(), 1u);
    const QImage img = DecodeIconImage(icons[0].images[0]);
    ASSERT_EQ(img.size(), QSize(32, 32));
    EXPECT_EQ(img.pixel(5, 5), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(img.pixel(5, 0)), 0) << "the mask's top row is transparent";

    const Bytes pe = PeFile(IconDib(255, 0, 0), IconDib(0, 255, 0));
    const auto groups = ReadPeIcons(pe);
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 2u);
    EXPECT_EQ(DecodeIconImage((*groups)[1].images[0]).pixel(3, 3), qRgba(0, 255, 0, 255));

    // Truncated anywhere: never reads past the bytes, fewer or no icons.
    for (size_t cut : {size_t(10), size_t(0x60), size_t(0x200 + 100), pe.size() - 100, pe.size() - 1}) {
        // The two groups are the last 40 bytes of the file. Cutting one byte damages only the
        // second group, while cutting 100 removes both and the end of the second icon's mask.
        const Bytes part(pe.begin(), pe.begin() + cut);
        const auto r = ReadIcons(part);
        EXPECT_LE(r.size(), 1u) << cut;
    }
    // A file that is no PE gives no result at all, which differs from a PE result holding an empty
    // list.
    EXPECT_FALSE(ReadPeIcons(ico));
    EXPECT_TRUE(ReadIcons(Bytes{'M', 'Z'}).empty());
}

TEST(IconChooser, ListsIconsAndReturnsTheChoice) {
    const std::string exe = ToWindowsPath(testenv::WriteFile("icons/Prog.exe",
                                                              Str(PeFile(IconDib(255, 0, 0), IconDib(0, 255, 0)))));
    std::string name = exe;
    int number = 1;
    // The dialog writes its result into these two variables when accepted, so they must outlive
    // it.
    TChangeIconDialog dlg(nullptr, name, number);
    ScopedDialogDriver driver([&](QDialog& d) {
        auto* list = FindControl<TIconList>(&d, IDC_ICON_LIST);
        EXPECT_EQ(list->count(), 2);
        EXPECT_EQ(list->currentRow(), 1) << "the given number is selected";
        EXPECT_TRUE(FindControl<QLineEdit>(&d, IDC_ICON_FILE)->isReadOnly());
        EXPECT_EQ(list->height(), 32 + 17 + 8);
        const QImage item = list->RenderItem(0, true, false);
        EXPECT_EQ(item.pixel(0, 0) & 0xFFFFFF, 0x000080u) << "selected items in the highlight colour";
        // Pixel (7, 7) of the item is pixel (5, 5) of the icon, clear of its transparent top row.
        EXPECT_EQ(item.pixel(2 + 5, 2 + 5) & 0xFFFFFF, 0xFF0000u) << "icon at (2, 2)";
        EXPECT_EQ(list->RenderItem(1, false, false).pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
        // Choosing a row other than the preselected one shows that the number really is written
        // back.
        list->setCurrentRow(0);
        FindControl<QPushButton>(&d, IDOK_CTL)->click();
        return d.result();
    });
    EXPECT_EQ(dlg.Execute(), QDialog::Accepted);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(name, exe);
}

// The edit's limit of 260 characters does not cut a longer name the caller gives.
TEST(IconChooser, AGivenNameLongerThanTheLimitStaysWhole) {
    // Two folders of 150 characters are used because common file systems refuse a single name of
    // 300.
    const std::string folder(150, 'o');
    const std::string exe = ToWindowsPath(testenv::WriteFile("icons/" + folder + "/" + folder + "/Prog.exe",
                                                              Str(PeFile(IconDib(255, 0, 0), IconDib(0, 255, 0)))));
    ASSERT_GT(exe.size(), 300u);
    std::string name = exe;
    int number = 0;
    TChangeIconDialog dlg(nullptr, name, number);
    ScopedDialogDriver driver([&](QDialog& d) {
        EXPECT_EQ(FindControl<QLineEdit>(&d, IDC_ICON_FILE)->text().toStdString(), exe);
        FindControl<QPushButton>(&d, IDOK_CTL)->click();
        return d.result();
    });
    EXPECT_EQ(dlg.Execute(), QDialog::Accepted);
    EXPECT_EQ(name, exe);
}

TEST(IconChooser, IcoFileAndFileWithoutIcons) {
    const std::string ico = ToWindowsPath(testenv::WriteFile("icons/One.ico", Str(IcoFile(IconDib(0, 0, 255)))));
    const std::string txt = ToWindowsPath(testenv::WriteFile("icons/Plain.txt", "no icons here"));
    std::string name;
    int number = 7;
    TChangeIconDialog dlg(nullptr, name, number);
    EXPECT_EQ(dlg.LoadIcons(ico), 1);
    EXPECT_EQ(dlg.List()->currentRow(), 0);
    MessageBoxResponder boxes;
    EXPECT_EQ(dlg.LoadIcons(txt), 0);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Diese Datei enth\xE4lt keine Icons!");
    EXPECT_EQ(dlg.List()->count(), 0);
    EXPECT_EQ(dlg.LoadIcons(""), 0);
    EXPECT_EQ(boxes.Calls().size(), 1u) << "an empty name shows nothing";
    // Cancel leaves the caller's values.
    ScopedDialogDriver cancel([](QDialog& d) {
        FindControl<QPushButton>(&d, IDCANCEL_CTL)->click();
        return d.result();
    });
    EXPECT_EQ(dlg.Execute(), QDialog::Rejected);
    EXPECT_EQ(name, "");
    EXPECT_EQ(number, 7);
}

TEST(IconChooser, BrowseLoadsTheChosenFile) {
    const auto native = testenv::WriteFile("icons/Two.ico", Str(IcoFile(IconDib(0, 0, 255))));
    std::string name;
    int number = 0;
    TChangeIconDialog dlg(nullptr, name, number);
    ScopedDialogDriver driver([&](QDialog& d) {
        // The same driver serves both dialogs. Clicking the browse button opens the file dialog
        // inside that click and calls this function again, so the file dialog has to be recognised
        // first.
        if (auto* fd = qobject_cast<QFileDialog*>(&d)) {
            EXPECT_TRUE(fd->nameFilters().value(0).startsWith("Icons"));
            fd->selectFile(QString::fromStdString(native.string()));
            // QFileDialog makes accept protected, so it is called through the public one of
            // QDialog.
            static_cast<QDialog*>(fd)->accept();
            return fd->result();
        }
        FindControl<QPushButton>(&d, IDC_ICON_BROWSE)->click();
        EXPECT_EQ(FindControl<TIconList>(&d, IDC_ICON_LIST)->count(), 1);
        emit FindControl<TIconList>(&d, IDC_ICON_LIST)->itemDoubleClicked(FindControl<TIconList>(&d, IDC_ICON_LIST)->item(0));
        return d.result();
    });
    EXPECT_EQ(dlg.Execute(), QDialog::Accepted);
    EXPECT_EQ(name, ToWindowsPath(native));
}

namespace {
// Bar arrays are indexed by the horizontal flag: 0 is the vertical bar, 1 the horizontal. The
// counters let a test tell a skipped call from one that set the same value again.
struct FakeWindow : TScrollerWindow {
    bool exists = true;
    int range[2][2] = {};
    int pos[2] = {};
    int rangeSets = 0, posSets = 0, invalidates = 0, updates = 0;
    bool lastErase = false;
    TSize client{200, 100};
    bool Exists() const override { return exists; }
    bool HasBar(bool) const override { return true; }
    void GetBarRange(bool h, int& mn, int& mx) const override { mn = range[h][0], mx = range[h][1]; }
    void SetBarRange(bool h, int mn, int mx) override {
        range[h][0] = mn, range[h][1] = mx;
        ++rangeSets;
    }
    int GetBarPos(bool h) const override { return pos[h]; }
    void SetBarPos(bool h, int p) override {
        pos[h] = p;
        ++posSets;
    }
    void Invalidate(bool erase) override {
        ++invalidates;
        lastErase = erase;
    }
    void UpdateWindow() override { ++updates; }
    TSize ClientSize() const override { return client; }
};
}  // namespace

TEST(ProfiScroller, ScaledRangesAndPositions) {
    FakeWindow w;
    TProfiScroller s(&w, 100, 100);
    EXPECT_EQ(s.XFactor, 1.0);
    // Bars end at 32767. The width of 1000 fits and keeps factor 1, while 327670 / 32767 gives a
    // vertical factor of 10.
    s.SetRange(1000, 327670);
    EXPECT_EQ(s.XFactor, 1.0);
    EXPECT_DOUBLE_EQ(s.YFactor, 10.0);
    EXPECT_EQ(w.range[1][1], 1000);
    EXPECT_EQ(w.range[0][1], 32767);
    EXPECT_EQ(s.XLine, 20);
    EXPECT_EQ(s.YLine, 10);
    const int sets = w.rangeSets;
    s.SetRange(1000, 327670);
    EXPECT_EQ(w.rangeSets, sets) << "unchanged ranges are not set again";
    // The thumb position is in bar units: 1234 * 10 = 12340 in the document, while the bar itself
    // stays at 1234.
    s.VScroll(SB_THUMBTRACK, 1234);
    EXPECT_EQ(s.YPos, 12340);
    EXPECT_EQ(w.pos[0], 1234);
    s.VScroll(SB_BOTTOM, 0);
    EXPECT_EQ(s.YPos, 327670);
    s.HScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(s.XPos, 20);
    s.HScroll(SB_PAGEUP, 0);
    EXPECT_EQ(s.XPos, 19);
    s.HScroll(99, 0);
    EXPECT_EQ(s.XPos, 19);
    const int inv = w.invalidates;
    s.ScrollTo(19, 327670);
    EXPECT_EQ(w.invalidates, inv) << "no move, no repaint";
    s.EraseOnScroll = true;
    s.RepaintOnScroll = false;
    const int upd = w.updates;
    // Both targets lie outside the range and are held to 0 and 327670. The move still invalidates,
    // with erasing, but does not force an immediate update.
    s.ScrollTo(-5, 5000000);
    EXPECT_EQ(s.XPos, 0);
    EXPECT_EQ(s.YPos, 327670);
    EXPECT_TRUE(w.lastErase);
    EXPECT_EQ(w.updates, upd);
    s.SetRange(10, 10);
    EXPECT_EQ(s.YPos, 10) << "a smaller range clamps the position";
}

TEST(ProfiScroller, AutoScroll) {
    FakeWindow w;
    TProfiScroller s(&w, 1000, 1000);
    s.XLine = s.YLine = 5;
    s.XPage = s.YPage = 40;
    s.ScrollTo(500, 500);
    // The expected step is one line of 5 per full 10 pixels outside the 200 x 100 client area, at
    // least one line and at most a page. 35 above gives 3 * 5 = 15, and 100 to the left would give
    // 50 but is held to 40. Horizontally, x = 0 and x = 200 already count as outside.
    struct Case {
        TPoint p;
        int dx, dy;
    } cases[] = {
        {{100, 50}, 0, 0},    {{100, -3}, 0, -5},   {{100, -35}, 0, -15}, {{100, -500}, 0, -40},
        {{100, 130}, 0, 15},  {{0, 50}, -5, 0},     {{200, 50}, 5, 0},    {{-100, 150}, -40, 25},
    };
    for (const Case& c : cases) {
        // Each case starts again from the middle, so no step of up to 40 can reach an end of the
        // range.
        s.ScrollTo(500, 500);
        s.AutoScroll(c.p);
        EXPECT_EQ(s.XPos - 500, c.dx) << c.p.x << "," << c.p.y;
        EXPECT_EQ(s.YPos - 500, c.dy) << c.p.x << "," << c.p.y;
    }
}

TEST(ProfiScroller, ScrollBarsOfARealWindowDriveIt) {
    TProfiScrollWindow w(nullptr, 100000, 500);
    w.resize(300, 200);
    w.show();
    TProfiScroller& s = w.Scroller();
    QScrollBar* h = w.horizontalScrollBar();
    QScrollBar* v = w.verticalScrollBar();
    EXPECT_EQ(h->maximum(), 32767) << "a range beyond 32767 runs the bar to 32767";
    EXPECT_EQ(v->maximum(), 500);
    const double factor = 100000.0 / 32767;
    EXPECT_DOUBLE_EQ(s.XFactor, factor);

    // The cases run in order on one window, so each expected position includes what the earlier
    // ones left on the other axis.
    struct Case {
        const char* name;
        std::function<void()> act;
        int32_t x, y;
    } cases[] = {
        {"line down", [&] { v->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 0, s.YLine},
        {"thumb dragged to the middle", [&] { h->setSliderPosition(16384); }, int32_t(16384 * factor), s.YLine},
        {"to the end", [&] { v->triggerAction(QAbstractSlider::SliderToMaximum); }, int32_t(16384 * factor), 500},
        {"scrolled by program", [&] { s.ScrollTo(50000, 7); }, 50000, 7},
        {"to the start", [&] { h->triggerAction(QAbstractSlider::SliderToMinimum); }, 0, 7},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(s.XPos, c.x) << c.name;
        EXPECT_EQ(s.YPos, c.y) << c.name;
        // Both conversions cut off the fraction. Dragging to 16384 gives position 50001, and 50001
        // / factor is 16383.8, so the bar ends at 16383, one below where it was dragged.
        EXPECT_EQ(h->value(), int(c.x / factor)) << c.name << ": the box shows the scaled position";
        EXPECT_EQ(v->value(), c.y) << c.name;
    }
}
