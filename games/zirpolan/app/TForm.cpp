/*
 * Runs the main window and serves as the game's host. The constructor builds the panel and ties
 * the visible boxes to board_, after which the game can draw; clicks and keys are passed to game_,
 * and the side windows are created on first use and kept. One pump timer stands in for the game's
 * four timers: Reschedule sets it to the earliest one due, and Pump runs what is due and schedules
 * again. quitting_ is set before anything is torn down, so that closing windows are let go and the
 * pump is not started anew.
 */
#include <QCloseEvent>
#include <QIcon>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <random>

#include "Windows.h"
#include "audio/WaveOut.h"
#include "Texts.h"
#include "sys/Clock.h"
#include "sys/MessageBox.h"
#include "sys/KeyRelease.h"
#include "sys/Screen.h"
#include "sys/Trace.h"

namespace zirp::app {

// Qt reads these variables while the application object is being built, so this has to run before
// that. With scaling off, the bitmaps and fixed positions match screen pixels one to one.
void UseDevicePixels() {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    for (const char* v : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"}) qunsetenv(v);
}

namespace {
// One generator for the whole program, created at first use. Until Randomize has seeded it, it has
// the library's default seed and gives the same sequence in every run.
std::mt19937_64& Generator() {
    static std::mt19937_64 g;
    return g;
}

StaticPicture* PictureLabel(QWidget* parent, const QString& asset, int x, int y) {
    return new StaticPicture(parent, LoadAsset(asset), x, y);
}

QWidget* BlackBox(QWidget* parent, int x, int y, int w, int h) {
    auto* box = new QWidget(parent);
    box->setGeometry(x, y, w, h);
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, Qt::black);
    box->setPalette(pal);
    return box;
}
}  // namespace

QSize ScreenSize() {
    const plat::ScreenMetrics m = plat::GetScreenMetrics();
    return QSize(m.width, m.height);
}

void CentreOnScreen(QWidget* w) {
    const QSize s = ScreenSize();
    w->move(CentreOffset(s.width(), w->width()), CentreOffset(s.height(), w->height()));
}

TForm::TForm(const std::filesystem::path& scoreFolder) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName("TForm");
    setWindowTitle("Quarnibold");
    setWindowIcon(QIcon(QPixmap::fromImage(LoadAsset("Zirpolan.png"))));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // The game gets references to the board and to this form, but nothing is drawn yet: Form_Load
    // runs at the end, once the widgets are attached.
    game_ = std::make_unique<Game>(board_, *this, HighscoreStore(scoreFolder));
    pump_.SetCallback([this] { Pump(); });

    panel_ = MakePictureBox(this, 0, 0, 640, 480, qRgb(224, 224, 224));
    panel_->setObjectName("TFormPic");
    // 200 by 400 pixels hold the 10 columns and 20 rows of the field in cells of 20 pixels.
    auto* field = MakePictureBox(panel_, 376, 32, 200, 400, qRgb(0, 0, 0));
    field->setObjectName("TBox");
    field->setFocusPolicy(Qt::StrongFocus);
    board_.Attach(pic::TBox, field);
    // Left, bottom and right strips around the field, which spans x 376 to 576 and y 32 to 432.
    // The bottom strip is 20 + 200 + 20 = 240 wide to cover both corners; the top stays open.
    const int frames[3][4] = {{356, 32, 20, 400}, {356, 432, 240, 20}, {576, 32, 20, 400}};
    for (int i = 0; i < 3; ++i) {
        auto* strip = MakePictureBox(panel_, frames[i][0], frames[i][1], frames[i][2], frames[i][3], qRgb(0, 0, 0));
        strip->setObjectName(QString("TBoxRahmen%1").arg(i));
        board_.Attach(pic::TBoxRahmen(i), strip);
    }
    QWidget* pkte = BlackBox(panel_, 45, 136, 273, 86);
    pkte->setObjectName("PkteForm");
    PictureLabel(pkte, "PunkteTitel.bmp", 16, 11)->setObjectName("PunkteTitel");
    PictureLabel(pkte, "LevelTitel.bmp", 16, 35)->setObjectName("LevelTitel");
    PictureLabel(pkte, "ReihenTitel.bmp", 16, 59)->setObjectName("ReihenTitel");
    // The widths differ but the right edges agree: 160 + 94, 224 + 30 and 192 + 62 all come to
    // 254, so the numbers line up on the right.
    const struct { int id, x, y, w; const char* name; } displays[] = {
        {pic::PunkteDigAnz, 160, 8, 94, "PunkteDigAnz"},
        {pic::LevelDigAnz, 224, 32, 30, "LevelDigAnz"},
        {pic::ReihenDigAnz, 192, 56, 62, "ReihenDigAnz"},
    };
    for (const auto& d : displays) {
        auto* box = MakePictureBox(pkte, d.x, d.y, d.w, 20, qRgb(0, 0, 0));
        box->setObjectName(d.name);
        board_.Attach(d.id, box);
    }
    vorschauRahmen_ = BlackBox(panel_, 85, 240, 193, 89);
    vorschauRahmen_->setObjectName("VorschauRahmen");
    PictureLabel(vorschauRahmen_, "VorschauTitel.bmp", 16, 8)->setObjectName("VorschauTitel");
    auto* preview = MakePictureBox(vorschauRahmen_, 56, 40, 80, 40, qRgb(0, 0, 0));
    preview->setObjectName("Vorschau");
    board_.Attach(pic::Vorschau, preview);

    const struct { const char* asset; int x, y; const char* name; void (TForm::*click)(); } buttons[] = {
        {"btnNeuesSpiel.bmp", 48, 360, "picButtonNeuesSpiel", &TForm::picButtonNeuesSpiel_Click},
        {"btnCopyright.bmp", 240, 360, "picButtonCopyright", &TForm::picButtonCopyright_Click},
        {"btnHighscore.bmp", 144, 384, "picButtonHighscore", &TForm::picButtonHighscore_Click},
        {"btnAnleitung.bmp", 48, 408, "picButtonAnleitung", &TForm::picButtonAnleitung_Click},
        {"btnBeenden.bmp", 240, 408, "picButtonBeenden", &TForm::picButtonBeenden_Click},
    };
    for (const auto& b : buttons) {
        // Copied so that the lambda holds the member pointer by value; the table is local to the
        // constructor and gone when the button is clicked.
        auto click = b.click;
        auto* button = new PictureButton(panel_, LoadAsset(b.asset), b.x, b.y, [this, click] { (this->*click)(); });
        button->setObjectName(b.name);
    }

    // Form_Load: sound on, skin, blank displays, no game, piece images and frame.
    FormAnpassen();
    game_->Form_Load();
    // Keys go to the field from the start, and it passes unhandled ones up to this form.
    field->setFocus();
}

// The side windows have no Qt parent, so they are deleted by hand. After picButtonBeenden_Click
// the pointers are null and the deletes do nothing.
TForm::~TForm() {
    quitting_ = true;
    delete highscore_;
    delete eingabe_;
    delete info_;
    delete anleitung_;
}

void TForm::FormAnpassen() {
    const QSize screen = ScreenSize();
    setGeometry(0, 0, screen.width(), screen.height());
    panel_->move(CentreOffset(screen.width(), panel_->width()), CentreOffset(screen.height(), panel_->height()));
    const QImage logo = LoadAsset("Logo.bmp");
    // 356 is the left edge of the field's frame, so the logo is centred in the space beside it:
    // one 300 wide starts at 28.
    PaintSkin(panel_, LoadAsset("picHG.bmp"), logo, LoadAsset("LogoBlack.bmp"), (356 - logo.width()) / 2.0, 45);
}

// ---- buttons ----

void TForm::picButtonNeuesSpiel_Click() {
    Run([this] { game_->picButtonNeuesSpiel_Click(); });
}

void TForm::picButtonAnleitung_Click() {
    PlayGameSound("\\CLICK.WAV");
    // The game is halted before the other window comes up; HSZurueck follows in ReturnFromDialog
    // on the way back.
    Run([this] { game_->StopForDialog(); });
    Anleitung* a = AnleitungWindow();
    CentreOnScreen(a);
    a->show();
    a->raise();
    a->activateWindow();
    hide();
    PlayGameSound("\\HELP.WAV");
}

void TForm::picButtonHighscore_Click() {
    PlayGameSound("\\CLICK.WAV");
    Run([this] { game_->StopForDialog(); });
    game_->PrepareHighscoreButton();
    Highscore* h = HighscoreWindow();
    // The window is kept between showings, so the table is read afresh each time.
    h->LoadTable();
    CentreOnScreen(h);
    h->show();
    h->raise();
    h->activateWindow();
    hide();
    PlayGameSound("\\HIGHSCOR.WAV");
}

void TForm::picButtonCopyright_Click() {
    PlayGameSound("\\CLICK.WAV");
    Run([this] { game_->StopForDialog(); });
    // Here the main form stays visible but takes no input. OKButton_Click in the info window
    // enables it again.
    setEnabled(false);
    InfoForm* info = InfoWindow();
    info->show();
    info->raise();
    info->activateWindow();
    PlayGameSound("\\TADA.WAV");
}

void TForm::picButtonBeenden_Click() {
    // Not asynchronous like the other clicks, since the program ends straight after and could cut
    // the sound short.
    PlayGameSound("\\CLICK.WAV", false);
    // Set first: an ignored close event can keep Qt from quitting, and the windows accept theirs
    // only when this is true.
    quitting_ = true;
    pump_.Stop();
    delete highscore_;
    // Each pointer is cleared after its delete, so the destructor does not free the window a
    // second time.
    highscore_ = nullptr;
    delete eingabe_;
    eingabe_ = nullptr;
    delete info_;
    info_ = nullptr;
    delete anleitung_;
    anleitung_ = nullptr;
    hide();
    QCoreApplication::quit();
}

// The common way back from a side window. showMain is true where the main form was hidden and
// false where it was only disabled. It is enabled before it is activated, because a disabled
// window cannot receive the focus; the game is told last, when the field has the keys again.
void TForm::ReturnFromDialog(bool showMain) {
    if (showMain) show();
    setEnabled(true);
    raise();
    activateWindow();
    FocusField();
    Run([this] { game_->HSZurueck(); });
}

// Made at first use and then kept, as with the three functions below. A first call therefore also
// loads the window's pictures and texts.
Highscore* TForm::HighscoreWindow() {
    if (!highscore_) highscore_ = new Highscore(this);
    return highscore_;
}

Anleitung* TForm::AnleitungWindow() {
    if (!anleitung_) anleitung_ = new Anleitung(this);
    return anleitung_;
}

Eingabe* TForm::EingabeWindow() {
    if (!eingabe_) eingabe_ = new Eingabe(this);
    return eingabe_;
}

InfoForm* TForm::InfoWindow() {
    if (!info_) info_ = new InfoForm(this);
    return info_;
}

// ---- keys and close ----

void TForm::keyPressEvent(QKeyEvent* e) {
    const int key = VirtualKey(e->key());
    // A press that answers the release held is the server's repeat: the key stays down.
    upHold_.Press(key, e->timestamp());
    // Keys the game does not know go to the base class, which leaves them unhandled.
    if (key == 0) {
        QWidget::keyPressEvent(e);
        return;
    }
    Run([&] { game_->Form_KeyDown(key); });
    if (plat::TraceOn()) TraceKey("keydown", key);
}

void TForm::keyReleaseEvent(QKeyEvent* e) {
    // Auto-repeat sends releases between the repeated presses; only the real one ends the fast drop.
    if (e->isAutoRepeat()) return;
    const int key = VirtualKey(e->key());
    // The action may run after this function has returned, so the key is captured by value. A
    // press that answers the release in time means the game does not hear of it.
    upHold_.Release(key, e->timestamp(), [this, key] {
        Run([&] { game_->Form_KeyUp(key); });
        if (plat::TraceOn()) TraceKey("keyup", key);
    });
}

// A key released while another window has the keys never reaches this one:
// losing them ends the fast drop as the release of Down would.
void TForm::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Only the loss of activation matters, not the gain. game_ is tested because change events can
    // arrive while the constructor is still at work.
    if (e->type() != QEvent::ActivationChange || isActiveWindow() || !game_) return;
    // A release still being held back is delivered first, so it cannot arrive later and end a new
    // key press.
    upHold_.Flush();
    Run([&] { game_->Form_KeyUp(VK_DOWN); });
    if (plat::TraceOn()) plat::Trace("keys lost step=" + std::to_string(game_->FallStep));
}

// The checks' record (QMV_TRACE): each key the game acted on with the fall step it left.
void TForm::TraceKey(const char* what, int key) {
    plat::Trace(std::string(what) + " " + std::to_string(key) + " step=" + std::to_string(game_->FallStep));
}

// The checks' record (QMV_TRACE): each new piece with the score and the
// field it falls into, one row of 10 cells ("#" taken, "." free) after the other.
void TForm::TracePiece() {
    // Called on every Reschedule, so the count of spawned pieces is compared with the last one
    // recorded to get one line per piece.
    if (!plat::TraceOn() || !game_ || game_->PiecesSpawned == piecesTraced_) return;
    piecesTraced_ = game_->PiecesSpawned;
    std::string field;
    for (int row = 1; row <= 20; ++row) {
        field += ' ';
        // Occupancy is indexed column first, and both indices count from 1. An empty row adds a
        // blank and ten dots.
        for (int col = 1; col <= 10; ++col) field += game_->Occupancy[size_t(col)][size_t(row)] ? '#' : '.';
    }
    plat::Trace("piece " + std::to_string(game_->CurrentImage) + " score=" + std::to_string(game_->Score) +
                " field" + field);
}

void TForm::closeEvent(QCloseEvent* e) {
    if (quitting_) {
        // Reached while the application is quitting; ignoring the event here would hold the quit
        // up.
        e->accept();
        return;
    }
    // Closing the window acts as its quit button.
    e->ignore();
    picButtonBeenden_Click();
}

// ---- host ----

int64_t TForm::NowMs() { return int64_t(plat::NowMs()); }

bool TForm::WaveDeviceExists() { return plat::HasWaveDevice(); }

void TForm::PlaySound(const std::string& name) { PlayGameSound(name.c_str()); }

void TForm::Randomize() {
    // The old seed is mixed in, so two calls at the same clock reading do not simply produce the
    // same seed again. The multiplication is unsigned and wraps on overflow, which is well
    // defined.
    seed_ = uint64_t(std::chrono::system_clock::now().time_since_epoch().count()) ^ (seed_ * 6364136223846793005ull);
    Generator().seed(seed_);
}

// The range is 0 up to but not including 1, so scaling by 7 and cutting off the fraction gives 0
// to 6.
double TForm::Rnd() { return std::uniform_real_distribution<double>(0.0, 1.0)(Generator()); }

// Relies on the preview having been attached in the constructor, as WidgetOf gives null for a
// picture without a widget. Only the preview box is hidden; its frame and title stay.
void TForm::SetPreviewVisible(bool visible) { board_.WidgetOf(pic::Vorschau)->setVisible(visible); }

void TForm::FocusField() { Field()->setFocus(); }

// Disabling the main form makes the entry act as a modal window without blocking this call. The
// rank and score are handed over before the window is shown, so OK has an entry to work on.
void TForm::OpenNameEntry(int rank, long score) {
    setEnabled(false);
    Eingabe* e = EingabeWindow();
    CentreOnScreen(e);
    e->NeueEingabe(rank, score);
    e->show();
    e->raise();
    e->activateWindow();
}

// The text is captured by value, since the reference may be gone when the message appears. Passing
// this form as context drops the message if the form is destroyed first.
void TForm::ReportScoreFileError(const std::string& error) {
    // after the step that found it, over whichever window is in front then
    QTimer::singleShot(0, this, [error] {
        plat::MessageBox(QApplication::activeWindow(), std::string(kCreateFailedText) + "\r\n" + error,
                         "Zirpolan 2001", plat::MB_OK | plat::MB_ICONEXCLAMATION);
    });
}

void TForm::Pump() {
    game_->RunDueTimers();
    Reschedule();
}

// Has to follow anything that may switch a game timer on or off or move its due time; otherwise
// the pump would keep waiting for the old moment.
void TForm::Reschedule() {
    if (quitting_) return;
    TracePiece();
    int64_t next = INT64_MAX;
    for (const GameTimer* t : {&game_->FallTimer, &game_->WartenTimer, &game_->ReiheTimer, &game_->GameOverTimer})
        if (t->Enabled) next = std::min(next, t->Due);
    // With no timer enabled the pump rests until the next call.
    if (next == INT64_MAX) {
        pump_.Stop();
        return;
    }
    // With timers due at 1200 and 1500 and the clock at 1180 the wait is 20 ms. An overdue timer
    // gives 0; without the lower bound, -10 would turn into 4294967286 ms as an unsigned number, a
    // wait of weeks.
    pump_.Start(uint32_t(std::max<int64_t>(0, next - NowMs())), true);
}

}  // namespace zirp::app
