// The game's windows offscreen on a fake clock and an 800 x 600 screen: start-up,
// drawing at the named points, hovers, commands, options, sounds, slots and a
// scripted game from the splash to the written files.
#include <gtest/gtest.h>

#include <set>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include "RunProgram.h"
#include "BoardFixture.h"
#include "Windows.h"
#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "store/Profile.h"
#include "sys/Clock.h"
#include "sys/MessageBox.h"
#include "sys/Screen.h"
#include "sys/Shell.h"
#include "testing/TestEnv.h"
#include "text/QtText.h"

namespace qw {
namespace {

// Base of the window tests: builds a real TMain, but replaces the ways out of it. Sound commands
// land in commands, opened dialogs in dialogs, the exit code in quitCode and message boxes in
// boxes. A test calls Start, or Make alone when it needs no splash or expects the start to fail,
// then clicks by coordinates and moves time with clock.Advance. What it checks is the game's
// state, the pixels of its back buffer and the files it wrote.
class Game : public ::testing::Test {
protected:
    // The clock, the screen and the box responder are declared before main, so they outlive the
    // window and can still serve it while it is destroyed.
    plat::FakeClock clock{1000};
    plat::ScopedScreen screen{800, 600};
    plat::MessageBoxResponder boxes;
    std::unique_ptr<TMain> main;
    // These recorders are declared after main and would be destroyed before it. The callbacks set
    // in Make write to them through this, so TearDown has to drop the window first.
    std::vector<std::string> commands;
    std::vector<std::string> dialogs;
    // Runs in place of the user while a dialog counts as open. Left empty, the dialog is recorded
    // and closes at once.
    std::function<void(QDialog&)> onDialog;
    // -1 means that Quit has not been called; a normal exit sets 0. Tests that quit more than once
    // put -1 back between the rounds.
    int quitCode = -1;

    void SetUp() override {
        // Set again for each test because some tests point the program folder at a copy or at an
        // empty folder and leave it there.
        plat::SetProgramFolder(std::filesystem::path(QMV_BINARY_DIR) / "bin" / "quaderwerfer");
        // Each case starts without the settings, slots and scores an earlier one saved.
        for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            // Both variables must be set before the run and must name throwaway folders: a path
            // cannot be built from a null pointer, and the folder is deleted with all it holds.
            const std::filesystem::path folder = std::getenv(var);
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
        }
    }
    // Destroys the window while the recorders its callbacks use are still alive.
    void TearDown() override { main.reset(); }

    // Builds the window and hooks it up without starting the game. The callbacks are set before
    // FormActiv runs, so the sounds and dialogs of the start-up are caught too.
    void Make() {
        main = std::make_unique<TMain>();
        // Plays the part of the sound device. A query with "length" in it is answered with 100,
        // other queries with 0, and the result 0 reports success, so the game takes its sounds as
        // opened and playing.
        main->Players.Send = [this](const std::string& c, std::string* reply) {
            commands.push_back(c);
            if (reply) *reply = c.find("length") != std::string::npos ? "100" : "0";
            return 0u;
        };
        // Records the dialog by its object name and lets onDialog act on it instead of opening it.
        // The result 1 is that of an accepted dialog, so the caller goes on as after OK.
        main->ExecDialog = [this](QDialog& d) {
            dialogs.push_back(d.objectName().toStdString());
            if (onDialog) onDialog(d);
            return 1;
        };
        main->Quit = [this](int code) { quitCode = code; };
    }
    // Brings the game to the state after program start: board ready, splash showing, its 5000 ms
    // one-shot timer running on the fake clock. It returns void because gtest's ASSERT macros
    // leave a function with a plain return.
    void Start() {
        Make();
        ASSERT_TRUE(main->FormActiv());
        main->Splash->show();
        main->Splash->Ti.Start(5000, true);
    }
    // Reads the back buffer the game draws to, not the screen, so the result does not depend on
    // when Qt repaints the window.
    QRgb Pixel(int x, int y) { return main->Buffer().Image().pixel(x, y); }
    // Colour of one pixel in the skin's brick picture, a grid of 30 x 30 tiles: the columns are
    // looks, the rows are colours counted from 1. The tests meet column 0 as the plain look, 1 as
    // the hovered one and 5 as the marked one. Brick(5, 3) reads the point (165, 75).
    QRgb Brick(int column, int colour, int dx = 15, int dy = 15) {
        return main->Skin.br.pixel(30 * column + dx, 30 * (colour - 1) + dy);
    }
    // Middle of a board cell, for the full-screen layout only, where the board's origin is (160,
    // 60). Cell (1, 1) begins 90 pixels in from it, hence 30 + 60 and 15 more to the middle: cell
    // (4, 5) is read at (355, 285). After a switch to windowed mode the origin is different and
    // these points no longer fit.
    QRgb CellPixel(int x, int y) { return Pixel(160 + 30 * x + 75, 60 + 30 * y + 75); }
    // Keeps just the play and seek commands in their order, leaving out open, close, stop and
    // queries, so a test can compare the audible part exactly.
    std::vector<std::string> Plays() const {
        std::vector<std::string> p;
        for (const std::string& c : commands)
            if (c.rfind("play", 0) == 0 || c.rfind("seek", 0) == 0) p.push_back(c);
        return p;
    }
    // Puts a prepared game on disk under the name the game itself would use, for SlotClick to
    // load. The name holds a digit for the colour count and one for the slot: 7 colours in slot 3
    // give qw.g33, while 8 colours in slot 1 give qw.g41.
    void WriteSlot(int numCol, int slot, const TSaveRec& rec) {
        ASSERT_TRUE(plat::WriteFileAtomic(plat::ProgramFileForWrite(SaveFileName(numCol, slot)), EncodeSaveRec(rec)));
    }
};

TEST_F(Game, FirstStartShowsThePatternAtTheNamedPoints) {
    Start();
    // The 480 pixel square of board and lanes is centred on the 800 x 600 screen: (800 - 480) / 2
    // = 160 and (600 - 480) / 2 = 60. The clicks and pixels of the other full-screen tests build
    // on these two numbers.
    EXPECT_EQ(main->L, 160);
    EXPECT_EQ(main->T, 60);
    EXPECT_EQ(main->OptLeft, 80);
    EXPECT_EQ(main->OptTop, 180);
    // The score label hangs on the board's origin, at L + 495 and T + 35.
    EXPECT_EQ(main->Scor->pos(), QPoint(655, 95));
    EXPECT_EQ(main->width(), 800);
    EXPECT_EQ(CellPixel(4, 5), Brick(0, 1));
    EXPECT_EQ(CellPixel(5, 4), Brick(0, 7));
    EXPECT_EQ(CellPixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(Pixel(160 + 90, 60 + 90), qRgb(109, 109, 109));  // the grid of an empty cell
    // waiting bricks: front of lane 1 on the right edge at (L + 390, T + 90)
    EXPECT_EQ(Pixel(160 + 390 + 15, 60 + 90 + 15), Brick(0, main->Rules.Next(1, 1, 0)));
    EXPECT_FALSE(main->Rules.UndoReady);
    // The same button undoes a shot in the scripted game. Here no shot has been made, so the click
    // ends in a box and changes nothing.
    main->FormMouseDown(160 + 500, 60 + 100);  // undo
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "There is nothing to undo.");
    EXPECT_EQ(boxes.Calls()[0].caption, "Quaderwerfer");
}

TEST_F(Game, WindowedModeCentresA640By480Area) {
    Start();
    main->FullScreen = false;
    main->SetWState();
    // Lets Qt deliver the pending resize and move events before the geometry is read.
    QApplication::processEvents();
    // the outer windows, frame included, are 680 x 510 at (80, 60) (the hidden
    // ones have no frame yet); the board lies centred in the game window's client
    for (QWidget* w : {static_cast<QWidget*>(main.get()), static_cast<QWidget*>(main->Scores.get()),
                       static_cast<QWidget*>(main->Options.get())})
        EXPECT_EQ(w->frameGeometry(), QRect(80, 60, 680, 510)) << w->objectName().toStdString();
    // Worked out from the actual client size instead of fixed numbers, since the frame takes a
    // part of the 680 x 510 that depends on the window style.
    EXPECT_EQ(main->L, (main->width() - 480) / 2);
    EXPECT_EQ(main->T, (main->height() - 480) / 2);
    EXPECT_EQ(main->Scor->pos(), QPoint(main->L + 495, main->T + 35));
}

// The display switch clicked in the open options window, from either mode:
// once the window is closed no window is left modal, so the game window
// is blocked by none (and the exit sequence still ends the game).
TEST_F(Game, DisplaySwitchInTheOpenOptionsLeavesNoWindowModal) {
    // One round goes from full screen to a window, the other the opposite way, because the switch
    // changes the state of a dialog that is open at that moment.
    for (const bool fullAtFirst : {true, false}) {
        Start();
        main->Splash->Leave();
        if (!fullAtFirst) {
            main->FullScreen = false;
            main->SetWState();
        }
        main->ExecDialog = [](QDialog& d) { return d.exec(); };
        // Queued before OptionsClick, which blocks until the dialog closes, so the click is
        // delivered inside the dialog's own event loop. The closing click is queued from within
        // the first one and therefore runs after the switch has been handled. Without it exec
        // would not return and the test would hang.
        QTimer::singleShot(0, [&] {
            main->Options->Click(main->OptLeft + 345, main->OptTop + 230);  // the full-screen switch
            QTimer::singleShot(0, [&] { main->Options->Click(10, 10); });   // the close button
        });
        main->OptionsClick();
        QApplication::processEvents();
        EXPECT_EQ(main->FullScreen, !fullAtFirst);
        EXPECT_FALSE(main->Options->isVisible()) << fullAtFirst;
        // A window left modal would block input to the game window although no dialog can be seen.
        EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << fullAtFirst;
        EXPECT_EQ(main->frameGeometry().size(), fullAtFirst ? QSize(680, 510) : QSize(800, 600));
        // Clears what an earlier round left, so that the 0 below can come only from this close.
        quitCode = -1;
        main->Splash->close();
        EXPECT_EQ(quitCode, 0) << fullAtFirst;
        // Destroys this window before the next Start. Assigning a new one in Make would build the
        // second TMain while the first still exists.
        main.reset();
    }
}

TEST_F(Game, StepsRedrawOnlyTheCellsWhoseColourChanged) {
    Start();
    // Brings the buffer and the remembered cell colours level with the board, so the next call
    // finds only the changes made below.
    main->FieldUpDate(false);
    QImage& img = main->Buffer().Image();
    // Plants a pixel of a foreign colour 2 pixels inside the cell. It survives as long as the cell
    // is not drawn again, which shows a needless redraw that a comparison of brick colours would
    // miss.
    img.setPixel(160 + 30 * 9 + 62, 60 + 30 * 9 + 62, qRgb(1, 2, 3));  // unchanged cell (9, 9)
    img.setPixel(160 + 30 * 2 + 62, 60 + 30 * 2 + 62, qRgb(1, 2, 3));  // cell (2, 2), about to change
    main->Rules.At(2, 2).Col = 3;
    main->FieldUpDate(false);
    EXPECT_EQ(img.pixel(160 + 30 * 9 + 62, 60 + 30 * 9 + 62), qRgb(1, 2, 3));
    EXPECT_EQ(CellPixel(2, 2), Brick(0, 3));
    // a stopped brick keeps its travel look; a marked one shows column 5
    main->Rules.At(2, 2).Dir = 4;
    main->FieldUpDate(false);
    EXPECT_EQ(CellPixel(2, 2), Brick(0, 3));
    // A negative colour marks an exploding brick; its absolute value still picks the row of the
    // picture, so -3 shows row 3 in column 5.
    main->Rules.At(2, 2).Col = -3;
    main->FieldUpDate(false);
    EXPECT_EQ(CellPixel(2, 2), Brick(5, 3));
}

TEST_F(Game, FontCellsAndVide) {
    Start();
    // Reads a font picture made of 20 x 38 cells in one row, counted from 1: cell 5, the E, starts
    // at x = 80.
    auto cellOf = [&](int k, int dx, int dy) { return main->Skin.bfont.pixel(20 * (k - 1) + dx, dy); };
    main->DrawString(main->Buffer(), 10, 500, 1, "Empty");
    EXPECT_EQ(Pixel(10 + 10, 519), cellOf(5, 10, 19));  // E
    // With this language index the placeholder name is drawn as VIDE, in both spellings used for
    // it. The lower-case "empty" below is an ordinary text and keeps its letters.
    main->LangIndex = 2;
    for (const char* text : {"Empty", "EMPTY"}) {
        main->DrawString(main->Buffer(), 10, 500, 1, text);
        // Each letter is probed at three heights, since letters of similar shape can agree at a
        // single point.
        for (int i = 0; i < 4; ++i)
            for (int dy : {10, 19, 28})
                EXPECT_EQ(Pixel(10 + 20 * i + 10, 500 + dy), cellOf(LetterCell("VIDE"[i], 1), 10, dy)) << text;
    }
    main->DrawString(main->Buffer(), 10, 540, 1, "empty");
    EXPECT_EQ(Pixel(20, 559), cellOf(LetterCell('e', 1), 10, 19));
}

// The hall of fame: names in Windows-1252 show their umlauts and accents in
// the font's colours (not the question mark), and a name wider than the window
// is cut with "..." and keeps a letter's width free at either edge.
TEST_F(Game, HallOfFameShowsEveryLetterAndFitsLongNames) {
    Start();
    main->FullScreen = false;
    main->SetWState();
    TScores& scores = *main->Scores;
    const int w = scores.width();
    // Gives the buffer the size of the window by hand, because this test paints without opening
    // the hall of fame.
    scores.Buffer().Resize(w, scores.height(), plat::RGB(0, 0, 0));
    // Paints the hall of fame with two names and nothing else. Even entries of Texts are names and
    // odd ones scores, so 0 and 2 are the first two places, drawn at y = 90 and y = 170. The
    // conversion to RGB32 gives the pictures one format, which both the comparisons and the raw
    // pixel access below need.
    const auto show = [&](const std::string& first, const std::string& second) {
        scores.Texts = {};
        scores.Texts[0] = first;
        scores.Texts[2] = second;
        scores.FormPaint();
        return scores.Buffer().Image().convertToFormat(QImage::Format_RGB32);
    };
    const auto cell = [](const QImage& img, int x, int y) { return img.copy(x, y, 20, 38); };
    const QImage font = main->Skin.bfont.convertToFormat(QImage::Format_RGB32);
    const auto glyph = [&](int k) { return font.copy(20 * (k - 1), 0, 20, 38); };
    const QImage question = glyph(kUnknownLetterCell);
    const QImage dot = glyph(LetterCell('.', 1));

    const std::string accented = "\xE4\xF6\xFC\xDF Jos\xE9";  // "äöüß José"
    const QImage named = show(accented, "");
    // Names are centred by their byte count, one cell of 20 pixels for each Windows-1252
    // character. The name has 9 characters, so it takes 180 pixels.
    const int x0 = (w - 20 * int(accented.size())) / 2;
    // The four letters before the space and the accented one at the end. The J at index 5 is
    // compared with its known cell further down, which proves the position as well.
    for (size_t i : {0u, 1u, 2u, 3u, 8u}) {
        const QImage letter = cell(named, x0 + 20 * int(i), 90);
        EXPECT_NE(letter, question) << "letter " << i;
        // More than one colour in the cell means that something was drawn there. A copied cell is
        // 20 pixels wide at 4 bytes each, so its rows follow each other without padding and can be
        // read as one run of 20 * 38 values.
        EXPECT_GT(std::set<QRgb>(reinterpret_cast<const QRgb*>(letter.constBits()),
                                 reinterpret_cast<const QRgb*>(letter.constBits()) + 20 * 38).size(), 1u)
            << "letter " << i << " has ink";
    }
    EXPECT_EQ(cell(named, x0 + 20 * 5, 90), glyph(LetterCell('J', 1)));

    // A painting without names serves as the reference for the edges: where the long name keeps
    // clear, both pictures must match.
    const QImage bare = show("", "");
    const QImage wide = show("", std::string(100, 'W'));
    // Two cells fewer than the window could take, one for each edge. A width of 680 would give 34
    // - 2 = 32 letters starting at x = 20, the last three of them dots.
    const size_t fits = size_t(w / 20 - 2);
    EXPECT_EQ(wide.copy(0, 170, 20, 38), bare.copy(0, 170, 20, 38)) << "left edge free";
    EXPECT_EQ(wide.copy(w - 20, 170, 20, 38), bare.copy(w - 20, 170, 20, 38)) << "right edge free";
    const int left = (w - 20 * int(fits)) / 2;
    EXPECT_EQ(cell(wide, left, 170), glyph(LetterCell('W', 1)));
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(cell(wide, left + 20 * int(fits - size_t(k)), 170), dot) << "dot " << k;
}

TEST_F(Game, HoveredLaneAndButtonsAndCorners) {
    Start();
    // The point (205, 285) lies on the waiting bricks of the left edge. Lanes are 30 pixels high
    // from T + 90 = 150 on, so 285 falls into lane 5. That row holds a brick of the start pattern
    // at (4, 5) and its entry cell is free, which makes the lane open.
    const int x = 160 + 45, y = 60 + 90 + 4 * 30 + 15;  // left edge, lane 5: open
    main->FormMouseMove(x, y);
    main->FormMouseMove(x, y);  // the lane follows the remembered position
    const int colour = main->Rules.Next(3, 5, 0);
    // The front brick of the left lane lies at L + 60, directly before the entry cell at L + 90,
    // and takes the hover look of column 1.
    EXPECT_EQ(Pixel(160 + 60 + 15, 60 + 30 * 7 + 15), Brick(1, colour));
    EXPECT_EQ(main->HoverLane.edge, 3);
    // lane 1 of the left edge is closed (row 1 empty): the old brick is drawn plainly again
    main->FormMouseMove(x, 60 + 105);
    main->FormMouseMove(x, 60 + 105);
    EXPECT_EQ(main->HoverLane.edge, 0);
    EXPECT_EQ(Pixel(160 + 60 + 15, 60 + 30 * 7 + 15), Brick(0, colour));
    // the right-side buttons and the corners
    main->FormMouseMove(160 + 500, 60 + 180);
    EXPECT_EQ(main->HoverButton, 2);
    // The four corners are buttons of their own, each with an offset into the items picture: 0
    // while the mouse is on it, 180 otherwise. The pixel checks read the same point of the button
    // once in each half of the picture.
    main->FormMouseMove(160 + 10, 60 + 10);
    EXPECT_EQ(main->CornerOffset[0], 0);
    EXPECT_EQ(main->CornerOffset[1], 180);
    EXPECT_EQ(Pixel(160 + 45, 60 + 45), main->Skin.citems.pixel(2 + 45, 2 + 45));
    // A point inside the board leaves all corners, which has to draw the hovered one back to its
    // normal look.
    main->FormMouseMove(400, 300);
    EXPECT_FALSE(main->CornerHovered);
    EXPECT_EQ(Pixel(160 + 45, 60 + 45), main->Skin.citems.pixel(2 + 45, 182 + 45));
}

TEST_F(Game, SoundsFollowTheirTable) {
    Start();
    // Drops the commands of the start-up, which would otherwise be counted with those of the shot.
    commands.clear();
    ASSERT_TRUE(main->Rules.Shoot(3, 5));
    // A sound is rewound before it plays, so that one already played starts from its beginning
    // again.
    EXPECT_EQ(Plays(), (std::vector<std::string>{"seek qwsnd1 to start", "play qwsnd1"}));
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "stop qwsnd5"), 1);
    commands.clear();
    main->Options->Click(main->OptLeft + 345, main->OptTop + 70);  // sound off: one last click, not rewound
    EXPECT_FALSE(main->SoundOn);
    EXPECT_EQ(Plays(), std::vector<std::string>{"play qwsnd3"});
    commands.clear();
    // With the sound off, taking back the shot and opening the hall of fame must send neither play
    // nor seek.
    main->Rules.UndoClick();
    main->ScoresClick();
    EXPECT_TRUE(Plays().empty());
    main->Options->Click(main->OptLeft + 345, main->OptTop + 70);  // on again: click and reopen
    EXPECT_TRUE(main->SoundOn);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "play qwsnd3"), 1);
    // Switching the sound on again closes the devices before opening them anew.
    EXPECT_NE(std::find(commands.begin(), commands.end(), "close qwsnd1"), commands.end());
}

TEST_F(Game, NewGameQuestionAnsweredNoChangesNothing) {
    Start();
    // Changes the board first, so that a new game can be told from the old one by comparing
    // boards.
    ASSERT_TRUE(main->Rules.Shoot(3, 5));
    const TBoard board = main->Rules.Board;
    commands.clear();
    // Sets the button the next box returns, so it has to stand before the click that opens the
    // box.
    boxes.Answer({plat::IDNO});
    main->FormMouseDown(160 + 40, 60 + 40);
    EXPECT_EQ(boxes.Calls().back().text, "Do you want to start a new game?");
    EXPECT_EQ(main->Rules.Board, board);
    EXPECT_TRUE(Plays().empty());
    boxes.Answer({plat::IDYES});
    main->FormMouseDown(160 + 40, 60 + 40);
    EXPECT_NE(main->Rules.Board, board);
    // The list has not been cleared since the refused question. It holds only the click of the
    // accepted one, which also shows that the No stayed silent.
    EXPECT_EQ(Plays(), (std::vector<std::string>{"seek qwsnd3 to start", "play qwsnd3"}));
}

TEST_F(Game, OptionsCloseColourCountAndLanguage) {
    Start();
    int closed = 0;
    // QDialog emits accepted when it is closed through accept, so the counter notices the close
    // although the dialog was never opened here.
    QObject::connect(main->Options.get(), &QDialog::accepted, [&] { ++closed; });
    // The close button covers 0 to 89 in both directions: x = 90 is just outside, and (89, 89) is
    // its last point.
    main->Options->Click(90, 0);
    EXPECT_EQ(closed, 0);
    main->Options->Click(89, 89);
    EXPECT_EQ(closed, 1);

    // 7 → 8 → 7 returns to the saved seven-colour game; between zones nothing happens
    ASSERT_TRUE(main->Rules.Shoot(3, 5));
    // The shot makes this board differ from a fresh seven-colour pattern, so finding it again
    // proves that it was loaded from its file and not started anew.
    const TBoard seven = main->Rules.Board;
    // The point between the two arrows. The one at 490 counts up and the one at 460 counts down;
    // each change saves the game of the old count before the other is loaded.
    main->Options->Click(main->OptLeft + 410, main->OptTop + 10);
    EXPECT_EQ(main->Rules.NumCol, 7);
    main->Options->Click(main->OptLeft + 490, main->OptTop + 10);
    EXPECT_EQ(main->Rules.NumCol, 8);
    EXPECT_TRUE(plat::IsFile(plat::ProgramFileForRead("qw.g31")));
    main->Options->Click(main->OptLeft + 460, main->OptTop + 10);
    EXPECT_EQ(main->Rules.NumCol, 7);
    EXPECT_EQ(main->Rules.Board, seven);
    EXPECT_TRUE(plat::IsFile(plat::ProgramFileForRead("qw.g41")));

    main->Options->cbLangChange(1);
    EXPECT_EQ(main->Lang[1], "SPIEL VORBEI");
    EXPECT_EQ(main->RenameItems[0]->text(), "Spielstand umbenennen #1");
    // Language texts are held as Windows-1252 bytes while Qt labels hold Unicode, so both sides
    // are brought to UTF-8 for the comparison.
    EXPECT_EQ(main->EnterName->Label1->text().toStdString(), plat::FromCp1252(main->Lang[2]).toStdString());
    // Changing the language also changes to that language's own skin, and changing back brings the
    // first one back.
    EXPECT_NE(main->Settings.SkinFile.find("Deutsch.skn"), std::string::npos);
    main->Options->cbLangChange(0);
    EXPECT_NE(main->Settings.SkinFile.find("Scoarching red.skn"), std::string::npos);
}

TEST_F(Game, BricksMoveWhileTheOptionsAreOpen) {
    Start();
    ASSERT_TRUE(main->Rules.Shoot(3, 5));
    // Lets half a second pass while the dialog counts as open. The step timer has to go on
    // meanwhile.
    onDialog = [this](QDialog&) { clock.Advance(500); };
    main->OptionsClick();
    // The brick entered at (1, 5), moved right and came to (3, 5), next to the pattern's brick at
    // (4, 5).
    EXPECT_EQ(main->Rules.At(1, 5).Col, 0);
    EXPECT_GT(main->Rules.At(3, 5).Col, 0);
}

TEST_F(Game, SplashLeavesOnAClickBeforeItsTime) {
    Start();
    EXPECT_TRUE(main->Splash->isVisible());
    // One of the five seconds has passed, so the splash is still waiting on its timer when it is
    // left.
    clock.Advance(1000);
    main->Splash->Leave();
    EXPECT_FALSE(main->Splash->isVisible());
    EXPECT_TRUE(main->isVisible());
    // A timer still running would fire later and leave the splash a second time.
    EXPECT_FALSE(main->Splash->Ti.IsActive());
}

TEST_F(Game, SlotsRenameAndDamagedFiles) {
    Start();
    ASSERT_TRUE(main->Rules.Shoot(3, 5));
    const TBoard board = main->Rules.Board;
    main->SlotClick(1);  // the slot in use: saved and loaded back, undo cleared
    EXPECT_EQ(main->Rules.Board, board);
    EXPECT_FALSE(main->Rules.UndoReady);

    onDialog = [this](QDialog&) { main->RnTo->NewName->setText(""); };
    main->RenameClick(2);
    // The menu items are counted from 0 and the slots from 1, so slot 2 is item 1.
    EXPECT_EQ(main->GameItems[1]->text(), "");
    // Removed so that a dialog opened later in the test does not change the rename field again.
    onDialog = nullptr;

    std::string damaged(600, '\0');  // lane bricks of colour 0
    ASSERT_TRUE(plat::WriteFileAtomic(plat::ProgramFileForWrite("qw.g33"), damaged));
    main->SlotClick(3);
    // A slot that cannot be read must not become the current one, otherwise the next save would
    // overwrite the damaged file with the running game.
    EXPECT_EQ(main->CurrentSlot, 1);
    EXPECT_EQ(main->Rules.Board, board);
    EXPECT_NE(boxes.Calls().back().text.find(plat::ToNativePath(plat::ProgramFileForRead("qw.g33")).string()),
              std::string::npos)
        << boxes.Calls().back().text;
    EXPECT_EQ(plat::ReadWholeFile(plat::ProgramFileForRead("qw.g33")), damaged);  // not replaced

    main->Splash->close();
    EXPECT_EQ(quitCode, 0);
    // The default "x" would come back if the key were absent, so the empty result proves that the
    // empty name itself was written at exit.
    EXPECT_EQ(plat::GetPrivateProfileString("SaveGame", "Game2", "x", kIniFile), "");
}

TEST_F(Game, DamagedSlotAtStartUpStartsNew) {
    // 100 bytes do not make a valid save record. This is the slot a first start loads, so the
    // damage is met inside FormActiv.
    ASSERT_TRUE(plat::WriteFileAtomic(plat::ProgramFileForWrite("qw.g31"), std::string(100, '\1')));
    Make();
    ASSERT_TRUE(main->FormActiv());
    ASSERT_FALSE(boxes.Calls().empty());
    EXPECT_NE(boxes.Calls()[0].text.find("qw.g31"), std::string::npos);
    // The first brick of the start pattern shows that a new game runs in place of the damaged one.
    EXPECT_EQ(main->Rules.At(4, 5).Col, 1);
    // The file keeps its 100 bytes: starting a new game does not save over it.
    EXPECT_EQ(plat::ReadWholeFile(plat::ProgramFileForRead("qw.g31"))->size(), 100u);
}

// Language files: lines a file does not hold take the built-in texts; a file
// that cannot be one (empty, not text) is refused with a box naming it, and the
// game starts with the built-in texts.
TEST_F(Game, ShortAndBrokenLanguageFilesUseTheBuiltInTexts) {
    const std::string programDir = plat::ProgramFolderNative().string();
    // Works on a copy of the program folder, because lang0.lng is overwritten in each round and
    // the built one must stay as it is.
    const auto copy = testenv::MakeDir("program-lang");
    for (const auto& e : std::filesystem::directory_iterator(programDir))
        std::filesystem::copy(e.path(), copy / e.path().filename());
    plat::SetProgramFolder(copy);
    std::string random;
    // A fixed sequence that looks random but is the same in each run: 17, 70, 123 and so on. The
    // factor 53 is odd, so the first 256 steps meet each byte value once, zero and the control
    // characters included.
    for (int i = 0; i < 400; ++i) random += char((i * 53 + 17) & 0xFF);
    // renameSlots is the text expected in the menu title, which comes from the eighth line: only
    // the file with eight lines replaces it.
    struct Case { const char* what; std::string bytes; bool refused; std::string renameSlots; };
    const Case cases[] = {
        {"three lines", "OVER\r\nNAME\r\nFARBEN\r\n", false, "Rename slots"},
        {"empty", "", true, "Rename slots"},
        {"random bytes", random, true, "Rename slots"},
        {"eight lines", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\nUmbenennen\r\n", false, "Umbenennen"},
    };
    for (const Case& c : cases) {
        main.reset();
        boxes.Clear();
        // The temporary stream is closed at the end of the statement, so the whole file is on disk
        // before the window reads it.
        std::ofstream(copy / "lang0.lng", std::ios::binary | std::ios::trunc) << c.bytes;
        Make();
        ASSERT_TRUE(main->FormActiv()) << c.what;
        if (c.refused) {
            ASSERT_EQ(boxes.Calls().size(), 1u) << c.what;
            EXPECT_EQ(boxes.Calls()[0].text, (copy / "lang0.lng").string() +
                                                 " cannot be read: not a language file.\n"
                                                 "The built-in English texts are used instead.")
                << c.what;
            EXPECT_EQ(main->Lang, BuiltInLangTexts()) << c.what;
        } else {
            // The streamed text is evaluated only when the expectation fails, that is when a first
            // box exists.
            EXPECT_TRUE(boxes.Calls().empty()) << c.what << ": " << boxes.Calls()[0].text;
            // The texts are counted from 1, so the first line of the file is Lang[1].
            EXPECT_EQ(main->Lang[1], c.bytes.substr(0, c.bytes.find('\r'))) << c.what;
        }
        EXPECT_EQ(main->Renameslots1->title().toStdString(), c.renameSlots) << c.what;
        boxes.Clear();
        // Asks for text 16, which lies beyond the longest of these files, so the built-in text has
        // to appear in each round.
        main->Rules.UndoClick();
        ASSERT_EQ(boxes.Calls().size(), 1u) << c.what;
        EXPECT_EQ(boxes.Calls()[0].text, "There is nothing to undo.") << c.what;
    }
    main.reset();
}

TEST_F(Game, StartUpFailuresNameTheFile) {
    // An empty program folder lacks the language file altogether. Unlike a file with bad content,
    // which is replaced by the built-in texts, this makes FormActiv return false after a single
    // box.
    const auto empty = testenv::MakeDir("empty-program");
    plat::SetProgramFolder(empty);
    Make();
    EXPECT_FALSE(main->FormActiv());
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.find((empty / "lang0.lng").string() + " cannot be read: "), std::string::npos)
        << boxes.Calls()[0].text;
}

TEST_F(Game, NamesAreStoredInCapitals) {
    // The dialogs exist once the window is built, so the name can be tested without starting a
    // game.
    Make();
    main->EnterName->PlayerName->setText(QString::fromUtf8("zo\u00e4 2x"));
    main->EnterName->Accept();
    // Only the letters a to z are raised; the umlaut keeps its lower case.
    EXPECT_EQ(main->EnterName->PlayerName->text(), QString::fromUtf8("ZO\u00e4 2X"));
}

TEST_F(Game, ScriptedGameFromTheSplashToTheFiles) {
    Start();
    main->Splash->Leave();
    TRules& r = main->Rules;
    // two bricks of colour 1 beside the pattern's colour 1 at (4, 5): a group of three
    r.Next(3, 5, 0) = 1;
    r.Next(2, 4, 0) = 1;
    // Left edge, lane 5. The click further down at x = 355 on the top edge is column 4, since the
    // columns start at L + 90 = 250.
    main->FormMouseDown(160 + 45, 60 + 90 + 4 * 30 + 15);
    clock.Advance(200);
    EXPECT_EQ(r.At(3, 5).Col, 1);
    main->FormMouseDown(160 + 90 + 3 * 30 + 15, 60 + 45);
    clock.Advance(300);
    // A group scores three times its size less six, so three bricks give 3 * 3 - 6 = 3. The bricks
    // are only marked at first; the next wait lets them vanish from the board.
    EXPECT_EQ(r.Score, 3);
    clock.Advance(100);
    EXPECT_EQ(r.At(4, 5).Col, 0);
    EXPECT_EQ(main->Scor->text(), "3");

    // a shot taken back
    r.Next(1, 6, 0) = 3;
    main->FormMouseDown(160 + 420, 60 + 90 + 5 * 30 + 15);
    clock.Advance(500);
    main->FormMouseDown(160 + 500, 60 + 100);
    EXPECT_EQ(r.At(10, 6).Col, 0);
    EXPECT_EQ(r.Score, 3);

    // the autosave after a minute
    clock.Advance(60000);
    const auto saved = plat::ReadWholeFile(plat::ProgramFileForRead("qw.g31"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(DecodeSaveRec(*saved, 7)->Score, 3);

    // slot 2: a last group; the empty field gives 150 and a fill with one brick more
    TSaveRec last;
    for (auto& e : last.Nexts)
        for (auto& l : e) l.fill(2);
    // Three bricks of colour 4 at rest in row 5, with nothing else on the board. The first step
    // after loading marks them and finds the field empty: 40 + 3 for the group + 150 for the bonus
    // = 193, and the refill count goes from 2 to 3 in the same step.
    for (int x = 5; x <= 7; ++x) last.Board[size_t(x)][5] = TCell{4, 0, 1};
    last.Score = 40;
    last.RefillCount = 2;
    WriteSlot(7, 2, last);
    main->SlotClick(2);
    clock.Advance(50);
    EXPECT_EQ(r.Score, 40 + 3 + 150);
    EXPECT_EQ(r.RefillCount, 3);

    // slot 3: one shot from the end
    TSaveRec end;
    for (auto& e : end.Nexts)
        for (auto& l : e) l.fill(3);
    // Fills the ring of entry cells with the colours 1 and 2 in turn, by the parity of x + y, so
    // that no two neighbours are equal and no group can explode. The corners are visited twice and
    // get the same value each time.
    for (int i = 1; i <= 10; ++i)
        for (auto [x, y] : {std::pair{i, 1}, std::pair{i, 10}, std::pair{1, i}, std::pair{10, i}})
            end.Board[size_t(x)][size_t(y)] = TCell{int8_t(1 + (x + y) % 2), 0, 1};
    // Opens one entry cell, so exactly one place is left for a shot from the left into row 5.
    end.Board[1][5] = TCell{};
    // Stands directly behind the free entry cell, so the shot brick stops in it and closes the
    // ring. Without it the brick would travel on and leave the entry free.
    end.Board[2][5] = TCell{2, 0, 1};
    end.Score = 100;
    end.RefillCount = 4;
    WriteSlot(7, 3, end);
    main->SlotClick(3);
    // Only the name dialog gets an answer; the hall of fame that follows is merely recorded. The
    // order of both is checked below.
    onDialog = [this](QDialog& d) {
        if (&d == main->EnterName.get()) {
            main->EnterName->PlayerName->setText("zoe");
            main->EnterName->Accept();
        }
    };
    // The shot brick has colour 3, as all lanes of this slot do, so it forms no group with the 1
    // and 2 around it and the game is over.
    main->FormMouseDown(160 + 45, 60 + 90 + 4 * 30 + 15);
    clock.Advance(100);
    EXPECT_EQ(dialogs, (std::vector<std::string>{"EnterName", "Scores"}));
    // Entries alternate name and score, best first: 0 is the top name, stored in capitals, and 1
    // its score as text.
    EXPECT_EQ(main->High.Table(7)[0], "ZOE");
    EXPECT_EQ(main->High.Table(7)[1], "100");
    EXPECT_EQ(main->Scores->Texts[0], "ZOE");
    EXPECT_EQ(r.At(4, 5).Col, 1);  // a new game after the entry
    EXPECT_FALSE(Plays().empty());

    // quit: settings, the slot in use and the high scores
    main->FormMouseDown(160 + 500, 60 + 360);
    EXPECT_EQ(quitCode, 0);
    const auto hig = plat::ReadWholeFile(plat::ProgramFileForRead("Qwerfo.hig"));
    ASSERT_TRUE(hig);
    // 31 records of 108 bytes: one head record and ten for each of the three parts that follow.
    EXPECT_EQ(hig->size(), 3348u);
    THighTable back;
    ReadHighFile(*hig, back);
    EXPECT_EQ(back.Table(7)[0], "ZOE");
    EXPECT_TRUE(plat::IsFile(plat::ProgramFileForRead("qw.g33")));
    // The slot loaded last is the one remembered for the next start.
    EXPECT_EQ(plat::GetPrivateProfileInt("GameSettings", "CurrentGame", 0, kIniFile), 3);
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

// The files the game writes, read by a Python reader written from their record tables.
TEST_F(Game, FilesReadByAnOutsideReader) {
    // Needs python3 on the search path. The separate reader catches a mistake that the game's own
    // writer and reader share, which a round trip through both would not show.
    Start();
    // The literal is split because a hex escape takes all hex digits that follow: in one piece the
    // E would belong to the number. The new entry is put in its place only by the sort.
    main->High.Insert(7, 77, "Z\xD6" "E");
    main->High.SortHigh(7);
    main->Rules.Score = 42;
    // Closing the splash runs the exit sequence, which writes the files the reader is given.
    main->Splash->close();
    QProcess py;
    py.start("python3", {QString(QMV_SOURCE_DIR) + "/games/quaderwerfer/tests/read_files.py",
                         QString::fromStdString(plat::ToNativePath(plat::ProgramFileForRead("Qwerfo.hig")).string()),
                         QString::fromStdString(plat::ToNativePath(plat::ProgramFileForRead("qw.g31")).string())});
    ASSERT_TRUE(testenv::WaitFinished(py, 20000)) << "read_files.py";
    const QString out = QString::fromUtf8(py.readAllStandardOutput());
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QString::fromUtf8("hig 0 Quaderwerfer hall of fame -1"))) << out.toStdString();
    // Record 11 is the first of the seven-colour table, after the head and ten records. The reader
    // turns the Windows-1252 byte into UTF-8.
    EXPECT_TRUE(out.contains(QString::fromUtf8("hig 11 Z\u00d6E 77"))) << out.toStdString();
    EXPECT_TRUE(out.contains("hig 30 Empty 1"));
    EXPECT_TRUE(out.contains("slot score 42 refill 1 bricks 7"));
    EXPECT_TRUE(out.contains("cell 4 5 1 0"));
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

TEST_F(Game, ClockShowsHoursAndMinutes) {
    Start();
    // Called directly so that the label is filled without waiting for its timer.
    main->tmrTimeTimer();
    // Checks the form only, since hour format and separator depend on the locale: 9:05, 21.05 and
    // 9:05 PM all pass.
    EXPECT_TRUE(QRegularExpression("^\\d{1,2}[:.]\\d{2}( ?[AaPp][Mm])?$").match(main->lblTime->text()).hasMatch())
        << main->lblTime->text().toStdString();
}

TEST_F(Game, ClosingTheGameWindowQuitsThroughTheExitSequence) {
    Start();
    main->Splash->Leave();
    // Goes through the close of the main window instead of the splash or the quit button, and must
    // write the same three files: high scores, current slot and settings.
    main->close();
    EXPECT_EQ(quitCode, 0);
    EXPECT_TRUE(plat::IsFile(plat::ProgramFileForRead("Qwerfo.hig")));
    EXPECT_TRUE(plat::IsFile(plat::ProgramFileForRead("qw.g31")));
    EXPECT_TRUE(plat::IsFile(plat::ProfilePath(kIniFile)));
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

// Skins written for the tests; their pictures are named against the program folder.
std::filesystem::path SkinFile(const std::string& name, const std::string& text) {
    return testenv::WriteFile("home/skins/" + name, text);
}
std::string SkinText(const char* bricks) {
    return "Broken\r\n\r\n\r\n\r\nred_back.bmp\r\n\r\n" + std::string(bricks) +
           "\r\n\r\nred_items.bmp\r\n\r\nred_pictos.bmp\r\n\r\nred_titles.bmp\r\n\r\n\r\nred_font.bmp\r\n";
}
std::string Native(const std::string& winPath) { return plat::ToNativePath(winPath).string(); }

// unread: the native file the box names; why: the cause in English, when it is ours
struct BadSkin { const char* what; std::filesystem::path file; std::string unread; std::string why; };
// Five ways in which a skin can be unusable, shared by the test of the options and that of the
// start-up. Two of them lie in a picture the skin names, so the box must name that picture in the
// program folder and not the skin file.
std::vector<BadSkin> BadSkins(const std::string& programDir) {
    const auto missing = testenv::Root() / "home" / "skins" / "none.skn";
    const auto empty = SkinFile("empty.skn", "");
    const auto builtIn = SkinFile("skn.skn", "skn\r\n");
    const auto noPicture = SkinFile("nopicture.skn", SkinText("missing_bricks.bmp"));
    const auto notAPicture = SkinFile("notapicture.skn", SkinText("lang0.lng"));
    return {
        {"missing skin text", missing, missing.string(), "No such file or directory"},
        {"empty skin text", empty, empty.string(), "not a skin"},
        {"the built-in empty skin", builtIn, builtIn.string(), "not a skin"},
        {"a picture missing", noPicture, programDir + "/missing_bricks.bmp", "No such file or directory"},
        {"a picture that is none", notAPicture, programDir + "/lang0.lng", "not a picture"},
    };
}

// The skin button with a skin that cannot be used: the box says what could
// not be read, the pictures and the skin the settings keep stay as they were.
TEST_F(Game, ASkinThatCannotBeReadIsNotKept) {
    Start();
    const std::string programDir = plat::ProgramFolderNative().string();
    const std::string kept = main->Settings.SkinFile;
    // QImage shares its data until one side changes, so this copy keeps the old picture even if
    // the skin loads another one into br.
    const QImage bricks = main->Skin.br;
    for (const BadSkin& c : BadSkins(programDir)) {
        boxes.Clear();
        // Stands in for the file dialog and returns the skin of this round. It is set anew in each
        // round because it refers to the loop's own case.
        main->Options->SkinOpen = [&](const QString&) { return QString::fromStdString(c.file.string()); };
        main->Options->Click(main->OptLeft + 360, main->OptTop + 170);
        ASSERT_EQ(boxes.Calls().size(), 1u) << c.what;
        const std::string& text = boxes.Calls()[0].text;
        // A search backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(text.rfind("The skin file cannot be read.\n", 0), 0u) << c.what << ": " << text;
        EXPECT_NE(text.find(c.unread + " cannot be read: " + c.why + "."), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(main->Settings.SkinFile, kept) << c.what;
        EXPECT_EQ(main->Skin.br, bricks) << c.what;
        EXPECT_EQ(CellPixel(4, 5), Brick(0, 1)) << c.what;
    }
    main->Splash->close();
    // The refused choice must not reach the settings at exit either.
    EXPECT_EQ(plat::GetPrivateProfileString("Skin", "SkinFile", "", kIniFile), kept);
}

// A start with a skin that cannot be used in the settings: the language's own
// skin with a box, and the game plays; without that skin too the start gives up.
TEST_F(Game, StartUpFallsBackToTheLanguagesSkin) {
    const std::string programDir = plat::ProgramFolderNative().string();
    std::vector<BadSkin> cases = BadSkins(programDir);
    // A key that is present but empty is a case of its own: there is no file to name, so the box
    // shows a pair of quotes.
    cases.push_back({"empty SkinFile=", {}, "\"\"", ""});
    for (const BadSkin& c : cases) {
        main.reset();
        boxes.Clear();
        // Language 1 is chosen so that its own skin, Deutsch.skn, differs from that of language 0.
        // The fallback can then be recognised by both its name and its pixels.
        plat::WritePrivateProfileString("Language", "LangFile", "1", kIniFile);
        plat::WritePrivateProfileString("Skin", "SkinFile", c.file.empty() ? "" : plat::ToWindowsPath(c.file),
                                        kIniFile);
        Make();
        ASSERT_TRUE(main->FormActiv()) << c.what;
        ASSERT_EQ(boxes.Calls().size(), 1u) << c.what;
        const std::string& text = boxes.Calls()[0].text;
        EXPECT_EQ(text.rfind("Die Skin-Datei kann nicht gelesen werden.\n", 0), 0u) << c.what << ": " << text;
        EXPECT_NE(text.find(c.unread + " kann nicht gelesen werden: "), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find("Stattdessen wird das Aussehen " + programDir + "/Deutsch.skn verwendet."),
                  std::string::npos)
            << c.what << ": " << text;
        EXPECT_EQ(Native(main->Settings.SkinFile), programDir + "/Deutsch.skn") << c.what;
        const QImage german(QString::fromStdString(programDir + "/de_bricks.bmp"));
        EXPECT_EQ(main->Skin.br.pixel(15, 15), german.pixel(15, 15))
            << c.what;
        EXPECT_EQ(CellPixel(4, 5), Brick(0, 1)) << c.what;
        // An accepted shot shows that the game can be played after the fallback.
        ASSERT_TRUE(main->Rules.Shoot(3, 5)) << c.what;
    }

    // the language's skin unusable as well: two boxes, and the start gives up
    main.reset();
    boxes.Clear();
    const auto copy = testenv::MakeDir("program-copy");
    // The copy lacks just the bricks picture of the German skin, so the fallback itself fails
    // while the language file can still be read.
    for (const auto& e : std::filesystem::directory_iterator(programDir))
        if (e.path().filename() != "de_bricks.bmp") std::filesystem::copy(e.path(), copy / e.path().filename());
    plat::SetProgramFolder(copy);
    plat::WritePrivateProfileString("Skin", "SkinFile", "", kIniFile);
    Make();
    EXPECT_FALSE(main->FormActiv());
    // The first box tells of the skin in the settings, the second of the fallback's missing
    // picture.
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_NE(boxes.Calls()[1].text.find((copy / "de_bricks.bmp").string() + " kann nicht gelesen werden: "),
              std::string::npos)
        << boxes.Calls()[1].text;
}

// Skin pictures smaller than the size the skin format sets or cut short are pictures that
// cannot be read: refused from the options with a box, and at start-up the
// language's own skin takes their place, its bricks on the board.
TEST_F(Game, SkinPicturesTooSmallOrCutShortCannotBeUsed) {
    const std::string programDir = plat::ProgramFolderNative().string();
    const auto copy = testenv::MakeDir("program-pictures");
    for (const auto& e : std::filesystem::directory_iterator(programDir))
        std::filesystem::copy(e.path(), copy / e.path().filename());
    QImage tiny(1, 1, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    ASSERT_TRUE(tiny.save(QString::fromStdString((copy / "tiny.bmp").string()), "BMP"));
    // One column short of the 180 x 300 that six looks and ten colours of 30 pixels need: the
    // nearest size that has to be refused.
    QImage narrow(179, 300, QImage::Format_RGB32);
    narrow.fill(Qt::white);
    ASSERT_TRUE(narrow.save(QString::fromStdString((copy / "narrow.bmp").string()), "BMP"));
    const auto font = plat::ReadWholeFileNative(copy / "red_font.bmp");
    ASSERT_TRUE(font);
    // Half of the file keeps the header, so the picture still claims its full size while its
    // pixels are missing. The next file lacks just the last byte, the smallest possible cut.
    std::ofstream(copy / "cut_font.bmp", std::ios::binary) << font->substr(0, font->size() / 2);
    std::ofstream(copy / "one_row_short.bmp", std::ios::binary) << font->substr(0, font->size() - 1);
    // Pictures are looked up in the program folder, so the copy with the prepared ones has to be
    // in place before the game starts.
    plat::SetProgramFolder(copy);
    const std::string dir = copy.string();
    auto skin = [&](const char* name, const char* bricks, const char* fontFile) {
        std::string text = SkinText(bricks);
        // Swaps the font's name, 12 characters long, for the one under test; the rest of the skin
        // text stays valid.
        text.replace(text.find("red_font.bmp"), 12, fontFile);
        return SkinFile(name, text);
    };
    struct Case { const char* what; std::filesystem::path file; std::string unread, why; };
    const Case cases[] = {
        {"1 x 1 bricks", skin("tiny.skn", "tiny.bmp", "red_font.bmp"), dir + "/tiny.bmp",
         "the picture is smaller than 180 x 300 pixels"},
        {"bricks a column short", skin("narrow.skn", "narrow.bmp", "red_font.bmp"), dir + "/narrow.bmp",
         "the picture is smaller than 180 x 300 pixels"},
        {"1 x 1 font", skin("tinyfont.skn", "red_bricks.bmp", "tiny.bmp"), dir + "/tiny.bmp",
         "the picture is smaller than 1680 x 38 pixels"},
        {"font cut short", skin("cut.skn", "red_bricks.bmp", "cut_font.bmp"), dir + "/cut_font.bmp",
         "the picture is cut short"},
        {"font a byte short", skin("short.skn", "red_bricks.bmp", "one_row_short.bmp"), dir + "/one_row_short.bmp",
         "the picture is cut short"},
    };
    Start();
    const std::string kept = main->Settings.SkinFile;
    // Both pictures are kept, because a case with a bad font has good bricks: a skin taken over in
    // part would show here.
    const QImage bricks = main->Skin.br, letters = main->Skin.bfont;
    for (const Case& c : cases) {
        boxes.Clear();
        main->Options->SkinOpen = [&](const QString&) { return QString::fromStdString(c.file.string()); };
        main->Options->Click(main->OptLeft + 360, main->OptTop + 170);
        ASSERT_EQ(boxes.Calls().size(), 1u) << c.what;
        const std::string& text = boxes.Calls()[0].text;
        EXPECT_NE(text.find(c.unread + " cannot be read: " + c.why + "."), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(main->Settings.SkinFile, kept) << c.what;
        EXPECT_EQ(main->Skin.br, bricks) << c.what;
        EXPECT_EQ(main->Skin.bfont, letters) << c.what;
    }
    main->Splash->close();
    // at start-up: the language's own skin, with its bricks on the board
    for (const Case& c : cases) {
        main.reset();
        boxes.Clear();
        plat::WritePrivateProfileString("Language", "LangFile", "1", kIniFile);
        plat::WritePrivateProfileString("Skin", "SkinFile", plat::ToWindowsPath(c.file), kIniFile);
        Make();
        ASSERT_TRUE(main->FormActiv()) << c.what;
        ASSERT_EQ(boxes.Calls().size(), 1u) << c.what;
        const std::string& text = boxes.Calls()[0].text;
        EXPECT_NE(text.find(c.unread + " kann nicht gelesen werden: das Bild ist"), std::string::npos)
            << c.what << ": " << text;
        EXPECT_NE(text.find("Stattdessen wird das Aussehen " + dir + "/Deutsch.skn verwendet."), std::string::npos)
            << c.what << ": " << text;
        const QImage german(QString::fromStdString(dir + "/de_bricks.bmp"));
        EXPECT_EQ(main->Skin.br.pixel(15, 15), german.pixel(15, 15)) << c.what;
        EXPECT_EQ(CellPixel(4, 5), Brick(0, 1)) << c.what;
        // Compared with the picture file itself, since the line above would also pass if the board
        // and the loaded skin were wrong in the same way.
        EXPECT_EQ(CellPixel(4, 5), german.pixel(15, 15)) << c.what;
    }
    main.reset();
    plat::WritePrivateProfileString("Language", "LangFile", "0", kIniFile);
    plat::WritePrivateProfileString("Skin", "SkinFile", "", kIniFile);
}

// A damaged hall of fame: names end at their stored length and at control
// characters, impossible scores leave their place empty, one box tells it, and
// the file stays as it is until the exit writes it whole.
TEST_F(Game, ADamagedHallOfFameIsReportedOnceAndNotRewritten) {
    // Builds one record of 108 bytes: the length in byte 0, the name from byte 1, zeros up to byte
    // 104 and there the score, lowest byte first. The length is passed separately so that it can
    // contradict the name. The name may have at most 103 characters, otherwise it runs into the
    // score.
    auto record = [](const std::string& name, int32_t score, uint8_t length) {
        std::string r(108, '\0');
        r[0] = char(length);
        std::memcpy(r.data() + 1, name.data(), name.size());
        for (int i = 0; i < 4; ++i) r[size_t(104 + i)] = char((uint32_t(score) >> (8 * i)) & 0xFF);
        return r;
    };
    // The file ends after 14 of its records; the places it does not reach count as empty ones.
    std::string bytes = record("Kopf", -1, 4);
    bytes += record("ANNA", 40, 255);                 // 7 colours start at record 11
    for (int k = 2; k <= 10; ++k) bytes += record("X", 1, 1);
    // The length 255 goes far beyond the name, so the zero byte after the E has to end it.
    bytes += record("ZOE", 30, 255);
    bytes += record("MINUS", INT32_MIN, 5);
    // The size is given to keep the text whole in the record. On reading, the name ends before the
    // control character and becomes BE.
    bytes += record(std::string("BE\x01RT", 5), 10, 5);
    const std::string hig = plat::ProgramFileForWrite("Qwerfo.hig");
    ASSERT_TRUE(plat::WriteFileAtomic(hig, bytes));
    Start();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text,
              "The hall of fame " + Native(hig) + " is damaged; its damaged entries were left out.");
    EXPECT_EQ(boxes.Calls()[0].flags, plat::MB_OK | plat::MB_ICONWARNING);
    const auto table = main->High.Table(7);
    // sorted best-first, the left-out place at the bottom
    const std::string want[10] = {"ZOE", "30", "BE", "10", "Empty", "3", "Empty", "2", "Empty", "1"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(table[size_t(i)], want[i]) << i;
    main->ScoresClick();
    // Entry 3 is the score of the second place. Opening the hall of fame must bring no rewrite of
    // the file, as the next check shows.
    EXPECT_EQ(main->Scores->Texts[3], "10");
    EXPECT_EQ(plat::ReadWholeFile(hig), bytes);
    main->Splash->close();
    THighTable back;
    int damaged = -1;
    // The third argument receives the count of damaged entries: 0 after the exit has written the
    // file whole. It starts at -1 so that an untouched value would be noticed.
    ReadHighFile(*plat::ReadWholeFile(hig), back, &damaged);
    EXPECT_EQ(damaged, 0);
    EXPECT_EQ(back.Table(7)[0], "ZOE");
}

// Help: the file of the language through the desktop, whose failure gives
// text 12, whether the opener cannot start or fails when it ends.
TEST_F(Game, HelpTellsWhenTheDesktopCannotShowIt) {
    Start();
    // start is the answer given at once, end the one that comes when the opener finishes. box is
    // the expected text, empty when no box may appear.
    struct Case { const char* what; plat::ShellStatus start, end; int lang; std::string box; };
    const Case cases[] = {
        {"shown", plat::ShellStatus::Ok, plat::ShellStatus::Ok, 0, ""},
        {"no opener", plat::ShellStatus::NoHandler, plat::ShellStatus::Ok, 0, "The help file cannot be shown."},
        {"no program for it, late", plat::ShellStatus::Ok, plat::ShellStatus::NoHandler, 0, "The help file cannot be shown."},
        {"the program failed, late", plat::ShellStatus::Ok, plat::ShellStatus::StartFailed, 1,
         "Die Hilfedatei kann nicht angezeigt werden."},
    };
    for (const Case& c : cases) {
        // Takes the place of the desktop for this round only and gives the start status of the
        // case.
        plat::ShellRecorder shell(c.start);
        boxes.Clear();
        main->Options->cbLangChange(c.lang);
        main->FormMouseDown(160 + 40, 60 + 440);
        ASSERT_EQ(shell.Calls().size(), 1u) << c.what;
        // The help file carries the number of the language, so language 1 asks for Qwerfo1.html.
        EXPECT_EQ(shell.Calls()[0].target,
                  plat::ProgramFolderNative().string() + "/Qwerfo" + std::to_string(c.lang) + ".html");
        // When the opener could not even start, there is no later answer to give and the box has
        // already appeared.
        if (c.start == plat::ShellStatus::Ok) {
            EXPECT_EQ(boxes.Calls().size(), 0u) << c.what << ": nothing while the opener runs";
            ASSERT_TRUE(shell.Calls()[0].answer) << c.what;
            // Plays the end of the opener, which reports its result through the callback handed
            // over with the call.
            shell.Calls()[0].answer(c.end);
        }
        EXPECT_EQ(boxes.Calls().size(), c.box.empty() ? 0u : 1u) << c.what;
        if (!c.box.empty() && !boxes.Calls().empty()) {
            EXPECT_EQ(boxes.Calls()[0].text, c.box) << c.what;
        }
    }
}

// Every write that fails names the native file and the cause in a box, and
// the game goes on as before; an autosave that keeps failing is told once.
TEST_F(Game, FailingWritesAreReported) {
    // keeps: the running game stays as it was (no time passes in the step)
    struct Case { const char* what; std::string file; std::function<void()> act; bool keeps; };
    // The callbacks reach the window through this at the time they run, so they act on the window
    // of the current round although they are made before the first one.
    const auto quit = [this] { main->Splash->close(); };
    const Case cases[] = {
        {"settings at exit", plat::ProfilePath(kIniFile), quit, false},
        {"high scores at exit", plat::ProgramFileForWrite("Qwerfo.hig"), quit, false},
        {"slot at exit", plat::ProgramFileForWrite("qw.g31"), quit, false},
        {"slot change", plat::ProgramFileForWrite("qw.g31"),
         [this] {
             // The running game has to be saved before another slot is loaded. As that fails, the
             // slot in use and its mark in the menu stay.
             main->SlotClick(2);
             EXPECT_EQ(main->CurrentSlot, 1);
             EXPECT_TRUE(main->GameItems[0]->isChecked());
         },
         true},
        {"colour count change", plat::ProgramFileForWrite("qw.g31"),
         [this] {
             main->Options->Click(main->OptLeft + 490, main->OptTop + 10);
             EXPECT_EQ(main->Rules.NumCol, 7);
         },
         true},
        {"autosave, twice", plat::ProgramFileForWrite("qw.g31"),
         [this] {
             // Two autosaves fail here, yet the check below allows one box only.
             clock.Advance(60000);
             clock.Advance(60000);
         },
         false},
    };
    for (const Case& c : cases) {
        main.reset();
        // a first start each time, with one file in the way
        std::filesystem::remove_all(plat::ToNativePath(plat::ProgramFileForWrite("qw.g31")).parent_path());
        std::filesystem::remove_all(plat::ToNativePath(plat::ProfilePath(kIniFile)));
        const std::filesystem::path blocked = plat::ToNativePath(c.file);
        // A folder with the name of the file makes each write to it fail, and since it is not
        // empty it cannot simply be replaced. The call also creates the parent folder removed just
        // before.
        std::filesystem::create_directories(blocked / "in the way");
        Start();
        // Leaves out what the start-up may have reported about the blocked file, so only the step
        // under test counts.
        boxes.Clear();
        // Changes the board, so that a fresh or reloaded game would differ from the one kept.
        ASSERT_TRUE(main->Rules.Shoot(3, 5)) << c.what;
        const TBoard board = main->Rules.Board;
        c.act();
        ASSERT_EQ(boxes.Calls().size(), 1u) << c.what;
        const std::string& text = boxes.Calls()[0].text;
        const std::string named = blocked.string() + " cannot be written: ";
        EXPECT_NE(text.find(named), std::string::npos) << c.what << ": " << text;
        // More than one character has to follow the colon, so a lone full stop does not pass as a
        // cause.
        EXPECT_GT(text.size(), text.find(named) + named.size() + 1) << c.what << ": " << text;  // the cause
        if (c.keeps) {
            EXPECT_EQ(main->Rules.Board, board) << c.what;
        }
        // Clears the way again, so the window's end and the next round meet no blocked file.
        std::filesystem::remove_all(blocked);
        quitCode = -1;
    }
}

}  // namespace
}  // namespace qw
