#include "controls/DialogSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "controls/ListBox.h"
#include "gdi/Gdi.h"
#include "sys/EventLoop.h"
#include "sys/Screen.h"
#include "sys/StringTable.h"
#include "sys/WindowOwner.h"
#include "text/QtText.h"

namespace {
ScopedDialogDriver* g_driver = nullptr;

class TDialogMnemonicKeys : public QObject {
protected:
    bool eventFilter(QObject* target, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (!IsMnemonicKey(k)) return false;
        auto* w = qobject_cast<QWidget*>(target);
        if (!w || !qobject_cast<QDialog*>(w->window())) return false;
        QKeyEvent plain(k->type(), k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                        k->nativeModifiers(), QString(), k->isAutoRepeat(), k->count(), k->device());
        QCoreApplication::sendEvent(target, &plain);
        // The plain key has gone its own way up the parents.
        e->accept();
        return true;
    }
};

// 20 x 20 folder with an arrow, in the 16-colour palette; white is the background.
QImage FolderBitmap() {
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));
    QPainter p(&img);
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(255, 255, 0));
    p.drawRect(2, 6, 15, 10);
    p.setBrush(QColor(128, 128, 0));
    p.drawRect(2, 4, 6, 2);
    p.setPen(QColor(0, 0, 128));
    p.drawLine(8, 11, 14, 11);
    p.drawLine(12, 9, 14, 11);
    p.drawLine(12, 13, 14, 11);
    return img;
}
}  // namespace

ScopedDialogDriver::ScopedDialogDriver(TDialogDriver driver) : driver_(std::move(driver)), previous_(g_driver) {
    g_driver = this;
}
ScopedDialogDriver::~ScopedDialogDriver() { g_driver = previous_; }

int ScopedDialogDriver::Run(QDialog& d) {
    ++runs_;
    return driver_ ? driver_(d) : QDialog::Rejected;
}

namespace {

// Where a group box draws its title, in the box's coordinates, when the box is `width` wide.
QRect GroupTitleRect(const QGroupBox* g, int width) {
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    opt.rect = QRect(0, 0, width, g->height());
    return g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
}

// The width a control needs to show its text on one line; 0 for controls whose
// text is not ours to fit.
int TextWidthNeeded(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull()) return 0;
        l->ensurePolished();  // the text format it will show with
        return l->sizeHint().width();
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) return w->sizeHint().width();
    // A drop-down list shows its widest entry whole.
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->isEditable() || c->count() == 0 ? 0 : c->sizeHint().width();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) {
        if (g->title().isEmpty()) return 0;
        const QRect label = GroupTitleRect(g, 10000);
        return label.right() + 1 + label.left();
    }
    return 0;
}

// The x where the free space right of w ends: the next sibling whose rows
// overlap w's, else the parent's edge (parentEdge tells which).
int RightLimit(const QWidget* w, bool& parentEdge) {
    const QWidget* parent = w->parentWidget();
    const QRect r = w->geometry();
    int limit = parent->contentsRect().right() + 1;
    parentEdge = true;
    for (const QObject* o : parent->children()) {
        const auto* s = qobject_cast<const QWidget*>(o);
        if (!s || s == w || s->isWindow() || s->isHidden()) continue;
        const QRect g = s->geometry();
        if (qobject_cast<const QGroupBox*>(s) && g.contains(r)) continue;  // the frame around w
        if (g.left() < r.left() + 1 || g.bottom() < r.top() || g.top() > r.bottom()) continue;
        if (g.left() - 2 < limit) {
            limit = g.left() - 2;
            parentEdge = false;
        }
    }
    return limit;
}

// The x where the free space left of w begins: right of the nearest sibling on
// w's line, else a margin inside the parent.
int LeftLimit(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    const QRect r = w->geometry();
    int limit = parent->contentsRect().left() + 4;
    for (const QObject* o : parent->children()) {
        const auto* s = qobject_cast<const QWidget*>(o);
        if (!s || s == w || s->isWindow() || s->isHidden()) continue;
        const QRect g = s->geometry();
        if (qobject_cast<const QGroupBox*>(s) && g.contains(r)) {
            limit = std::max(limit, g.left() + 4);
            continue;
        }
        if (g.right() >= r.left() || g.bottom() < r.top() || g.top() > r.bottom()) continue;
        limit = std::max(limit, g.right() + 3);
    }
    return limit;
}

// The row of a group box's top frame line as its style draws it (box
// coordinates); -1 when none is found.
int FrameTopLine(QGroupBox* g) {
    if (g->width() < 16 || g->height() < 2) return -1;
    QImage image(g->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    g->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // Near the right end, clear of the title and of rounded corners.
    const int x = image.width() - 8;
    for (int y = 0; y < image.height(); ++y)
        if (qAlpha(image.pixel(x, y)) != 0) return y;
    return -1;
}

// The lowest y of a group box's title and top frame line, for the group box
// whose frame holds w; -1 for none. tops caches each box's own lowest row.
int GroupTopAbove(const QWidget* w, std::map<QGroupBox*, int>& tops) {
    int bottom = -1;
    for (QObject* o : w->parentWidget()->children()) {
        auto* g = qobject_cast<QGroupBox*>(o);
        if (!g || g == w || g->isHidden() || g->title().isEmpty() || !g->geometry().contains(w->geometry())) continue;
        auto it = tops.find(g);
        if (it == tops.end())
            it = tops.emplace(g, std::max(GroupTitleRect(g, g->width()).bottom(), FrameTopLine(g))).first;
        bottom = std::max(bottom, g->y() + it->second);
    }
    return bottom;
}

}  // namespace

void InstallDialogMnemonicKeys() {
    // Owned by the application, so a later application gets its own.
    static QPointer<TDialogMnemonicKeys> filter;
    if (filter || !qApp) return;
    filter = new TDialogMnemonicKeys;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

void PlaceAtTemplatePosition(QWidget* dialog, int x, int y) {
    QPoint at(DluX(x), DluY(y));
    if (QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr) {
        int menu = 0;
        if (const QLayout* l = owner->layout(); l && l->menuBar() && l->menuBar()->isVisible())
            menu = l->menuBar()->height();
        at += owner->mapToGlobal(QPoint(0, menu));
    }
    const plat::ScreenMetrics screen = plat::GetScreenMetrics();
    at.setX(std::max(0, std::min(at.x(), screen.width - dialog->width())));
    at.setY(std::max(0, std::min(at.y(), screen.height - dialog->height())));
    // Its client area there, as the dialog manager places it; a window manager's frame lies around it.
    dialog->setGeometry(QRect(at, dialog->size()));
}

void FitDialogTexts(QWidget* dialog) {
    if (!dialog) return;
    std::map<QGroupBox*, int> groupTops;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // Windows of their own, hidden controls and controls a layout places are left alone.
        if (w->isWindow() || w->isHidden() || w->parentWidget()->layout()) continue;
        // A group box's title and top line lie lower than the template was made for.
        const int top = GroupTopAbove(w, groupTops);
        if (top >= 0 && w->y() <= top) w->move(w->x(), top + 1);
        const int need = TextWidthNeeded(w);
        if (need <= w->width()) continue;
        const QRect before = w->geometry();
        bool parentEdge = false;
        const int limit = RightLimit(w, parentEdge);
        w->resize(std::max(w->width(), std::min(need, limit - w->x())), w->height());
        if (w->width() < need) {
            // Blocked on the right: move left into free space.
            const int left = std::max(LeftLimit(w), limit - need);
            if (left < w->x()) w->setGeometry(left, w->y(), std::min(need, limit - left), w->height());
        }
        // Only the dialog's own edge stands in the way: the control takes what it needs.
        if (w->width() < need && parentEdge && w->parentWidget() == dialog) w->resize(need, w->height());
        // Group boxes around the control and the dialog take in its new right edge.
        int right = w->geometry().right();
        for (QObject* o : w->parentWidget()->children()) {
            auto* g = qobject_cast<QGroupBox*>(o);
            if (!g || g == w || g->isHidden() || !g->geometry().contains(before)) continue;
            if (g->geometry().right() < right + 4) g->resize(right + 5 - g->x(), g->height());
            right = std::max(right, g->geometry().right());
        }
        if (w->parentWidget() != dialog || right + 4 < dialog->width()) continue;
        const int width = right + 5;
        if (dialog->minimumWidth() == dialog->maximumWidth()) dialog->setFixedWidth(width);
        else dialog->resize(width, dialog->height());
    }
}

int ExecDialog(QDialog& dialog) {
    FitDialogTexts(&dialog);
    // A dialog that names no owner belongs to the program's window in front,
    // so that a window manager keeps it above that window.
    if (!dialog.parentWidget())
        if (QWidget* owner = plat::DefaultOwner(); owner && owner != &dialog) {
            dialog.winId();
            if (QWindow* w = dialog.windowHandle()) w->setTransientParent(owner->window()->windowHandle());
        }
    // A page change meanwhile would delete the object the dialog works for.
    plat::ModalHold hold;
    if (g_driver) return g_driver->Run(dialog);
    return dialog.exec();
}

void RegisterControlStrings() {
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterFoundationStrings(); });
}

void RegisterControlBitmaps() {
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterBitmapResource(IDB_FOLDER_BROWSE, FolderBitmap); });
}

namespace {
std::string DialogName(const QWidget* dialog) {
    if (!dialog) return "(none)";
    if (!dialog->objectName().isEmpty()) return dialog->objectName().toStdString();
    return "\"" + dialog->windowTitle().toStdString() + "\"";
}
}  // namespace

void MissingControl(const QWidget* dialog, int id, const char* type) {
    std::fprintf(stderr, "dialog %s has no control %d (%s)\n", DialogName(dialog).c_str(), id, type);
    std::abort();
}

void MissingString(const QWidget* dialog, uint32_t id) {
    std::fprintf(stderr, "dialog %s has no string %u\n", DialogName(dialog).c_str(), id);
    std::abort();
}

std::string DialogString(const QWidget* dialog, uint32_t id) {
    if (!plat::HasResString(id)) MissingString(dialog, id);
    return plat::LoadResString(id);
}

QString DialogText(const QWidget* dialog, uint32_t id) { return plat::FromCp1252(DialogString(dialog, id)); }

QString ResText(uint32_t id) {
    RegisterControlStrings();
    return plat::FromCp1252(plat::LoadResString(id));
}
