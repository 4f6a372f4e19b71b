#include "sys/MenuBarKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>

namespace plat {

namespace {

// The bar's own style with keyboard navigation by Alt turned on, which the
// toolkit's bar keeps for the styles of Windows.
class AltNavigationStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// Watches the keys of the bar's window for F10 released alone. The press is
// left to the window, as Windows passes it on too.
class F10Watcher : public QObject {
public:
    explicit F10Watcher(QMenuBar* bar) : QObject(bar), bar_(bar) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F10) {
            pressed_ = !static_cast<QKeyEvent*>(e)->isAutoRepeat();
            return false;
        }
        if (e->type() != QEvent::KeyRelease) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // The Alt release made below, once the bar has taken it.
        if (faking_ && k->key() == Qt::Key_Alt) return true;
        if (k->key() != Qt::Key_F10 || k->isAutoRepeat() || !pressed_) return false;
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !bar_ || w->window() != bar_->window()) return false;
        // A release goes up from child to parent: act on it once.
        pressed_ = false;
        if (!bar_->isVisible() || !bar_->isEnabled() || QApplication::activePopupWidget()) return false;
        if (bar_->activeAction()) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(bar_, &esc);
        } else {
            Select();
        }
        return false;
    }

private:
    // The bar selects itself on Alt pressed and released alone: that pair, given to it.
    // The state given is the one before the key, as the server sends it.
    void Select() {
        QKeyEvent over(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(bar_->parentWidget(), &over);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
        faking_ = true;
        QCoreApplication::sendEvent(bar_, &up);
        faking_ = false;
    }

    QPointer<QMenuBar> bar_;
    bool pressed_ = false;
    bool faking_ = false;
};

}  // namespace

void GiveMenuBarWindowsKeys(QMenuBar* bar, bool takesF10) {
    if (!bar) return;
    if (!bar->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, bar)) {
        auto* style = new AltNavigationStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(bar);
        bar->setStyle(style);
    }
    if (!takesF10) new F10Watcher(bar);
}

}  // namespace plat
