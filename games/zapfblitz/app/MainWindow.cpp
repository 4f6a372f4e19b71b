/*
 * Builds the main window and its menus, loads pictures, sounds and texts from the program folder,
 * and turns mouse and menu input into calls on Game. Start-up has two stages: the constructor
 * makes the widgets and loads the files, then FormShow, queued by the first showEvent, reads the
 * options and the language and starts a game. Drawing goes into the buffers of FldImage and
 * pbNextFigure, with DrawField laying down the cells before DrawAim puts the figure on top.
 * Placement runs a whole turn, and Busy keeps other input out while it does; FinishGame closes the
 * round and handles the score table.
 */
#include "MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMetaObject>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <chrono>
#include <utility>

#include "StoreOpt.h"
#include "audio/Sound.h"
#include "audio/WavFile.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "sys/Clock.h"
#include "sys/ImageFile.h"
#include "sys/MenuBarKeys.h"
#include "sys/MessageBox.h"
#include "sys/Shell.h"
#include "sys/Translations.h"
#include "text/QtText.h"

namespace zapf {
namespace {

// Divided by the 8 columns and rows of the field this gives cells of 40 pixels.
constexpr int kFieldPixels = 320;

// Folds both halves of the 64-bit clock count into 32 bits and mixes in the millisecond clock, so
// the seed does not hang on one source alone.
uint32_t ClockSeed() {
    const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
    return static_cast<uint32_t>(wall) ^ static_cast<uint32_t>(wall >> 32) ^ static_cast<uint32_t>(plat::NowMs());
}

QLabel* PanelLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(x, y);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet("color: white; background: transparent;");
    l->setAttribute(Qt::WA_TranslucentBackground);
    // The height is taken after the bold font is set, since the size hint follows the font.
    l->resize(100, l->sizeHint().height());
    return l;
}

QFrame* LoweredPanel(QWidget* parent, QRect geometry) {
    auto* p = new QFrame(parent);
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setLineWidth(1);
    p->setGeometry(geometry);
    return p;
}

}  // namespace

bool TGameSound::Open(const std::filesystem::path& file, std::string& error) {
    file_ = file;
    // The file is read only to learn whether it is usable; what was read is dropped, and playing
    // goes by the path again.
    open_ = plat::ReadWavFile(file, &error).has_value();
    if (!open_) error = file.filename().string() + ": " + error;
    return open_;
}

void TGameSound::PlayToEnd() const {
    // A sound that could not be opened is passed over, so the game stays playable without its
    // sound files.
    if (open_) plat::PlayWavFile(file_, false);
}

TFieldPicture::TFieldPicture(QWidget* parent) : plat::TBufferedWidget(parent) {
    // Without tracking, Qt reports moves only while a button is held, and the aim would not follow
    // the pointer.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

void TFieldPicture::mouseMoveEvent(QMouseEvent* e) {
    if (OnMouseMove) OnMouseMove(e);
}

void TFieldPicture::mousePressEvent(QMouseEvent* e) {
    if (OnMouseDown) OnMouseDown(e);
}

TfmMain::TfmMain(QWidget* parent) : QMainWindow(parent), SeedSource(ClockSeed), Game(Random) {
    setObjectName("fmMain");
    setWindowTitle(kAppTitle);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The order counts: FormCreate looks up imBackground and sizes the buffer of FldImage, both
    // made by BuildWindow.
    BuildWindow();
    BuildMenu();
    FormCreate();
    // the other windows exist before the main window is first shown
    fmAbout = new TfmAbout(this);
    fmHighScores = new TfmHighScores(this);
    // Reads HighScores when the window is shown and not now, so a score added later appears. An
    // empty table stands in if there is no score object.
    fmHighScores->TableToShow = [this] { return HighScores ? HighScores->Entries() : THighScoreTable{}; };
    fmEnterName = new TfmEnterName(this);
}

// The button texts were set through free functions that know no window, so they are put back when
// this one goes.
TfmMain::~TfmMain() {
    plat::StopSound();
    plat::ResetMessageBoxButtonTexts();
}

void TfmMain::ApplyButtonTexts() {
    plat::SetMessageBoxButtonText(plat::IDOK, Texts.TextOk);
    plat::SetMessageBoxButtonText(plat::IDCANCEL, Texts.TextCancel);
    plat::SetMessageBoxButtonText(plat::IDYES, Texts.TextYes);
    plat::SetMessageBoxButtonText(plat::IDNO, Texts.TextNo);
}

void TfmMain::BuildWindow() {
    auto* client = new QWidget(this);
    client->setObjectName("client");
    client->setFixedSize(441, 324);
    setCentralWidget(client);
    // Lets the layout fix the window's size around the client area of 441 by 324, with the menu
    // bar added on top.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    auto* left = LoweredPanel(client, QRect(0, 0, 324, 324));
    left->setObjectName("paLeft");
    FldImage = new TFieldPicture(left);
    FldImage->setObjectName("FldImage");
    // The inset of 2 on each side fills the panel exactly: 2 + 320 + 2 is 324.
    FldImage->setGeometry(2, 2, kFieldPixels, kFieldPixels);
    FldImage->OnMouseMove = [this](QMouseEvent* e) { PaintBoxMouseMove(e); };
    FldImage->OnMouseDown = [this](QMouseEvent* e) { PaintBoxMouseDown(e); };

    auto* right = LoweredPanel(client, QRect(324, 0, 117, 324));
    right->setObjectName("paRight");
    // Made before the other children of this panel, because later siblings are stacked above
    // earlier ones and the captions must lie over the picture.
    auto* background = new QLabel(right);
    background->setObjectName("imBackground");
    background->setGeometry(2, 2, 113, 320);
    laNextLabel = PanelLabel(right, "laNextLabel", "Next:", 16, 8);
    auto* nextBox = LoweredPanel(right, QRect(9, 25, 100, 100));
    nextBox->setObjectName("paNext");
    nextBox->setAutoFillBackground(true);
    pbNextFigure = new plat::TBufferedWidget(nextBox);
    pbNextFigure->setObjectName("pbNextFigure");
    pbNextFigure->setGeometry(10, 10, 80, 80);
    pbNextFigure->SetBufferFill(plat::GetSysColor(plat::COLOR_BTNFACE));
    laScoreLabel = PanelLabel(right, "laScoreLabel", "Score:", 12, 156);
    laScore = PanelLabel(right, "laScore", "0", 56, 156);
    laScore->resize(55, laScore->height());
}

void TfmMain::BuildMenu() {
    auto menu = [this](const char* name, const char* text) {
        QMenu* m = menuBar()->addMenu(text);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        return m;
    };
    auto item = [](QMenu* m, const char* name, const char* text) {
        QAction* a = m->addAction(text);
        a->setObjectName(name);
        return a;
    };
    miGame = menu("miGame", "Game");
    miNewGame = item(miGame, "miNewGame", "New game");
    miEndGame = item(miGame, "miEndGame", "End game");
    miEndGame->setEnabled(false);
    miGame->addSeparator();
    miUndo = item(miGame, "miUndo", "Undo");
    miGame->addSeparator();
    miQuit = item(miGame, "miQuit", "Quit");
    miView = menu("miView", "View");
    miHighScores = item(miView, "miHighScores", "High Scores...");
    miOptions = menu("miOptions", "Options");
    miMarbled = item(miOptions, "miMarbled", "Marbled");
    miMarbled->setCheckable(true);
    miSound = item(miOptions, "miSound", "Sound On");
    miSound->setCheckable(true);
    miLangs = miOptions->addMenu("Language");
    miLangs->setObjectName("miLangs");
    // Still empty here; BuildLanguageMenu adds the entries. The connection below is to the group,
    // so entries added later need none of their own.
    LangGroup = new QActionGroup(this);
    LangGroup->setExclusive(true);
    miHelp = menu("miHelp", "Help");
    miAbout = item(miHelp, "miAbout", "About...");
    miHelpFile = item(miHelp, "miHelpFile", "Help file...");
    miHelp->addSeparator();
    miZapfblitzHomePage = item(miHelp, "miZapfblitzHomePage", "Zapfblitz! Home Page");

    connect(miNewGame, &QAction::triggered, this, [this] { NewGame(); });
    connect(miEndGame, &QAction::triggered, this, [this] { miEndGameClick(); });
    connect(miUndo, &QAction::triggered, this, [this] { UndoPlacement(); });
    // Goes through close and thus closeEvent, so the menu item asks the same question as the
    // frame's close button.
    connect(miQuit, &QAction::triggered, this, [this] { close(); });
    connect(miHighScores, &QAction::triggered, this, [this] { fmHighScores->exec(); });
    connect(miMarbled, &QAction::triggered, this, [this] { miMarbledClick(); });
    connect(miSound, &QAction::triggered, this, [this] { miSoundClick(); });
    connect(miAbout, &QAction::triggered, this, [this] { fmAbout->exec(); });
    connect(miHelpFile, &QAction::triggered, this, [this] { miHelpFileClick(); });
    connect(miZapfblitzHomePage, &QAction::triggered, this, [this] { miZapfblitzHomePageClick(); });
    connect(LangGroup, &QActionGroup::triggered, this, [this](QAction* a) { miLangClick(a); });
    plat::GiveMenuBarWindowsKeys(menuBar());
}

// Gathers the names of sounds and pictures that failed to load and reports them in one box, after
// which start-up goes on.
void TfmMain::FormCreate() {
    ProgramDir = plat::ProgramFolderNative();
    std::string problems;
    for (auto [sound, name] : {std::pair{&mpClick, "Click.wav"}, std::pair{&mpBoom, "Boom.wav"}}) {
        std::string error;
        if (!sound->Open(ProgramDir / name, error)) problems += error + "\n";
    }
    struct Strip {
        TImageList* list;
        const char* file;
        int count;
    };
    for (const Strip& s : {Strip{&ImageList, "cells.bmp", 5}, Strip{&ImageList_m, "cells_m.bmp", 5},
                           Strip{&ilAimFigures, "aim.bmp", 4}, Strip{&ilAimFigures_m, "aim_m.bmp", 4},
                           Strip{&ilPreview, "preview.bmp", 4}, Strip{&ilPreview_m, "preview_m.bmp", 4}}) {
        // The string is split after the escape because d is a hex digit too and would be read as
        // part of the character code.
        if (!s.list->Load(ProgramDir / s.file, s.count)) problems += std::string(s.file) + ": fehlt oder ist besch\xE4" "digt\n";
    }
    if (auto* bg = findChild<QLabel*>("imBackground")) {
        const QImage panel = plat::ReadImageFile(ProgramDir / "panel.bmp");
        if (panel.isNull()) problems += "panel.bmp: fehlt oder ist besch\xE4" "digt\n";
        else bg->setPixmap(QPixmap::fromImage(panel));
    }
    // Index 1 needs at least two pictures in the strip. The icon has to be set before fmAbout is
    // constructed, which copies it from its parent.
    if (ImageList.Count() > 1) setWindowIcon(QIcon(QPixmap::fromImage(ImageList.Picture(1))));
    if (!problems.empty()) plat::MessageBox(this, problems, kAppTitle, plat::MB_OK | plat::MB_ICONERROR);

    // An error from here is kept in CreateError and shown by FormShow, when the language texts are
    // loaded.
    HighScores = std::make_unique<THighScoreAccess>(plat::UserDataFolderNative() / "hiscore.res",
                                                    ProgramDir / "hiscore.res", &CreateError);
    FldImage->Buffer().Resize(kFieldPixels, kFieldPixels, plat::GetSysColor(plat::COLOR_BTNFACE));
    FldImage->SetBufferFill(plat::GetSysColor(plat::COLOR_BTNFACE));
}

void TfmMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Show events can come again later, and neither the centring nor the start of a game may be
    // repeated.
    if (Shown) return;
    Shown = true;
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    // after the window is on the screen at its size: a box shown from here would come first
    QMetaObject::invokeMethod(this, [this] { FormShow(); }, Qt::QueuedConnection);
}

// Reads the stored options, and where one cannot be read writes false in its place. Write errors
// in this stretch are only remembered, since OptionWritten stays quiet until LanguageLoaded is
// set.
void TfmMain::FormShow() {
    if (!ReadBoolOption("Appearance", "Marbled", Marbled)) OptionWritten(WriteBoolOption("Appearance", "Marbled", false));
    if (!ReadBoolOption("Appearance", "SoundOn", SoundEnabled))
        OptionWritten(WriteBoolOption("Appearance", "SoundOn", false));
    miMarbled->setChecked(Marbled);
    miSound->setChecked(SoundEnabled);
    BuildLanguageMenu();
    LanguageLoaded = true;
    // Reported once the language is known.
    if (!CreateError.empty()) {
        plat::MessageBox(this, Texts.TextScoresNotCreated + "\n" + CreateError, kAppTitle, plat::MB_OK | plat::MB_ICONERROR);
        CreateError.clear();
    }
    // No write stands behind this call: it brings out an error held back while the language was
    // unknown.
    OptionWritten(true);
    NewGame();
}

void TfmMain::closeEvent(QCloseEvent* e) {
    // Any answer but Yes leaves the window open.
    const int answer = plat::MessageBox(this, Texts.TextQuitQuestion, kAppTitle, plat::MB_YESNO);
    if (answer == plat::IDYES) {
        e->accept();
    } else {
        e->ignore();
    }
}

void TfmMain::ShowScore() { laScore->setText(QString::number(Game.Score)); }

void TfmMain::NewGame() {
    // SeedSource can be swapped to get a repeatable game; when it is empty the clock is used.
    Game.NewGame(SeedSource ? SeedSource() : ClockSeed());
    ShowScore();
    pbNextFigurePaint();
    miEndGame->setEnabled(true);
    miNewGame->setEnabled(false);
    miUndo->setEnabled(false);
    DrawField();
    DrawAim();
}

// Changes the buffer only. The caller brings it to the screen, through DrawAim, which ends in
// update, or through repaint.
void TfmMain::DrawField() {
    plat::TDC dc(FldImage->Buffer());
    const TImageList& list = Marbled ? ImageList_m : ImageList;
    const int cw = FldImage->width() / 8, ch = FldImage->height() / 8;
    for (int column = 1; column <= 8; ++column) {
        for (int row = 1; row <= 8; ++row) {
            // Columns and rows count from 1: with cells of 40 pixels, column 3 in row 1 is drawn
            // at x 80, y 0. The cell's value is used directly as the picture index.
            list.Draw(dc, Game.PlayField.Cell(column, row), (column - 1) * cw, (row - 1) * ch);
        }
    }
}

// Does not remove an aim drawn earlier, so DrawField has to run first or the old one stays in the
// buffer.
void TfmMain::DrawAim() {
    {
        plat::TDC dc(FldImage->Buffer());
        const TImageList& list = Marbled ? ilAimFigures_m : ilAimFigures;
        const int cw = FldImage->width() / 8, ch = FldImage->height() / 8;
        for (int i = 1; i <= 4; ++i) {
            const auto c = Game.Figure.GetCell(i);
            // Colours count from 1 and pictures from 0. A figure cell with X 0 and an AimX of 3
            // gives (0 + 3 - 1) * 40, so x 80, the third column.
            list.Draw(dc, c.Color - 1, (c.X + Game.AimX - 1) * cw, (c.Y + Game.AimY - 1) * ch);
        }
    }
    FldImage->update();
}

void TfmMain::pbNextFigurePaint() {
    {
        plat::TDC dc(pbNextFigure->Buffer());
        // The preview pictures leave their key-coloured parts untouched, so without this fill the
        // previous figure would show through.
        dc.FillRect({0, 0, dc.Width(), dc.Height()}, plat::GetSysColor(plat::COLOR_BTNFACE));
        const TImageList& list = Marbled ? ilPreview_m : ilPreview;
        // The box is treated as a grid of 4 by 4, which makes cells of 20 pixels in the 80
        // available.
        const int cw = pbNextFigure->width() / 4, ch = pbNextFigure->height() / 4;
        for (int i = 1; i <= 4; ++i) {
            const auto c = Game.NextFigure.GetCell(i);
            list.Draw(dc, c.Color - 1, c.X * cw, c.Y * ch);
        }
    }
    pbNextFigure->update();
}

void TfmMain::PaintBoxMouseMove(QMouseEvent* e) {
    if (!Game.Playing || Busy) return;
    const QPoint p = e->position().toPoint();
    // When MoveAim returns false the redraw is skipped, which spares the work on most small
    // movements within a cell.
    if (!Game.MoveAim(p.x(), p.y(), FldImage->width(), FldImage->height())) return;
    DrawField();
    DrawAim();
}

void TfmMain::PaintBoxMouseDown(QMouseEvent* e) {
    if (!Game.Playing || Busy) return;
    switch (e->button()) {
        case Qt::RightButton:
            Game.RotateRight();
            break;
        case Qt::MiddleButton:
            Game.RotateLeft();
            break;
        case Qt::LeftButton: {
            const QPoint p = e->position().toPoint();
            Placement(p.x(), p.y());
            // Returns at once because Placement does its own drawing; the two rotations share the
            // redraw below the switch.
            return;
        }
        default:
            return;
    }
    DrawField();
    DrawAim();
}

// Runs one turn: place the figure, show and sound it, move on to the next figure, let explosions
// run until none is left, then either go on or end the game. A refused position changes nothing
// here.
void TfmMain::Placement(int x, int y) {
    const int column = Game.ColumnAt(x, FldImage->width());
    const int row = Game.RowAt(y, FldImage->height());
    if (!Game.TryPlace(column, row)) return;
    // input that arrives while a sound is waited for must not start a second placement
    Busy = true;
    DrawField();
    // Repaint draws immediately. An update would wait for the event loop, and the click would be
    // heard before the figure is seen.
    FldImage->repaint();
    PlayClick();
    DrawField();
    DrawAim();
    miUndo->setEnabled(true);
    Game.AdvanceFigures();
    // Each round is drawn and heard before the next is worked out, so a chain appears step by
    // step. The loop ends when a step returns 0.
    while (Game.ExplodeStep() > 0) {
        DrawField();
        FldImage->repaint();
        PlayBoom();
    }
    ShowScore();
    // Cleared before the check below, as FinishGame may open windows and the turn itself is over.
    Busy = false;
    if (!Game.CanPlaceAnywhere()) {
        FinishGame();
    } else {
        pbNextFigurePaint();
        DrawField();
        DrawAim();
    }
}

void TfmMain::PlayClick() {
    if (SoundEnabled) mpClick.PlayToEnd();
}

void TfmMain::PlayBoom() {
    if (SoundEnabled) mpBoom.PlayToEnd();
}

void TfmMain::ShowGameOver() { plat::MessageBox(this, Texts.TextGameOver, kAppTitle, plat::MB_OK); }

// Reached when no place is left for the figure and when the player ends the game from the menu.
// The field is painted without the aim before a window opens over it.
void TfmMain::FinishGame() {
    DrawField();
    FldImage->repaint();
    if (HighScores->IsHighScore(Game.Score)) {
        // Cancelling the name prompt gives up the entry: nothing is added or saved, and the plain
        // game-over message appears.
        if (fmEnterName->exec() == QDialog::Accepted) {
            HighScores->AddScore(plat::ToCp1252(fmEnterName->edName->text()), Game.Score);
            std::string error;
            // A failed save is reported, but the table is still shown with the new entry, because
            // it comes from HighScores in memory.
            if (!HighScores->Save(&error)) {
                plat::MessageBox(this, Texts.TextScoresNotSaved + "\n" + error, kAppTitle,
                                 plat::MB_OK | plat::MB_ICONERROR);
            }
            fmHighScores->exec();
        } else {
            ShowGameOver();
        }
    } else {
        ShowGameOver();
    }
    miEndGame->setEnabled(false);
    miNewGame->setEnabled(true);
    miUndo->setEnabled(false);
    // Comes last, after Game.Score has been used for the table.
    Game.Finish();
}

void TfmMain::UndoPlacement() {
    // Busy is tested too, since the menu item may be triggered while a placement is waiting for a
    // sound.
    if (!Game.UndoEnabled || Busy) return;
    Game.UndoPlacement();
    miUndo->setEnabled(false);
    ShowScore();
    DrawField();
    DrawAim();
    pbNextFigurePaint();
}

void TfmMain::miEndGameClick() {
    if (Busy) return;
    if (plat::MessageBox(this, Texts.TextEndGameQuestion, kAppTitle, plat::MB_YESNO) == plat::IDYES) FinishGame();
}

// Shows at most one message about failed option writes in the life of the window. The first error
// is kept in SettingsError, held until LanguageLoaded is true, then shown; SettingsErrorTold makes
// later failures pass without a box.
void TfmMain::OptionWritten(bool ok) {
    if (!ok && !SettingsErrorTold && SettingsError.empty()) SettingsError = OptionWriteError();
    if (SettingsError.empty() || !LanguageLoaded) return;
    SettingsErrorTold = true;
    // Emptied before the box opens, so a call that arrives while it is on screen finds nothing
    // left to report.
    const std::string error = std::exchange(SettingsError, {});
    plat::MessageBox(this, Texts.TextSettingsNotSaved + "\n" + error, kAppTitle, plat::MB_OK | plat::MB_ICONERROR);
}

void TfmMain::miMarbledClick() {
    // Qt has already switched the check mark when triggered arrives, so this reads the new state.
    Marbled = miMarbled->isChecked();
    OptionWritten(WriteBoolOption("Appearance", "Marbled", Marbled));
    DrawField();
    DrawAim();
    pbNextFigurePaint();
}

void TfmMain::miSoundClick() {
    SoundEnabled = miSound->isChecked();
    OptionWritten(WriteBoolOption("Appearance", "SoundOn", SoundEnabled));
}

void TfmMain::BuildLanguageMenu() {
    Languages = FindLanguages(ProgramDir);
    int32_t number = 0;
    if (!ReadIntOption("Appearance", "Language", number)) {
        // Set again because the failed read was handed this variable and may have changed it.
        number = 0;
        OptionWritten(WriteIntOption("Appearance", "Language", 0));
    }
    for (size_t i = 0; i < Languages.LanguageNames.size(); ++i) {
        QAction* a = miLangs->addAction(plat::FromCp1252(Languages.LanguageNames[i]));
        a->setObjectName(QString("miLang%1").arg(i));
        a->setData(static_cast<int>(i));
        a->setCheckable(true);
        // A stored number beyond the list checks no entry, and LoadLanguage then falls back to the
        // built-in texts.
        a->setChecked(static_cast<int32_t>(i) == number);
        LangGroup->addAction(a);
    }
    LoadLanguage(number);
}

// Puts one language into the message texts, the Qt translations and the captions of the main
// window and the three dialogs, so those dialogs must exist already. A number outside the list
// leaves file and lines empty.
void TfmMain::LoadLanguage(int number) {
    std::vector<std::string> lines;
    std::filesystem::path file;
    std::string refused;
    if (number >= 0 && static_cast<size_t>(number) < Languages.LanguageFiles.size()) {
        file = Languages.LanguageFiles[static_cast<size_t>(number)];
        std::string cause;
        if (!ReadLanguageFile(file, lines, cause)) refused = plat::NativeNameTo1252(file.string()) + ": " + cause;
    }
    // Lines the file does not hold, and every line of a refused file, take the built-in texts.
    Texts.Apply(lines);
    plat::InstallQtTranslations(lines.empty() ? "en" : QtLanguageOfFile(file));
    ApplyButtonTexts();
    auto text = [&](int i) {
        // The fallback works line by line: a file with 10 lines supplies numbers 0 to 9, and from
        // 10 on the built-in captions are used.
        return plat::FromCp1252(static_cast<size_t>(i) < lines.size() ? lines[static_cast<size_t>(i)]
                                                                        : BuiltInCaption(i));
    };
    for (int i = 1; i < kLangLineCount; ++i) {
        const QString t = text(i);
        switch (i) {
            case kLineOk:
                fmHighScores->sbOk->setText(t);
                fmAbout->sbOk->setText(t);
                fmEnterName->sbOk->setText(t);
                break;
            case kLineCancel: fmEnterName->sbCancel->setText(t); break;
            case kLineGame: miGame->setTitle(t); break;
            case kLineNewGame: miNewGame->setText(t); break;
            case kLineEndGame: miEndGame->setText(t); break;
            case kLineUndo: miUndo->setText(t); break;
            case kLineQuit: miQuit->setText(t); break;
            case kLineView: miView->setTitle(t); break;
            case kLineHighScores:
                miHighScores->setText(t);
                // without the file's line the window keeps its own caption, without the dots
                fmHighScores->setWindowTitle(static_cast<size_t>(i) < lines.size() ? t : "High Scores");
                break;
            case kLineOptions: miOptions->setTitle(t); break;
            case kLineMarbled: miMarbled->setText(t); break;
            case kLineSound: miSound->setText(t); break;
            case kLineHelp: miHelp->setTitle(t); break;
            case kLineAbout: miAbout->setText(t); break;
            case kLineHelpFile: miHelpFile->setText(t); break;
            case kLineHomePage: miZapfblitzHomePage->setText(t); break;
            // Resized to the new text, since a translation may be longer than the label was.
            case kLineNext: laNextLabel->setText(t); laNextLabel->adjustSize(); break;
            case kLineScore:
                laScoreLabel->setText(t + ":");
                laScoreLabel->adjustSize();
                fmHighScores->paScore->setText(t);
                break;
            case kLinePosition: fmHighScores->paPosition->setText(t); break;
            case kLineNameHeader: fmHighScores->paName->setText(t); break;
            case kLineVersion: fmAbout->laVersionLabel->setText(t); break;
            case kLineEnterName: fmEnterName->setWindowTitle(t); break;
            case kLineLangs: miLangs->setTitle(t); break;
            default: break;  // the name, the two reserved lines and the message texts
        }
    }
    // Without a language file there is no help file either, and miHelpFileClick then does nothing.
    HelpFile = file.empty() ? std::filesystem::path() : HelpFileName(file);
    // Reported last, so the box already has the texts and button captions now in force.
    if (!refused.empty())
        plat::MessageBox(this, Texts.TextNoLanguage + "\n" + refused, kAppTitle, plat::MB_OK | plat::MB_ICONERROR);
}

void TfmMain::miLangClick(QAction* item) {
    const int number = item->data().toInt();
    LoadLanguage(number);
    item->setChecked(true);
    // Stores the position in the list, which is the number BuildLanguageMenu compares against at
    // the next start.
    OptionWritten(WriteIntOption("Appearance", "Language", number));
}

void TfmMain::miHelpFileClick() {
    // Messages.ENG names help.ENG.txt: the folder is searched ignoring case.
    if (!HelpFile.empty()) plat::OpenDocument(ExistingNameIgnoringCase(HelpFile));
}

void TfmMain::miZapfblitzHomePageClick() { plat::OpenUrl(kHomePage); }

}  // namespace zapf
