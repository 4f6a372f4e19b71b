/*
 * Keeps the player's shared state in function-local statics, each built on the first call and
 * handed out by reference, so callers read and change one copy. PostOnceShown holds a message back
 * by hanging a watch on the top-level window, which posts it on the Show event. Quitting closes
 * the desk window through a callback in the shared windows record, then posts the quit request.
 */
#include "core/PlayerServices.h"

#include <cstring>

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "core/BookStruct.h"
#include "sys/PostedEvent.h"
#include "sys/Trace.h"

TActionKeyList& ActionKeys() {
    static TActionKeyList keys;
    return keys;
}

bool& PagePainted() {
    static bool painted = false;
    return painted;
}

namespace {
// Lives on a window not shown yet; when it shows, posts each message given to
// it, in the order given (the first page's boxes in the order of its objects).
class TShowWatch : public QObject {
public:
    // The window becomes the parent, so a window destroyed before it ever shows takes the watch
    // with it.
    explicit TShowWatch(QWidget* top) : QObject(top) { top->installEventFilter(this); }

    void Add(QWidget* receiver, uint32_t message) { waiting_.push_back({receiver, message}); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show && watched == parent()) {
            watched->removeEventFilter(this);
            for (const Waiting& w : waiting_)
                if (w.receiver) plat::PostAppMessage(w.receiver.data(), w.message);
            waiting_.clear();
            // Deferred because the watch is still running its own filter; deleting it here would
            // pull the object from under the call.
            deleteLater();
        }
        return false;
    }

private:
    struct Waiting {
        // Turns null when the widget is destroyed, so a message whose receiver died before the
        // show is dropped.
        QPointer<QWidget> receiver;
        uint32_t message;
    };
    std::vector<Waiting> waiting_;
};
}  // namespace

void PostOnceShown(QWidget* receiver, uint32_t message) {
    if (!receiver) return;
    QWidget* top = receiver->window();
    // A window of its own, or one shown or hidden on purpose before (a frame
    // minimised without a window manager): at once.
    if (top == receiver || top->isVisible() || top->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        plat::PostAppMessage(receiver, message);
        return;
    }
    TShowWatch* watch = nullptr;
    // The class has no Q_OBJECT macro, hence dynamic_cast. Without a match the last cast leaves
    // watch null; with one, later messages join the same ordered list.
    for (QObject* child : top->children())
        if ((watch = dynamic_cast<TShowWatch*>(child))) break;
    if (!watch) watch = new TShowWatch(top);
    watch->Add(receiver, message);
}

uint8_t& SoundOff() {
    static uint8_t off = 0;
    return off;
}

TPlayerServices& PlayerServices() {
    static TPlayerServices services;
    return services;
}

std::vector<std::string> EmptySlots(const TPlayerServices& s) {
    std::vector<std::string> empty;
    // Generic because the slots differ in signature. A slot added to the struct must be checked
    // here by hand, at its declared place.
    auto check = [&empty](const auto& slot, const char* name) {
        if (!slot) empty.push_back(name);
    };
    check(s.ExecuteAction, "ExecuteAction");
    check(s.ToolTipOpen, "ToolTipOpen");
    check(s.OpenToolTip, "OpenToolTip");
    check(s.CloseToolTip, "CloseToolTip");
    check(s.StartTransition, "StartTransition");
    check(s.StepTransition, "StepTransition");
    check(s.EndTransition, "EndTransition");
    check(s.HideSearchDialogs, "HideSearchDialogs");
    check(s.ShowSearchDialogs, "ShowSearchDialogs");
    check(s.OpenSearchDialog, "OpenSearchDialog");
    check(s.BookFileChanged, "BookFileChanged");
    check(s.MenuCommand, "MenuCommand");
    check(s.BuildMenuBar, "BuildMenuBar");
    check(s.UpdateMediaBars, "UpdateMediaBars");
    return empty;
}

TPlayerWindows& PlayerWindows() {
    static TPlayerWindows windows;
    return windows;
}

bool QuitPresentation(TBookStruct*) {
    plat::Trace("quit");
    TPlayerWindows& w = PlayerWindows();
    // Both are tested, since calling an empty std::function throws.
    if (w.Desk && w.CloseDesk) w.CloseDesk();
    plat::PostQuitRequest(0);
    return true;
}

QWidget* GetMainFrameWindow() {
    TPlayerWindows& w = PlayerWindows();
    return w.Desk ? w.Desk : w.Frame;
}

std::string& ApplicationTitle() {
    static std::string title = "KAVEL F\xDCR WINDOWS V4.21";
    return title;
}

std::string BookTitle() {
    const TBookStruct* book = CurrentBook();
    // An empty title falls through to the program's. The bounded length covers a title that fills
    // its array with no terminating zero.
    if (book && book->Options.Title[0])
        return std::string(book->Options.Title, strnlen(book->Options.Title, sizeof(book->Options.Title)));
    return ApplicationTitle();
}

std::string& RuntimePath() {
    static std::string path;
    return path;
}
