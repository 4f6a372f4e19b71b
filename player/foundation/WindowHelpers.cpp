/*
 * Connects 1252 strings with Qt widgets: texts are converted on the way in and out, widths are
 * measured in the widget's own font, and dialog items are looked up by object name. Centring works
 * in screen coordinates and is converted back for child widgets. RecentFileMenu reads its list
 * from an ini section, then either writes it back with a new file in front or inserts it into a
 * menu.
 */
#include "foundation/WindowHelpers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "foundation/Paths.h"
#include "store/Profile.h"
#include "sys/Screen.h"
#include "text/CaseMap.h"
#include "text/QtText.h"

using plat::FromCp1252;
using plat::ToCp1252;

void SetWindowTextString(const std::string& text, QWidget* window) {
    if (!window) return;
    const QString t = FromCp1252(text);
    // The first matching class decides where the text lives, and the title serves for other
    // widgets. GetWindowTextString tests the same classes in the same order, so a new control type
    // belongs in both chains.
    if (auto* e = qobject_cast<QLineEdit*>(window)) e->setText(t);
    else if (auto* l = qobject_cast<QLabel*>(window)) l->setText(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(window)) b->setText(t);
    else if (auto* c = qobject_cast<QComboBox*>(window)) c->setCurrentText(t);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(window)) p->setPlainText(t);
    else if (auto* x = qobject_cast<QTextEdit*>(window)) x->setPlainText(t);
    else window->setWindowTitle(t);
}

void GetWindowTextString(std::string& out, QWidget* window) {
    if (!window) {
        out.clear();
        return;
    }
    QString t;
    if (auto* e = qobject_cast<QLineEdit*>(window)) t = e->text();
    else if (auto* l = qobject_cast<QLabel*>(window)) t = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(window)) t = b->text();
    else if (auto* c = qobject_cast<QComboBox*>(window)) t = c->currentText();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(window)) t = p->toPlainText();
    else if (auto* x = qobject_cast<QTextEdit*>(window)) t = x->toPlainText();
    else t = window->windowTitle();
    out = ToCp1252(t);
}

void SetComboBoxText(const std::string& text, QComboBox* box) {
    if (!box) return;
    // In a box that is not editable, Qt only selects a matching entry; a text without a match
    // leaves the choice as it was.
    if (text.empty())
        box->setCurrentText(QString());
    else
        box->setCurrentText(FromCp1252(text));
}

bool GetSelectedString(QListWidget* box, std::string& out) {
    if (!box) return false;
    const auto selected = box->selectedItems();
    if (selected.isEmpty()) return false;
    // Only the first selected item counts, cut to 255 bytes after conversion. Without a selection
    // out keeps its old value.
    out = ToCp1252(selected.first()->text()).substr(0, 255);
    return true;
}

void AddStringWithData(QComboBox* box, int, const std::string& text, intptr_t data) {
    if (!box) return;
    // Stored as a 64-bit integer, the type GetItemData asks for, so a pointer-sized value comes
    // back whole.
    box->addItem(FromCp1252(text), QVariant::fromValue<qlonglong>(data));
}

void AddStringWithData(QListWidget* box, int, const std::string& text, intptr_t data) {
    if (!box) return;
    // Giving the box as parent appends the item and makes the box its owner.
    auto* item = new QListWidgetItem(FromCp1252(text), box);
    item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
}

intptr_t GetItemData(QComboBox* box, int index) {
    // A bad index gives 0, which is also the answer for an item without data.
    if (!box || index < 0 || index >= box->count()) return 0;
    return intptr_t(box->itemData(index).toLongLong());
}

intptr_t GetItemData(QListWidget* box, int index) {
    if (!box || index < 0 || index >= box->count()) return 0;
    return intptr_t(box->item(index)->data(Qt::UserRole).toLongLong());
}

int32_t GetTextWidth(QWidget* window, const std::string& text) {
    if (!window) return 0;
    return QFontMetrics(window->font()).horizontalAdvance(FromCp1252(text));
}

const char* ShortenTextToFit(QWidget* window, const std::string& text) {
    // Static, so the returned pointer outlives the call; each shortened or whole result overwrites
    // the one before.
    static std::string result;
    if (!window || text.empty()) return nullptr;
    const QFontMetrics fm(window->font());
    int available = window->contentsRect().width();
    const QString whole = FromCp1252(text);
    if (fm.horizontalAdvance(whole) <= available) {
        result = text;
        return result.c_str();
    }
    available -= fm.horizontalAdvance(QStringLiteral("..."));
    std::string tail = text;
    // Drops one byte more from the front each time, so the first candidate that fits is the
    // longest. At 10 pixels a character with 55 pixels left after the dots, the last five
    // characters remain.
    for (size_t count = text.size(); count >= 1; --count) {
        const std::string candidate = text.substr(text.size() - count);
        if (fm.horizontalAdvance(FromCp1252(candidate)) <= available) {
            tail = candidate;
            break;
        }
    }
    result = "..." + tail;
    return result.c_str();
}

QWidget* FindDlgItem(QWidget* dialog, int id) {
    if (!dialog) return nullptr;
    // The name is the id in decimal, so item 101 is the child named "101". The search also goes
    // into nested children.
    return dialog->findChild<QWidget*>(QString::number(id));
}

bool GetDlgItemRect(QWidget* dialog, int id, plat::TRect& out, bool destroy) {
    QWidget* item = FindDlgItem(dialog, id);
    if (!item) return false;
    // Mapped to the dialog because an item's own position counts from its direct parent, which may
    // be a nested widget.
    const QPoint topLeft = item->mapTo(dialog, QPoint(0, 0));
    // Right and bottom lie one past the item: a 100 x 30 item at (10, 20) gives 10, 20, 110, 50.
    out = {topLeft.x(), topLeft.y(), topLeft.x() + item->width(), topLeft.y() + item->height()};
    // Deletion waits for the event loop. Until then the item is hidden and nameless, so a
    // replacement with the same id is the one FindDlgItem finds.
    if (destroy) {
        item->hide();
        item->setObjectName(QString());
        item->deleteLater();
    }
    return true;
}

bool GetStaticItemRect(QWidget* dialog, int id, plat::TRect& out) {
    // The cast also gives null for a missing item, so anything but a label is neither measured nor
    // removed.
    if (!qobject_cast<QLabel*>(FindDlgItem(dialog, id))) return false;
    return GetDlgItemRect(dialog, id, out, true);
}

namespace {
// A top-level window counts with its frame; a child has none, so its corner is mapped to the
// screen.
QRect ScreenRect(QWidget* w) {
    if (w->isWindow()) return w->frameGeometry();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}
}  // namespace

void CenterWindow(QWidget* window, QWidget* reference) {
    if (!window) return;
    const QRect r = ScreenRect(window);
    int x, y;
    if (reference) {
        const QRect ref = ScreenRect(reference);
        // A window 200 wide over a reference 600 wide at left 100 gets 200 + 100 = 300. A window
        // wider than its reference gets a negative offset and overhangs both sides equally.
        x = (ref.width() - r.width()) / 2 + ref.left();
        y = (ref.height() - r.height()) / 2 + ref.top();
    } else {
        const plat::ScreenMetrics m = plat::GetScreenMetrics();
        x = (m.width - r.width()) / 2;
        y = (m.height - r.height()) / 2;
    }
    QPoint target(x, y);
    // move expects parent coordinates for a child, while the target was worked out on the screen.
    if (!window->isWindow() && window->parentWidget()) target = window->parentWidget()->mapFromGlobal(target);
    window->move(target);
}

void CentreOnScreenWithFrame(QWidget* window) {
    if (!window || !window->isWindow()) return;
    // Waits for the frame by polling: a Show event starts the timer, and Look checks every 100 ms
    // whether the margins have come. The object is a child of the window, so it lives and ends
    // with it.
    struct Watch : QObject {
        QWidget* window;
        QTimer tick;
        int looks = 0;
        explicit Watch(QWidget* w) : QObject(w), window(w) {
            tick.setInterval(100);
            connect(&tick, &QTimer::timeout, this, [this] { Look(); });
            w->installEventFilter(this);
        }
        bool eventFilter(QObject*, QEvent* e) override {
            // Counting starts afresh with each show, so a window shown again gets the full wait.
            if (e->type() == QEvent::Show) looks = 0, tick.start();
            // False passes the event on; the window still has to handle its own Show.
            return false;
        }
        void Look() {
            const bool framed = window->windowHandle() && !window->windowHandle()->frameMargins().isNull();
            // About five seconds for the frame to come.
            if (!window->isVisible() || framed || ++looks >= 50) tick.stop();
            // The look that finds the frame has just stopped the timer, so this move happens once
            // per show, now with the margins included in the window's size.
            if (framed) CenterWindow(window, nullptr);
        }
    };
    new Watch(window);
}

bool IsShiftKeyDown() {
    // The cast fails without an application object and for one without a user interface, where
    // there is no keyboard state to ask for.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    // Asks for the state at this moment, not the one recorded with the last delivered event.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool IsControlKeyDown() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

namespace {
// Walks all menus with a stack of its own, submenus included, and sets owner only on a hit. An
// action that opens a submenu is never a match itself. The data must be valid because an empty
// value converts to 0 and would pass for command 0.
QAction* FindCommand(QMenuBar* bar, int id, QMenu** owner) {
    std::vector<QMenu*> menus;
    for (QAction* a : bar->actions())
        if (a->menu()) menus.push_back(a->menu());
    while (!menus.empty()) {
        QMenu* m = menus.back();
        menus.pop_back();
        for (QAction* a : m->actions()) {
            if (a->menu()) menus.push_back(a->menu());
            else if (a->data().isValid() && a->data().toInt() == id) {
                *owner = m;
                return a;
            }
        }
    }
    return nullptr;
}
}  // namespace

void RecentFileMenu(QWidget* window, int firstId, int anchorId, const char* iniFile, const char* section,
                    const char* newFile) {
    if (!window || !iniFile || !section || !QCoreApplication::instance()) return;
    auto* main = qobject_cast<QMainWindow*>(window->window());
    if (!main) return;
    std::vector<std::string> files;
    for (int i = 0; i < 10; ++i) {
        const std::string key = "FILE" + std::to_string(i);
        std::string value = plat::GetPrivateProfileString(section, key, "", iniFile).substr(0, 259);
        // Empty slots and files that no longer exist drop out here. Lower case makes the
        // comparison with a new file independent of spelling.
        if (!value.empty() && FileExists(value)) files.push_back(plat::ToLower1252(value));
    }
    if (newFile) {
        const std::string lowered = plat::ToLower1252(std::string(newFile));
        files.erase(std::remove(files.begin(), files.end(), lowered), files.end());
        // Makes room when ten other files are listed; if the new file was among them, the removal
        // above has already done so.
        if (files.size() >= 10) files.pop_back();
        files.insert(files.begin(), lowered);
        for (int i = 0; i < 10; ++i) {
            const std::string key = "FILE" + std::to_string(i);
            // Each slot is blanked first, so a shorter list leaves no old names behind: with three
            // files, FILE3 to FILE9 end empty.
            plat::WritePrivateProfileString(section, key, "", iniFile);
            if (size_t(i) < files.size()) plat::WritePrivateProfileString(section, key, files[size_t(i)], iniFile);
        }
    } else {
        QMenu* menu = nullptr;
        QAction* anchor = FindCommand(main->menuBar(), anchorId, &menu);
        if (!anchor) return;
        menu->insertSeparator(anchor);
        // Every entry goes directly before the anchor, which keeps the files in list order below
        // the separator. With firstId 500 the third file carries command id 502.
        for (size_t i = 0; i < files.size(); ++i) {
            const QString label = QStringLiteral("&%1 ").arg(i + 1) + FromCp1252(files[i]);
            auto* item = new QAction(label, menu);
            item->setData(firstId + int(i));
            menu->insertAction(anchor, item);
        }
    }
    main->menuBar()->update();
}
