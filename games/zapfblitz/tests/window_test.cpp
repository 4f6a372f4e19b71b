/*
 * Drives the real main window through menu actions and synthetic mouse and key events, then checks
 * widgets, field pixels, stored options and the score file. The fixture empties the user's folders
 * before each test, and Start() opens a window with a fixed seed so that a run can be repeated.
 * Message boxes are answered by the fixture's responder, while modal dialogs need a WhenModal
 * watcher armed before the step that opens them, because that step blocks until the dialog closes.
 * What a test puts into the registry, the program folder or the score file ahead of time must be
 * there before Start(), which already loads it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "FieldArt.h"
#include "HiScore.h"
#include "MainWindow.h"
#include "StoreOpt.h"
#include "TestEnv.h"
#include "fs/Folders.h"
#include "store/Registry.h"
#include "sys/Clock.h"
#include "sys/MessageBox.h"
#include "sys/Shell.h"
#include "text/QtText.h"

namespace zapf {
namespace {

const std::filesystem::path kProgramDir = std::filesystem::path(QMV_BINARY_DIR) / "bin/zapfblitz";

class ZapfWindowTest : public ::testing::Test {
protected:
    // The folders go first and the registry is reset after them, so that no option from an earlier
    // test is carried over. The program folder is set back here too, since some tests point it at
    // a folder of their own.
    void SetUp() override {
        std::error_code ec;
        // With the error code given, a folder that cannot be removed does not throw;
        // create_directories below does throw, which fails the test at once.
        std::filesystem::remove_all(plat::ConfigHome(), ec);
        std::filesystem::remove_all(plat::DataHome(), ec);
        std::filesystem::create_directories(plat::ConfigHome());
        std::filesystem::create_directories(plat::DataHome());
        plat::Registry::ResetDefault();
        plat::SetProgramFolder(kProgramDir);
        plat::SetProgramName("Zapfblit");
    }

    // The seed source must be in place before show(), as the first game is already running when
    // this returns. The lambda copies the seed because it outlives the call. The caller owns the
    // window, so leaving its scope ends that run of the program.
    std::unique_ptr<TfmMain> Start(uint32_t seed = 77) {
        auto w = std::make_unique<TfmMain>();
        w->SeedSource = [seed] { return seed; };
        w->show();
        QApplication::processEvents();
        return w;
    }

    // A failed read is reported with the option's name, and the test goes on with whatever v
    // holds, -1 unless the read changed it.
    static int32_t Option(const char* name) {
        int32_t v = -1;
        EXPECT_TRUE(ReadIntOption("Appearance", name, v)) << name;
        return v;
    }

    // Unless a test queues its own replies with Answer(), questions get Yes and other boxes OK.
    // The mask leaves just the button type of the flags, so an icon bit would not hide a yes/no
    // box. As a fixture member it outlives the windows, which are locals of the tests.
    plat::MessageBoxResponder boxes{[](const plat::MessageBoxCall& c) {
        return (c.flags & plat::MB_TYPEMASK) == plat::MB_YESNO ? plat::IDYES : plat::IDOK;
    }};
};

void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::NoButton) {
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button,
                  type == QEvent::MouseMove ? Qt::MouseButtons() : Qt::MouseButtons(button), Qt::NoModifier);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and checks may follow directly. A move reports no button held, the other types
    // report their own.
    QApplication::sendEvent(w, &e);
}

// A cursor point that aims the figure at (column, row).
QPoint PointFor(const TFigure& f, int column, int row) {
    // Cells are 40 pixels wide and counted from 1, and the cursor steers the cell MaxX/2, MaxY/2
    // of the figure, rounded down. A flat line of four has MaxX 3: aimed at column 1, row 4 it
    // gives x = (0 + 1) * 40 + 20 = 60 and y = 3 * 40 + 20 = 140.
    return {(column - 1 + f.MaxX() / 2) * 40 + 20, (row - 1 + f.MaxY() / 2) * 40 + 20};
}

// Reads the picture's buffer, not the screen. The default offset of 12 lies inside the cell, clear
// of the aim ring: cell (8, 8) is read at 7 * 40 + 12 = 292 both ways.
QRgb FieldPixel(TfmMain& w, int column, int row, int dx = 12, int dy = 12) {
    return w.FldImage->Buffer().Image().pixel((column - 1) * 40 + dx, (row - 1) * 40 + dy);
}

// Runs act on each modal window that opens until it returns true.
void WhenModal(std::function<bool(QWidget*)> act) {
    // The timer is on the heap because it must outlive this call and tick inside the dialog's own
    // event loop. What act captures by reference has to live until act has returned true.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* w = QApplication::activeModalWidget(); w && act(w)) {
            timer->stop();
            // deleteLater, since the timer is still emitting the signal that runs this lambda.
            timer->deleteLater();
        }
    });
    timer->start();
}

TEST_F(ZapfWindowTest, FirstStartWritesDefaultsAndLoadsTheFirstLanguage) {
    auto w = Start();
    EXPECT_EQ(Option("Marbled"), 0);
    EXPECT_EQ(Option("SoundOn"), 0);
    // No language was chosen yet, so index 0 is stored; in file name order that is messages.deu,
    // hence the German captions below.
    EXPECT_EQ(Option("Language"), 0);
    ASSERT_EQ(w->miLangs->actions().size(), 2);
    EXPECT_EQ(w->miLangs->actions()[0]->text(), "Deutsch");
    EXPECT_TRUE(w->miLangs->actions()[0]->isChecked());
    EXPECT_EQ(w->miGame->title(), "Spiel");
    EXPECT_EQ(w->miUndo->text(), QString::fromUtf8("Rückgängig"));
    EXPECT_EQ(w->laScoreLabel->text(), "Punkte:");
    EXPECT_EQ(w->fmHighScores->paScore->text(), "Punkte");
    EXPECT_EQ(w->fmEnterName->windowTitle(), "Bitte Namen eingeben");
    EXPECT_EQ(w->windowTitle(), "Zapfblitz!");
    EXPECT_EQ(w->HelpFile, kProgramDir / "help.deu.txt");
    EXPECT_TRUE(w->Game.Playing);
    EXPECT_FALSE(w->miNewGame->isEnabled());
    EXPECT_TRUE(w->miEndGame->isEnabled());
    EXPECT_FALSE(w->miUndo->isEnabled());
    // The field picture is 8 cells of 40 pixels, 320 each way; the rest of the width holds the
    // side panel.
    EXPECT_EQ(w->centralWidget()->size(), QSize(441, 324));
    EXPECT_EQ(w->FldImage->size(), QSize(320, 320));
    EXPECT_TRUE(std::filesystem::exists(plat::UserDataFolderNative() / "hiscore.res"));
    // The streamed text is evaluated only when the check fails, so Calls()[0] is not touched on an
    // empty list.
    EXPECT_TRUE(boxes.Calls().empty()) << boxes.Calls()[0].text;
}

TEST_F(ZapfWindowTest, PickedLanguageIsStoredAndLoadedAtTheNextStart) {
    {
        auto w = Start();
        // The inner scope destroys this window before the second Start(), which can then know the
        // choice only from the stored option.
        w->miLangs->actions()[1]->trigger();
        EXPECT_EQ(Option("Language"), 1);
        EXPECT_EQ(w->miGame->title(), "Game");
        EXPECT_EQ(w->laNextLabel->text(), "Next:");
        EXPECT_EQ(w->laScoreLabel->text(), "Score:");
        EXPECT_EQ(w->HelpFile, kProgramDir / "help.eng.txt");
        EXPECT_TRUE(w->Game.Playing);  // the game goes on
        EXPECT_FALSE(w->miLangs->actions()[0]->isChecked());
    }
    auto w = Start();
    EXPECT_TRUE(w->miLangs->actions()[1]->isChecked());
    EXPECT_EQ(w->miUndo->text(), "Undo");
}

TEST_F(ZapfWindowTest, OptionValuesAsStored) {
    auto& reg = plat::Registry::Default();
    const auto key = OptionKey("Appearance");
    // Any value but zero counts as on, so 5 gives the marbled set, and switching it off later
    // stores 0. The text "1" is not taken for a number: sound stays off and the value keeps its
    // type.
    reg.SetDword(plat::HKey::CurrentUser, key, "Marbled", 5);
    reg.SetString(plat::HKey::CurrentUser, key, "SoundOn", "1");
    reg.SetDword(plat::HKey::CurrentUser, key, "Language", 9);  // no such file: built-in captions stay
    auto w = Start();
    EXPECT_TRUE(w->Marbled);
    EXPECT_TRUE(w->miMarbled->isChecked());
    EXPECT_FALSE(w->SoundEnabled);
    EXPECT_EQ(reg.ValueType(plat::HKey::CurrentUser, key, "SoundOn"), plat::RegType::String);  // not rewritten
    EXPECT_EQ(w->miGame->title(), "Game");
    EXPECT_TRUE(w->Game.Playing);
    w->miMarbled->trigger();
    EXPECT_EQ(Option("Marbled"), 0);
    EXPECT_FALSE(w->Marbled);
}

TEST_F(ZapfWindowTest, AimPlaceAndUndoByMouse) {
    auto w = Start();
    TFieldPicture* f = w->FldImage;
    const QRgb empty = FieldPixel(*w, 8, 8);
    w->Game.Figure = TFigure(1);  // flat line of four
    // Four different colours keep the line from exploding and let each cell be told apart after it
    // is placed.
    for (int i = 1; i <= 4; ++i) w->Game.Figure.SetColor(i, static_cast<uint8_t>(i));
    // x 319 is in column 8, and less MaxX/2 = 1 the line would start at 7 and end at 10; the last
    // start that fits is 8 - 3 = 5.
    Mouse(f, QEvent::MouseMove, {319, 300});
    EXPECT_EQ(w->Game.AimX, 5);  // clamped so the line ends at column 8
    EXPECT_EQ(w->Game.AimY, 8);
    EXPECT_NE(FieldPixel(*w, 8, 8, 2, 20), empty);  // the aim ring is drawn
    EXPECT_EQ(FieldPixel(*w, 8, 8), empty);         // and the cell below shows through

    Mouse(f, QEvent::MouseButtonPress, {319, 300}, Qt::LeftButton);
    for (int column = 5; column <= 8; ++column) EXPECT_EQ(w->Game.PlayField.Cell(column, 8), column - 4);
    EXPECT_NE(FieldPixel(*w, 8, 8), empty);
    EXPECT_TRUE(w->miUndo->isEnabled());
    const TFigure next = w->Game.Figure;

    // a refused click on the filled cells changes nothing
    w->Game.Figure = TFigure(5);
    Mouse(f, QEvent::MouseButtonPress, {300, 300}, Qt::LeftButton);
    EXPECT_TRUE(w->miUndo->isEnabled());

    // Undo takes the line off the field and moves the figure in hand to the preview, so the
    // TFigure(5) put there above turns up as the next figure.
    w->miUndo->trigger();
    EXPECT_EQ(w->Game.PlayField, TField());
    EXPECT_EQ(w->Game.NextFigure, TFigure(5));
    EXPECT_FALSE(w->miUndo->isEnabled());
    EXPECT_EQ(FieldPixel(*w, 8, 8), empty);
    (void)next;

    // right and middle buttons turn the figure
    w->Game.Figure = TFigure(1);
    // One turn stands the line up, over four rows (MaxY 3); a second lays it flat again. The check
    // holds whichever way each button turns.
    Mouse(f, QEvent::MouseButtonPress, {10, 10}, Qt::RightButton);
    EXPECT_EQ(w->Game.Figure.MaxY(), 3);
    Mouse(f, QEvent::MouseButtonPress, {10, 10}, Qt::MiddleButton);
    EXPECT_EQ(w->Game.Figure.MaxX(), 3);
}

TEST_F(ZapfWindowTest, ScriptedGameEndsEntersANameAndWritesTheFile) {
    auto w = Start(20261212);
    TFieldPicture* f = w->FldImage;
    bool askedName = false, shownTable = false;
    QString shownName;
    // One watcher serves both dialogs: it returns false after the name, to keep polling until the
    // high-score table opens. askedName is set before Return is sent, so a later tick that still
    // finds the name window does not type into it again.
    WhenModal([&](QWidget* m) {
        if (m == w->fmEnterName && !askedName) {
            askedName = true;
            w->fmEnterName->edName->setText("Zapf");
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
            QApplication::sendEvent(w->fmEnterName->edName, &enter);
            return false;
        }
        if (m == w->fmHighScores) {
            shownTable = true;
            // The name is read before the click that closes the table.
            shownName = w->fmHighScores->FindLabel("laName1")->text();
            w->fmHighScores->sbOk->click();
            return true;
        }
        return false;
    });
    int moves = 0;
    // The limit on moves makes the loop end even if the game does not.
    while (w->Game.Playing && moves < 500) {
        // first any placement that explodes, later only ones that do not
        const bool wantExplosion = moves < 20;
        bool placed = false;
        for (int turns = 0; turns < 4 && !placed; ++turns) {
            const TFigure fig = w->Game.Figure;
            // MaxX and MaxY are the offsets of the last cell, so these bounds keep the figure on
            // the field: a flat line, MaxX 3, is tried in columns 1 to 5.
            for (int column = 1; column <= 8 - fig.MaxX() && !placed; ++column) {
                for (int row = 1; row <= 8 - fig.MaxY() && !placed; ++row) {
                    // The placement is tried on a copy, so that its outcome is known before the
                    // game's own field is touched.
                    TField trial;
                    trial.CopyFrom(w->Game.PlayField);
                    if (!trial.Place(column, row, fig)) continue;
                    // In the first three orientations a placement with the wrong outcome is passed
                    // over; in the fourth any that fits is taken.
                    if ((trial.ExplodeOnce() > 0) != wantExplosion && turns < 3) continue;
                    const QPoint p = PointFor(fig, column, row);
                    Mouse(f, QEvent::MouseMove, p);
                    Mouse(f, QEvent::MouseButtonPress, p, Qt::LeftButton);
                    placed = true;
                }
            }
            // If nothing was placed, the fourth right click has brought the figure back to the
            // orientation it started with.
            if (!placed) Mouse(f, QEvent::MouseButtonPress, {0, 0}, Qt::RightButton);
        }
        if (!placed) {
            // no explosion-free placement in any orientation: take the first that fits
            for (int column = 1; column <= 8 && !placed; ++column) {
                for (int row = 1; row <= 8 && !placed; ++row) {
                    if (!w->Game.PlayField.Fits(column, row, w->Game.Figure)) continue;
                    // The loops here run to 8 whatever the figure's size, so the position is
                    // clamped first, on copies that leave the loop counters alone. The cursor is
                    // then aimed at the cell the game will use.
                    int32_t p = column, q = row;
                    w->Game.Figure.ClampPosition(p, q);
                    const QPoint pt = PointFor(w->Game.Figure, p, q);
                    Mouse(f, QEvent::MouseButtonPress, pt, Qt::LeftButton);
                    placed = true;
                }
            }
        }
        // As long as the game counts as playing, the script must find a place for the figure;
        // otherwise the test stops here.
        ASSERT_TRUE(placed);
        ++moves;
    }
    ASSERT_FALSE(w->Game.Playing);
    // The early explosions matter: a score of 0 would earn no entry, and neither dialog would
    // open.
    EXPECT_GT(w->Game.Score, 0);
    EXPECT_TRUE(askedName);
    EXPECT_TRUE(shownTable);
    EXPECT_EQ(shownName, "Zapf");
    EXPECT_EQ(w->laScore->text(), QString::number(w->Game.Score));
    EXPECT_TRUE(w->miNewGame->isEnabled());
    EXPECT_FALSE(w->miEndGame->isEnabled());
    EXPECT_FALSE(w->miUndo->isEnabled());

    THighScoreTable stored;
    ASSERT_TRUE(ReadHighScoreFile(plat::UserDataFolderNative() / "hiscore.res", stored));
    EXPECT_EQ(stored.Names[0], "Zapf");
    // The table keeps scores as text, so the number is converted before comparing.
    EXPECT_EQ(stored.Scores[0], std::to_string(w->Game.Score));

    // clicks are ignored until a new game starts
    const TField field = w->Game.PlayField;
    Mouse(f, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    EXPECT_EQ(w->Game.PlayField, field);
    w->miNewGame->trigger();
    EXPECT_TRUE(w->Game.Playing);
    EXPECT_EQ(w->laScore->text(), "0");
}

TEST_F(ZapfWindowTest, EndGameAndQuitAsk) {
    auto w = Start();
    // Replies are used up in the order the boxes open, while Calls() keeps growing over several
    // Answer() lines: 0 is the refused question, 1 the accepted one, 2 the game-over box.
    boxes.Answer({plat::IDNO});
    w->miEndGame->trigger();
    EXPECT_TRUE(w->Game.Playing);
    boxes.Answer({plat::IDYES, plat::IDOK});
    w->miEndGame->trigger();
    EXPECT_FALSE(w->Game.Playing);  // score 0 earns no entry: the game-over box
    ASSERT_EQ(boxes.Calls().size(), 3u);
    EXPECT_EQ(boxes.Calls()[0].text, "Soll das laufende Spiel beendet werden?");
    EXPECT_EQ(boxes.Calls()[0].caption, "Zapfblitz!");
    EXPECT_EQ(boxes.Calls()[0].flags, plat::MB_YESNO);
    EXPECT_EQ(boxes.Calls()[2].text, "Das Spiel ist vorbei.");
    EXPECT_EQ(boxes.Calls()[2].flags, plat::MB_OK);

    boxes.Answer({plat::IDNO});
    // close() returns false when the window refuses to close, which is how a No to the question
    // shows.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(boxes.Calls().back().text, "Zapfblitz! wirklich beenden?");
    boxes.Answer({plat::IDYES});
    EXPECT_TRUE(w->close());
}

TEST_F(ZapfWindowTest, CancelledNameKeepsTheTableAndSaysGameOver) {
    auto w = Start();
    // A score of 5 is enough for an entry in the empty table, so the name is asked for.
    w->Game.Score = 5;
    bool asked = false;
    WhenModal([&](QWidget* m) {
        if (m != w->fmEnterName) return false;
        asked = true;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Escape goes to the edit field, as it would from the keyboard, and must close the dialog
        // from there. The game then ends as if no entry had been earned, and the file keeps its
        // zeros.
        QApplication::sendEvent(w->fmEnterName->edName, &esc);
        return true;
    });
    boxes.Answer({plat::IDYES, plat::IDOK});
    w->miEndGame->trigger();
    EXPECT_TRUE(asked);
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[1].text, "Das Spiel ist vorbei.");
    EXPECT_FALSE(w->Game.Playing);
    THighScoreTable stored;
    ASSERT_TRUE(ReadHighScoreFile(plat::UserDataFolderNative() / "hiscore.res", stored));
    EXPECT_EQ(stored.Scores[0], "0");
}

TEST_F(ZapfWindowTest, HelpHomePageAndLinksOpenThroughTheDesktop) {
    auto w = Start();
    // Records the open requests, so it has to exist before the first trigger. The labels react to
    // the release of the button, even though the about window is not shown here.
    plat::ShellRecorder shell;
    w->miHelpFile->trigger();
    w->miZapfblitzHomePage->trigger();
    Mouse(w->fmAbout->Label4, QEvent::MouseButtonRelease, {2, 2}, Qt::LeftButton);
    Mouse(w->fmAbout->Label7, QEvent::MouseButtonRelease, {2, 2}, Qt::LeftButton);
    ASSERT_EQ(shell.Calls().size(), 4u);
    EXPECT_EQ(shell.Calls()[0].kind, plat::ShellCall::Document);
    EXPECT_EQ(std::filesystem::path(shell.Calls()[0].target), kProgramDir / "help.deu.txt");
    EXPECT_EQ(shell.Calls()[1].target, kHomePage);
    EXPECT_EQ(shell.Calls()[2].target, kMailAddress);
    EXPECT_EQ(shell.Calls()[3].target, kMakerPage);
}

TEST_F(ZapfWindowTest, HighScoreWindowShowsTheStoredFile) {
    THighScoreTable t;
    t.Names[0] = "J\xFCrgen";
    t.Scores[0] = "42";
    t.Names[1] = std::string(60, 'W');  // wider than its column
    t.Scores[1] = "41";
    std::string error;
    // Written before Start(), so that the window finds a score file and has none to create.
    ASSERT_TRUE(WriteFileAtomically(plat::UserDataFolderNative() / "hiscore.res", EncodeHighScores(t), error));
    auto w = Start();
    WhenModal([&](QWidget* m) {
        if (m != w->fmHighScores) return false;
        w->fmHighScores->sbOk->click();
        return true;
    });
    w->miHighScores->trigger();
    // The file holds the single byte FC for the letter, and the label must show it as the Unicode
    // character.
    EXPECT_EQ(w->fmHighScores->FindLabel("laName1")->text(), QString::fromUtf8("Jürgen"));
    EXPECT_EQ(w->fmHighScores->FindLabel("laScore1")->text(), "42");
    const QLabel* wide = w->fmHighScores->FindLabel("laName2");
    EXPECT_TRUE(wide->text().startsWith("WWW")) << wide->text().toStdString();
    // U+2026 is the ellipsis: the text has been cut to the label's width, which the next check
    // measures in the label's own font.
    EXPECT_TRUE(wide->text().endsWith(QChar(0x2026))) << wide->text().toStdString();
    EXPECT_LE(wide->fontMetrics().horizontalAdvance(wide->text()), wide->width());
    EXPECT_EQ(w->fmHighScores->FindLabel("laPos10")->text(), "10");
    EXPECT_EQ(w->fmHighScores->FindLabel("laScore10")->text(), "0");
}

// A score wider than its column is shown whole, the column taking room from
// the name; one wider than all the room there is ends in an ellipsis.
TEST_F(ZapfWindowTest, WideScoresAreShownWholeOrEndInAnEllipsis) {
    THighScoreTable t;
    t.Names[0] = std::string(40, 'N');
    // The largest and smallest 32-bit values give the longest score texts a file can hold, 10 and
    // 11 characters. Table indexes start at 0 and label names at 1, so Scores[0] is shown in
    // laScore1.
    t.Scores[0] = "2147483647";
    t.Names[1] = "Kurz";
    t.Scores[1] = "-2147483648";
    t.Scores[3] = "12";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(plat::UserDataFolderNative() / "hiscore.res", EncodeHighScores(t), error));
    auto w = Start();
    WhenModal([&](QWidget* m) {
        if (m != w->fmHighScores) return false;
        w->fmHighScores->sbOk->click();
        return true;
    });
    w->miHighScores->trigger();
    for (const char* whole : {"laScore1", "laScore2", "laScore4"}) {
        const QLabel* l = w->fmHighScores->FindLabel(whole);
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << whole;
    }
    EXPECT_EQ(w->fmHighScores->FindLabel("laScore1")->text(), "2147483647");
    EXPECT_EQ(w->fmHighScores->FindLabel("laScore2")->text(), "-2147483648");
    EXPECT_EQ(w->fmHighScores->FindLabel("laScore4")->text(), "12");
    // Row 4 keeps the normal width of 56: a column widens only in the row that needs it.
    EXPECT_EQ(w->fmHighScores->FindLabel("laScore4")->width(), 56);
    const QLabel* name = w->fmHighScores->FindLabel("laName1");
    const QLabel* score = w->fmHighScores->FindLabel("laScore1");
    // The name label gives up the room the score takes, so the two do not overlap and the long
    // name is cut instead.
    EXPECT_LE(name->x() + name->width(), score->x());
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026)));
    // The file holds 32-bit scores; a wider text reaches the window only from memory.
    t.Scores[2] = std::string(80, '9');
    // The lambda reads t by reference when the table opens; t is declared before the window and so
    // outlives it.
    w->fmHighScores->TableToShow = [&t] { return t; };
    // The first watcher stopped after its dialog, so the second opening needs one of its own.
    WhenModal([&](QWidget* m) {
        if (m != w->fmHighScores) return false;
        w->fmHighScores->sbOk->click();
        return true;
    });
    w->miHighScores->trigger();
    const QLabel* huge = w->fmHighScores->FindLabel("laScore3");
    EXPECT_TRUE(huge->text().startsWith("999")) << huge->text().toStdString();
    EXPECT_TRUE(huge->text().endsWith(QChar(0x2026))) << huge->text().toStdString();
    EXPECT_LE(huge->fontMetrics().horizontalAdvance(huge->text()), huge->width());
    // However wide the score, the name keeps at least 40 pixels.
    EXPECT_GE(w->fmHighScores->FindLabel("laName3")->width(), 40);
}

TEST_F(ZapfWindowTest, MissingSoundIsReportedAndTheGameStillPlays) {
    const auto dir = testenv::MakeDir("nosound");
    // Boom.wav is left out on purpose, and English is the one language here, so it takes index 0.
    for (const char* name : {"cells.bmp", "cells_m.bmp", "aim.bmp", "aim_m.bmp", "preview.bmp", "preview_m.bmp",
                             "panel.bmp", "Click.wav", "messages.eng"}) {
        std::filesystem::copy_file(kProgramDir / name, dir / name);
    }
    plat::SetProgramFolder(dir);
    plat::Registry::Default().SetDword(plat::HKey::CurrentUser, OptionKey("Appearance"), "SoundOn", 1);
    auto w = Start();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.find("Boom.wav"), std::string::npos);
    // The failed load costs one box, not the option: sound stays switched on.
    EXPECT_TRUE(w->SoundEnabled);
    EXPECT_EQ(w->miGame->title(), "Game");
    w->Game.Figure = TFigure(1);
    for (int i = 1; i <= 4; ++i) w->Game.Figure.SetColor(i, 2);
    // (60, 20) aims the flat line at column 1, row 1. Four cells of one colour form a group, which
    // goes off at once: 4 points and an empty field.
    Mouse(w->FldImage, QEvent::MouseButtonPress, {60, 20}, Qt::LeftButton);  // explodes at once
    EXPECT_EQ(w->Game.Score, 4);
    EXPECT_EQ(w->Game.PlayField, TField());
}

TEST_F(ZapfWindowTest, EachExplosionPlaysItsSoundToTheEnd) {
    // Set before Start(), so that the sound set-up finds it, and taken back at the end, as the
    // environment is shared with the tests that follow.
    setenv("QMV_AUDIO", "null", 1);
    plat::Registry::Default().SetDword(plat::HKey::CurrentUser, OptionKey("Appearance"), "SoundOn", 1);
    auto w = Start();
    ASSERT_TRUE(w->SoundEnabled);
    // Started after the window, so that loading does not count, and moved on by the code's own
    // waits instead of real time.
    plat::FakeClock clock(1000);
    clock.SetAutoAdvance(true);
    // a flat line in row 4 completes both columns at once: two groups, two booms
    w->Game.PlayField = testing::FieldFrom({"1.2.....", "1.2.....", "1.2.....", "........", "........", "........",
                                            "........", "........"});
    w->Game.Figure = TFigure(1);
    // Colours 1 and 2 land below the matching columns 1 and 3 and make four of each, 8 cells and 8
    // points; 3 and 4 match nothing and stay.
    const uint8_t colours[] = {1, 3, 2, 4};
    for (int i = 1; i <= 4; ++i) w->Game.Figure.SetColor(i, colours[i - 1]);
    Mouse(w->FldImage, QEvent::MouseButtonPress, PointFor(w->Game.Figure, 1, 4), Qt::LeftButton);
    EXPECT_EQ(w->Game.Score, 8);
    const uint64_t elapsed = plat::NowMs() - 1000;
    // The bounds are 40 + 1100 = 1140 and 40 + 1650 = 1690 ms: less would mean a boom was cut
    // short, more that a third was played.
    EXPECT_GE(elapsed, 40u + 2 * 550u);   // click, then each boom to its end
    EXPECT_LT(elapsed, 40u + 3 * 550u);   // and no third one
    unsetenv("QMV_AUDIO");
}

TEST_F(ZapfWindowTest, MarbledSetChangesThePictures) {
    auto w = Start();
    w->Game.PlayField.SetCell(1, 1, 1);
    // Setting a cell directly does not paint it, so the field is drawn by hand before its pixel is
    // read.
    w->DrawField();
    const QRgb plain = FieldPixel(*w, 1, 1);
    w->miMarbled->trigger();
    EXPECT_TRUE(w->Marbled);
    EXPECT_EQ(Option("Marbled"), 1);
    // A copy is needed because the buffer is painted over by the next switch. The whole cell is
    // compared, as a single pixel could be the same in both sets.
    QImage before = w->FldImage->Buffer().Image().copy(0, 0, 40, 40);
    w->miMarbled->trigger();
    QImage after = w->FldImage->Buffer().Image().copy(0, 0, 40, 40);
    EXPECT_NE(before, after);
    EXPECT_EQ(FieldPixel(*w, 1, 1), plain);
}

}  // namespace
}  // namespace zapf

namespace zapf {
namespace {

// Boxes speak the game's language, buttons included; a score file that cannot
// be written is reported with its cause, and the table keeps the new entry.
TEST_F(ZapfWindowTest, BoxesFollowTheLanguageAndAFailedSaveKeepsTheEntry) {
    // A file where the data folder belongs: nothing can be created there.
    const auto dataFolder = plat::DataHome() / "qmv" / plat::ProgramName();
    // Only the parent is created; the plain file then takes the name the folder would have, so
    // making the folder must fail.
    std::filesystem::create_directories(dataFolder.parent_path());
    std::ofstream(dataFolder) << "x";
    auto w = Start();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    // rfind from position 0 tests for a beginning; the rest of the text is the system's cause and
    // is not compared.
    EXPECT_EQ(boxes.Calls()[0].text.rfind("Die Bestenliste kann nicht angelegt werden:\n", 0), 0u) << boxes.Calls()[0].text;
    EXPECT_NE(boxes.Calls()[0].text.find("hiscore.res: "), std::string::npos);
    EXPECT_EQ(boxes.Calls()[0].buttons, (std::vector<std::string>{"OK"}));
    // Emptying the list makes the indexes count from 0 again for the next step.
    boxes.Clear();
    boxes.Answer({plat::IDNO});
    w->miEndGame->trigger();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].buttons, (std::vector<std::string>{"&Ja", "&Nein"}));

    w->miLangs->actions()[1]->trigger();  // English
    boxes.Clear();
    w->Game.Score = 5;
    WhenModal([&](QWidget* m) {
        if (m != w->fmEnterName) return false;
        w->fmEnterName->edName->setText("Neu");
        w->fmEnterName->sbOk->click();
        // The table opens only after the name dialog has closed, so its watcher is armed from
        // within the first one, which then ends by returning true.
        WhenModal([&](QWidget* m2) {
            if (m2 != w->fmHighScores) return false;
            w->fmHighScores->sbOk->click();
            return true;
        });
        return true;
    });
    // Ending the game asks first; the box after it tells of the failed save.
    boxes.Answer({plat::IDYES});
    w->miEndGame->trigger();
    ASSERT_GE(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[0].buttons, (std::vector<std::string>{"&Yes", "&No"}));
    EXPECT_EQ(boxes.Calls()[1].text.rfind("The high score list cannot be saved:\n", 0), 0u) << boxes.Calls()[1].text;
    // The entry is shown although it could not be written, so the table comes from memory and not
    // from the file.
    EXPECT_EQ(w->fmHighScores->FindLabel("laName1")->text(), "Neu");
    EXPECT_EQ(w->fmHighScores->FindLabel("laScore1")->text(), "5");
}

// Options that cannot be stored are told once, with the registry file and the
// cause, and hold in memory: on the first start (the default values) and when
// the player changes one later.
TEST_F(ZapfWindowTest, FailedOptionWritesAreToldOnceAndTheChoiceHolds) {
    const auto registry = plat::Registry::Default().Folder();
    const auto blockRegistry = [&] {
        // With a plain file in place of the folder, opening anything below it fails with "Not a
        // directory", the cause the boxes must quote.
        std::filesystem::remove_all(registry);
        std::filesystem::create_directories(registry.parent_path());
        std::ofstream(registry) << "x";  // a file where the folder belongs
    };
    const std::string file = (registry / "HKEY_CURRENT_USER.reg").string();
    blockRegistry();
    {
        auto w = Start();
        // The first start stores three defaults and fails on each, yet opens a single box.
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text,
                  "Die Einstellungen k\xF6nnen nicht gespeichert werden:\n" + file + ": Not a directory");
        EXPECT_EQ(w->miGame->title(), "Spiel");
        boxes.Clear();
        w->miMarbled->trigger();
        w->miSound->trigger();
        w->miLangs->actions()[1]->trigger();
        EXPECT_TRUE(boxes.Calls().empty()) << boxes.Calls()[0].text;
        EXPECT_TRUE(w->Marbled);
        EXPECT_TRUE(w->SoundEnabled);
        EXPECT_EQ(w->miGame->title(), "Game");
        boxes.Answer({plat::IDYES});
    }
    // Second half: the store works during the start and is blocked only afterwards, so the box
    // must come from the first change the player makes.
    std::filesystem::remove(registry);
    plat::Registry::ResetDefault();
    boxes.Clear();
    auto w = Start();
    ASSERT_TRUE(boxes.Calls().empty()) << boxes.Calls()[0].text;
    blockRegistry();
    w->miMarbled->trigger();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text,
              "Die Einstellungen k\xF6nnen nicht gespeichert werden:\n" + file + ": Not a directory");
    EXPECT_TRUE(w->Marbled);
    // The choice has to reach the picture too: the cell no longer shows the plain grey.
    EXPECT_NE(FieldPixel(*w, 1, 1), qRgb(192, 192, 192));
    w->miMarbled->trigger();
    w->miSound->trigger();
    EXPECT_EQ(boxes.Calls().size(), 1u);
    EXPECT_FALSE(w->Marbled);
    EXPECT_TRUE(w->SoundEnabled);
}

// A language file lacking lines shows the built-in captions for them; one
// that cannot be a language file is refused with a box naming it.
TEST_F(ZapfWindowTest, ShortAndBrokenLanguageFilesFallBackToTheBuiltInTexts) {
    const auto dir = testenv::MakeDir("brokenlang");
    for (const char* name : {"cells.bmp", "cells_m.bmp", "aim.bmp", "aim_m.bmp", "preview.bmp", "preview_m.bmp",
                             "panel.bmp", "Click.wav", "Boom.wav", "messages.eng"}) {
        std::filesystem::copy_file(kProgramDir / name, dir / name);
    }
    std::string random;
    // 151 is odd, so the 512 steps hit each byte value twice, zero included, which no language
    // file may contain.
    for (int i = 0; i < 512; ++i) random += static_cast<char>((i * 151 + 7) & 0xFF);
    // messages.deu sorts first and so is index 0, the language a first start loads; that is why
    // the box comes up in Start(). Binary mode keeps the bytes as they are.
    std::ofstream(dir / "messages.deu", std::ios::binary) << random;
    std::ofstream(dir / "messages.fin", std::ios::binary) << "Suomi\r\nOK\r\nPeruuta\r\nPeli\r\n";
    plat::SetProgramFolder(dir);
    auto w = Start();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "The language file cannot be used:\n" + (dir / "messages.deu").string() +
                                         ": not a language file");
    // The refused file still has its place in the menu, under its file name, so the indexes of the
    // others do not shift.
    const QStringList names = {"messages.deu", "English", "Suomi"};
    ASSERT_EQ(w->miLangs->actions().size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w->miLangs->actions()[i]->text(), names[i]);
    EXPECT_EQ(w->miGame->title(), "Game");
    EXPECT_EQ(w->miUndo->text(), "Undo");
    EXPECT_EQ(w->miLangs->title(), "Language");
    EXPECT_EQ(w->laScoreLabel->text(), "Score:");
    EXPECT_EQ(w->fmHighScores->windowTitle(), "High Scores");
    w->miLangs->actions()[1]->trigger();  // English, then the three-line Finnish
    w->miLangs->actions()[2]->trigger();
    EXPECT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(w->miGame->title(), "Peli");
    EXPECT_EQ(w->fmEnterName->sbCancel->text(), "Peruuta");
    EXPECT_EQ(w->miNewGame->text(), "New game");
    EXPECT_EQ(w->laNextLabel->text(), "Next:");
    boxes.Answer({plat::IDNO});
    EXPECT_FALSE(w->close());
    EXPECT_EQ(boxes.Calls().back().text, "Really quit Zapfblitz!?");
    boxes.Answer({plat::IDYES});
}

TEST_F(ZapfWindowTest, LanguageIndexOutOfRangeAsksWithBuiltInCaptions) {
    plat::Registry::Default().SetDword(plat::HKey::CurrentUser, OptionKey("Appearance"), "Language", 9);
    auto w = Start();
    boxes.Answer({plat::IDNO});
    EXPECT_FALSE(w->close());
    // The quit question is the only box: an index without a file is passed over in silence.
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "Really quit Zapfblitz!?");
    EXPECT_EQ(boxes.Calls()[0].buttons, (std::vector<std::string>{"&Yes", "&No"}));
    boxes.Answer({plat::IDYES});
    EXPECT_TRUE(w->close());
}

// The about, high-score and name windows come up centred on the screen, also
// when the main window has been moved away from the centre.
TEST_F(ZapfWindowTest, DialogsAreCentredOnTheScreen) {
    auto w = Start();
    // In the corner, a dialog centred on its parent would miss the middle of the screen.
    w->move(0, 0);
    // The list type is spelled out because the three dialogs are of different classes.
    for (QDialog* d : std::initializer_list<QDialog*>{w->fmAbout, w->fmHighScores, w->fmEnterName}) {
        SCOPED_TRACE(d->objectName().toStdString());
        QRect shown;
        WhenModal([&](QWidget* m) {
            if (m != d) return false;
            // The frame is measured while the dialog is up, before reject() ends the exec() below.
            shown = m->frameGeometry();
            d->reject();
            return true;
        });
        d->exec();
        const QPoint centre = d->screen()->availableGeometry().center();
        // QRect::center() rounds to whole pixels, so odd and even sizes may differ by one.
        EXPECT_LE(std::abs(shown.center().x() - centre.x()), 1) << shown.x();
        EXPECT_LE(std::abs(shown.center().y() - centre.y()), 1) << shown.y();
    }
}

}  // namespace
}  // namespace zapf
