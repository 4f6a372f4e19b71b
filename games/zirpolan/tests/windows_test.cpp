// The windows offscreen, on a fake clock and an 800 x 600 screen: layout and
// skin, keys reaching the game, dialogs and their return, the name entry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

#include <fstream>
#include <functional>
#include <sstream>

#include "TestEnv.h"
#include "Texts.h"
#include "Windows.h"
#include "fs/Folders.h"
#include "gdi/Gdi.h"
#include "sys/Clock.h"
#include "sys/MessageBox.h"
#include "sys/Screen.h"
#include "sys/Shell.h"

namespace zirp::app {
namespace {

struct WindowFixture : ::testing::Test {
    plat::ScopedScreen screen{800, 600};
    plat::FakeClock clock{1000};
    plat::MessageBoxResponder boxes;
    plat::ShellRecorder shell;
    std::filesystem::path scores = testenv::MakeDir("windows_scores");
    std::unique_ptr<TForm> form;

    // A dialog over the disabled main window is owned by it and modal to it,
    // so a window manager keeps it in front and gives it the keys.
    void ExpectOwnedOverTheMainWindow(QWidget* dialog) const {
        ASSERT_TRUE(dialog->windowHandle());
        EXPECT_EQ(dialog->windowHandle()->transientParent(), form->windowHandle());
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    }

    void SetUp() override {
        plat::SetProgramFolder(std::filesystem::path(QMV_BINARY_DIR) / "bin" / "zirpolan");
        plat::InstallFontSubstitutions();
        Module1::SoundOn = 0;  // quiet tests
        form = std::make_unique<TForm>(scores);
        Module1::SoundOn = 0;
        form->show();
    }
    void TearDown() override { form.reset(); }
    void Key(QWidget* w, int key, bool press = true, unsigned long time = 0) {
        QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
        e.setTimestamp(time);
        QApplication::sendEvent(w, &e);
    }
    template <class T>
    T* Child(QWidget* parent, const char* name) {
        return parent->findChild<T*>(name);
    }
    void Click(QWidget* parent, const char* name) {
        auto* b = Child<PictureButton>(parent, name);
        ASSERT_NE(b, nullptr) << name;
        b->Click();
    }
    QRgb FieldPixel(int x, int y) { return form->Field()->Buffer().Image().pixel(x, y) & 0xFFFFFF; }
};

TEST_F(WindowFixture, PanelCentredWithItsSkin) {
    EXPECT_EQ(form->geometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(form->Panel()->pos(), QPoint(80, 60));
    const QImage& panel = static_cast<plat::TBufferedWidget*>(form->Panel())->Buffer().Image();
    EXPECT_EQ(panel.pixel(0, 0) & 0xFFFFFF, 0x0E1734u);
    EXPECT_EQ(panel.pixel(639, 479) & 0xFFFFFF, 0x0E1734u);
    EXPECT_EQ(panel.pixel(300, 2) & 0xFFFFFF, 0x17275Bu);
    EXPECT_EQ(panel.pixel(637, 300) & 0xFFFFFF, 0x17275Bu);  // right edge mirrored
    EXPECT_EQ(panel.pixel(300, 476) & 0xFFFFFF, 0x1B2D69u);  // bottom edge mirrored
    // The title's white surround never shows.
    for (int x = 56; x < 300; x += 7)
        for (int y = 45; y < 103; y += 3) ASSERT_NE(panel.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Child<QWidget>(form.get(), "TBox")->geometry(), QRect(376, 32, 200, 400));
    EXPECT_EQ(Child<QWidget>(form.get(), "ReihenDigAnz")->geometry(), QRect(192, 56, 62, 20));
    // Displays blank: a dark dot at the first position.
    const QImage& score = Child<plat::TBufferedWidget>(form.get(), "PunkteDigAnz")->Buffer().Image();
    EXPECT_EQ(score.pixel(0, 0) & 0xFFFFFF, 0x008000u);
}

TEST_F(WindowFixture, NewGameArrowKeysAndPause) {
    Click(form.get(), "picButtonNeuesSpiel");
    Game& g = form->GameState();
    EXPECT_FALSE(g.GameEnded);
    clock.Advance(500);
    EXPECT_GT(g.PieceY, -40 + 20);
    Key(form->Field(), Qt::Key_Left);
    EXPECT_EQ(g.PieceX, 60);
    Key(form->Field(), Qt::Key_Down, true, 600);
    EXPECT_EQ(g.FallStep, 19);
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(form->Field(), &repeatRelease);
    EXPECT_EQ(g.FallStep, 19);
    // the server's repeat unmarked: a release and a press at one moment end no fast drop
    Key(form->Field(), Qt::Key_Down, false, 650);
    EXPECT_EQ(g.FallStep, 19);
    Key(form->Field(), Qt::Key_Down, true, 650);
    clock.Advance(100);
    EXPECT_EQ(g.FallStep, 19);
    // the real release ends it, once no press follows
    Key(form->Field(), Qt::Key_Down, false, 800);
    clock.Advance(100);
    EXPECT_EQ(g.FallStep, 3);
    Key(form->Field(), Qt::Key_P);
    EXPECT_EQ(g.Paused, -1);
    const QImage& pause = *form->Board().ImageOf(pic::PausePic);
    const QImage& mask = *form->Board().ImageOf(pic::PausePicBl);
    int covered = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 190; ++x)
            if ((mask.pixel(x, y) & 0xFFFFFF) == 0) {
                ++covered;
                ASSERT_EQ(FieldPixel(5 + x, 176 + y), pause.pixel(x, y) & 0xFFFFFF);
            }
    EXPECT_GT(covered, 500);
    const int y = g.PieceY;
    clock.Advance(1000);
    EXPECT_EQ(g.PieceY, y);
    Key(form->Field(), Qt::Key_P);
    clock.Advance(200);
    EXPECT_GT(g.PieceY, y);
    Key(form->Field(), Qt::Key_V);
    EXPECT_FALSE(Child<QWidget>(form.get(), "Vorschau")->isVisible());
}

TEST_F(WindowFixture, InstructionsHideTheGameAndResumeIt) {
    Click(form.get(), "picButtonNeuesSpiel");
    clock.Advance(100);
    Click(form.get(), "picButtonAnleitung");
    Anleitung* a = form->AnleitungWindow();
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->GameState().Interrupted);
    EXPECT_EQ(a->Text()->document()->blockCount(), 38);
    const int y = form->GameState().PieceY;
    clock.Advance(1000);
    EXPECT_EQ(form->GameState().PieceY, y);
    // The S key toggles the sound while the text box has the focus.
    const int16_t sound = Module1::SoundOn;
    Key(a->Text(), Qt::Key_S);
    EXPECT_NE(Module1::SoundOn, sound);
    a->close();  // the frame's close acts as the back button
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(form->isVisible());
    clock.Advance(200);
    EXPECT_GT(form->GameState().PieceY, y);
}

TEST_F(WindowFixture, HighscoreButtonCreatesTheFileAndListsIt) {
    Click(form.get(), "picButtonHighscore");
    std::ifstream in(scores / "ZIRPOLAN.INI", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str().substr(0, 35), "[Highscore]\r\n500  ,Gerold Brinkam\r\n");
    Highscore* h = form->HighscoreWindow();
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->NameText(0), "Gerold Brinkam");
    EXPECT_EQ(h->ScoreText(9), "50");
    Click(h, "picButtonZurueck");
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->GameState().FallTimer.Enabled);  // no game was running
}

TEST_F(WindowFixture, NameEntryAfterAHighScore) {
    Click(form.get(), "picButtonNeuesSpiel");
    Game& g = form->GameState();
    g.Score = 480;
    g.PieceY = 0;
    g.Setzen();  // locks at the top: game over
    Eingabe* e = form->EingabeWindow();
    ASSERT_TRUE(e->isVisible());
    EXPECT_FALSE(form->isEnabled());
    EXPECT_EQ(e->pos(), QPoint((800 - 362) / 2, (600 - 206) / 2));
    ExpectOwnedOverTheMainWindow(e);
    // Empty name: refused with the message, nothing saved.
    e->picButtonOK_Click();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Bitte geben Sie zuerst Ihren Namen ein:");
    EXPECT_EQ(boxes.Calls()[0].caption, "-=Achtung=-");
    EXPECT_EQ(boxes.Calls()[0].flags, 0x30u);
    EXPECT_TRUE(e->isVisible());
    e->NameBox()->setText(QString::fromUtf8("  Jürgen  "));
    Key(e->NameBox(), Qt::Key_Return);
    EXPECT_FALSE(e->isVisible());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->isEnabled());
    Highscore* h = form->HighscoreWindow();
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->NameText(1), QString::fromUtf8("Jürgen"));
    EXPECT_EQ(h->ScoreText(1), "480");
    std::ifstream in(scores / "ZIRPOLAN.INI", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_NE(ss.str().find("480  ,J\xFCrgen\r\n"), std::string::npos);
    clock.Advance(2000);
    EXPECT_FALSE(g.GameOverTimer.Enabled);
}

TEST_F(WindowFixture, TableIsBuiltWhenShownEvenAfterTheInstructions) {
    // A fresh install: the instructions load the high-score window before any score file exists.
    Click(form.get(), "picButtonAnleitung");
    Click(form->AnleitungWindow(), "picButtonZurueck");
    EXPECT_EQ(form->HighscoreWindow()->NameText(0), "");
    Click(form.get(), "picButtonHighscore");
    EXPECT_EQ(form->HighscoreWindow()->NameText(0), "Gerold Brinkam");
    EXPECT_EQ(form->HighscoreWindow()->ScoreText(9), "50");
}

// Failing score writes: each entry is reported with the file and the cause,
// nothing tells of success, and the entries stay in the table for the run.
TEST_F(WindowFixture, ScoresThatCannotBeSavedAreReportedAndStayForTheRun) {
    namespace fs = std::filesystem;
    struct Case { const char* what; std::function<void()> block; };
    const Case cases[] = {
        {"the score folder is a file", [&] { std::ofstream(scores) << "x"; }},
        {"the score file is a folder", [&] { fs::create_directories(scores / "ZIRPOLAN.INI" / "x"); }},
    };
    for (const Case& c : cases) {
        form.reset();
        fs::remove_all(scores);
        c.block();
        boxes.Clear();
        form = std::make_unique<TForm>(scores);
        form->show();
        const struct { long score; const char* name; } entries[] = {{480, "Erste"}, {470, "Zweite"}};
        for (size_t i = 0; i < std::size(entries); ++i) {
            Click(form.get(), "picButtonNeuesSpiel");
            Game& g = form->GameState();
            g.Score = entries[i].score;
            g.PieceY = 0;
            g.Setzen();
            Eingabe* e = form->EingabeWindow();
            ASSERT_TRUE(e->isVisible()) << c.what;
            e->NameBox()->setText(entries[i].name);
            e->picButtonOK_Click();
            ASSERT_EQ(boxes.Calls().size(), i + 1) << c.what;
            const std::string& text = boxes.Calls()[i].text;
            EXPECT_EQ(text.rfind(kSaveFailedText, 0), 0u) << c.what << ": " << text;
            EXPECT_NE(text.find((scores / "ZIRPOLAN.INI").string() + ": "), std::string::npos)
                << c.what << ": " << text;
            Click(form->HighscoreWindow(), "picButtonZurueck");
            Click(form.get(), "picButtonHighscore");  // opened again: the entries are still there
            // below the default table's first row, which the run could not write either
            EXPECT_EQ(form->HighscoreWindow()->NameText(0), "Gerold Brinkam") << c.what;
            for (size_t j = 0; j <= i; ++j) {
                EXPECT_EQ(form->HighscoreWindow()->NameText(int(j + 1)), entries[j].name) << c.what;
                EXPECT_EQ(form->HighscoreWindow()->ScoreText(int(j + 1)).toLong(), entries[j].score) << c.what;
            }
            Click(form->HighscoreWindow(), "picButtonZurueck");
        }
        EXPECT_EQ(boxes.Calls().size(), 2u) << c.what;
    }
    form.reset();
    fs::remove_all(scores);
}

// No default score file can be made: the table shows the default rows and one
// box names the file and the cause; opening it again tells nothing new.
TEST_F(WindowFixture, HighscoreButtonShowsTheDefaultRowsWhenNoFileCanBeMade) {
    form.reset();
    std::filesystem::remove_all(scores);
    std::ofstream(scores) << "x";
    form = std::make_unique<TForm>(scores);
    form->show();
    for (int round = 0; round < 2; ++round) {
        Click(form.get(), "picButtonHighscore");
        QApplication::processEvents();
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(form->HighscoreWindow()->NameText(i), "Gerold Brinkam") << i;
            EXPECT_EQ(form->HighscoreWindow()->ScoreText(i), QString::number(500 - 50 * i)) << i;
        }
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, std::string(kCreateFailedText) + "\r\n" + (scores / "ZIRPOLAN.INI").string() +
                                             ": Not a directory");
        Click(form->HighscoreWindow(), "picButtonZurueck");
    }
    form.reset();
    std::filesystem::remove(scores);
}

TEST_F(WindowFixture, AboutTitleIsNavyOnTop) {
    Click(form.get(), "picButtonCopyright");
    InfoForm* info = form->InfoWindow();
    const QImage shot = info->grab(QRect(80, 7, 217, 33)).toImage();
    // Ink pixels: navy-like (blue well above red and green) against white-like.
    int navy = 0, white = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.blue() > c.red() + 50 && c.blue() > c.green() + 50 && c.blue() < 200) ++navy;
            if (c.red() > 230 && c.green() > 230 && c.blue() > 230) ++white;
        }
    EXPECT_GT(navy, 2 * white) << navy << " navy, " << white << " white";
    info->OKButton_Click();
}

TEST_F(WindowFixture, AboutWindowClosedByItsFrameActsAsOk) {
    Click(form.get(), "picButtonNeuesSpiel");
    Click(form.get(), "picButtonCopyright");
    InfoForm* info = form->InfoWindow();
    EXPECT_TRUE(info->isVisible());
    EXPECT_FALSE(form->isEnabled());
    ExpectOwnedOverTheMainWindow(info);
    EXPECT_FALSE(form->GameState().FallTimer.Enabled);
    info->close();
    EXPECT_FALSE(info->isVisible());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_TRUE(form->GameState().FallTimer.Enabled);
    info->CRTxt_Click();
    ASSERT_EQ(shell.Calls().size(), 1u);
    EXPECT_EQ(shell.Calls()[0].kind, plat::ShellCall::Url);
}

}  // namespace
}  // namespace zirp::app
