#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QTextDocument>
#include <QWidget>

#include "sys/PlainText.h"

namespace plat {
namespace {

// Labels left at the automatic format show markup as it stands once polished;
// one that asks for rich text keeps it.
TEST(PlainText, LabelsShowMarkupAsItStandsUnlessMeantAsRichText) {
    ShowTextsAsTheyStand();
    struct Case {
        Qt::TextFormat asked;
        Qt::TextFormat shown;
    };
    for (const Case c : {Case{Qt::AutoText, Qt::PlainText}, Case{Qt::RichText, Qt::RichText},
                         Case{Qt::PlainText, Qt::PlainText}}) {
        QWidget window;
        auto* label = new QLabel(&window);
        label->setTextFormat(c.asked);
        label->setText("<font color=red>Rot</font>");
        window.show();
        EXPECT_EQ(label->textFormat(), c.shown) << int(c.asked);
    }
}

// A tooltip that looks like markup shows its text as it stands: the text
// shown reads as the tooltip, its tags as letters (an <img> loads nothing).
TEST(PlainText, TooltipsShowMarkupAsItStands) {
    ShowTextsAsTheyStand();
    QWidget window;
    window.show();
    for (const QString tip : {"<img src=/etc/passwd>", "a<br>b", "<b>Fett</b> und  mehr", "Zeit"}) {
        window.setToolTip(tip);
        QHelpEvent e(QEvent::ToolTip, QPoint(1, 1), window.mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(&window, &e);
        ASSERT_TRUE(QToolTip::isVisible());
        QTextDocument shown;
        if (Qt::mightBeRichText(QToolTip::text()))
            shown.setHtml(QToolTip::text());
        else
            shown.setPlainText(QToolTip::text());
        EXPECT_EQ(shown.toPlainText().replace(QChar::Nbsp, ' '), tip) << QToolTip::text().toStdString();
    }
    QToolTip::hideText();
}

}  // namespace
}  // namespace plat
