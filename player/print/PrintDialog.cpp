/*
 * Lets the user set up a printed page: orientation, title, page number, margins and the size of
 * the picture. The constructor copies the caller's settings, builds the controls in code and fills
 * them from the copy; only OK reads them back, passes the orientation to the printer and hands the
 * copy to the caller. Controls are found by their ids throughout. Width and height are tied by the
 * picture's aspect ratio: a change in one edit rewrites the other through their textChanged
 * signals until both texts agree.
 */
#include "print/PrintDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <charconv>
#include <type_traits>

#include "controls/DialogSupport.h"
#include "controls/Dialogs.h"
#include "controls/EditLimit.h"
#include "text/QtText.h"

namespace {

// "%.2f" and the leading number of a text (0 when there is none), always with
// a point: the C library's would follow a German desktop's comma.
QString Number(double v) {
    char buf[400];  // the largest double has 309 digits before the point
    const auto r = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, 2);
    // A failed conversion gives an empty text.
    return r.ec == std::errc() ? QString::fromLatin1(buf, int(r.ptr - buf)) : QString();
}

// Reading stops at the first character that does not belong to the number, so "12.5 mm" gives
// 12.5. An empty text, or a value too large for a double, gives 0.
double ReadNumber(const QLineEdit* e) {
    const QByteArray text = e->text().trimmed().toLatin1();
    double v = 0;
    if (std::from_chars(text.constData(), text.constData() + text.size(), v).ec != std::errc()) return 0;
    return v;
}

QRect Dlu(int x, int y, int w, int h) { return QRect(DluX(x), DluY(y), DluX(w), DluY(h)); }

// Creates a control, owned by its parent, at a place in pixels. An id of -1 means that nobody
// looks the control up later, so none is set. The text is ignored for line edits, which SetUp
// fills, and becomes the title of a group box.
template <class T>
T* Make(QWidget* parent, int id, const QString& text, QRect r) {
    auto* w = new T(parent);
    if constexpr (!std::is_same_v<T, QLineEdit> && !std::is_same_v<T, QGroupBox>) w->setText(text);
    if constexpr (std::is_same_v<T, QGroupBox>) w->setTitle(text);
    if (id != -1) SetControlId(w, id);
    w->setGeometry(r);
    return w;
}
}  // namespace

// Keeps a reference to the caller's settings, which must outlive the dialog, and edits a copy, so
// cancelling leaves them as they were. The picture is needed only here, for its proportions. Build
// must run before SetUp, which looks up the controls it creates.
TBasePrintInfoDialog::TBasePrintInfoDialog(QWidget* parent, TBasePrintOutInfo& settings, const plat::TDib* picture,
                                           QPrinter* printer)
    : QDialog(parent), caller_(settings), work_(settings), printer_(printer) {
    // Width divided by height, so 300 x 200 gives 1.5. Without a usable picture there is no ratio,
    // and the coupling code treats 0 as that case.
    if (picture && picture->Valid() && picture->Height() > 0) aspect_ = double(picture->Width()) / picture->Height();
    Build();
    SetUp();
    PlaceAtTemplatePosition(this, 30, 42);
}

TBasePrintInfoDialog::~TBasePrintInfoDialog() = default;

// Lays out the controls in dialog units, converted to pixels by Dlu, and connects the signals once
// they all exist. It puts no settings into them; that is left to SetUp.
void TBasePrintInfoDialog::Build() {
    setObjectName("IDD_BMP_PRINT");
    setWindowTitle(QStringLiteral("Druckseite einrichten"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    setFixedSize(DluX(249), DluY(271));
    Make<QGroupBox>(this, -1, QStringLiteral("Seitenformat"), Dlu(4, 6, 241, 23));
    auto* portrait = Make<QRadioButton>(this, IDC_PRINT_PORTRAIT, QStringLiteral("Hoch"), Dlu(54, 13, 40, 10));
    auto* landscape = Make<QRadioButton>(this, IDC_PRINT_LANDSCAPE, QStringLiteral("Quer"), Dlu(103, 13, 40, 10));
    // All radio buttons have the dialog as parent, and Qt would treat them as one exclusive set.
    // Each choice therefore gets a button group of its own; without it, picking a title alignment
    // would clear the page orientation.
    auto* orientGroup = new QButtonGroup(this);
    orientGroup->addButton(portrait);
    orientGroup->addButton(landscape);

    Make<QGroupBox>(this, -1, QStringLiteral("Seitentitel"), Dlu(4, 33, 241, 62));
    Make<QLabel>(this, -1, QStringLiteral("Titel:"), Dlu(11, 44, 40, 8));
    auto* title = Make<QLineEdit>(this, IDC_PRINT_TITLE, {}, Dlu(54, 43, 184, 12));
    new TEditLimit(title, 63);
    auto* titleFont = Make<QPushButton>(this, IDC_PRINT_TITLE_FONT, QStringLiteral("Schrift"), Dlu(11, 62, 36, 14));
    Make<QCheckBox>(this, IDC_PRINT_SHOW_TITLE, QStringLiteral("Titel zeigen"), Dlu(54, 63, 80, 10));
    Make<QLabel>(this, -1, QStringLiteral("Ausrichtung:"), Dlu(10, 81, 44, 8));
    auto* tg = new QButtonGroup(this);
    tg->addButton(Make<QRadioButton>(this, IDC_PRINT_TITLE_LEFT, QStringLiteral("Links"), Dlu(54, 80, 40, 10)));
    tg->addButton(Make<QRadioButton>(this, IDC_PRINT_TITLE_RIGHT, QStringLiteral("Rechts"), Dlu(97, 80, 44, 10)));
    tg->addButton(Make<QRadioButton>(this, IDC_PRINT_TITLE_CENTRE, QStringLiteral("Zentriert"), Dlu(144, 80, 50, 10)));

    Make<QGroupBox>(this, -1, QStringLiteral("Seitenzahl"), Dlu(4, 98, 241, 43));
    auto* numberFont = Make<QPushButton>(this, IDC_PRINT_NUMBER_FONT, QStringLiteral("Schrift"), Dlu(10, 109, 36, 14));
    Make<QCheckBox>(this, IDC_PRINT_SHOW_NUMBER, QStringLiteral("Seitenzahl zeigen"), Dlu(54, 110, 90, 10));
    Make<QLabel>(this, -1, QStringLiteral("Ausrichtung:"), Dlu(10, 126, 44, 8));
    auto* ng = new QButtonGroup(this);
    ng->addButton(Make<QRadioButton>(this, IDC_PRINT_NUMBER_LEFT, QStringLiteral("Links"), Dlu(54, 124, 40, 10)));
    ng->addButton(Make<QRadioButton>(this, IDC_PRINT_NUMBER_RIGHT, QStringLiteral("Rechts"), Dlu(98, 124, 44, 10)));
    ng->addButton(Make<QRadioButton>(this, IDC_PRINT_NUMBER_CENTRE, QStringLiteral("Zentriert"), Dlu(144, 124, 50, 10)));

    Make<QGroupBox>(this, -1, QStringLiteral("Seitenränder (mm)"), Dlu(4, 145, 241, 31));
    const QString numbers = QStringLiteral("0-9.");
    struct Margin { const char* label; int lx; int id; int x; };
    for (const Margin& m : {Margin{"Links:", 11, IDC_PRINT_LEFT, 38}, Margin{"Rechts:", 66, IDC_PRINT_RIGHT, 95},
                            Margin{"Oben:", 124, IDC_PRINT_TOP, 148}, Margin{"Unten:", 176, IDC_PRINT_BOTTOM, 202}}) {
        Make<QLabel>(this, -1, QString::fromUtf8(m.label), Dlu(m.lx, 159, 26, 8));
        auto* e = Make<QLineEdit>(this, m.id, {}, Dlu(m.x, 157, 22, 12));
        new TEditLimit(e, 6, numbers);
    }

    Make<QGroupBox>(this, IDC_PRINT_PIC_GROUP, QStringLiteral("Bildoptionen"), Dlu(4, 178, 241, 70));
    Make<QLabel>(this, IDC_PRINT_PIC_LABEL, QStringLiteral("Zielgrösse:"), Dlu(15, 190, 38, 8));
    auto* fill = Make<QRadioButton>(this, IDC_PRINT_FILL, QStringLiteral("Seitenfüllend"), Dlu(54, 189, 60, 10));
    auto* fixed = Make<QRadioButton>(this, IDC_PRINT_FIXED, QStringLiteral("Feste Werte"), Dlu(54, 202, 60, 10));
    auto* sg = new QButtonGroup(this);
    sg->addButton(fill);
    sg->addButton(fixed);
    Make<QLabel>(this, -1, QStringLiteral("Breite in (mm):"), Dlu(117, 204, 50, 8));
    auto* width = Make<QLineEdit>(this, IDC_PRINT_WIDTH, {}, Dlu(168, 203, 31, 12));
    Make<QLabel>(this, -1, QStringLiteral("Höhe in (mm):"), Dlu(117, 219, 50, 8));
    auto* height = Make<QLineEdit>(this, IDC_PRINT_HEIGHT, {}, Dlu(168, 218, 31, 12));
    for (QLineEdit* e : {width, height}) new TEditLimit(e, 7, numbers);
    auto* aspect = Make<QCheckBox>(this, IDC_PRINT_ASPECT, QStringLiteral("Seitenverhältnis (Aspect Ratio) beachten"),
                                   Dlu(54, 232, 180, 10));
    auto* ok = Make<QPushButton>(this, IDOK_CTL, QStringLiteral("OK"), Dlu(72, 254, 50, 14));
    ok->setDefault(true);
    auto* cancel = Make<QPushButton>(this, IDCANCEL_CTL, QStringLiteral("&Abbruch"), Dlu(129, 254, 50, 14));

    // OK goes through CmOk and not straight to accept(), because the controls have to be read
    // first.
    connect(ok, &QPushButton::clicked, this, [this] { CmOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The font dialogs work on the fields of the copy directly. CmOk reads no font from any
    // control, so this is where a chosen font enters the settings, and Cancel drops it with the
    // rest.
    connect(titleFont, &QPushButton::clicked, this, [this] { RunFontDialog(this, work_.TitleFontData); });
    connect(numberFont, &QPushButton::clicked, this, [this] { RunFontDialog(this, work_.PageNumberFontData); });
    // clicked fires only for the user's own clicks, not for setChecked(), so SetUp has to call
    // EnableSizeEdits itself. Going back to fixed values couples the two numbers again; choosing
    // to fill the page leaves them as they are.
    connect(fixed, &QRadioButton::clicked, this, [this] { EnableSizeEdits(true); });
    connect(fill, &QRadioButton::clicked, this, [this] { EnableSizeEdits(false); });
    connect(aspect, &QCheckBox::clicked, this, [this] { AspectCoupling(); });
    // textChanged also fires when the program changes the text, so each edit's update calls the
    // other's handler. The comparisons in HeightFromWidth and WidthFromHeight end this exchange.
    connect(width, &QLineEdit::textChanged, this, [this] { HeightFromWidth(); });
    connect(height, &QLineEdit::textChanged, this, [this] { WidthFromHeight(); });
}

// Fills the controls from the working copy. When the caller wants no picture options, it first
// hides them, moves the buttons up into their place and shortens the window.
void TBasePrintInfoDialog::SetUp() {
    if (work_.PictureFlags & kPrintNoPictureOptions) {
        // The controls are hidden, not deleted: the code below and CmOk still look them up by id
        // and use their values.
        for (int id : {IDC_PRINT_FILL, IDC_PRINT_FIXED, IDC_PRINT_ASPECT, IDC_PRINT_WIDTH, IDC_PRINT_HEIGHT, IDC_PRINT_PIC_LABEL, IDC_PRINT_PIC_GROUP})
            DialogControl(this, id)->hide();
        const int groupTop = DialogControl(this, IDC_PRINT_PIC_GROUP)->geometry().top();
        int bottom = 0;
        for (int id : {IDOK_CTL, IDCANCEL_CTL}) {
            QWidget* b = DialogControl(this, id);
            b->move(b->x(), groupTop + 5);
            // Qt's bottom() is the last row inside the rectangle (top + height - 1), so 1 is added
            // to get the edge below it.
            bottom = b->geometry().bottom() + 1;
        }
        setFixedSize(width(), bottom + 10);
    }
    SetEditText(DialogControl<QLineEdit>(this, IDC_PRINT_TITLE), plat::FromCp1252(work_.PageTitle));
    SetEditText(DialogControl<QLineEdit>(this, IDC_PRINT_LEFT), Number(work_.MarginLeft));
    SetEditText(DialogControl<QLineEdit>(this, IDC_PRINT_TOP), Number(work_.MarginTop));
    SetEditText(DialogControl<QLineEdit>(this, IDC_PRINT_RIGHT), Number(work_.MarginRight));
    SetEditText(DialogControl<QLineEdit>(this, IDC_PRINT_BOTTOM), Number(work_.MarginBottom));
    {
        // With signals blocked, neither handler can run while only one of the two edits holds its
        // stored value. The coupling follows in the last line of this method.
        const QSignalBlocker bw(DialogControl(this, IDC_PRINT_WIDTH)), bh(DialogControl(this, IDC_PRINT_HEIGHT));
        SetEditText(DialogControl<QLineEdit>(this, IDC_PRINT_WIDTH), Number(work_.PictureWidth));
        SetEditText(DialogControl<QLineEdit>(this, IDC_PRINT_HEIGHT), Number(work_.PictureHeight));
    }
    DialogControl<QCheckBox>(this, IDC_PRINT_SHOW_TITLE)->setChecked(work_.ShowTitle);
    DialogControl<QCheckBox>(this, IDC_PRINT_SHOW_NUMBER)->setChecked(work_.ShowPageNumber);
    // Each radio button is asked for here; in an exclusive group only the checked one changes anything.
    const bool fill = work_.PictureFlags & kPrintPictureFill;
    // The fixed size is shown whenever the fill flag is missing; kPrintPictureFixed itself is not
    // consulted.
    DialogControl<QRadioButton>(this, IDC_PRINT_FILL)->setChecked(fill);
    DialogControl<QRadioButton>(this, IDC_PRINT_FIXED)->setChecked(!fill);
    DialogControl<QRadioButton>(this, IDC_PRINT_LANDSCAPE)->setChecked(work_.Landscape);
    DialogControl<QRadioButton>(this, IDC_PRINT_PORTRAIT)->setChecked(!work_.Landscape);
    DialogControl<QCheckBox>(this, IDC_PRINT_ASPECT)->setChecked(work_.PictureFlags & kPrintPictureAspect);
    // The position in the array is the stored value: 0 left, 1 centre, 2 right. The buttons stand
    // in another order on screen, so these arrays and the ones in CmOk must be kept alike.
    const int titleIds[3] = {IDC_PRINT_TITLE_LEFT, IDC_PRINT_TITLE_CENTRE, IDC_PRINT_TITLE_RIGHT};
    const int numberIds[3] = {IDC_PRINT_NUMBER_LEFT, IDC_PRINT_NUMBER_CENTRE, IDC_PRINT_NUMBER_RIGHT};
    for (int i = 0; i < 3; ++i) {
        // A stored value outside 0 to 2 checks no button, and CmOk then leaves that value
        // unchanged.
        DialogControl<QRadioButton>(this, titleIds[i])->setChecked(work_.TitleAlign == i);
        DialogControl<QRadioButton>(this, numberIds[i])->setChecked(work_.PageNumberAlign == i);
    }
    // Comes last because it reads the radio buttons and the aspect box set above. With the box
    // ticked and a ratio of 2, stored sizes of 100 and 80 are shown as 100.00 and 50.00; the
    // caller's values change only on OK.
    EnableSizeEdits(true);
}

// The size edits can be used only with fixed values. With couple set, AspectCoupling goes on to
// decide about the height edit and brings the numbers into line.
void TBasePrintInfoDialog::EnableSizeEdits(bool couple) {
    const bool fixed = DialogControl<QRadioButton>(this, IDC_PRINT_FIXED)->isChecked();
    DialogControl(this, IDC_PRINT_WIDTH)->setEnabled(fixed);
    DialogControl(this, IDC_PRINT_HEIGHT)->setEnabled(fixed);
    if (couple) AspectCoupling();
}

void TBasePrintInfoDialog::AspectCoupling() {
    const bool fixed = DialogControl<QRadioButton>(this, IDC_PRINT_FIXED)->isChecked();
    const bool keep = DialogControl<QCheckBox>(this, IDC_PRINT_ASPECT)->isChecked();
    // With the ratio to be kept but none known, the height cannot be worked out from the width, so
    // its edit is locked. In all other cases it follows the choice of fixed values.
    DialogControl(this, IDC_PRINT_HEIGHT)->setEnabled(fixed && (aspect_ > 0 || !keep));
    // The width leads: the height is computed from it first, and then the width is worked out
    // again from the rounded height.
    if (keep) {
        HeightFromWidth();
        WidthFromHeight();
    }
}

namespace {

// The edit's caret stays where it was, so a number typed on goes on where the
// other edit's update left it ("3" becomes "3.00", the next "0" gives "30.00").
void SetKeepingCaret(QLineEdit* edit, const QString& text) {
    const int at = edit->cursorPosition();
    SetEditText(edit, text);
    // The new text may be shorter than the old one, so the caret is held within its length.
    edit->setCursorPosition(std::min(at, int(text.size())));
}

}  // namespace

// Does nothing without a ratio, which also keeps the division below from being by zero, or while
// the aspect box is not ticked.
void TBasePrintInfoDialog::HeightFromWidth() {
    if (aspect_ == 0 || !DialogControl<QCheckBox>(this, IDC_PRINT_ASPECT)->isChecked()) return;
    auto* w = DialogControl<QLineEdit>(this, IDC_PRINT_WIDTH);
    auto* h = DialogControl<QLineEdit>(this, IDC_PRINT_HEIGHT);
    const QString t = Number(ReadNumber(w) / aspect_);
    // Writing only a changed text is what ends the exchange of signals. With a ratio of 2, typing
    // "3" as the width sets the height to "1.50"; that turns the width into "3.00", which again
    // gives "1.50", and nothing more is written.
    if (t != h->text()) SetKeepingCaret(h, t);
}

// The counterpart of HeightFromWidth, with the same conditions: the width is the height times the
// ratio, and the same comparison stops the signals.
void TBasePrintInfoDialog::WidthFromHeight() {
    if (aspect_ == 0 || !DialogControl<QCheckBox>(this, IDC_PRINT_ASPECT)->isChecked()) return;
    auto* w = DialogControl<QLineEdit>(this, IDC_PRINT_WIDTH);
    auto* h = DialogControl<QLineEdit>(this, IDC_PRINT_HEIGHT);
    const QString t = Number(ReadNumber(h) * aspect_);
    if (t != w->text()) SetKeepingCaret(w, t);
}

// Reads every control into the working copy, adjusts the printer and only then replaces the
// caller's settings in one assignment, so the caller never sees them half updated.
void TBasePrintInfoDialog::CmOk() {
    work_.PageTitle = plat::ToCp1252(DialogControl<QLineEdit>(this, IDC_PRINT_TITLE)->text());
    work_.MarginLeft = ReadNumber(DialogControl<QLineEdit>(this, IDC_PRINT_LEFT));
    work_.MarginTop = ReadNumber(DialogControl<QLineEdit>(this, IDC_PRINT_TOP));
    work_.MarginBottom = ReadNumber(DialogControl<QLineEdit>(this, IDC_PRINT_BOTTOM));
    work_.MarginRight = ReadNumber(DialogControl<QLineEdit>(this, IDC_PRINT_RIGHT));
    work_.ShowTitle = DialogControl<QCheckBox>(this, IDC_PRINT_SHOW_TITLE)->isChecked();
    work_.ShowPageNumber = DialogControl<QCheckBox>(this, IDC_PRINT_SHOW_NUMBER)->isChecked();
    const int titleIds[3] = {IDC_PRINT_TITLE_LEFT, IDC_PRINT_TITLE_CENTRE, IDC_PRINT_TITLE_RIGHT};
    const int numberIds[3] = {IDC_PRINT_NUMBER_LEFT, IDC_PRINT_NUMBER_CENTRE, IDC_PRINT_NUMBER_RIGHT};
    for (int i = 0; i < 3; ++i) {
        // Written only for a checked button, so an alignment that matched none of them is kept.
        if (DialogControl<QRadioButton>(this, titleIds[i])->isChecked()) work_.TitleAlign = i;
        if (DialogControl<QRadioButton>(this, numberIds[i])->isChecked()) work_.PageNumberAlign = i;
    }
    // An empty edit or a 0 reads as 0 and becomes 0.1, so neither picture size is ever stored as
    // zero. This applies even when the page is to be filled and the edits are disabled.
    work_.PictureWidth = std::max(0.1, ReadNumber(DialogControl<QLineEdit>(this, IDC_PRINT_WIDTH)));
    work_.PictureHeight = std::max(0.1, ReadNumber(DialogControl<QLineEdit>(this, IDC_PRINT_HEIGHT)));
    // Fill and fixed exclude each other, so each branch sets one bit and clears the other. The
    // remaining bits, such as the one that hides the picture options, keep their values.
    if (DialogControl<QRadioButton>(this, IDC_PRINT_FILL)->isChecked())
        work_.PictureFlags = (work_.PictureFlags | kPrintPictureFill) & ~kPrintPictureFixed;
    else
        work_.PictureFlags = (work_.PictureFlags & ~kPrintPictureFill) | kPrintPictureFixed;
    if (DialogControl<QCheckBox>(this, IDC_PRINT_ASPECT)->isChecked()) work_.PictureFlags |= kPrintPictureAspect;
    else work_.PictureFlags &= ~kPrintPictureAspect;
    work_.Landscape = DialogControl<QRadioButton>(this, IDC_PRINT_LANDSCAPE)->isChecked() ? 1 : 0;
    // The printer is optional. It is touched only on OK, and only when its orientation differs
    // from the chosen one.
    if (printer_) {
        const auto want = work_.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
        if (printer_->pageLayout().orientation() != want) printer_->setPageOrientation(want);
    }
    // Must come before accept(), so that the caller already has the new settings when it learns
    // that the dialog was accepted.
    caller_ = work_;
    accept();
}
