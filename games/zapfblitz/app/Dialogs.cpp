/*
 * Lays out a score table, a name prompt and an about box as modal windows of fixed size, with
 * child widgets placed at pixel coordinates. The constructors create the widgets, and the work
 * that belongs to one showing sits in showEvent, so the same instance can be run again and again.
 * The score window pulls its rows through the TableToShow callback at that moment, and the name
 * window empties its edit box. The OK and Cancel buttons lead to accept and reject, which is the
 * result a caller of exec gets.
 */
#include "Dialogs.h"

#include <algorithm>

#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>

#include "HiScore.h"
#include "sys/Shell.h"
#include "text/QtText.h"

namespace zapf {
namespace {

// The object name matters beyond styling: FindLabel searches for the score rows by it.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    l->setAlignment(align);
    return l;
}

QLabel* HeaderPanel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* l = MakeLabel(parent, name, text, geometry, Qt::AlignCenter);
    l->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A strip 29 pixels high along the lower edge: for a window 209 high it starts at y 180, for one
// 70 high at y 41.
QFrame* BottomPanel(QWidget* parent, int width, int height) {
    auto* p = new QFrame(parent);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setGeometry(0, height - 29, width, 29);
    return p;
}

QPushButton* GlyphButton(QWidget* parent, const char* name, const QString& text, QStyle::StandardPixmap glyph,
                         QRect geometry) {
    auto* b = new QPushButton(parent->style()->standardIcon(glyph), text, parent);
    b->setObjectName(name);
    b->setFlat(true);
    // a speed button: it never takes the focus, so Space and Enter do not press it
    b->setFocusPolicy(Qt::NoFocus);
    b->setIconSize(QSize(12, 12));
    b->setGeometry(geometry);
    // Push buttons in a QDialog are auto-default, so Enter would press one even without focus.
    // With that off, Enter does nothing unless the dialog handles it, as TfmEnterName does.
    b->setAutoDefault(false);
    return b;
}

// Call this while the window is still hidden, since setWindowFlags hides a visible one. The
// customize hint drops the default title bar buttons and leaves the title.
void FixClientSize(QDialog* d, int w, int h) {
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    d->setFixedSize(w, h);
    d->setModal(true);
}

// Qt would centre a dialog over its parent; these windows sit in the middle of the screen.
void CentreOnScreen(QWidget* w) {
    const QScreen* s = w->screen();
    if (!s) return;
    // The frame rectangle includes the title bar, so the whole window is centred and not just its
    // contents. It is moved within the available area, which leaves out task bars.
    QRect frame = w->frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    w->move(frame.topLeft());
}

}  // namespace

TLinkLabel::TLinkLabel(const QString& text, std::string url, QWidget* parent)
    : QLabel(text, parent), Url(std::move(url)) {
    setStyleSheet("color: blue;");
    setCursor(Qt::PointingHandCursor);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* e) {
    // Tests the release point as well as the button, so a press that is dragged off the label
    // before letting go opens nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) plat::OpenUrl(Url);
    QLabel::mouseReleaseEvent(e);
}

void TOkOnlyDialog::keyPressEvent(QKeyEvent* e) {
    // QDialog would answer Escape with reject. Other keys keep their usual handling.
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

TfmHighScores::TfmHighScores(QWidget* parent) : TOkOnlyDialog(parent) {
    setObjectName("fmHighScores");
    setWindowTitle("High Scores");
    FixClientSize(this, 287, 209);
    paPosition = HeaderPanel(this, "paPosition", "Position", QRect(0, 0, 57, 17));
    paName = HeaderPanel(this, "paName", "Name", QRect(57, 0, 168, 17));
    paScore = HeaderPanel(this, "paScore", "Score", QRect(225, 0, 62, 17));
    for (int i = 1; i <= 10; ++i) {
        // Rows are 16 pixels apart: row 1 starts at 20 and row 10 at 164, ending at 179, just
        // above the bottom panel at 180.
        const int y = 20 + (i - 1) * 16;
        const QByteArray n = QByteArray::number(i);
        MakeLabel(this, ("laPos" + n).constData(), "", QRect(4, y, 32, 15), Qt::AlignRight | Qt::AlignVCenter);
        MakeLabel(this, ("laName" + n).constData(), "", QRect(60, y, 160, 15));
        MakeLabel(this, ("laScore" + n).constData(), "", QRect(222, y, 56, 15), Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int x : {1, 284}) {
        auto* line = new QFrame(this);
        line->setFrameStyle(QFrame::VLine | QFrame::Raised);
        line->setGeometry(x, 20, 2, 157);
    }
    auto* bottom = BottomPanel(this, 287, 209);
    sbOk = GlyphButton(bottom, "sbOk", "OK", QStyle::SP_DialogApplyButton, QRect(287 - 57 - 4, 2, 57, 25));
    connect(sbOk, &QPushButton::clicked, this, &QDialog::accept);
    // Must come after the loop above, because it looks up the row labels by the names given there.
    FormCreate();
}

// Searches nested children too and returns the first match, or null when no label has that name.
QLabel* TfmHighScores::FindLabel(const QString& name) const {
    for (auto* l : findChildren<QLabel*>()) {
        if (l->objectName() == name) return l;
    }
    return nullptr;
}

// Label names count from 1 and the arrays from 0, so laName1 lands in laName[0]. Position numbers
// are written once here, as they do not change between showings.
void TfmHighScores::FormCreate() {
    for (int i = 1; i <= 10; ++i) {
        const QString n = QString::number(i);
        laPos[static_cast<size_t>(i - 1)] = FindLabel("laPos" + n);
        laName[static_cast<size_t>(i - 1)] = FindLabel("laName" + n);
        laScore[static_cast<size_t>(i - 1)] = FindLabel("laScore" + n);
        if (laPos[static_cast<size_t>(i - 1)]) laPos[static_cast<size_t>(i - 1)]->setText(n);
    }
}

void TfmHighScores::FormShow() {
    // Without a callback the name and score columns keep the text they have.
    if (!TableToShow) return;
    const THighScoreTable table = TableToShow();
    for (size_t i = 0; i < 10; ++i) {
        if (!laName[i] || !laScore[i]) continue;
        // A score wider than its column takes room from the name on its left (the
        // name keeps kMinNameWidth); what is still too wide ends in an ellipsis.
        constexpr int kNameLeft = 60, kNameWidth = 160, kScoreLeft = 222, kScoreWidth = 56, kMinNameWidth = 40;
        const QString score = plat::FromCp1252(table.Scores[i]);
        const int wanted = laScore[i]->fontMetrics().horizontalAdvance(score) + 2;
        // With a wanted width of 90, grow is 34: the score starts at 188 and the name shrinks to
        // 126, ending at 186. The right edge of the score stays at 278. The upper limit of 120
        // leaves the name its 40 pixels.
        const int grow = std::clamp(wanted - kScoreWidth, 0, kNameWidth - kMinNameWidth);
        // Counted from the constants and not from the present geometry, so a shorter score at the
        // next showing gives the room back.
        laScore[i]->setGeometry(kScoreLeft - grow, laScore[i]->y(), kScoreWidth + grow, laScore[i]->height());
        laName[i]->setGeometry(kNameLeft, laName[i]->y(), kNameWidth - grow, laName[i]->height());
        // The width read here is the one just set, so the text must be cut after the geometry
        // changes.
        laScore[i]->setText(laScore[i]->fontMetrics().elidedText(score, Qt::ElideRight, laScore[i]->width()));
        // a name wider than its column ends in an ellipsis
        laName[i]->setText(laName[i]->fontMetrics().elidedText(plat::FromCp1252(table.Names[i]), Qt::ElideRight,
                                                               laName[i]->width()));
    }
}

void TfmHighScores::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
    CentreOnScreen(this);
}

TfmEnterName::TfmEnterName(QWidget* parent) : QDialog(parent) {
    setObjectName("fmEnterName");
    setWindowTitle("Enter your name");
    FixClientSize(this, 206, 70);
    edName = new QLineEdit(this);
    edName->setObjectName("edName");
    edName->setGeometry(4, 8, 197, 21);
    // An edit box's own limit, 32767 characters: ten such names stay within what the score file is read to.
    edName->setMaxLength(kMaxNameLength);
    auto* bottom = BottomPanel(this, 206, 70);
    sbOk = GlyphButton(bottom, "sbOk", "OK", QStyle::SP_DialogApplyButton, QRect(72, 2, 66, 25));
    sbCancel = GlyphButton(bottom, "sbCancel", "Cancel", QStyle::SP_DialogCancelButton, QRect(138, 2, 66, 25));
    connect(sbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(sbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmEnterName::showEvent(QShowEvent* e) {
    // The window is reused, so the name typed last time would otherwise still be there.
    edName->clear();
    edName->setFocus();
    QDialog::showEvent(e);
    CentreOnScreen(this);
}

// Return and Enter accept here because no button is a default one. An empty name is accepted as
// well.
void TfmEnterName::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            accept();
            return;
        case Qt::Key_Escape:
            reject();
            return;
        default:
            QDialog::keyPressEvent(e);
    }
}

TfmAbout::TfmAbout(QWidget* parent) : TOkOnlyDialog(parent) {
    setObjectName("fmAbout");
    setWindowTitle("About");
    FixClientSize(this, 260, 150);
    auto* icon = new QLabel(this);
    icon->setObjectName("imIcon");
    icon->setGeometry(12, 12, 32, 32);
    // The icon is copied once, so the parent must have its window icon before this window is
    // constructed. Without a parent the label stays empty.
    if (parent) icon->setPixmap(parent->windowIcon().pixmap(32, 32));
    auto* product = MakeLabel(this, "laProduct", "Zapfblitz!", QRect(56, 10, 190, 26));
    QFont big = product->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 6);
    product->setFont(big);
    laVersionLabel = MakeLabel(this, "laVersionLabel", "Version", QRect(56, 40, 60, 15));
    MakeLabel(this, "laVersion", "1.3", QRect(120, 40, 60, 15));
    // The shown text and the opened target are separate, so the target can carry a scheme the
    // reader does not see.
    auto link = [&](const char* name, const QString& text, int y, const char* target) {
        auto* l = new TLinkLabel(text, target, this);
        l->setObjectName(name);
        l->setGeometry(56, y, 196, 15);
        return l;
    };
    Label4 = link("Label4", "zapfblitz@lumenhaus.example", 66, kMailAddress);
    Label7 = link("Label7", "www.lumenhaus.example", 84, kMakerPage);
    auto* bottom = BottomPanel(this, 260, 150);
    sbOk = GlyphButton(bottom, "sbOk", "OK", QStyle::SP_DialogApplyButton, QRect(260 - 66 - 4, 2, 66, 25));
    connect(sbOk, &QPushButton::clicked, this, &QDialog::accept);
}

void TfmAbout::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CentreOnScreen(this);
}

}  // namespace zapf
