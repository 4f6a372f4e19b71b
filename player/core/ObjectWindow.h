#pragma once
// The page window the presentation lives in: it owns the book, paints the
// current page through a page-sized bitmap (background, then objects, then
// focus frames), keeps the scroll position of a page larger than itself and
// hands mouse and key input to the current page manager.
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "core/BookOptions.h"
#include "gdi/Gdi.h"
#include "sys/Timer.h"

class TBookStruct;

// Modifier bits the input handlers see (set from each input event).
enum : uint32_t { kModShift = 0x1, kModControl = 0x2 };
uint32_t& ModifierKeys();

// Windows virtual-key code of a Qt key (0 when it has none).
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

// The box of a runtime file that cannot be loaded ("Kann Datei nicht laden!"):
// OK and the information icon.
uint32_t LoadFailureBoxFlags();
// That box naming the file and the cause (1252), and the same in one line on standard error.
void ReportLoadFailure(QWidget* owner, const std::filesystem::path& native, const std::string& cause);

// The main frame's window style from the book or page flags: a popup, with a
// caption (kOptCaption, not kOptShaped) and its minimise, maximise and system
// menu boxes; topmost with kOptTopmost unless kOptDeskWindow.
// Resizable (thick frame) with kOptSizingFrame. Parts: the frame parts the
// window manager is asked for (plat::kFrameCaption and the rest).
struct TFrameStyle {
    Qt::WindowFlags Flags;
    bool Resizable = false;
    unsigned Parts = 0;
};
TFrameStyle FrameStyle(const TBookStructOptions& options);
// Asks the window manager for the style's frame parts, before the frame is
// shown; a frame without a maximise box that it maximises all the same is
// given its size back.
void ApplyFrameParts(const TFrameStyle& style, QWidget* frame);
// Shapes the frame by the options' contour file with kOptShaped, else unshapes it.
void ApplyFrameContour(const TBookStructOptions& options, QWidget* frame);

class TObjectWindow : public plat::TBufferedWidget {
public:
    // nativePath: the runtime file is a path of this system.
    TObjectWindow(std::string runtimePath, bool nativePath, QWidget* parent = nullptr);
    ~TObjectWindow() override;

    // Creates the book. False when it cannot be loaded: the message has been
    // shown and the window closes.
    bool SetupWindow(bool startTimer = true);
    TBookStruct* Book() const { return book_.get(); }

    QWidget* Widget() { return this; }
    TPoint ScrollOrigin() const { return scroll_; }
    TSize ScrollRange() const { return range_; }
    // The window less the scroll bars shown.
    TSize ClientSize() const { return client_; }
    void ScrollTo(int x, int y);
    void UpdateScrollRanges();
    // A page just built: the scroll ranges of its size, shown from its top left.
    void StartPageScroll();
    TPoint ToScreen(TPoint client) const;
    // The page rectangle: the page's own options, else the book's.
    TRect PageRect() const;

    void InvalidatePage(bool erase);
    void InvalidateRect(const TRect& windowRect);
    void UpdateNow();
    // Delivers what waits, paint first; no user input. Page changes asked
    // for meanwhile wait until it returns.
    void PumpMessages();
    // Frame geometry, style, contour and caption of a page's window options.
    void ApplyWindowOptions(const TBookStructOptions& q);
    // Gives the keyboard back to the page when no live child of it holds it.
    void TakeFocusBack();
    bool MainFrameMinimised() const;
    // The frame around the page on the screen, and moving it there (same
    // size, no change of stacking, not activated).
    TRect FrameScreenRect() const;
    void MoveFrameTo(const TRect& r);
    // All mouse input to the page window while the frame is dragged; the
    // frame and the desk window do not paint meanwhile.
    void CaptureMouse(bool on);

    // Composes the window rectangle r of the current page into the buffer.
    void Compose(const QRect& r);

    // Timers of the page window: each firing goes to every object of the
    // current page (the page manager's timer dispatch). Setting an id that
    // runs restarts it.
    void SetTimer(uint32_t id, uint32_t ms);
    void KillTimer(uint32_t id);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    // Every object of the page is told that the page window lost the focus.
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    TPoint PagePoint(const QPointF& p) const;
    // A book with a page that is whole.
    bool TakesInput() const;

    std::string runtimePath_;
    bool nativePath_;
    std::unique_ptr<TBookStruct> book_;
    QImage page_;
    TPoint scroll_{};
    TSize range_{};
    TSize client_{};
    class QScrollBar* hbar_ = nullptr;
    class QScrollBar* vbar_ = nullptr;
    std::map<uint32_t, std::unique_ptr<plat::Timer>> timers_;
};

// Keys for the page before any window sees them: exit keys and TAB, while
// the page window or one of its children has the focus and no dialog or
// message box is open. A text field or button of an object, and a focused
// action button, keep their Enter. Keys for a page being left through a
// transition or rebuilt wait for the end of the build.
class TPageKeyFilter : public QObject {
public:
    explicit TPageKeyFilter(TObjectWindow* page) : page_(page) {}

protected:
    bool eventFilter(QObject* target, QEvent* e) override;

private:
    TObjectWindow* page_;
};

// The full-screen window behind the frame, painted with a book background;
// a click or an exit key on it ends the presentation. It owns the frame
// (under X11 the frame is transient for it). Opening one that is open
// changes its background; closing it gives the frame up first.
void OpenDeskWindow(const TBackground& background, bool topmost);
void CloseDeskWindow();
// The frame the desk window owns, or null.
QWidget* DeskWindowOwnedFrame();

// Frame geometry of a page of w x h: centred on the screen, clipped to it.
TRect CentredFrameRect(int32_t w, int32_t h, int32_t sw, int32_t sh);
