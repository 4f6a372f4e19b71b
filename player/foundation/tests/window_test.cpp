/*
 * Checks the window helpers against real Qt widgets that are never shown: text in and out of
 * controls, text measuring, dialog item rectangles, centring and the recent file menu. Sizes and
 * positions are set by hand, so the expected rectangles can be worked out on paper, while text
 * widths are measured at run time because they depend on the font. The menu test also needs a
 * mapped drive, files on it and a profile, and its second call builds on what the first one
 * stored.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

#include "TestEnv.h"
#include "foundation/WindowHelpers.h"
#include "fs/Drives.h"
#include "store/Profile.h"
#include "sys/Screen.h"

TEST(WindowHelpers, TextInAndOutOfControls) {
    QLineEdit edit;
    QLabel label;
    QPushButton button;
    QWidget plain;
    // The casts give the braced list one element type; without them it could not be deduced. The
    // plain widget has no text property of its own, yet must return what was set.
    for (QWidget* w : {static_cast<QWidget*>(&edit), static_cast<QWidget*>(&label), static_cast<QWidget*>(&button), &plain}) {
        // The literal is split because the "e" would otherwise be read as another digit of the hex
        // escape.
        SetWindowTextString("Gr\xF6\xDF" "e \x80", w);
        std::string s;
        GetWindowTextString(s, w);
        EXPECT_EQ(s, "Gr\xF6\xDF" "e \x80");
    }
    QComboBox combo;
    combo.setEditable(true);
    SetComboBoxText("Seite", &combo);
    EXPECT_EQ(combo.currentText(), "Seite");
    SetComboBoxText("", &combo);
    EXPECT_EQ(combo.currentText(), "");
    AddStringWithData(&combo, 0, "eins", 11);
    // The cast says which kind of control is meant. A null control is accepted, and the combo box
    // keeps its entry 11.
    AddStringWithData(static_cast<QComboBox*>(nullptr), 0, "x", 1);
    EXPECT_EQ(GetItemData(&combo, 0), 11);

    QListWidget list;
    std::string sel;
    AddStringWithData(&list, 0, "a", 5);
    // Both calls pass 0, yet "b" lands in row 1, as the checks below rely on.
    AddStringWithData(&list, 0, "b", -7);
    EXPECT_FALSE(GetSelectedString(&list, sel));
    list.item(1)->setSelected(true);
    EXPECT_TRUE(GetSelectedString(&list, sel));
    EXPECT_EQ(sel, "b");
    EXPECT_EQ(GetItemData(&list, 1), -7);
}

TEST(WindowHelpers, MeasureAndShorten) {
    QWidget w;
    w.resize(400, 20);
    EXPECT_EQ(GetTextWidth(nullptr, "x"), 0);
    EXPECT_GT(GetTextWidth(&w, "WWW"), GetTextWidth(&w, "W"));
    EXPECT_STREQ(ShortenTextToFit(&w, "kurz"), "kurz");
    EXPECT_EQ(ShortenTextToFit(&w, ""), nullptr);
    // The width is exactly that of the dots plus "ende", so an exact fit counts as fitting. Text
    // is cut from the front and its end survives.
    w.resize(GetTextWidth(&w, "...") + GetTextWidth(&w, "ende"), 20);
    EXPECT_STREQ(ShortenTextToFit(&w, "ein sehr langer Text am ende"), "...ende");
    // Even one pixel does not cut the text away entirely: "abc" stays whole behind the dots.
    w.resize(1, 20);
    EXPECT_STREQ(ShortenTextToFit(&w, "abc"), "...abc");
}

TEST(WindowHelpers, DialogItemRects) {
    QDialog dlg;
    dlg.resize(300, 200);
    auto* holder = new QWidget(&dlg);
    holder->setGeometry(10, 20, 200, 100);
    auto* item = new QLabel(holder);
    // The object name carries the control id as decimal text.
    item->setObjectName("105");
    item->setGeometry(5, 6, 50, 12);
    auto* edit = new QLineEdit(&dlg);
    edit->setObjectName("102");
    edit->setGeometry(1, 2, 30, 10);

    plat::TRect r;
    EXPECT_FALSE(GetDlgItemRect(nullptr, 105, r, false));
    EXPECT_FALSE(GetDlgItemRect(&dlg, 999, r, false));
    EXPECT_TRUE(GetDlgItemRect(&dlg, 102, r, false));
    // Right and bottom are exclusive: 1 + 30 = 31 and 2 + 10 = 12.
    EXPECT_EQ(r, (plat::TRect{1, 2, 31, 12}));
    EXPECT_FALSE(GetStaticItemRect(&dlg, 102, r));
    // The nested label is reported in dialog coordinates: left 10 + 5 = 15, top 20 + 6 = 26, then
    // 50 and 12 more for right and bottom. This call comes last because it gives the label up.
    EXPECT_TRUE(GetStaticItemRect(&dlg, 105, r));
    EXPECT_EQ(r, (plat::TRect{15, 26, 65, 38}));
    EXPECT_EQ(FindDlgItem(&dlg, 105), nullptr);  // given up for a custom control
}

TEST(WindowHelpers, CenterWindow) {
    plat::ScopedScreen screen(1024, 768);
    QWidget w;
    w.resize(301, 101);
    CenterWindow(&w, nullptr);
    // Without a reference the screen is used, and halves round down: (1024 - 301) / 2 = 361 and
    // (768 - 101) / 2 = 333.
    EXPECT_EQ(w.x(), 361);
    EXPECT_EQ(w.y(), 333);

    QWidget ref;
    ref.setGeometry(100, 50, 400, 300);
    CenterWindow(&w, &ref);
    // Relative to the reference: 100 + (400 - 301) / 2 = 149 and 50 + (300 - 101) / 2 = 149.
    EXPECT_EQ(w.x(), 149);
    EXPECT_EQ(w.y(), 149);
    CenterWindow(nullptr, &ref);
}

TEST(WindowHelpers, RecentFileMenu) {
    auto root = testenv::MakeDir("recent");
    plat::SetDriveRoot('X', root);
    // "gone.zqv" is left out on purpose, so its profile entry points to no file.
    for (const char* f : {"a.zqv", "b.zqv", "c.zqv", "d.zqv"}) testenv::WriteFile(std::string("recent/") + f, "");
    const char* ini = "X:\\recent.ini";
    plat::WritePrivateProfileString("Recent", "FILE0", "X:\\A.ZQV", ini);
    plat::WritePrivateProfileString("Recent", "FILE1", "X:\\b.zqv", ini);
    plat::WritePrivateProfileString("Recent", "FILE2", "X:\\c.zqv", ini);
    plat::WritePrivateProfileString("Recent", "FILE3", "X:\\gone.zqv", ini);

    QMainWindow main;
    QMenu* file = main.menuBar()->addMenu("Datei");
    file->addAction("Öffnen")->setData(100);
    QAction* quit = file->addAction("Beenden");
    quit->setData(199);

    // The opened file moves to the front. It matches FILE2 despite the different case, so it is
    // not listed twice; the missing file drops out and the stored paths become lower case.
    RecentFileMenu(&main, 500, 199, ini, "Recent", "X:\\C.zqv");
    std::vector<std::string> keys;
    for (int i = 0; i < 10; ++i)
        keys.push_back(plat::GetPrivateProfileString("Recent", "FILE" + std::to_string(i), "", ini));
    EXPECT_EQ(keys, (std::vector<std::string>{"x:\\c.zqv", "x:\\a.zqv", "x:\\b.zqv", "", "", "", "", "", "", ""}));

    RecentFileMenu(&main, 500, 199, ini, "Recent", nullptr);
    const auto actions = file->actions();
    // Open, separator, three files and quit make six, even after two calls. The files sit before
    // the item with id 199 and count up from 500.
    ASSERT_EQ(actions.size(), 6);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "&1 x:\\c.zqv");
    EXPECT_EQ(actions[2]->data().toInt(), 500);
    EXPECT_EQ(actions[4]->data().toInt(), 502);
    EXPECT_EQ(actions[5], quit);
}
