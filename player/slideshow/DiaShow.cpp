/*
 * Runs the slide show as a modal, frameless window over the whole screen. SetupWindow loads the
 * first picture and starts a timer; from then on the timer, keys and mouse buttons lead to
 * NextPicture or PrevPicture, which load the entry, play the transition, ask for a repaint and
 * restart the page time. Render composes background, picture and captions into one image that
 * paintEvent keeps and reuses. Sound goes through one MCI alias, so one sound plays at a time and
 * it has to be closed before the next is opened. Closing is mostly posted as a message, so that
 * the window does not end inside the handler that asked for it.
 */
#include "DiaShow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "display/Transition.h"
#include "foundation/Paths.h"
#include "controls/DrawHelpers.h"
#include "gdi/Gdi.h"
#include "media/Mci.h"
#include "sys/Clock.h"
#include "sys/EventLoop.h"
#include "sys/PostedEvent.h"
#include "sys/Screen.h"
#include "sys/Timer.h"
#include "sys/Trace.h"
#include "text/CaseMap.h"
#include "text/QtText.h"

namespace {

// Sent by PostClose and taken up in customEvent.
constexpr uint32_t kCloseMessage = 0x0010;
constexpr const char* kAlias = "diashow";

TDiaMciSender& Sender() {
    static TDiaMciSender sender;
    return sender;
}

// A sender set with SetDiaMciSender takes the place of the system's MCI. Zero means success;
// notify is the object told when a sound ends, or null.
uint32_t SendMci(const std::string& command, QObject* notify) {
    if (Sender()) return Sender()(command, notify);
    return plat::MciSendString(command, nullptr, notify);
}

// The path as one quoted MCI word (it cannot hold a quote).
bool QuotedPath(const std::string& path, std::string& out) {
    if (path.find('"') != std::string::npos) return false;
    out = "\"" + path + "\"";
    return true;
}

// For the checks: when a picture starts its page time, what turned it, and when
// the window first paints it.
void TracePainted(int index) {
    if (plat::TraceOn()) plat::Trace("dia painted index=" + std::to_string(index));
}
void TraceShown(int index) {
    if (plat::TraceOn()) plat::Trace("dia shown index=" + std::to_string(index));
}
void TraceTurn(const std::string& by) {
    if (plat::TraceOn()) plat::Trace("dia turn by=" + by);
}

}  // namespace

// An empty sender brings plat::MciSendString back.
void SetDiaMciSender(TDiaMciSender sender) { Sender() = std::move(sender); }

// Maps a Qt key to the codes stored in the options: F1 gives 0, F3 gives 2, F10 gives 9. The
// subtraction relies on Qt numbering the function keys in sequence.
int16_t DiaKeyCode(int qtKey) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F10) return int16_t(qtKey - Qt::Key_F1);
    if (qtKey == Qt::Key_Escape) return kDiaKeyEscape;
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) return kDiaKeyEnter;
    return kDiaNoKey;
}

TDiaShowWindow::TDiaShowWindow(QWidget* owner, const TDiaOption& options)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), options_(options) {
    setModal(true);
    // Qt need not clear the window before painting, since paintEvent covers all of it with the
    // finished image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::BlankCursor);
}

TDiaShowWindow::~TDiaShowWindow() {
    if (timer_) timer_->Stop();
    currentDib_.reset();
    // Closes the alias, which would otherwise stay open after the window is gone.
    StopSound();
}

void TDiaShowWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The window can be shown more than once, and SetupWindow calls show() itself; the flag keeps
    // the setup to a single run.
    if (!setUp_) SetupWindow();
}

void TDiaShowWindow::SetupWindow() {
    if (setUp_) return;
    // Set before show() below, whose showEvent would otherwise enter the setup again.
    setUp_ = true;
    if (options_.BackgroundSoundOn && !options_.BackgroundSound.empty() && FileExists(options_.BackgroundSound))
        PlaySound(options_.BackgroundSound);
    // Loaded before the window appears, so the first paint already has the picture.
    LoadCurrent();
    const plat::ScreenMetrics screen = plat::GetScreenMetrics();
    setGeometry(0, 0, screen.width, screen.height);
    if (!isVisible()) show();
    if (!options_.Pictures.empty()) {
        startTick_ = plat::GetTickCount();
        TraceShown(currentIndex_);
        timer_ = std::make_unique<plat::Timer>([this] { TimerTick(); });
        // The timer only checks whether the page time is over, so a page can last about 100 ms
        // longer than set.
        timer_->Start(100);
    } else {
        // A show without pictures closes again, by message because this may be running inside
        // showEvent.
        PostClose();
    }
}

void TDiaShowWindow::PostClose() { plat::PostAppMessage(this, kCloseMessage); }

// An index outside the list changes nothing: the picture and sound of before stay.
void TDiaShowWindow::LoadCurrent() {
    if (currentIndex_ < 0 || currentIndex_ >= int(options_.Pictures.size())) return;
    // Without background sound, the previous picture's sound ends here even if the new picture has
    // none.
    if (!options_.BackgroundSoundOn) StopSound();
    const TDiaFileInfo& entry = *options_.Pictures[size_t(currentIndex_)];
    // Frees the old picture before the next is loaded, so the two are not held in memory together.
    currentDib_.reset();
    currentDib_ = LoadDibWithPcdSettings(entry.Path, options_.PcdResolution, options_.PcdColorDepth);
    // A picture that cannot be used becomes null, and Render then shows only the background and
    // captions.
    if (currentDib_ && !currentDib_->Valid()) currentDib_.reset();
    if (!options_.BackgroundSoundOn && entry.SoundOn && !entry.Sound.empty() && FileExists(entry.Sound))
        PlaySound(entry.Sound);
}

// Opens the file under the shared alias and plays it from the start. On failure it returns
// silently with soundOpen_ false, and the show goes on without sound.
void TDiaShowWindow::PlaySound(const std::string& path) {
    const size_t dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : plat::ToLower1252(path.substr(dot));
    // The alias must be free before the open command below can use it again.
    StopSound();
    std::string quoted;
    if (!QuotedPath(path, quoted)) return;
    if (SendMci("open " + quoted + " alias " + kAlias + " wait", nullptr) != 0) return;
    soundOpen_ = true;
    // MIDI goes to the mapper; a sequencer without ports of its own refuses it, which changes nothing.
    if (ext == ".mid") SendMci(std::string("set ") + kAlias + " port mapper", nullptr);
    // The notify flag makes the end of the sound arrive as MM_MCINOTIFY in customEvent, which
    // calls SoundNotify.
    if (SendMci(std::string("play ") + kAlias + " from 0 notify", this) != 0) {
        SendMci(std::string("close ") + kAlias + " wait", nullptr);
        soundOpen_ = false;
    }
}

// Does nothing unless a sound is open, so it can be called at any time and repeatedly.
void TDiaShowWindow::StopSound() {
    if (!soundOpen_) return;
    SendMci(std::string("stop ") + kAlias + " wait", nullptr);
    SendMci(std::string("close ") + kAlias + " wait", nullptr);
    soundOpen_ = false;
}

// Reacts only to a sound that played to its end. Starting the background sound again is what makes
// it loop; a picture's sound is just closed.
void TDiaShowWindow::SoundNotify(uint32_t flags) {
    if (flags != plat::MCI_NOTIFY_SUCCESSFUL) return;
    StopSound();
    if (options_.BackgroundSoundOn && !options_.BackgroundSound.empty() && FileExists(options_.BackgroundSound))
        PlaySound(options_.BackgroundSound);
}

void TDiaShowWindow::TimerTick() {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x00000010
    // gives 32 ms. With a page time of 0 each tick turns the page.
    if (uint32_t(plat::GetTickCount() - startTick_) < options_.PageTime) return;
    TraceTurn("time");
    NextPicture();
}

void TDiaShowWindow::NextPicture() {
    ++currentIndex_;
    if (currentIndex_ >= int(options_.Pictures.size())) {
        if (options_.Endless == 0) {
            // The index returns to the last picture, so a paint before the window closes still has
            // a valid entry. With three pictures it goes from 2 to 3 and back to 2.
            currentIndex_ = int(options_.Pictures.size()) - 1;
            if (timer_) timer_->Stop();
            PostClose();
            return;
        }
        currentIndex_ = 0;
    }
    LoadCurrent();
    RunTransition();
    Invalidate();
    // Taken after the transition, so the page time does not include the time the effect took.
    startTick_ = plat::GetTickCount();
    TraceShown(currentIndex_);
}

// Goes back one picture and wraps from the first to the last whatever Endless says. With an empty
// list the index is put back to 0 and nothing is loaded.
void TDiaShowWindow::PrevPicture() {
    --currentIndex_;
    if (currentIndex_ < 0) currentIndex_ = int(options_.Pictures.size()) - 1;
    if (currentIndex_ < 0) {
        currentIndex_ = 0;
        return;
    }
    LoadCurrent();
    RunTransition();
    Invalidate();
    startTick_ = plat::GetTickCount();
    TraceShown(currentIndex_);
}

// Plays the chosen effect to its end before returning; 0 means none. Input that arrives meanwhile
// is kept by the wait mode.
void TDiaShowWindow::RunTransition() {
    if (options_.Transition == 0) return;
    auto transition = std::make_unique<TTransition>(this, plat::TRect{0, 0, width(), height()}, true);
    const uint32_t interval = transition->Start(options_.Transition, int32_t(options_.TransitionTime));
    uint64_t last = plat::NowMs();
    // The steps hold the thread: the overlay paints, nothing else runs.
    while (transition->Running()) {
        // Steps are timed from the end of the last wait, so a step's own work counts towards the
        // interval. With last 1000 and interval 50, a step done at 1020 waits 30 ms more and one
        // done at 1060 waits 0; the test also keeps the unsigned subtraction from wrapping.
        const uint64_t due = last + interval;
        plat::WaitUntil([due] { return plat::NowMs() >= due; }, due > plat::NowMs() ? due - plat::NowMs() : 0,
                        plat::WaitMode::KeepInput);
        last = plat::NowMs();
        transition->Timer(0);
    }
    // The last step stays on screen for another 151 ms before the overlay is released.
    const uint64_t end = plat::NowMs() + 151;
    plat::WaitUntil([end] { return plat::NowMs() >= end; }, 151, plat::WaitMode::KeepInput);
    transition->KeepOverlayUntil([] { return true; });
}

// The tests are not exclusive: a code assigned to several functions runs them in the order next,
// previous, cancel. With fromCommand the dialog ends at once, otherwise by posted message.
void TDiaShowWindow::HandleKeyCode(int16_t code, bool fromCommand) {
    // Without this return, an unknown key would trigger any function that is set to kDiaNoKey.
    if (code == kDiaNoKey) return;
    if (code == options_.NextKey || code == options_.PrevKey) TraceTurn("key code=" + std::to_string(code));
    if (code == options_.NextKey) NextPicture();
    if (code == options_.PrevKey) PrevPicture();
    if (code == options_.CancelKey) {
        if (fromCommand)
            done(QDialog::Accepted);
        else
            PostClose();
    }
}

// The base class is not called, so Escape closes the show only when it is the cancel key, and
// Enter has no default action of its own.
void TDiaShowWindow::keyPressEvent(QKeyEvent* e) {
    const int16_t code = DiaKeyCode(e->key());
    HandleKeyCode(code, code == kDiaKeyEscape || code == kDiaKeyEnter);
}

void TDiaShowWindow::mousePressEvent(QMouseEvent* e) {
    QDialog::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) HandleKeyCode(kDiaKeyLeftButton, false);
    if (e->button() == Qt::RightButton) HandleKeyCode(kDiaKeyRightButton, false);
}

// Qt's default would treat the double click as another press; taking it here makes a quick double
// click turn one picture, not two.
void TDiaShowWindow::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

// Sends the dialog's own reject through the key settings, so it too closes the show only if Escape
// is the cancel key.
void TDiaShowWindow::reject() { HandleKeyCode(kDiaKeyEscape, true); }

void TDiaShowWindow::closeEvent(QCloseEvent* e) {
    e->accept();
    done(QDialog::Accepted);
}

void TDiaShowWindow::customEvent(QEvent* e) {
    if (e->type() != plat::PostedEvent::EventType()) return;
    auto* m = static_cast<plat::PostedEvent*>(e);
    if (m->message == kCloseMessage) {
        // Stopped first, so that no tick turns a page while the dialog ends.
        if (timer_) timer_->Stop();
        done(QDialog::Accepted);
    } else if (m->message == plat::MM_MCINOTIFY) {
        SoundNotify(uint32_t(m->wParam));
    }
}

// Draws from back to front: black, background, picture, captions. The image is at least 1 x 1 even
// when the window has no size yet.
QImage TDiaShowWindow::Render(int width, int height) const {
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(Qt::black);
    plat::TDC dc(image);
    const plat::TRect client{0, 0, width, height};
    options_.Background.Paint(dc, client, plat::TPoint{0, 0}, true);
    if (currentDib_) {
        int w = currentDib_->Width(), h = currentDib_->Height();
        // Pictures are only ever shrunk; a smaller one keeps its size and is centred. A picture
        // 600 wide in a window of 800 starts at 400 - 300 = 100.
        if (w > width || h > height) {
            plat::TSize fit{};
            if (FitSizeKeepAspect(w, h, width, height, fit)) w = fit.cx, h = fit.cy;
        }
        const int left = width / 2 - w / 2, top = height / 2 - h / 2;
        DrawDibBlit(dc, currentDib_.get(), 0, 0, currentDib_->Width(), currentDib_->Height(), left, top, left + w,
                    top + h, true, 0);
    }
    dc.SetBkMode(plat::TRANSPARENT);
    const TDiaFileInfo* own = currentIndex_ >= 0 && currentIndex_ < int(options_.Pictures.size())
                                  ? options_.Pictures[size_t(currentIndex_)].get()
                                  : nullptr;
    auto caption = [&](bool header) {
        std::string text = header ? options_.HeaderText : options_.FooterText;
        plat::COLORREF colour = header ? options_.HeaderFont.Color : options_.FooterFont.Color;
        int align = header ? options_.HeaderAlign : options_.FooterAlign;
        QFont font = header ? *options_.HeaderTFont : *options_.FooterTFont;
        // A picture's own caption replaces the global one together with its font, colour and
        // alignment. An empty text does not hide the global caption but lets it show.
        if (own && !(header ? own->HeaderText : own->FooterText).empty()) {
            const TFontData& f = header ? own->HeaderFont : own->FooterFont;
            text = header ? own->HeaderText : own->FooterText;
            colour = f.Color;
            align = header ? own->HeaderAlign : own->FooterAlign;
            font = DiaFontFromRecord(f);
        }
        if (text.empty()) return;
        dc.SelectFont(font);
        const QString s = plat::FromCp1252(text);
        const plat::TSize extent = dc.TextExtent(s);
        dc.SetTextColor(colour);
        // Alignment 1 centres, 2 sets the text to the right, anything else to the left. For a text
        // 200 wide in a window of 800, x is 300, 600 or 0.
        const int x = align == 1 ? width / 2 - extent.cx / 2 : align == 2 ? width - extent.cx : 0;
        dc.TextOut(x, header ? 0 : height - extent.cy, s);
    };
    caption(true);
    caption(false);
    dc.Flush();
    return image;
}

// Marks the kept image as out of date; update() only schedules the paint, so the new image is made
// in the next paintEvent.
void TDiaShowWindow::Invalidate() {
    dirty_ = true;
    update();
}

void TDiaShowWindow::paintEvent(QPaintEvent*) {
    // Remembered before dirty_ is cleared, so the trace reports the first paint of a new picture
    // and not later repaints.
    const bool fresh = dirty_;
    // A plain repaint reuses the kept image; only a new picture or a changed window size composes
    // it again.
    if (dirty_ || shown_.size() != size()) {
        shown_ = Render(width(), height());
        dirty_ = false;
    }
    QPainter p(this);
    p.drawImage(0, 0, shown_);
    if (fresh) TracePainted(currentIndex_);
}
