#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "sys/MessageBox.h"

using namespace plat;

TEST(MessageBoxFlags, ButtonsAndDefaults) {
    struct Case { uint32_t flags; std::vector<int> buttons; int def; };
    const Case cases[] = {
        {MB_OK, {IDOK}, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
        {MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY},
        {MB_YESNO | MB_DEFBUTTON4, {IDYES, IDNO}, IDYES},  // beyond the buttons: the first
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageBoxButtons(c.flags), c.buttons) << c.flags;
        EXPECT_EQ(MessageBoxDefault(c.flags), c.def) << c.flags;
    }
}

TEST(MessageBoxResponder, RecordsAndAnswers) {
    QWidget owner;
    MessageBoxResponder responder;
    responder.Answer({IDNO});
    EXPECT_EQ(MessageBox(&owner, "Datei l\xF6schen?", "Frage", MB_YESNO | MB_ICONQUESTION), IDNO);
    // No queued answer left: the default button.
    EXPECT_EQ(MessageBox(nullptr, "Fertig", "Info", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    ASSERT_EQ(responder.Calls().size(), 2u);
    const auto& first = responder.Calls()[0];
    EXPECT_EQ(first.text, "Datei l\xF6schen?");
    EXPECT_EQ(first.caption, "Frage");
    EXPECT_EQ(first.flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(first.owner, &owner);
    EXPECT_EQ(responder.Calls()[1].owner, nullptr);
}

TEST(MessageBoxResponder, AnswerFunctionAndNesting) {
    MessageBoxResponder outer([](const MessageBoxCall& c) { return c.caption == "R" ? IDRETRY : IDOK; });
    {
        MessageBoxResponder inner;
        inner.Answer({IDIGNORE});
        EXPECT_EQ(MessageBox(nullptr, "x", "R", MB_ABORTRETRYIGNORE), IDIGNORE);
        EXPECT_EQ(inner.Calls().size(), 1u);
    }
    EXPECT_EQ(MessageBox(nullptr, "x", "R", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(outer.Calls().size(), 1u);
}

namespace {
// Presses a key in the next modal box and reports what it showed.
void PressInNextBox(int key, QString* title, QString* text) {
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            PressInNextBox(key, title, text);
            return;
        }
        *title = box->windowTitle();
        *text = box->text();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    });
}
}  // namespace

TEST(MessageBoxReal, EnterTakesTheDefaultAndEscapeOnlyACancelOrOkAnswer) {
    RealMessageBoxes real;
    QString title, text;
    PressInNextBox(Qt::Key_Return, &title, &text);
    EXPECT_EQ(MessageBox(nullptr, "Gr\xFC\xDF" "e", "\xC4nderung", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(title, QString::fromUtf8("Änderung"));
    EXPECT_EQ(text, QString::fromUtf8("Grüße"));

    // Escape answers Cancel, or OK in a box of OK alone; a box without either
    // is answered by its buttons only, so Escape leaves it open (Enter then
    // takes the default).
    struct Case { uint32_t flags; int answer; };
    const Case cases[] = {
        {MB_YESNOCANCEL, IDCANCEL}, {MB_OKCANCEL, IDCANCEL}, {MB_RETRYCANCEL, IDCANCEL}, {MB_OK, IDOK},
        {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_YESNO, IDYES}, {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
    };
    for (const Case& c : cases) {
        bool openAfter = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
            openAfter = box->isVisible() && QApplication::activeModalWidget() == box;
            if (openAfter) {
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(box, &enter);
            }
        });
        EXPECT_EQ(MessageBox(nullptr, "a", "b", c.flags), c.answer) << c.flags;
        EXPECT_EQ(openAfter, c.answer != IDCANCEL && c.flags != MB_OK) << c.flags;
    }
}

// Ctrl+C copies the box as Windows does: caption, text and buttons between rules.
TEST(MessageBoxReal, CtrlCCopiesTheBox) {
    RealMessageBoxes real;
    QGuiApplication::clipboard()->clear();
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
        QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(focus, &copy);
        box->reject();
    });
    MessageBox(nullptr, "/home/z\xFC/qw.g31 kann nicht geschrieben werden.", "Quaderwerfer", MB_OK | MB_ICONERROR);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("---------------------------\nQuaderwerfer\n"
                                                                      "---------------------------\n/home/zü/qw.g31 "
                                                                      "kann nicht geschrieben werden.\n"
                                                                      "---------------------------\nOK\n"
                                                                      "---------------------------\n"));
}

// A box is wide enough for its caption in the bold title font and the title
// bar's icon and close box (40 px at least); a box whose text is wider keeps
// its width.
TEST(MessageBoxReal, WideEnoughForItsCaption) {
    RealMessageBoxes real;
    const std::string caption = "Die Datei konnte nicht gelesen werden - Lesefehler";
    const std::string wide(90, 'm');
    auto widthOf = [](const std::string& text, const std::string& title) {
        int width = 0;
        std::function<void()> look = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return QTimer::singleShot(0, look);
            width = box->width();
            box->reject();
        };
        QTimer::singleShot(0, look);
        MessageBox(nullptr, text, title, MB_OK);
        return width;
    };
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    EXPECT_GE(widthOf("Fehler", caption), QFontMetrics(font).horizontalAdvance(QString::fromStdString(caption)) + 40);
    EXPECT_EQ(widthOf(wide, caption), widthOf(wide, "Fehler"));
}

// A box of a child window belongs to the child's top-level window; deleting
// the child or even that window while the box is open harms nothing.
TEST(MessageBoxReal, OwnersThatGoWhileTheBoxIsOpen) {
    RealMessageBoxes real;
    auto* top = new QWidget;
    auto* child = new QWidget(top);
    QWidget* parent = nullptr;
    int openInside = 0;
    QTimer::singleShot(50, [&] {
        QWidget* box = QApplication::activeModalWidget();
        parent = box ? box->parentWidget() : nullptr;
        openInside = OpenMessageBoxCount();
        delete child;
        QTimer::singleShot(50, [&] { delete top; });
    });
    EXPECT_EQ(MessageBox(child, "Text", "Titel", MB_OKCANCEL), IDCANCEL) << "a box that goes answers as if closed";
    EXPECT_EQ(parent, top);
    EXPECT_EQ(openInside, 1);
    EXPECT_EQ(OpenMessageBoxCount(), 0);
}

TEST(MessageBoxTexts, ButtonsTakeTheProgramsLanguage) {
    struct Case { int id; const char* set; const char* shown; };
    const Case cases[] = {
        {IDYES, "&Yes", "&Yes"},
        {IDNO, "&No", "&No"},
        {IDCANCEL, "", "Abbrechen"},  // empty: the built-in label
    };
    for (const auto& c : cases) SetMessageBoxButtonText(c.id, c.set);
    {
        MessageBoxResponder r;
        MessageBox(nullptr, "?", "t", MB_YESNOCANCEL);
        ASSERT_EQ(r.Calls().size(), 1u);
        ASSERT_EQ(r.Calls()[0].buttons.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(r.Calls()[0].buttons[i], cases[i].shown) << i;
    }
    // The real box shows them too.
    RealMessageBoxes real;
    QStringList shown;
    std::function<void()> look = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return QTimer::singleShot(0, look);
        for (QAbstractButton* b : box->buttons()) shown << b->text();
        box->reject();
    };
    QTimer::singleShot(0, look);
    MessageBox(nullptr, "?", "t", MB_YESNO);
    EXPECT_TRUE(shown.contains("&Yes")) << shown.join(",").toStdString();
    EXPECT_TRUE(shown.contains("&No")) << shown.join(",").toStdString();
    ResetMessageBoxButtonTexts();
    EXPECT_EQ(MessageBoxButtonText(IDYES), "&Ja");
}

namespace {
// Runs in the test main's responder; a box here is one no test expects.
void UnexpectedBox() { MessageBox(nullptr, "Unerwartet", "Titel", MB_OKCANCEL); }
}  // namespace

// A box no test asked for fails the test at once instead of waiting for a click;
// a responder of the test answers its own boxes again.
TEST(MessageBoxInTests, AnUnexpectedBoxFailsAtOnce) {
    EXPECT_NONFATAL_FAILURE(UnexpectedBox(), "unexpected message box \"Titel\": Unerwartet");
    {
        RealMessageBoxes real;
        MessageBoxResponder expected;
        EXPECT_EQ(MessageBox(nullptr, "x", "y", MB_OKCANCEL), IDOK);
        EXPECT_EQ(expected.Calls().size(), 1u);
    }
    EXPECT_NONFATAL_FAILURE(UnexpectedBox(), "Unerwartet");
}
