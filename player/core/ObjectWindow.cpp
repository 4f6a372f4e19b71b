#include "core/ObjectWindow.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QWindow>
#include <QApplication>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/BookStruct.h"
#include "core/DrawInfo.h"
#include "core/ModalHold.h"
#include "core/PlayerServices.h"
#include "controls/DrawHelpers.h"
#include "foundation/FailureText.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "sys/MessageBox.h"
#include "sys/Screen.h"
#include "sys/WindowOwner.h"
#include "text/QtText.h"

namespace {
uint32_t ModifiersOf(Qt::KeyboardModifiers m) {
    return ((m & Qt::ShiftModifier) ? uint32_t{kModShift} : 0) | ((m & Qt::ControlModifier) ? uint32_t{kModControl} : 0);
}

// Mouse key state in the Windows form (MK_LBUTTON, MK_SHIFT, MK_CONTROL).
uint32_t MouseKeys(const QMouseEvent* e) {
    uint32_t k = 0;
    if (e->buttons() & Qt::LeftButton) k |= 0x1;
    if (e->buttons() & Qt::RightButton) k |= 0x2;
    if (e->modifiers() & Qt::ShiftModifier) k |= 0x4;
    if (e->modifiers() & Qt::ControlModifier) k |= 0x8;
    return k;
}
}  // namespace

int VirtualKeyOf(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x60 + (key - Qt::Key_0);
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    default: return 0;
    }
}

uint32_t LoadFailureBoxFlags() { return plat::MB_OK | plat::MB_ICONINFORMATION; }

void ReportLoadFailure(QWidget* owner, const std::filesystem::path& native, const std::string& cause) {
    // The cause is a 1252 text; the terminal gets it in its own encoding.
    std::fprintf(stderr, "QMVRUN: %s: %s\n", native.c_str(), plat::FromCp1252(cause).toLocal8Bit().constData());
    plat::MessageBox(owner, FailureMessage("Kann Datei nicht laden!", ShownNativePath(native), cause), ApplicationTitle(),
                     LoadFailureBoxFlags());
}

TRect CentredFrameRect(int32_t w, int32_t h, int32_t sw, int32_t sh) {
    const int32_t x = std::max(0, sw - w) / 2;
    const int32_t y = std::max(0, sh - h) / 2;
    return TRect{x, y, x + std::min(sw, w), y + std::min(sh, h)};
}

TFrameStyle FrameStyle(const TBookStructOptions& o) {
    TFrameStyle style;
    style.Flags = Qt::Window;
    if (!(o.Flags & kOptShaped) && (o.Flags & kOptCaption)) {
        style.Flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        style.Parts |= plat::kFrameCaption;
        if (o.Flags & kOptMinimiseBox) {
            style.Flags |= Qt::WindowMinimizeButtonHint;
            style.Parts |= plat::kFrameMinimise;
        }
        if (o.Flags & kOptMaximiseBox) {
            style.Flags |= Qt::WindowMaximizeButtonHint;
            style.Parts |= plat::kFrameMaximise;
        }
        if (o.Flags & kOptSystemMenu) {
            style.Flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            style.Parts |= plat::kFrameClose;
        }
    } else if ((o.Flags & kOptSizingFrame) && !(o.Flags & kOptShaped)) {
        // A sizing border alone: no title. Qt marks a frameless window as one
        // that window managers must leave undecorated and unsized.
        style.Flags |= Qt::CustomizeWindowHint;
    } else {
        style.Flags |= Qt::FramelessWindowHint;
    }
    if ((o.Flags & kOptTopmost) && !(o.Flags & kOptDeskWindow)) style.Flags |= Qt::WindowStaysOnTopHint;
    style.Resizable = (o.Flags & kOptSizingFrame) != 0;
    if (style.Resizable && !(o.Flags & kOptShaped)) style.Parts |= plat::kFrameSizing;
    return style;
}

namespace {
// Gives a frame without a maximise box its size back when the window manager
// maximises it all the same (from its menu, keys or a box of its own).
class TMaximiseRefusal : public QObject {
public:
    explicit TMaximiseRefusal(QWidget* frame) : QObject(frame), frame_(frame) {
        setObjectName("TMaximiseRefusal");
        frame->installEventFilter(this);
    }
    bool Allowed = true;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == frame_ && e->type() == QEvent::WindowStateChange && !Allowed && frame_->isMaximized())
            QMetaObject::invokeMethod(
                frame_, [f = frame_] { f->setWindowState(f->windowState() & ~Qt::WindowMaximized); },
                Qt::QueuedConnection);
        return false;
    }

private:
    QWidget* frame_;
};
}  // namespace

void ApplyFrameParts(const TFrameStyle& style, QWidget* frame) {
    if (!frame) return;
    auto* refusal = frame->findChild<TMaximiseRefusal*>("TMaximiseRefusal", Qt::FindDirectChildrenOnly);
    if (!refusal) refusal = new TMaximiseRefusal(frame);
    refusal->Allowed = style.Parts & plat::kFrameMaximise;
    // Without any part the toolkit's frameless window stands as it is.
    if (style.Parts) plat::SetFrameParts(frame, style.Parts);
}

void ApplyFrameContour(const TBookStructOptions& o, QWidget* frame) {
    if (!frame) return;
    if (!(o.Flags & kOptShaped) || !ApplyWindowContour(o.ContourFile, frame)) frame->clearMask();
}

TObjectWindow::TObjectWindow(std::string runtimePath, bool nativePath, QWidget* parent)
    : plat::TBufferedWidget(parent), runtimePath_(std::move(runtimePath)), nativePath_(nativePath) {
    setObjectName("TObjectWindow");
    // A click takes no focus by itself: the page's own mouse handling gives it to
    // the page for an object without a window, and otherwise leaves it where it was.
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {hbar_, vbar_}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
    }
    connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) { ScrollTo(v, scroll_.y); });
    connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) { ScrollTo(scroll_.x, v); });
    client_ = {width(), height()};
}

TObjectWindow::~TObjectWindow() {
    if (book_ && CurrentBook() == book_.get()) SetCurrentBook(nullptr);
    book_.reset();
}

bool TObjectWindow::SetupWindow(bool startTimer) {
    book_ = std::make_unique<TBookStruct>(this);
    book_->AutoTimer = startTimer;
    // Mode 2 media paths start beside the program, wherever it was started from.
    std::string folder = plat::ProgramFolder();
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    book_->ProgramFolder = folder;
    SetCurrentBook(book_.get());
    if (!book_->Load(runtimePath_, nativePath_)) {
        const std::filesystem::path native = nativePath_ ? std::filesystem::path(runtimePath_) : plat::ToNativePath(runtimePath_);
        ReportLoadFailure(this, native, BookLoadErrorText(book_->LoadError));
        book_.reset();
        SetCurrentBook(nullptr);
        close();
        return false;
    }
    // The book's contour, unless the first page brought options of its own.
    if (window() != this && !(book_->PageManager && book_->PageManager->HasPageOptions))
        ApplyFrameContour(book_->Options, window());
    UpdateScrollRanges();
    return true;
}

TRect TObjectWindow::PageRect() const {
    if (!book_) return {};
    TObjectManager* page = book_->PageManager.get();
    const TRect r = (page && page->HasPageOptions) ? page->PageOptions.Geometry.Rect : book_->Options.Geometry.Rect;
    return TRect{0, 0, std::max(0, r.Width()), std::max(0, r.Height())};
}

void TObjectWindow::UpdateScrollRanges() {
    client_ = {width(), height()};
    if (!book_) return;
    const TRect page = PageRect();
    const int32_t flags = book_->GetEffectiveOptions().Flags;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // A bar takes room from the client area, which may call for the other bar.
    bool h = false, v = false;
    for (int pass = 0; pass < 2; ++pass) {
        h = (flags & kOptHScroll) && page.Width() > client_.cx;
        v = (flags & kOptVScroll) && page.Height() > client_.cy;
        client_ = {std::max(0, width() - (v ? extent : 0)), std::max(0, height() - (h ? extent : 0))};
    }
    range_.cx = h ? page.Width() - client_.cx : 0;
    range_.cy = v ? page.Height() - client_.cy : 0;
    const QSignalBlocker blockH(hbar_), blockV(vbar_);
    hbar_->setVisible(h);
    vbar_->setVisible(v);
    hbar_->setGeometry(0, client_.cy, client_.cx, extent);
    vbar_->setGeometry(client_.cx, 0, extent, client_.cy);
    hbar_->setRange(0, range_.cx);
    vbar_->setRange(0, range_.cy);
    hbar_->setPageStep(std::max(1, client_.cx));
    vbar_->setPageStep(std::max(1, client_.cy));
    hbar_->setSingleStep(std::max(1, client_.cx / 10));
    vbar_->setSingleStep(std::max(1, client_.cy / 10));
    ScrollTo(scroll_.x, scroll_.y);
}

void TObjectWindow::StartPageScroll() {
    UpdateScrollRanges();
    ScrollTo(0, 0);
}

void TObjectWindow::ScrollTo(int x, int y) {
    x = std::clamp(x, 0, std::max(0, range_.cx));
    y = std::clamp(y, 0, std::max(0, range_.cy));
    if (x == scroll_.x && y == scroll_.y) return;
    scroll_ = {x, y};
    {
        const QSignalBlocker blockH(hbar_), blockV(vbar_);
        hbar_->setValue(x);
        vbar_->setValue(y);
    }
    // Child windows of objects keep their page places.
    if (book_ && book_->PageManager)
        for (const auto& o : book_->PageManager->Objects)
            if (QWidget* child = o->ChildWidget()) {
                const TRect& r = o->Info.Geometry.Rect;
                child->move(r.left - x, r.top - y);
            }
    update();
}

TPoint TObjectWindow::ToScreen(TPoint client) const {
    const QPoint p = mapToGlobal(QPoint(client.x, client.y));
    return {p.x(), p.y()};
}

void TObjectWindow::InvalidatePage(bool) { update(); }

void TObjectWindow::InvalidateRect(const TRect& r) { update(plat::ToQRect(r)); }

void TObjectWindow::UpdateNow() {
    if (isVisible()) repaint();
}

void TObjectWindow::PumpMessages() {
    // What runs meanwhile must not change the page under the caller.
    TPageChangeHold hold;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TObjectWindow::ApplyWindowOptions(const TBookStructOptions& q) {
    QWidget* frame = window();
    if (!frame || frame == this) return;
    const plat::ScreenMetrics s = plat::GetScreenMetrics();
    const TRect& r = q.Geometry.Rect;
    TRect place = CentredFrameRect(r.Width(), r.Height(), s.width, s.height);
    if ((q.Flags & kOptFitWorkArea) && !s.workArea.IsEmpty()) place = s.workArea;
    const TFrameStyle style = FrameStyle(q);
    const bool shown = frame->isVisible();
    if (frame->windowFlags() != style.Flags) frame->setWindowFlags(style.Flags);
    if (style.Resizable) {
        frame->setMinimumSize(0, 0);
        frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        frame->setGeometry(place.left, place.top, place.Width(), place.Height());
    } else {
        frame->setGeometry(place.left, place.top, place.Width(), place.Height());
        frame->setFixedSize(place.Width(), place.Height());
    }
    ApplyFrameContour(q, frame);
    frame->setWindowTitle(plat::WindowTitle(std::string(q.Title, strnlen(q.Title, sizeof(q.Title)))));
    ApplyFrameParts(style, frame);
    if (shown) frame->show();
    // The desk window behind the frame, or none.
    if (q.Flags & kOptDeskWindow) {
        OpenDeskWindow(q.Background, q.Flags & kOptTopmost);
        frame->raise();
    } else {
        CloseDeskWindow();
    }
}

void TObjectWindow::TakeFocusBack() {
    // A child that is still shown keeps it; so does another part of the frame.
    QWidget* focus = window()->focusWidget();
    if (focus && focus->isVisible()) return;
    setFocus(Qt::OtherFocusReason);
}

bool TObjectWindow::MainFrameMinimised() const {
    QWidget* main = GetMainFrameWindow();
    return main && main->isMinimized();
}

TRect TObjectWindow::FrameScreenRect() const { return plat::FromQRect(window()->frameGeometry()); }

void TObjectWindow::MoveFrameTo(const TRect& r) {
    // move() places the frame's outer corner, as the rectangle gives it.
    window()->move(r.left, r.top);
}

void TObjectWindow::CaptureMouse(bool on) {
    // The outline is inverted over these windows: while it shows they do not
    // paint (a paint between two inversions would leave half an outline),
    // afterwards they paint afresh.
    QWidget* desk = PlayerWindows().Desk;
    if (on) {
        grabMouse();
        window()->repaint();
        window()->setUpdatesEnabled(false);
        if (desk) desk->setUpdatesEnabled(false);
    } else {
        releaseMouse();
        window()->setUpdatesEnabled(true);
        if (desk) desk->setUpdatesEnabled(true);
    }
}

void TObjectWindow::Compose(const QRect& windowRect) {
    if (!book_ || !book_->PageManager) return;
    TObjectManager& page = *book_->PageManager;
    const TRect pageRect = PageRect();
    const int needW = std::max(pageRect.Width(), width() + scroll_.x);
    const int needH = std::max(pageRect.Height(), height() + scroll_.y);
    if (page_.width() < needW || page_.height() < needH) {
        const plat::ScreenMetrics s = plat::GetScreenMetrics();
        page_ = QImage(std::max(needW, s.width), std::max(needH, s.height), QImage::Format_RGB32);
        page_.fill(Qt::white);
    }
    const QRect pr = windowRect.translated(scroll_.x, scroll_.y).intersected(page_.rect());
    if (pr.isEmpty()) return;
    {
        plat::TDC dc(page_);
        TObjectDrawInfo info;
        info.Dc = &dc;
        info.FrameDc = &dc;
        info.UpdateRect = plat::FromQRect(pr);
        info.Origin = {0, 0};
        info.PageRect = pageRect;
        info.Flags = kDrawPaintFlags;
        dc.SetClip(info.UpdateRect);
        page.Background.PaintPage(info);
        page.PaintObjects(info);
        dc.ClearClip();
    }
    QImage& target = Buffer().Image();
    {
        QPainter p(&target);
        p.drawImage(pr.topLeft() - QPoint(scroll_.x, scroll_.y), page_, pr);
    }
    plat::TDC frames(target);
    page.PaintFrames(frames, scroll_);
}

void TObjectWindow::paintEvent(QPaintEvent* e) {
    // A page being rebuilt shows what it showed; it is painted whole afterwards.
    if (!PageBeingRebuilt()) Compose(e->rect());
    plat::TBufferedWidget::paintEvent(e);
}

bool TObjectWindow::TakesInput() const { return book_ && book_->PageManager && !PageBeingRebuilt(); }

void TObjectWindow::resizeEvent(QResizeEvent* e) {
    plat::TBufferedWidget::resizeEvent(e);
    UpdateScrollRanges();
    update();
}

TPoint TObjectWindow::PagePoint(const QPointF& p) const {
    return {int(p.x()) + scroll_.x, int(p.y()) + scroll_.y};
}

void TObjectWindow::mousePressEvent(QMouseEvent* e) {
    if (!TakesInput()) return;
    if (e->button() != Qt::LeftButton) {
        book_->PageManager->ForgetHover();
        return;
    }
    ModifierKeys() = ModifiersOf(e->modifiers());
    book_->PageManager->LButtonDown(MouseKeys(e), PagePoint(e->position()));
}

void TObjectWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !TakesInput()) return;
    ModifierKeys() = ModifiersOf(e->modifiers());
    book_->PageManager->LButtonUp(MouseKeys(e), PagePoint(e->position()));
}

void TObjectWindow::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !TakesInput()) return;
    book_->PageManager->LButtonDblClk(MouseKeys(e), PagePoint(e->position()));
}

void TObjectWindow::mouseMoveEvent(QMouseEvent* e) {
    if (!TakesInput()) return;
    book_->PageManager->MouseMove(MouseKeys(e), PagePoint(e->position()));
}

void TObjectWindow::leaveEvent(QEvent* e) {
    plat::TBufferedWidget::leaveEvent(e);
    if (book_ && book_->PageManager) book_->PageManager->ForgetHover();
}

void TObjectWindow::keyPressEvent(QKeyEvent* e) {
    if (!TakesInput()) return;
    ModifierKeys() = ModifiersOf(e->modifiers());
    TObjectManager& page = *book_->PageManager;
    const int vk = VirtualKeyOf(e->key(), e->modifiers());
    if (e->modifiers() & Qt::AltModifier) {
        page.SysKeyDown(vk, e->isAutoRepeat() ? 1 : 1, 0);
        return;
    }
    if (vk) page.KeyDown(vk, 1, 0);
    if (CurrentBook() != book_.get() || !book_->PageManager) return;
    // Every character follows its key, TAB, Enter and Esc included.
    const std::string text = plat::ToCp1252(e->text());
    if (text.size() == 1) book_->PageManager->Char(uint8_t(text[0]), 1, 0);
}

void TObjectWindow::keyReleaseEvent(QKeyEvent* e) {
    if (!TakesInput()) return;
    book_->PageManager->KeyUp(VirtualKeyOf(e->key(), e->modifiers()), 1, 0);
}

void TObjectWindow::focusOutEvent(QFocusEvent* e) {
    plat::TBufferedWidget::focusOutEvent(e);
    TBookStruct* book = CurrentBook();
    if (!book || !book->PageManager) return;
    // The widget that takes the focus, null when the window lost it.
    book->PageManager->DispatchKillFocus(QApplication::focusWidget());
}

void TObjectWindow::SetTimer(uint32_t id, uint32_t ms) {
    std::unique_ptr<plat::Timer>& t = timers_[id];
    if (!t) t = std::make_unique<plat::Timer>([id] {
        TBookStruct* book = CurrentBook();
        if (book && book->PageManager) book->PageManager->DispatchTimer(int(id));
    });
    t->Start(ms);
}

void TObjectWindow::KillTimer(uint32_t id) {
    auto it = timers_.find(id);
    if (it != timers_.end()) it->second->Stop();
}

void TObjectWindow::wheelEvent(QWheelEvent* e) {
    // Only a turn up or down moves the page; a sideways one is not the page's.
    const int turn = e->angleDelta().y();
    if (turn == 0) {
        e->ignore();
        return;
    }
    const int step = std::max(1, height() / 10);
    ScrollTo(scroll_.x, scroll_.y - (turn > 0 ? step : -step));
}

bool TPageKeyFilter::eventFilter(QObject* target, QEvent* e) {
    const bool isKey = e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
    if (!isKey || !page_) return false;
    // No key reaches a page being left or rebuilt: it comes to the new page's focus.
    const bool changing = PageBeingRebuilt() || (page_->Book() && page_->Book()->PageChangePending());
    if (changing && (target == page_ || page_->isAncestorOf(qobject_cast<QWidget*>(target)))) {
        plat::KeepInputEvent(target, e);
        return true;
    }
    if (e->type() != QEvent::KeyPress) return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || target != focus || (focus != page_ && !page_->isAncestorOf(focus))) return false;
    TBookStruct* book = page_->Book();
    if (!book || CurrentBook() != book || !book->PageManager) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    const int vk = VirtualKeyOf(key->key(), key->modifiers());
    if (vk == 13 && focus != page_ && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractButton*>(focus)))
        return false;
    ModifierKeys() = ModifiersOf(key->modifiers());
    if (vk != 9 && !book->PageManager->EndsPresentation(vk, false)) return false;
    book->PageManager->KeyDown(vk, 1, 0);
    // The page window's TAB character follows its key, as in its own handler.
    if (vk == 9 && focus == page_ && CurrentBook() == book && book->PageManager) book->PageManager->Char(9, 1, 0);
    return true;
}

namespace {
// The desk window owns the frame: the frame stays above it, goes with it
// when it is minimised and comes back when it is restored; closing either
// window ends the presentation. A click or key on it brings back a frame
// minimised on its own.
class TDeskFrameWindow : public plat::TBufferedWidget {
public:
    explicit TDeskFrameWindow(const TBackground& background) : background_(background) {
        setObjectName("TDeskFrameWindow");
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setWindowTitle(plat::WindowTitle(ApplicationTitle()));
        // The frame is the main window; the program ends with it, not with this one.
        setAttribute(Qt::WA_QuitOnClose, false);
    }
    void SetBackground(const TBackground& b) {
        background_ = b;
        update();
    }
    // Makes this window the frame's owner (again: a frame whose style
    // changed has a new native window).
    void Own(QWidget* frame) {
        if (frame != frame_) {
            Release();
            frame_ = frame;
            if (frame_) frame_->installEventFilter(this);
        }
        plat::SetWindowOwner(frame_, this);
    }
    void Release() {
        if (!frame_) return;
        frame_->removeEventFilter(this);
        plat::SetWindowOwner(frame_, nullptr);
        frame_ = nullptr;
    }
    QWidget* Frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* e) override {
        {
            plat::TDC dc(Buffer());
            background_.Paint(dc, plat::TRect{0, 0, width(), height()}, {0, 0}, false);
        }
        plat::TBufferedWidget::paintEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        TBookStruct* book = CurrentBook();
        if (!book || !book->PageManager) return;
        ModifierKeys() = ModifiersOf(e->modifiers());
        const int vk = VirtualKeyOf(e->key(), e->modifiers());
        if (book->PageManager->IsExitKey(vk, false)) QuitPresentation(book);
        else if (!BringFrameBack()) book->PageManager->KeyDown(vk, 1, 0);
    }
    // A click does nothing but bring back a minimised frame.
    void mousePressEvent(QMouseEvent*) override { BringFrameBack(); }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::WindowStateChange && frame_) {
            if (isMinimized()) {
                frameHidden_ = frame_->isVisible();
                frame_->hide();
                WatchExposure();
            } else {
                ShowFrameAgain();
            }
        }
        plat::TBufferedWidget::changeEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        QuitPresentation(CurrentBook());
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Back on the screen after a window manager took it off, whatever
        // state it reports: the frame comes with it.
        if (watched == windowHandle() && e->type() == QEvent::Expose) {
            if (!windowHandle()->isExposed()) unexposed_ = true;
            else if (std::exchange(unexposed_, false)) {
                // The toolkit may not have heard of the restore.
                if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
                ShowFrameAgain();
            }
            return false;
        }
        if (watched != frame_) return false;
        if (e->type() == QEvent::Close) QuitPresentation(CurrentBook());
        // Once the frame is on the screen again it is owned again.
        if (e->type() == QEvent::Show)
            QMetaObject::invokeMethod(
                this, [this] { if (frame_) plat::SetWindowOwner(frame_, this); }, Qt::QueuedConnection);
        return false;
    }

private:
    void WatchExposure() {
        if (windowHandle() && !watching_) {
            windowHandle()->installEventFilter(this);
            watching_ = true;
        }
    }
    // The frame this window hid when it was minimised. A window manager may
    // have minimised it along with this window (its owner), and the toolkit
    // then shows it minimised again: it comes back as a normal window.
    void ShowFrameAgain() {
        if (!frame_ || !frameHidden_ || isMinimized()) return;
        frameHidden_ = false;
        frame_->setWindowState(frame_->windowState() & ~Qt::WindowMinimized);
        frame_->show();
        frame_->raise();
        frame_->activateWindow();
    }
    // Without a window manager nothing else gives a minimised frame back
    // (there it is merely hidden). A desk that took the frame along stays on
    // the screen there but minimised: it is restored, so that the next
    // minimise changes its state again.
    bool BringFrameBack() {
        if (!frame_ || (frame_->isVisible() && !frame_->isMinimized() && !isMinimized())) return false;
        if (isMinimized()) showMaximized();
        frame_->showNormal();
        frame_->raise();
        frame_->activateWindow();
        return true;
    }

    TBackground background_;
    QWidget* frame_ = nullptr;
    bool frameHidden_ = false;
    bool watching_ = false;
    bool unexposed_ = false;
};

TDeskFrameWindow*& Desk() {
    static TDeskFrameWindow* desk = nullptr;
    return desk;
}
}  // namespace

void OpenDeskWindow(const TBackground& background, bool topmost) {
    if (Desk()) {
        Desk()->SetBackground(background);
    } else {
        Desk() = new TDeskFrameWindow(background);
        PlayerWindows().Desk = Desk();
        PlayerWindows().CloseDesk = [] { CloseDeskWindow(); };
    }
    Desk()->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    // The whole screen also where no window manager maximises it.
    if (QScreen* screen = QGuiApplication::primaryScreen()) Desk()->setGeometry(screen->geometry());
    Desk()->showMaximized();
    if (QWidget* frame = PlayerWindows().Frame) {
        Desk()->Own(frame);
        frame->show();
        frame->raise();
    }
}

void CloseDeskWindow() {
    if (!Desk()) return;
    TDeskFrameWindow* desk = Desk();
    Desk() = nullptr;
    PlayerWindows().Desk = nullptr;
    desk->Release();
    desk->hide();
    desk->deleteLater();
    if (PlayerWindows().Frame) PlayerWindows().Frame->show();
}

QWidget* DeskWindowOwnedFrame() { return Desk() ? Desk()->Frame() : nullptr; }
