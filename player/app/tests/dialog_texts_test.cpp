// Every dialog of the player, as the user gets it: each text fits its control,
// no text runs into a neighbour, and controls inside a group box sit below its
// title and inside its frame lines.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>

#include <QRegularExpression>

#include <functional>

#include "actions/CopyWindow.h"
#include "actions/Progress.h"
#include "install/InstallDialogs.h"
#include "print/PrintDialog.h"
#include "app/PlayerStart.h"
#include "core/Action.h"
#include "core/Background.h"
#include "core/PrintOutInfo.h"
#include "dialogs/BkGndDlg.h"
#include "controls/DialogSupport.h"
#include "controls/Dialogs.h"
#include "controls/IconChooser.h"
#include "dialogs/MediaFileDialog.h"
#include "search/SearchDialog.h"
#include "search/SearchListDialog.h"
#include "slideshow/DiaConfig.h"
#include "slideshow/DiaWindow.h"
#include "sys/Screen.h"

namespace {

// Drops an ampersand that is not followed by another, as it is drawn: "&Los" gives "Los". In "A &&
// B" the first one stays, because a second follows, and the second goes, which leaves "A & B".
QString Shown(QString text, bool mnemonic) {
    if (mnemonic) text.remove(QRegularExpression("&(?!&)"));
    return text;
}

// The text a control shows and the width it has for it; false for controls without text of their own.
bool TextRoom(QWidget* w, QString& text, int& room) {
    const QFontMetrics fm(w->font());
    if (auto* l = qobject_cast<QLabel*>(w)) {
        // A wrapping label may use several lines, so one width says nothing about it. A false here
        // also keeps the label out of the neighbour check in Misfits.
        if (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull()) return false;
        // Qt treats the ampersand in a label as a shortcut mark when the label has a buddy;
        // without one it is drawn and has to be counted in the width.
        text = Shown(l->text(), l->buddy() != nullptr);
        room = l->contentsRect().width() - 2 * l->margin();
        return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->text().isEmpty()) return false;
        text = Shown(b->text(), true);
        // The indicator and its gap take part of the width, so the style is asked for the
        // rectangle left for the text. Other buttons use the flat allowance below: a button 75
        // pixels wide has room for 71.
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = b->text();
            const auto element = qobject_cast<QCheckBox*>(b) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
            room = b->style()->subElementRect(element, &opt, b).width();
        } else {
            room = b->width() - 4;
        }
        return true;
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable() || c->count() == 0) return false;
        const QFontMetrics fm(c->font());
        // The widest item stands for the whole list. The comparison starts from the caller's text,
        // so that has to come in empty.
        for (int i = 0; i < c->count(); ++i)
            if (fm.horizontalAdvance(c->itemText(i)) > fm.horizontalAdvance(text)) text = c->itemText(i);
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = false;
        // The edit field's part of the box leaves out the arrow, so an item that would run under
        // the arrow counts as too wide.
        room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
        return true;
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        if (g->title().isEmpty()) return false;
        text = Shown(g->title(), true);
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        // A title may run from where the style places it up to the right edge of the box. For a
        // box 200 wide with its label at 9 that is 191 pixels.
        room = g->width() - label.left();
        return true;
    }
    return false;
}

QString Name(QWidget* w, const QString& text) {
    return QString("%1 \"%2\"").arg(w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName(), text);
}

std::vector<std::string> FrameCrossings(QWidget* dialog);

// Everything that does not fit, one line each.
std::vector<std::string> Misfits(QWidget* dialog) {
    std::vector<std::string> out;
    auto report = [&out](const QString& s) { out.push_back(s.toStdString()); };
    const QList<QWidget*> controls = dialog->findChildren<QWidget*>();
    for (QWidget* w : controls) {
        // Skips windows among the children, hidden controls and those placed by a layout.
        // isVisibleTo asks whether a control would show once the dialog does, so dialogs that were
        // never shown can be measured too.
        if (w->isWindow() || !w->isVisibleTo(dialog) || w->parentWidget()->layout()) continue;
        QString text;
        int room = 0;
        if (!TextRoom(w, text, room)) continue;
        const int need = QFontMetrics(w->font()).horizontalAdvance(text);
        if (need > room) report(QString("%1 needs %2 px, has %3").arg(Name(w, text)).arg(need).arg(room));
        if (!qobject_cast<QLabel*>(w)) continue;
        // A left-aligned label's text ends clear of the next control on its line.
        auto* l = static_cast<QLabel*>(w);
        // An alignment without any horizontal flag counts as left-aligned and is checked;
        // right-aligned and centred labels are left out, since their text does not begin at the
        // left edge.
        if (!(l->alignment() & Qt::AlignLeft) && (l->alignment() & Qt::AlignHorizontal_Mask)) continue;
        // The end of the text in the parent's coordinates, the same ones the siblings' geometry
        // uses. A label at x 10 without margins whose text needs 60 pixels ends at 70.
        const int textEnd = l->x() + l->contentsRect().left() + l->margin() + need;
        for (QWidget* s : controls) {
            // Candidates are visible siblings that begin to the right of the label's own left
            // edge. Group boxes are left out, as they surround controls instead of following them.
            if (s == w || s->parentWidget() != w->parentWidget() || s->isWindow() || !s->isVisibleTo(dialog) ||
                qobject_cast<QGroupBox*>(s) || s->geometry().left() <= l->x())
                continue;
            const QRect g = s->geometry();
            // QRect's bottom is the last row inside, so controls on adjoining rows do not count as
            // one line: a sibling with y 20 and height 10 ends at 29 and is passed over for a
            // label at y 30.
            if (g.bottom() < l->y() || g.top() > l->geometry().bottom()) continue;
            // Two pixels have to stay free. A text ending at 70 is reported against a neighbour at
            // 71 and accepted against one at 72.
            if (textEnd + 2 > g.left())
                report(QString("%1 ends at %2, %3 starts at %4").arg(Name(w, text)).arg(textEnd).arg(Name(s, "")).arg(g.left()));
        }
    }
    // Controls inside a group box's frame lie below its title.
    for (QWidget* g : controls) {
        auto* box = qobject_cast<QGroupBox*>(g);
        if (!box || !box->isVisibleTo(dialog) || box->title().isEmpty()) continue;
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = box->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
        // Moved into the parent's coordinates to compare with the siblings. With the box at y 50
        // and the label's bottom at 12 the title ends at 62: a control at 62 is reported, one at
        // 63 passes.
        const int titleBottom = box->y() + label.bottom();
        for (QWidget* s : controls) {
            // The controls looked at here are siblings of the box, not its children, so belonging
            // to it is judged by position: they must lie wholly within its geometry. Those that
            // cross its edge are left to FrameCrossings.
            if (s == g || s->isWindow() || !s->isVisibleTo(dialog) || s->parentWidget() != box->parentWidget()) continue;
            if (!box->geometry().contains(s->geometry())) continue;
            if (s->y() <= titleBottom)
                report(QString("%1 at y %2 sits on the title of %3 (bottom %4)")
                           .arg(Name(s, "")).arg(s->y()).arg(Name(box, box->title())).arg(titleBottom));
        }
    }
    for (std::string& crossing : FrameCrossings(dialog)) out.push_back(std::move(crossing));
    return out;
}

// The first and last i below n where drawn(i) holds; false without two such.
template <class F>
bool DrawnSpan(int n, F drawn, int& first, int& last) {
    first = last = -1;
    for (int i = 0; i < n; ++i)
        if (drawn(i)) {
            if (first < 0) first = i;
            last = i;
        }
    // A single hit is not a span, as two opposite lines are needed: hits at 3 and 40 give true
    // with first 3 and last 40, a hit at 3 alone gives false.
    return first >= 0 && last > first;
}

// The inside of a group box's frame lines as drawn, in its parent's coordinates.
QRect FrameInside(QGroupBox* box) {
    // The image is filled with a marker colour and the box is rendered over it without its window
    // background, so a pixel that differs from the marker was drawn by the box. With the
    // background the whole area would count as drawn.
    const QRgb mark = qRgb(255, 0, 255);
    QImage image(box->size(), QImage::Format_RGB32);
    image.fill(mark);
    box->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // A column near the right end crosses the top and bottom lines, a row between them the side lines.
    int top, bottom, left, right;
    const int probeX = image.width() - 8;
    // A box narrower than 8 pixels has no such column. Here, and when no two lines are found, the
    // result is an empty rectangle, which makes FrameCrossings pass the box over.
    if (probeX < 0 || !DrawnSpan(image.height(), [&](int y) { return image.pixel(probeX, y) != mark; }, top, bottom))
        return {};
    const int probeY = (top + bottom) / 2;
    if (!DrawnSpan(image.width(), [&](int x) { return image.pixel(x, probeY) != mark; }, left, right)) return {};
    // One pixel in from the outermost drawn ones, both corners included. Lines at 0 and 199 across
    // and 6 and 93 down give 1, 7 to 198, 92, before the box's position is added.
    return QRect(QPoint(left + 1, top + 1), QPoint(right - 1, bottom - 1)).translated(box->pos());
}

// Controls that meet a group box's frame lie inside it, clear of its lines.
std::vector<std::string> FrameCrossings(QWidget* dialog) {
    std::vector<std::string> out;
    const QList<QWidget*> controls = dialog->findChildren<QWidget*>();
    for (QWidget* g : controls) {
        auto* box = qobject_cast<QGroupBox*>(g);
        // Unlike the title check in Misfits, this one takes boxes without a title as well, since
        // they have a frame too.
        if (!box || !box->isVisibleTo(dialog)) continue;
        const QRect inside = FrameInside(box);
        if (inside.isEmpty()) continue;
        for (QWidget* s : controls) {
            if (s == g || s->isWindow() || !s->isVisibleTo(dialog) || s->parentWidget() != box->parentWidget() ||
                qobject_cast<QGroupBox*>(s))
                continue;
            const QRect r = s->geometry();
            // A control wholly outside the box or wholly inside its lines is fine. What remains
            // overlaps the box and touches or crosses a line.
            if (!r.intersects(box->geometry()) || inside.contains(r)) continue;
            out.push_back(QString("%1 (%2, %3, %4 x %5) crosses the frame of %6 (inside %7, %8 to %9, %10)")
                              .arg(Name(s, ""))
                              .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                              .arg(Name(box, box->title()))
                              .arg(inside.left()).arg(inside.top()).arg(inside.right()).arg(inside.bottom())
                              .toStdString());
        }
    }
    return out;
}

// Runs a modal dialog through ExecDialog and measures it as the user would see it.
std::vector<std::string> MeasureModal(QDialog& d) {
    std::vector<std::string> found;
    // The controls are measured inside the callback, while ExecDialog is running the dialog; the
    // Rejected then ends it. The list is copied out by reference, so it outlives the dialog's
    // controls.
    ScopedDialogDriver driver([&found](QDialog& shown) {
        found = Misfits(&shown);
        return int(QDialog::Rejected);
    });
    ExecDialog(d);
    return found;
}

TEST(DialogTexts, EveryDialogFitsItsTexts) {
    InstallPlayerServices();
    TActionStruct search;
    search.SearchOptions = 16;  // the "Anzeigen" button shows
    std::string group = "QMV Demo", target = "C:\\Ziel", input = "x", icon = "x.ico";
    int16_t create = 1;
    int iconNumber = 0;
    TBackground background;
    TBasePrintOutInfo print;
    TDiaOption dia;
    // The cases capture the locals above by reference and build their dialog when measure is
    // called, so those locals must stay in scope until the loop has ended.
    struct Case {
        const char* name;
        std::function<std::vector<std::string>()> measure;
    } cases[] = {
        {"search", [&] {
             auto* d = new TSearchDialog(nullptr, search, nullptr);
             d->SetupWindow();
             // Misfits returns plain strings, so the list stays valid after the dialog is deleted.
             auto found = Misfits(d);
             delete d;
             return found;
         }},
        {"keywords", [&] {
             TSearchListDialog d(nullptr, search, nullptr);
             d.SetupWindow();
             return Misfits(&d);
         }},
        {"keywords, two levels", [&] {
             TSearchListDialog2 d(nullptr, search, nullptr);
             d.SetupWindow();
             return Misfits(&d);
         }},
        {"program group", [&] {
             TProgrammGruppenOptionDialog d(nullptr, &group, &create);
             return MeasureModal(d);
         }},
        {"target folder", [&] {
             TZielverzeichnisOptionDialog d(nullptr, &target);
             return MeasureModal(d);
         }},
        {"page setup", [&] {
             TBasePrintInfoDialog d(nullptr, print, nullptr, nullptr);
             return MeasureModal(d);
         }},
        {"copy folder", [&] {
             TCopyFolderDialog d(nullptr, "Datei kopieren", "Geben Sie ein Zielverzeichnis ein:", target, "", "");
             return MeasureModal(d);
         }},
        {"slide show", [&] {
             TDiaConfigDialog d(nullptr, dia);
             return MeasureModal(d);
         }},
        {"slide input", [&] {
             TInputDialog d(nullptr, "Neue Diashow", "Name der Diashow:", input, 31);
             return MeasureModal(d);
         }},
        {"background", [&] {
             TBkGndDlg d(nullptr, background);
             return MeasureModal(d);
         }},
        {"icon", [&] {
             TChangeIconDialog d(nullptr, icon, iconNumber);
             return MeasureModal(d);
         }},
        {"copy progress", [&] {
             TCopyProgressWindow d(nullptr, "Datei kopieren");
             return Misfits(&d);
         }},
        {"progress", [&] {
             TProgressDialog d(nullptr, "Lade Datenbankinformation...");
             d.SetupWindow();
             return Misfits(&d);
         }},
        {"media file", [&] {
             TMMFileOpenDialog d(nullptr, 0xFF, "");
             return MeasureModal(d);
         }},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> found = c.measure();
        // ADD_FAILURE does not end the test, so one run lists the misfits of all the dialogs.
        for (const std::string& f : found) ADD_FAILURE() << c.name << ": " << f;
    }
}

}  // namespace

namespace {

// Where a modal dialog shows up, its centre against its owner's.
QPoint CentreOffset(QDialog& d, QWidget& owner) {
    // A start value far outside the tolerance: if the driver is never handed a dialog, the
    // caller's check fails and does not pass by chance.
    QPoint offset(9999, 9999);
    ScopedDialogDriver driver([&](QDialog& shown) {
        shown.show();
        QCoreApplication::processEvents();
        // Both rectangles include the window frame, so a title bar on either window is part of
        // what is centred. The events have to run first, so that the position is the one really
        // shown.
        offset = shown.frameGeometry().center() - owner.frameGeometry().center();
        shown.hide();
        return int(QDialog::Rejected);
    });
    ExecDialog(d);
    return offset;
}

TEST(DialogTexts, DialogsOpenCentredOverTheirOwner) {
    InstallPlayerServices();
    QWidget owner;
    owner.setGeometry(300, 200, 400, 300);
    owner.show();
    std::string group = "QMV Demo", target = "C:\\Ziel";
    int16_t create = 1;
    struct Case {
        const char* name;
        std::function<QPoint()> offset;
    } cases[] = {
        {"program group", [&] {
             TProgrammGruppenOptionDialog d(&owner, &group, &create);
             return CentreOffset(d, owner);
         }},
        {"target folder", [&] {
             TZielverzeichnisOptionDialog d(&owner, &target);
             return CentreOffset(d, owner);
         }},
        {"copy folder", [&] {
             TCopyFolderDialog d(&owner, "Datei kopieren", "Geben Sie ein Zielverzeichnis ein:", target, "", "");
             return CentreOffset(d, owner);
         }},
    };
    for (const Case& c : cases) {
        const QPoint off = c.offset();
        // Centres are whole pixels, so an odd size over an even one cannot match exactly; one
        // pixel either way is allowed for that rounding.
        EXPECT_LE(std::abs(off.x()), 1) << c.name;
        EXPECT_LE(std::abs(off.y()), 1) << c.name;
    }
}

// A template's position stands: the page setup's client area 30,42 dialog
// units (45,68 pixels) from its owner's client area, pulled back onto the 800 x 600 screen.
TEST(DialogTexts, DialogsOpenAtTheirTemplatesPlace) {
    InstallPlayerServices();
    // The simulated screen has to be in place before the dialogs open and stays until the test
    // ends, as the second case depends on its height of 600.
    const plat::ScopedScreen screen(800, 600);
    TBasePrintOutInfo print;
    // The first case adds the offset: 100 + 45 and 50 + 68 give 145, 118. In the second, 200 + 68
    // puts the top at 268; 271 units are about 440 pixels, which would end near 708, so the top
    // moves up until the bottom meets 600. Across, 300 + 45 stays as it is.
    struct Case {
        const char* name;
        QPoint owner;
        QPoint want;
    } cases[] = {
        {"room below", {100, 50}, {145, 118}},
        {"pulled up onto the screen", {300, 200}, {345, 600 - DluY(271)}},
    };
    for (const Case& c : cases) {
        QWidget owner;
        owner.setGeometry(QRect(c.owner, QSize(400, 300)));
        owner.show();
        TBasePrintInfoDialog d(&owner, print, nullptr, nullptr);
        QPoint at(-1, -1);
        ScopedDialogDriver driver([&](QDialog& shown) {
            shown.show();
            QCoreApplication::processEvents();
            // The client area's corner, without the frame, because the template's offset runs from
            // client area to client area. The owner is placed by setGeometry, which sets its
            // client area too.
            at = shown.geometry().topLeft();
            shown.hide();
            return int(QDialog::Rejected);
        });
        ExecDialog(d);
        EXPECT_EQ(at, c.want) << c.name;
    }
}

}  // namespace
