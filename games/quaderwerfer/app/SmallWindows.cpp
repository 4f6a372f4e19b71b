/*
 * Implements the small windows around the main window: the splash, the hall of fame, the options,
 * the two end-of-game dialogs and the rename dialog. The splash hands over to main_ when it
 * leaves, and the rest run as dialogs that finish through accept(). Hall of fame and options paint
 * into buffer_ with main_'s drawing calls, so showEvent sizes the buffer before FormPaint fills
 * it. Options keeps no copy of the settings: a click changes main_ at once, and the affected part
 * of the picture is then drawn again.
 */
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWheelEvent>

#include "Windows.h"
#include "fs/Path.h"
#include "sys/MessageBox.h"
#include "sys/Screen.h"
#include "sys/Trace.h"
#include "text/QtText.h"

namespace qw {
namespace {
// Right and bottom are exclusive, so Ltrb(235, 52, 269, 79) is 34 wide and 27 high.
QRect Ltrb(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

// Uses the widget's size at the time of the call, so resize must come first. The 502 wide splash
// on a 1920 wide screen lands at x = (1920 - 502) / 2 = 709.
void Centre(QWidget& w) {
    const plat::ScreenMetrics s = plat::GetScreenMetrics();
    w.move((s.width - w.width()) / 2, (s.height - w.height()) / 2);
}

// These windows have no cancel button: Escape closes none of them.
bool Cancels(QKeyEvent* e) { return e->matches(QKeySequence::Cancel); }

// A drop-down list turns with the wheel only while it holds the focus.
class TDropDownList : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent* e) override {
        // A wheel step in a combo box counts as a user's choice and emits activated, which in the
        // options window reloads language and skin. Without focus the event is ignored and goes on
        // to the parent instead.
        if (hasFocus()) QComboBox::wheelEvent(e);
        else e->ignore();
    }
};
}  // namespace

// ---- splash ----

QImage TSplash::TitlePicture() {
    QImage img(500, 375, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 375);
    g.setColorAt(0, QColor(90, 10, 6));
    g.setColorAt(1, QColor(20, 2, 2));
    p.fillRect(img.rect(), g);
    static const QColor colours[7] = {QColor(220, 40, 40), QColor(40, 190, 60), QColor(50, 90, 230),
                                      QColor(240, 220, 40), QColor(200, 60, 210), QColor(40, 210, 220),
                                      QColor(250, 140, 20)};
    for (int i = 0; i < 12; ++i) {
        // Two rows of six tiles. With six to a row, i % 2 is also the parity of the column, so
        // every second column sits 12 pixels lower: tile 7 is at x = 112, y = 276. The lowest edge
        // is 312, which keeps clear of the prompt at 330.
        const int x = 40 + (i % 6) * 72, y = 220 + (i / 6) * 44 + (i % 2) * 12;
        p.setPen(Qt::NoPen);
        // The darker square goes down first; the bright one, inset by 3 pixels, leaves it showing
        // as a rim. The seven colours repeat from tile 7 on.
        p.setBrush(colours[i % 7].darker(150));
        p.drawRoundedRect(QRect(x, y, 36, 36), 6, 6);
        p.setBrush(colours[i % 7]);
        p.drawRoundedRect(QRect(x + 3, y + 3, 30, 30), 5, 5);
    }
    QFont f("Liberation Serif");
    f.setPixelSize(64);
    f.setBold(true);
    p.setFont(f);
    // The black copy, 4 pixels right and down, has to be drawn before the gold one to act as its
    // shadow.
    p.setPen(QColor(0, 0, 0));
    p.drawText(QRect(4, 64, 500, 100), Qt::AlignCenter, "Quaderwerfer");
    p.setPen(QColor(255, 210, 90));
    p.drawText(QRect(0, 60, 500, 100), Qt::AlignCenter, "Quaderwerfer");
    QFont s("Liberation Sans");
    s.setPixelSize(16);
    p.setFont(s);
    p.setPen(QColor(240, 220, 200));
    p.drawText(QRect(0, 330, 500, 30), Qt::AlignCenter, "Click or press a key to play");
    return img;
}

TSplash::TSplash(TMain& main) : main_(main) {
    setObjectName("Splash");
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(502, 377);
    // The buffer is 2 pixels larger each way than the 500 by 375 picture, which is drawn at (1,
    // 1), so a grey frame one pixel wide remains.
    buffer_.Resize(502, 377, plat::RGB(128, 128, 128));
    {
        QPainter p(&buffer_.Image());
        p.drawImage(1, 1, TitlePicture());
    }
    Centre(*this);
    Ti.SetCallback([this] { Leave(); });
    Ti.SetHeldDuringPolls(false);
}

// Reached from both the timer and a key press. The timer is stopped first, and a call that finds
// the splash already hidden returns, so the main window is brought up once per showing. The reason
// is added to a std::string and must not be null.
void TSplash::Leave(const char* why) {
    Ti.Stop();
    if (!isVisible()) return;
    plat::Trace(std::string("splash leaves: ") + why);
    hide();
    main_.show();
    main_.activateWindow();
    main_.FormPaint();
}

// A modifier pressed alone keeps the splash up, and so does any key held with Alt. For Shift+A the
// Shift press returns in the switch and the A then leaves.
void TSplash::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_AltGr: case Qt::Key_Meta:
    case Qt::Key_Super_L: case Qt::Key_Super_R: case Qt::Key_Hyper_L: case Qt::Key_Hyper_R:
        return;
    default: break;
    }
    if (e->modifiers() & Qt::AltModifier) return;
    Leave("key");
}

void TSplash::closeEvent(QCloseEvent* e) {
    plat::Trace("splash closed");
    e->accept();
    if (closing_) return;
    // Set before FormClos and Quit, so a further close event raised while they run is accepted and
    // does not start the shutdown again.
    closing_ = true;
    Ti.Stop();
    main_.FormClos();
    main_.Quit(0);
}

// ---- hall of fame ----

TScores::TScores(TMain& main) : TBuffered<QDialog>(&main), main_(main) {
    setObjectName("Scores");
    setWindowTitle("Hall Of Fame");
    // Without tracking, Qt sends move events only while a button is down, and the close button
    // could not react to hovering.
    setMouseTracking(true);
    resize(640, 480);
}

// The buffer takes the window's current size before FormPaint draws into it, and each showing
// paints afresh, so changed Texts appear.
void TScores::showEvent(QShowEvent* e) {
    buffer_.Resize(width(), height(), plat::RGB(0, 0, 0));
    FormPaint();
    TBuffered<QDialog>::showEvent(e);
}

void TScores::FormPaint() {
    // Titles and texts are centred on the screen width in full screen, while the background fills
    // this window's own size.
    const int w = main_.FullScreen ? main_.ScreenWidth() : width();
    buffer_.Image().fill(Qt::black);
    main_.TileBackground(buffer_, width(), height());
    main_.DrawCloseButton(buffer_, CloseHover);
    main_.DrawTitle(buffer_, w, false);
    // Texts holds pairs, name line then the line below it, and needs at least ten entries. For i =
    // 4 they are entries 8 and 9, at y = 410 and 445.
    for (int i = 0; i < 5; ++i) {
        DrawCentred(90 + 80 * i, Texts[size_t(2 * i)], 1);
        DrawCentred(125 + 80 * i, Texts[size_t(2 * i + 1)], 2);
    }
    buffer_.InvalidateAll();
}

// Font 1 has cells 20 pixels wide, the other 30, and one byte of text fills one cell. At width 640
// a font 1 text is fitted to 640 / 20 - 2 = 30 cells, so it starts no further left than x = 20.
// The max keeps a very narrow window from turning a negative count into a huge size_t. Text in the
// other font is not shortened.
void TScores::DrawCentred(int y, const std::string& text, int font) {
    const int w = main_.FullScreen ? main_.ScreenWidth() : width();
    const int c = font == 1 ? 20 : 30;
    // a name keeps a letter's width free at either edge
    const std::string shown = font == 1 ? FitToCells(text, size_t(std::max(0, w / c - 2))) : text;
    main_.DrawString(buffer_, (w - int(shown.size()) * c) / 2, y, font, shown, font == 1);
}

void TScores::keyPressEvent(QKeyEvent* e) {
    // QDialog's own handler rejects the dialog on Escape, so that key must not reach it.
    if (!Cancels(e)) TBuffered<QDialog>::keyPressEvent(e);
}

void TScores::mousePressEvent(QMouseEvent* e) {
    if (e->pos().x() < 90 && e->pos().y() < 90) {
        accept();
        main_.PlayClick(false, false);
    }
}

void TScores::mouseMoveEvent(QMouseEvent* e) {
    const bool hover = e->pos().x() < 90 && e->pos().y() < 90;
    // The button is redrawn only when the pointer crosses the edge of the 90 by 90 corner, not on
    // each move.
    if (hover != CloseHover) {
        CloseHover = hover;
        main_.DrawCloseButton(buffer_, CloseHover);
    }
}

// ---- options ----

TOptions::TOptions(TMain& main) : TBuffered<QDialog>(&main), main_(main) {
    setObjectName("Options");
    setWindowTitle(kCaption);
    setMouseTracking(true);
    resize(640, 480);
    cbLang = new TDropDownList(this);
    cbLang->setObjectName("cbLang");
    // The position in this list is the index handed to LangFileName and SkinForLanguage, so the
    // order must agree with theirs.
    cbLang->addItems({"English", "Deutsch", QString::fromUtf8("Fran\u00e7ais")});
    cbLang->setFocusPolicy(Qt::ClickFocus);
    cbLang->setStyleSheet("QComboBox { background: #C0C0C0; color: black; }");
    cbLang->resize(150, 24);
    // Unlike currentIndexChanged, activated fires only for a choice by the user; setting the index
    // from code does not reload the language.
    connect(cbLang, qOverload<int>(&QComboBox::activated), this, [this](int i) { cbLangChange(i); });
    // Held as a member, so the file chooser can be replaced. An empty result means nothing was
    // chosen, and Click then leaves the skin alone.
    SkinOpen = [this](const QString& start) {
        return QFileDialog::getOpenFileName(this, "Open a SKIN", start, "Quaderwerfer skins (*.skn);;All files (*.*)");
    };
}

void TOptions::showEvent(QShowEvent* e) {
    buffer_.Resize(width(), height(), plat::RGB(0, 0, 0));
    FormPaint();
    TBuffered<QDialog>::showEvent(e);
}

void TOptions::DrawClose() { main_.DrawCloseButton(buffer_, CloseHover); }

void TOptions::FormPaint() {
    const int x = main_.OptLeft, y = main_.OptTop;
    buffer_.Image().fill(Qt::black);
    main_.TileBackground(buffer_, width(), height());
    DrawClose();
    main_.DrawTitle(buffer_, main_.FullScreen ? main_.ScreenWidth() : width(), true);
    main_.DrawString(buffer_, x, y, 1, main_.Lang[3]);
    DrawColourRow();
    main_.DrawString(buffer_, x, y + 60, 1, main_.Lang[4]);
    DrawSoundSwitch();
    // The language list is a real child widget, not part of the painted picture, so it has to be
    // moved along with the rows whenever the layout is painted.
    cbLang->move(x + 220, y + 120);
    main_.DrawString(buffer_, x, y + 160, 1, main_.Lang[6]);
    main_.CopyRect(buffer_, Ltrb(x + 340, y + 160, x + 394, y + 207), main_.Skin.pictograms, Ltrb(235, 86, 289, 133));
    main_.DrawString(buffer_, x, y + 220, 1, main_.Lang[5]);
    DrawScreenSwitch();
    buffer_.InvalidateAll();
}

// Copying the whole strip first wipes out the old marker; the 12 by 12 marker then goes on top at
// the offset for the current NumCol. Moving can therefore call this without a full repaint.
void TOptions::DrawColourRow() {
    const int x = main_.OptLeft, y = main_.OptTop;
    const int m = ColourMarkerOffset(main_.Rules.NumCol);
    main_.CopyRect(buffer_, Ltrb(x + 377, y - 7, x + 586, y + 30), main_.Skin.pictograms, Ltrb(5, 110, 214, 147));
    main_.CopyRect(buffer_, Ltrb(x + 380 + m, y + 14, x + 392 + m, y + 26), main_.Skin.pictograms, Ltrb(45, 151, 57, 163));
}

void TOptions::DrawSoundSwitch() {
    const int x = main_.OptLeft, y = main_.OptTop;
    main_.CopyRect(buffer_, Ltrb(x + 340, y + 60, x + 374, y + 87), main_.Skin.pictograms,
                   main_.SoundOn ? Ltrb(235, 52, 269, 79) : Ltrb(270, 52, 304, 79));
}

void TOptions::DrawScreenSwitch() {
    const int x = main_.OptLeft, y = main_.OptTop;
    main_.CopyRect(buffer_, Ltrb(x + 340, y + 220, x + 374, y + 247), main_.Skin.pictograms,
                   main_.FullScreen ? Ltrb(235, 52, 269, 79) : Ltrb(270, 52, 304, 79));
}

// Serves both clicks and drags. Past the hover check, it acts only within the colour strip, where
// ColourZone turns the distance from OptLeft into a number of colours, with 0 for no zone.
void TOptions::Moving(int x, int y) {
    const bool hover = x < 90 && y < 90;
    if (hover != CloseHover) {
        CloseHover = hover;
        DrawClose();
    }
    const int ox = main_.OptLeft, oy = main_.OptTop;
    if (!InBox(ox + 380, oy - 3, ox + 585, oy + 33, x, y)) return;
    const int v = ColourZone(x - ox);
    if (!v) return;
    // The old value is kept and the save made before NumCol is overwritten, so the running game is
    // saved under the colour count it was played with. A new game state is loaded only if the
    // count really differs.
    const int old = main_.Rules.NumCol;
    if (!main_.LoadGame(1, true, false)) return;  // the running game stays when it cannot be saved
    main_.Rules.NumCol = v;
    if (v != old) {
        main_.LoadGame(main_.CurrentSlot, false, true, true);
        // Slots 1 to 3 map to GameItems 0 to 2; with another slot number no item may be indexed.
        if (main_.CurrentSlot >= 1 && main_.CurrentSlot <= 3)
            main_.GameItems[size_t(main_.CurrentSlot - 1)]->setChecked(true);
        main_.UpDateScores();
    }
    DrawColourRow();
}

void TOptions::Click(int x, int y) {
    // Comes first so that a press on the colour strip selects at once, without needing a move. The
    // boxes below are relative to OptLeft and OptTop, while the close corner is measured from the
    // window itself.
    Moving(x, y);
    const int ox = main_.OptLeft, oy = main_.OptTop;
    if (InBox(ox + 340, oy + 160, ox + 405, oy + 192, x, y)) {
        main_.PlayClick(false, false);
        const QString chosen = SkinOpen(QString::fromStdString(plat::ToNativePath(main_.StartDir).string()));
        if (!chosen.isEmpty()) {
            std::string error;
            const std::string file = plat::ToWindowsPath(std::filesystem::path(chosen.toStdString()));
            if (!main_.UseSkin(file, error))
                main_.Message(main_.Lang[14] + "\n" + error, plat::MB_OK | plat::MB_ICONERROR);
            // Both windows are painted again whether or not the skin loaded, since both draw from
            // main_.Skin.
            main_.FormPaint();
            FormPaint();
        }
    }
    if (InBox(ox + 340, oy + 220, ox + 452, oy + 256, x, y)) {
        main_.FullScreen = !main_.FullScreen;
        main_.SetWState();
        // Follows SetWState because the painting reads FullScreen, the screen width and the option
        // origin from main_ again.
        FormPaint();
        main_.PlayClick(false, true);
    }
    if (InBox(ox + 340, oy + 57, ox + 452, oy + 93, x, y)) {
        main_.SoundOn = !main_.SoundOn;
        DrawSoundSwitch();
        main_.PlayClick(false, true);
        if (main_.SoundOn) main_.OpenPlayers();
    }
    if (x < 90 && y < 90) {
        main_.PlayClick(false, false);
        accept();
    }
}

void TOptions::mousePressEvent(QMouseEvent* e) { Click(e->pos().x(), e->pos().y()); }

void TOptions::keyPressEvent(QKeyEvent* e) {
    if (!Cancels(e)) TBuffered<QDialog>::keyPressEvent(e);
}

void TOptions::mouseMoveEvent(QMouseEvent* e) {
    const bool hover = e->pos().x() < 90 && e->pos().y() < 90;
    if (hover != CloseHover) {
        CloseHover = hover;
        DrawClose();
    }
    // A drag with the left button over the colour strip changes the choice as it goes. Moving's
    // own hover test finds nothing new here; it is needed when Click calls it.
    if (e->buttons() & Qt::LeftButton) Moving(e->pos().x(), e->pos().y());
}

void TOptions::cbLangChange(int index) {
    std::string error;
    const int previous = main_.LangIndex;
    main_.LangIndex = index;
    if (!main_.ReadLangFile(main_.StartDir + LangFileName(index), error)) {
        // A failed language file puts the old index back and leaves before the skin is touched. A
        // failed skin, by contrast, is only reported: the new language stays and both windows are
        // repainted.
        main_.LangIndex = previous;
        main_.Message(error, plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    if (!main_.UseSkin(main_.StartDir + SkinForLanguage(index), error))
        main_.Message(main_.Lang[14] + "\n" + error, plat::MB_OK | plat::MB_ICONERROR);
    main_.FormPaint();
    FormPaint();
}

// ---- name entry and game over ----

TEnterName::TEnterName(TMain& main, QWidget* parent) : QDialog(parent), main_(main) {
    setObjectName("EnterName");
    setWindowTitle("Good work!");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet("QDialog { background: black; } QLabel { color: white; }");
    resize(334, 89);
    Label1 = new QLabel("Please enter your name for the hall of fame!", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 6, 318, 20);
    PlayerName = new QLineEdit(this);
    PlayerName->setObjectName("PlayerName");
    PlayerName->setGeometry(8, 34, 250, 24);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("SpeedButton1");
    ok->setGeometry(266, 34, 60, 24);
    connect(ok, &QPushButton::clicked, this, [this] { Accept(); });
    connect(PlayerName, &QLineEdit::returnPressed, this, [this] { Accept(); });
    Centre(*this);
}

void TEnterName::showEvent(QShowEvent* e) {
    if (main_.SoundOn) main_.Players.Play(4, false);
    // The dialog object can be shown again, so the name from the last time is cleared and the
    // cursor is put in the field ready for typing.
    PlayerName->clear();
    PlayerName->setFocus();
    PlayerName->selectAll();
    QDialog::showEvent(e);
}

void TEnterName::keyPressEvent(QKeyEvent* e) {
    if (!Cancels(e)) QDialog::keyPressEvent(e);
}

// Upper-cases only a to z, working on the Cp1252 bytes: "Müller" becomes "MüLLER". The result is
// written back to PlayerName, so the caller reads the converted name there after accept(). An
// empty name is accepted too.
void TEnterName::Accept() {
    std::string name = plat::ToCp1252(PlayerName->text());
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    PlayerName->setText(plat::FromCp1252(name));
    accept();
}

TGameOver::TGameOver(TMain& main) : QDialog(&main), main_(main) {
    setObjectName("GameOver");
    setWindowTitle("Good work!");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet("QDialog { background: black; } QLabel { color: white; }");
    resize(236, 55);
    Label1 = new QLabel("GAME OVER", this);
    Label1->setObjectName("Label1");
    QFont f("Times New Roman");
    f.setPixelSize(35);
    Label1->setFont(f);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(0, 0, 236, 55);
    // The label covers the whole dialog and would otherwise take the mouse events meant for the
    // dialog beneath.
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Centre(*this);
}

// A key that types a character closes it; Shift, the arrows and the function keys type none.
void TGameOver::keyPressEvent(QKeyEvent* e) {
    if (!e->text().isEmpty()) accept();
}

void TGameOver::showEvent(QShowEvent* e) {
    if (main_.SoundOn) main_.Players.Play(5, false);
    QDialog::showEvent(e);
}

TfrmRnTo::TfrmRnTo(QWidget* parent) : QDialog(parent) {
    setObjectName("RnTo");
    setWindowTitle("Rename to");
    // A tool-window border: a small caption with the close box, no sizing.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The fixed size must be set before Centre, which works from it.
    setFixedSize(193, 81);
    NewName = new QLineEdit(this);
    NewName->setObjectName("NewName");
    NewName->setGeometry(8, 10, 177, 24);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("SpeedButton1");
    ok->setGeometry(66, 46, 60, 26);
    // OK and Return both accept without checking the text, so an empty name gets through and the
    // caller has to judge what NewName holds.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(NewName, &QLineEdit::returnPressed, this, &QDialog::accept);
    Centre(*this);
}

void TfrmRnTo::keyPressEvent(QKeyEvent* e) {
    if (!Cancels(e)) QDialog::keyPressEvent(e);
}

}  // namespace qw
