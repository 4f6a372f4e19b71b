#include "sys/MessageBox.h"

#include "sys/EventLoop.h"
#include "sys/ProgramStart.h"
#include "sys/Trace.h"
#include "sys/WindowOwner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "text/QtText.h"

namespace plat {
namespace {
MessageBoxResponder* g_responder = nullptr;
int g_openBoxes = 0;

QMessageBox::StandardButton ButtonOf(int id) {
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

// The German labels the programs show on their buttons.
const char* LabelOf(int id) {
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Abbrechen";
    case IDABORT: return "&Abbrechen";
    case IDRETRY: return "&Wiederholen";
    case IDIGNORE: return "&Ignorieren";
    case IDYES: return "&Ja";
    case IDNO: return "&Nein";
    default: return "";
    }
}

std::string g_buttonTexts[IDNO + 1];

// The answer when the box is closed without a button (Esc or its frame).
int EscapeAnswer(uint32_t flags) {
    auto buttons = MessageBoxButtons(flags);
    if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end()) return IDCANCEL;
    if ((flags & MB_TYPEMASK) == MB_YESNO) return IDNO;
    if ((flags & MB_TYPEMASK) == MB_OK) return IDOK;
    return MessageBoxDefault(flags);
}
}  // namespace

std::vector<int> MessageBoxButtons(uint32_t flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int MessageBoxDefault(uint32_t flags) {
    auto buttons = MessageBoxButtons(flags);
    size_t index = (flags & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

void SetMessageBoxButtonText(int id, std::string_view text) {
    if (id >= IDOK && id <= IDNO) g_buttonTexts[id] = std::string(text);
}

std::string MessageBoxButtonText(int id) {
    if (id >= IDOK && id <= IDNO && !g_buttonTexts[id].empty()) return g_buttonTexts[id];
    return LabelOf(id);
}

void ResetMessageBoxButtonTexts() {
    for (std::string& t : g_buttonTexts) t.clear();
}

namespace {
// Ctrl+C in a box puts its caption, text and buttons on the clipboard, as
// Windows does; the key comes up from the focused button. A box without a
// Cancel button other than an OK box (Yes/No, Abort/Retry/Ignore) is
// answered by its buttons only: Escape and the window manager's close do
// nothing there.
class BoxInput : public QObject {
public:
    BoxInput(QMessageBox* box, bool buttonsOnly) : QObject(box), buttonsOnly_(buttonsOnly) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (!box) return false;
        if (buttonsOnly_ && e->type() == QEvent::Close && e->spontaneous()) {
            e->ignore();
            return true;
        }
        if (e->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (buttonsOnly_ && key->key() == Qt::Key_Escape) return true;
        if (!key->matches(QKeySequence::Copy)) return false;
        const QString rule = "---------------------------\n";
        QStringList buttons;
        for (QAbstractButton* b : box->buttons()) buttons << b->text().remove('&');
        QGuiApplication::clipboard()->setText(rule + box->windowTitle() + "\n" + rule + box->text() + "\n" + rule +
                                              buttons.join("   ") + "\n" + rule);
        return true;
    }

private:
    bool buttonsOnly_;
};

// The title bar's icon, buttons and edges beside the caption (a window
// manager may show a minimise and a maximise box as well).
constexpr int kTitleBarButtons = 96;

// A box at least as wide as its title bar needs for the caption (in the title
// font, bold as window managers draw it), up to the screen's width, as Windows
// widens a box for its caption. QMessageBox fixes its size when it shows and on
// each layout request; the caption's width follows that.
class CaptionBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* e) override {
        const bool done = QMessageBox::event(e);
        if (e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest) FitCaption(e->type() == QEvent::Show);
        return done;
    }

private:
    void FitCaption(bool showing) {
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        int want = QFontMetrics(font).horizontalAdvance(windowTitle()) + kTitleBarButtons;
        const QRect area = screen() ? screen()->availableGeometry() : QRect();
        if (area.isValid()) want = std::min(want, area.width());
        const int grow = want - width();
        if (grow <= 0) return;
        QLayout* box = layout();
        const int h = box && box->hasHeightForWidth() ? box->totalHeightForWidth(want) : height();
        setFixedSize(want, h);
        // Still centred where it was placed before it shows.
        if (showing) move(std::max(x() - grow / 2, area.isValid() ? area.left() : 0), y());
    }
};

bool AnsweredByButtonsOnly(uint32_t flags) {
    const uint32_t type = flags & MB_TYPEMASK;
    return type == MB_YESNO || type == MB_ABORTRETRYIGNORE;
}
}  // namespace

int MessageBox(QWidget* owner, std::string_view text, std::string_view caption, uint32_t flags) {
    if (g_responder) {
        MessageBoxCall call{std::string(text), std::string(caption), flags, owner, {}};
        for (int id : MessageBoxButtons(flags)) call.buttons.push_back(MessageBoxButtonText(id));
        return g_responder->Respond(call);
    }
    if (TraceOn()) {
        // one line: the text's line breaks as spaces
        std::string line = "box " + std::string(caption) + ": " + std::string(text);
        std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        Trace(line);
    }

    // No display left to show it: the text is a line, the box dismissed.
    if (DisplayLost()) {
        TellWithoutDisplay(text);
        return EscapeAnswer(flags);
    }

    // The box belongs to the owner's top-level window, never to a child a
    // page change could delete; should the window go anyway, so does the box.
    // A box without an owner belongs to the program's window in front, so
    // that a window manager keeps it above that window.
    if (!owner) owner = DefaultOwner();
    QPointer<QMessageBox> holder = new CaptionBox(owner ? owner->window() : nullptr);
    QMessageBox& box = *holder;
    box.setWindowTitle(WindowTitle(caption));
    box.setText(FromCp1252(text));
    box.setTextFormat(Qt::PlainText);
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    const int defId = MessageBoxDefault(flags);
    const int escId = EscapeAnswer(flags);
    for (int id : MessageBoxButtons(flags)) {
        QPushButton* b = box.addButton(ButtonOf(id));
        b->setText(FromCp1252(MessageBoxButtonText(id)));
        if (id == defId) box.setDefaultButton(b);
        if (id == escId) box.setEscapeButton(b);
    }
    // The frame of a Windows box: a title and a close box at most, never a
    // minimise or maximise box. Without any button hint Qt would leave the
    // window manager every function.
    const bool buttonsOnly = AnsweredByButtonsOnly(flags);
    Qt::WindowFlags frame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::MSWindowsFixedSizeDialogHint;
    if (!buttonsOnly) frame |= Qt::WindowCloseButtonHint;
    if (flags & (MB_SYSTEMMODAL | MB_TOPMOST)) frame |= Qt::WindowStaysOnTopHint;
    box.setWindowFlags(frame);
    box.installEventFilter(new BoxInput(&box, buttonsOnly));
    ++g_openBoxes;
    {
        ModalHold hold;
        box.exec();
    }
    --g_openBoxes;
    if (!holder) return escId;
    int answer = escId;
    if (QAbstractButton* clicked = box.clickedButton()) {
        switch (box.standardButton(clicked)) {
        case QMessageBox::Ok: answer = IDOK; break;
        case QMessageBox::Cancel: answer = IDCANCEL; break;
        case QMessageBox::Abort: answer = IDABORT; break;
        case QMessageBox::Retry: answer = IDRETRY; break;
        case QMessageBox::Ignore: answer = IDIGNORE; break;
        case QMessageBox::Yes: answer = IDYES; break;
        case QMessageBox::No: answer = IDNO; break;
        default: break;
        }
    }
    delete holder.data();
    return answer;
}

int OpenMessageBoxCount() { return g_openBoxes; }

int MessageBoxEscapeAnswer(uint32_t flags) { return EscapeAnswer(flags); }

RealMessageBoxes::RealMessageBoxes() : previous_(g_responder) { g_responder = nullptr; }

RealMessageBoxes::~RealMessageBoxes() { g_responder = previous_; }

MessageBoxResponder::MessageBoxResponder() : previous_(g_responder) { g_responder = this; }

MessageBoxResponder::MessageBoxResponder(AnswerFn fn) : MessageBoxResponder() { fn_ = std::move(fn); }

MessageBoxResponder::~MessageBoxResponder() { g_responder = previous_; }

void MessageBoxResponder::Answer(std::vector<int> ids) {
    queued_.insert(queued_.end(), ids.begin(), ids.end());
}

int MessageBoxResponder::Respond(const MessageBoxCall& call) {
    calls_.push_back(call);
    if (!queued_.empty()) {
        int id = queued_.front();
        queued_.erase(queued_.begin());
        return id;
    }
    if (fn_) return fn_(call);
    return MessageBoxDefault(call.flags);
}

namespace {
int g_beeps = 0;
}  // namespace

void MessageBeep() {
    ++g_beeps;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

int BeepCount() { return g_beeps; }

}  // namespace plat
