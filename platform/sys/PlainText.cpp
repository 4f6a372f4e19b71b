/*
 * An event filter over the application gives texts their plain form just before they show: labels
 * as they are polished, tooltips as they are asked for.
 */
#include "sys/PlainText.h"

#include "sys/AppFilter.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

namespace plat {

namespace {
class PlainTexts : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Polish) {
            // Only the automatic format is replaced, so a label already set to Qt::RichText keeps
            // its markup.
            if (auto* label = qobject_cast<QLabel*>(o); label && label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
            return false;
        }
        if (e->type() != QEvent::ToolTip) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->toolTip().isEmpty() || !Qt::mightBeRichText(w->toolTip())) return false;
        // The tooltip takes no format: the text goes escaped, one paragraph kept on its lines.
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(),
                           Qt::convertFromPlainText(w->toolTip(), Qt::WhiteSpacePre), w, QRect(),
                           w->toolTipDuration());
        // The event ends here; passed on, the widget would show its tooltip again, rendered as
        // markup.
        return true;
    }
};
}  // namespace

void ShowTextsAsTheyStand() { detail::InstallApplicationFilterOnce<PlainTexts>(); }

}  // namespace plat
