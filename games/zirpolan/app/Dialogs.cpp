/*
 * Builds the four side windows of the game: the score table, the instructions, the name entry and
 * the info box. They hold a pointer to the main form, which creates them on demand; leaving one
 * hides it, so its state lasts until the next showing. The score table, the instructions and the
 * info box hand control back through ReturnFromDialog, while the name entry passes on to the score
 * table, whose back button then brings the main form back. A close request is turned into the
 * window's own button unless the main form is quitting, when it must be let through.
 */
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

#include "Texts.h"
#include "Windows.h"
#include "fs/Folders.h"
#include "sys/MessageBox.h"
#include "sys/Shell.h"
#include "sys/WindowOwner.h"
#include "text/QtText.h"

namespace zirp::app {
namespace {

// The callers are frameless windows, so this geometry covers the screen to its edges. The size is
// read once, when the window is built.
void MakeBlackFullScreen(QWidget* w, const char* title) {
    w->setWindowTitle(title);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::black);
    w->setPalette(pal);
    const QSize s = ScreenSize();
    w->setGeometry(0, 0, s.width(), s.height());
}

// Children are placed relative to the panel, so the fixed pixel positions in the constructors hold
// on any screen size; only the move below depends on the screen.
plat::TBufferedWidget* CentredPanel(QWidget* w, const char* name) {
    auto* panel = MakePictureBox(w, 0, 0, 640, 480, qRgb(224, 224, 224));
    panel->setObjectName(name);
    const QSize s = ScreenSize();
    panel->move(CentreOffset(s.width(), 640), CentreOffset(s.height(), 480));
    return panel;
}

// Sizes in points as at 96 dpi, set in pixels: the windows look the same whatever the screen's dpi.
QFont GameFont(const char* family, double points, bool bold) {
    QFont f(family);
    // 13.5 points give 13.5 * 96 / 72 = 18 pixels, 8.25 points give 11. setPixelSize takes an int,
    // so a size that does not come out whole is rounded to the nearest pixel.
    f.setPixelSize(int(std::lround(points * 96.0 / 72.0)));
    f.setBold(bold);
    return f;
}

QFont SansSerif(double points, bool bold) { return GameFont("MS Sans Serif", points, bold); }

QLabel* TextLabel(QWidget* parent, const QString& text, QRect r, QColor colour, const QFont& font,
                  Qt::Alignment align) {
    auto* l = new QLabel(parent);
    // shown as it stands, as a Windows label shows it: a name is never markup
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setGeometry(r);
    l->setFont(font);
    l->setAlignment(align);
    // The label paints no background of its own, so the picture or the shadow text beneath it
    // stays visible around the letters.
    l->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

void Tile(plat::TBufferedWidget* target, const QImage& tile) {
    // A null image is 0 by 0, and the loops below would never advance.
    if (tile.isNull()) return;
    plat::TDC dc(target->Buffer());
    // Tiles start at the top left and run past the right and bottom edges. With <= a tile may also
    // start on the edge itself: 362 pixels with a tile 181 wide give starts at 0, 181 and 362, the
    // last one wholly outside.
    for (int x = 0; x <= target->width(); x += tile.width())
        for (int y = 0; y <= target->height(); y += tile.height())
            plat::BitBlt(dc, x, y, tile.width(), tile.height(), &tile, 0, 0, plat::SRCCOPY);
}

// The type is tested first, because only then is the cast to QKeyEvent valid.
bool IsSKey(QEvent* e) {
    return e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_S;
}

}  // namespace

// ---- Highscore ----

Highscore::Highscore(TForm* main) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), main_(main) {
    setObjectName("Highscore");
    MakeBlackFullScreen(this, "Highscore (Quarnibold) :");
    panel_ = CentredPanel(this, "HighscorePic");
    // Kept as a member because the instructions window takes the same picture for its own back
    // button.
    back_ = LoadAsset("btnZurueck.bmp");
    auto* back = new PictureButton(panel_, back_, 248, 427, [this] { picButtonZurueck_Click(); });
    back->setObjectName("picButtonZurueck");
    const QFont font = SansSerif(13.5, true);
    // Each row is 32 pixels below the last. The black number is made before the white one and sits
    // 3 pixels right and 1 down; later siblings lie on top, so it shows as a shadow. The shadows
    // are named from HSPos19 down to HSPos10, the white numbers from HSPos0 up to HSPos9.
    for (int i = 0; i < 10; ++i) {
        const QString pos = QString("%1.").arg(i + 1);
        TextLabel(panel_, pos, QRect(59, 89 + 32 * i, 33, 25), Qt::black, font, Qt::AlignRight | Qt::AlignVCenter)
            ->setObjectName(QString("HSPos%1").arg(19 - i));
        TextLabel(panel_, pos, QRect(56, 88 + 32 * i, 33, 25), Qt::white, font, Qt::AlignRight | Qt::AlignVCenter)
            ->setObjectName(QString("HSPos%1").arg(i));
        names_[size_t(i)] = TextLabel(panel_, "", QRect(104, 88 + 32 * i, 361, 25), Qt::white, font, Qt::AlignCenter);
        names_[size_t(i)]->setObjectName(QString("HSName%1").arg(i));
        scores_[size_t(i)] = TextLabel(panel_, "", QRect(480, 88 + 32 * i, 81, 25), Qt::white, font, Qt::AlignCenter);
        scores_[size_t(i)]->setObjectName(QString("HSScore%1").arg(i));
    }
    // Comes last, as LoadTable writes into the name and score labels made above.
    Form_Load();
}

void Highscore::Form_Load() {
    const QImage heading = LoadAsset("HSTitel.bmp");
    // The heading is centred on the 640 pixel panel: one 300 wide starts at 170. An odd width
    // gives a half pixel, which is passed on as a double.
    PaintSkin(panel_, LoadAsset("HSpicHG.bmp"), heading, LoadAsset("HSTitelBl.bmp"), (640 - heading.width()) / 2.0,
              25);
    LoadTable();
}

// Fills the rows from the score store. If the store gives no table, the rows keep the text they
// had, which is blank after construction.
void Highscore::LoadTable() {
    const auto table = main_->GameState().Store().Read();
    if (!table) return;
    for (int i = 0; i < 10; ++i)
        SetRow(i, plat::FromCp1252((*table)[size_t(i)].name), plat::FromCp1252((*table)[size_t(i)].scoreText));
}

// Rows count from 0 here, and the index is not checked, so callers must stay within 0 to 9.
void Highscore::SetRow(int row, const QString& name, const QString& score) {
    names_[size_t(row)]->setText(name);
    scores_[size_t(row)]->setText(score);
}

void Highscore::SetRowColour(int row, QColor colour) {
    for (QLabel* l : {names_[size_t(row)], scores_[size_t(row)]}) {
        // The label's own palette is changed and set back, so its other colours are kept.
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, colour);
        l->setPalette(pal);
    }
}

void Highscore::picButtonZurueck_Click() {
    PlayGameSound("\\CLICK.WAV");
    // The name entry may have coloured one row green. The window is reused, so without this the
    // mark would still be there at the next showing.
    for (int i = 0; i < 10; ++i) SetRowColour(i, Qt::white);
    hide();
    main_->ReturnFromDialog(true);
}

void Highscore::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_S) Module1::ToggleSound();
}

void Highscore::closeEvent(QCloseEvent* e) {
    if (main_->Quitting()) return e->accept();
    // Ignoring the event keeps the window alive for reuse; the button code then only hides it.
    e->ignore();
    picButtonZurueck_Click();
}

// ---- Anleitung ----

Anleitung::Anleitung(TForm* main) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), main_(main) {
    setObjectName("Anleitung");
    MakeBlackFullScreen(this, "Anleitung (Quarnibold) :");
    panel_ = CentredPanel(this, "AnleitungPic");
    // The back button shares the high-score window's picture (which loads that window).
    auto* back = new PictureButton(panel_, main_->HighscoreWindow()->BackPicture(), 248, 438,
                                   [this] { picButtonZurueck_Click(); });
    back->setObjectName("picButtonZurueck");
    const QImage heading = LoadAsset("AnleitTitel.bmp");
    PaintSkin(panel_, LoadAsset("ANpicHG.bmp"), heading, LoadAsset("AnleitTitelBl.bmp"), (640 - heading.width()) / 2.0,
              20);
    text_ = new QPlainTextEdit(panel_);
    text_->setObjectName("AnleitText");
    text_->setGeometry(40, 72, 555, 345);
    text_->setReadOnly(true);
    // Comes after setReadOnly, which sets interaction flags of its own and would otherwise
    // overwrite the keyboard selection asked for here.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font = GameFont("Fixedsys", 9, false);
    // If Fixedsys is not installed, the hint steers the font matching towards a fixed-pitch face,
    // so columns in the text still line up.
    font.setStyleHint(QFont::TypeWriter);
    text_->setFont(font);
    QPalette pal = text_->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    text_->setPalette(pal);
    QString body = plat::FromCp1252(AnleitungText());
    // The line ends become single newlines, then one newline at the very end is dropped, so the
    // box does not finish on an empty line: "a\r\nb\r\n" turns into "a\nb".
    body.replace("\r\n", "\n");
    if (body.endsWith('\n')) body.chop(1);
    text_->setPlainText(body);
    text_->installEventFilter(this);
}

void Anleitung::picButtonZurueck_Click() {
    PlayGameSound("\\CLICK.WAV");
    hide();
    main_->ReturnFromDialog(true);
}

void Anleitung::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_S) Module1::ToggleSound();
}

bool Anleitung::eventFilter(QObject* o, QEvent* e) {
    // The window sees keys before the text box; the read-only box has no use for S.
    if (o == text_ && IsSKey(e)) {
        Module1::ToggleSound();
        // Consumes the key, so it does not travel on to keyPressEvent and switch the sound a
        // second time.
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void Anleitung::closeEvent(QCloseEvent* e) {
    if (main_->Quitting()) return e->accept();
    e->ignore();
    picButtonZurueck_Click();
}

// ---- Eingabe ----

namespace {
// The outline of CreateRoundRectRgn(0, 0, w, h, ew, eh) as a polygon.
std::vector<plat::TPoint> RoundRectOutline(int w, int h, int ew, int eh) {
    std::vector<plat::TPoint> pts;
    const double rx = ew / 2.0, ry = eh / 2.0;
    // One entry per corner, clockwise from the top right: the centre of its ellipse and the angle
    // in degrees where its arc starts. With y pointing down, -90 is straight up.
    const struct { double cx, cy, start; } corners[] = {
        {w - rx, ry, -90}, {w - rx, h - ry, 0}, {rx, h - ry, 90}, {rx, ry, 180}};
    for (const auto& c : corners)
        for (int step = 0; step <= 12; ++step) {
            // Each arc covers 90 degrees in 12 steps of 7.5, so 13 points per corner and 52 in
            // all. For 362 by 206 with 110 by 110 ellipses the first arc has its centre at (307,
            // 55) and runs from (307, 0) to (362, 55). The straight edges come from joining the
            // last point of one arc to the first of the next.
            const double a = (c.start + 90.0 * step / 12) * 3.14159265358979 / 180.0;
            pts.push_back({int(std::lround(c.cx + rx * std::cos(a))), int(std::lround(c.cy + ry * std::sin(a)))});
        }
    return pts;
}
}  // namespace

Eingabe::Eingabe(TForm* main) : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint), main_(main) {
    setObjectName("Eingabe");
    setWindowTitle("Highscore-Eingabe:");
    resize(362, 206);
    plat::SetWindowShape(this, RoundRectOutline(362, 206, 110, 110));
    // Made before the labels, the input line and the button, so that it lies beneath them.
    background_ = MakePictureBox(this, 0, 0, 362, 206, qRgb(192, 192, 192));
    Tile(background_, LoadAsset("EGpicHG.bmp"));
    const QFont big = GameFont("Arial", 14.25, true);
    const QFont normal = GameFont("Arial", 12, true);
    TextLabel(this, QString::fromUtf8("Herzlichen Glückwunsch !!!"), QRect(0, 8, 361, 25), QColor(0, 255, 0), big,
              Qt::AlignCenter)
        ->setObjectName("EingabeText0");
    TextLabel(this, "Sie haben die Highscore erreicht.", QRect(0, 40, 361, 25), Qt::white, normal, Qt::AlignCenter)
        ->setObjectName("EingabeText1");
    auto* ask = TextLabel(this, QString::fromUtf8("Bitte geben Sie Ihren Namen ein, und bestätigen Sie mit 'OK'."),
                          QRect(0, 64, 361, 49), Qt::white, normal, Qt::AlignCenter);
    ask->setWordWrap(true);
    ask->setObjectName("EingabeText2");
    edit_ = new QLineEdit(this);
    edit_->setObjectName("HSEingabe");
    edit_->setGeometry(24, 118, 313, 32);
    edit_->setMaxLength(int(kMaxNameLength));
    edit_->setFont(big);
    edit_->setAlignment(Qt::AlignCenter);
    edit_->setFrame(false);
    edit_->setStyleSheet("QLineEdit { background: black; color: white; }");
    // The filter sees the keys before the input line does, which is how Enter confirms and typing
    // makes a sound.
    edit_->installEventFilter(this);
    auto* ok = new PictureButton(this, LoadAsset("btnOK.bmp"), 130, 166, [this] { picButtonOK_Click(); });
    ok->setObjectName("picButtonOK");
    // shown over the disabled main window: it stays in front of it with the keys
    plat::SetModalOwner(this, main_);
}

// Hands place and score to list_, whose rows picButtonOK_Click later displays and saves. It has to
// run before the player can press OK; OpenNameEntry calls it before showing the window.
void Eingabe::NeueEingabe(int place, long score) { list_.NeueEingabe(place, score, main_->GameState().Store()); }

// The window is hidden and shown again rather than rebuilt, so the focus is set at every showing
// and not just in the constructor.
void Eingabe::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    edit_->setFocus();
}

// Enter from either key block confirms and is consumed. Other keys go on to the input line, with a
// typing sound if they carry text; arrow keys carry none and stay silent. S is an ordinary letter
// here and does not switch the sound.
bool Eingabe::eventFilter(QObject* o, QEvent* e) {
    if (o == edit_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            picButtonOK_Click();
            return true;
        }
        if (!k->text().isEmpty()) PlayGameSound("\\TYPEWRIT.WAV");
    }
    return QWidget::eventFilter(o, e);
}

void Eingabe::picButtonOK_Click() {
    PlayGameSound("\\CLICK.WAV");
    // A refused name leaves the window open with nothing shown or saved, so the player can try
    // again.
    if (!list_.SetName(plat::ToCp1252(edit_->text()))) {
        plat::MessageBox(this, kNameMissingText, kNameMissingTitle, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return;
    }
    Highscore* hs = main_->HighscoreWindow();
    // EintragPlatz counts from 1 and the table rows from 0, so place 3 colours row 2. The table's
    // back button turns it white again.
    hs->SetRowColour(list_.EintragPlatz - 1, QColor(0, 255, 0));
    // The list uses indices 1 to 10, each shifted down by one for the label rows.
    for (int i = 1; i <= 10; ++i)
        hs->SetRow(i - 1, plat::FromCp1252(list_.EintragNamen[size_t(i)]),
                   QString::number(list_.EintragPunkte[size_t(i)]));
    std::string error;
    // A failed save is reported but does not stop the sequence: the rows were filled from memory
    // above, so the player still sees the new entry.
    if (!list_.HSSpeichern(main_->GameState().Store(), &error))
        plat::MessageBox(this, std::string(kSaveFailedText) + "\r\n" + error, "Zirpolan 2001",
                         plat::MB_OK | plat::MB_ICONEXCLAMATION);
    // The table is shown before the other two windows are hidden, so the program has a window on
    // the screen throughout.
    CentreOnScreen(hs);
    hs->show();
    hs->raise();
    hs->activateWindow();
    hide();
    main_->hide();
    // Undoes the disabling done in OpenNameEntry. The main form stays hidden until the table's
    // back button calls ReturnFromDialog.
    main_->setEnabled(true);
}

void Eingabe::closeEvent(QCloseEvent* e) {
    if (main_->Quitting()) return e->accept();
    // Closing by the frame confirms like the OK button.
    e->ignore();
    // A refused name therefore keeps the window open on this way out too.
    picButtonOK_Click();
}

// ---- InfoForm ----

InfoForm::InfoForm(TForm* main)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), main_(main) {
    setObjectName("InfoForm");
    setWindowTitle("Info:");
    setFixedSize(408, 237);
    auto* background = MakePictureBox(this, 0, 0, 408, 237, qRgb(192, 192, 192));
    Tile(background, LoadAsset("HGPic.bmp"));
    auto* pic = new QLabel(this);
    pic->setObjectName("InfoPic");
    pic->setPixmap(QPixmap::fromImage(LoadAsset("InfoPic.bmp")));
    pic->setGeometry(8, 8, 61, 166);
    const QColor navy(0, 0, 128);
    // The white copy lies under the navy title as a light relief; navy on top stays readable.
    TextLabel(this, "Zirpolan 2001", QRect(81, 8, 217, 32), Qt::white, SansSerif(18, true),
              Qt::AlignLeft | Qt::AlignVCenter)
        ->setObjectName("InfoTitel3");
    TextLabel(this, "Zirpolan 2001", QRect(80, 7, 217, 33), navy, SansSerif(18, true), Qt::AlignLeft | Qt::AlignVCenter)
        ->setObjectName("InfoTitel0");
    TextLabel(this, QString::fromUtf8("für Windows 95/98"), QRect(80, 35, 217, 17), navy, SansSerif(9.75, false),
              Qt::AlignLeft | Qt::AlignVCenter)
        ->setObjectName("InfoTitel1");
    auto* frame = new QWidget(this);
    frame->setObjectName("picRahmen");
    frame->setGeometry(80, 72, 321, 97);
    frame->setAutoFillBackground(true);
    QPalette white = frame->palette();
    white.setColor(QPalette::Window, Qt::white);
    frame->setPalette(white);
    const QFont linkFont = GameFont("Arial", 9.75, true);
    link_ = TextLabel(frame, "www.zirpolan.example", QRect(0, 65, 201, 21), QColor(0, 0, 255), linkFont,
                      Qt::AlignCenter);
    link_->setObjectName("CRTxt4");
    const QImage hand = LoadAsset("Hand.png");
    // The hot spot lies 12 pixels right and 1 down from the picture's corner. If the picture is
    // missing, the label keeps the normal cursor.
    if (!hand.isNull()) link_->setCursor(QCursor(QPixmap::fromImage(hand), 12, 1));
    // A QLabel has no click signal, so the filter picks up the mouse release instead.
    link_->installEventFilter(this);
    auto* underline = new QWidget(frame);
    underline->setObjectName("WWWLinie");
    underline->setGeometry(29, 80, 142, 1);
    underline->setAutoFillBackground(true);
    QPalette blue = underline->palette();
    blue.setColor(QPalette::Window, QColor(0, 0, 255));
    underline->setPalette(blue);
    // A grey line directly above a white one reads as a groove pressed into the background.
    const struct { QColor c; int y; const char* name; } lines[] = {{QColor(128, 128, 128), 184, "Linie1"},
                                                                   {Qt::white, 185, "Linie0"}};
    for (const auto& l : lines) {
        auto* line = new QWidget(this);
        line->setObjectName(l.name);
        line->setGeometry(8, l.y, 393, 1);
        line->setAutoFillBackground(true);
        QPalette p = line->palette();
        p.setColor(QPalette::Window, l.c);
        line->setPalette(p);
    }
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("OKButton");
    ok->setGeometry(312, 208, 89, 25);
    ok->setFont(SansSerif(8.25, true));
    // The button can hold the keyboard focus, so S is caught here before the button handles it.
    ok->installEventFilter(this);
    connect(ok, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    // This window is a plain QWidget, not a QDialog; the flag makes Return press the button while
    // it has the focus, as Space does.
    ok->setDefault(true);
    // shown over the disabled main window: it stays in front of it with the keys
    plat::SetModalOwner(this, main_);
    // Placed once here, after setFixedSize has settled width and height; the main form does not
    // centre this window when it opens it.
    move(CentreOffset(ScreenSize().width(), width()), CentreOffset(ScreenSize().height(), height()));
}

void InfoForm::OKButton_Click() {
    PlayGameSound("\\CLICK.WAV");
    // The main form is enabled before this window goes, because a disabled window cannot take over
    // the activation.
    main_->setEnabled(true);
    hide();
    // False, since the main form was only disabled and not hidden behind this window.
    main_->ReturnFromDialog(false);
}

void InfoForm::CRTxt_Click() {
    setCursor(Qt::BusyCursor);
    // The link has its own cursor, which wins over the window's, so both must be changed for the
    // busy state to show over the link.
    link_->setCursor(Qt::BusyCursor);
    // The address is built from the label's text, so changing the label also changes what is
    // opened.
    plat::OpenUrl("http://" + plat::ToCp1252(link_->text()));
    const QImage hand = LoadAsset("Hand.png");
    if (!hand.isNull()) link_->setCursor(QCursor(QPixmap::fromImage(hand), 12, 1));
    unsetCursor();
}

void InfoForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_S) Module1::ToggleSound();
}

bool InfoForm::eventFilter(QObject* o, QEvent* e) {
    if (o == link_ && e->type() == QEvent::MouseButtonRelease) {
        CRTxt_Click();
        return true;
    }
    // Covers both watched widgets, the link and the OK button. Returning true keeps the key from
    // also reaching keyPressEvent, where the sound would switch straight back.
    if (IsSKey(e)) {
        Module1::ToggleSound();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void InfoForm::closeEvent(QCloseEvent* e) {
    if (main_->Quitting()) return e->accept();
    // Closing by the frame acts as OK.
    e->ignore();
    OKButton_Click();
}

}  // namespace zirp::app
