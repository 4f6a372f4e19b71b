/*
 * Shows a tool tip with text or a picture just below a given point. At most one tip is current:
 * g_current is set by the constructor, which dismisses the tip before it, and cleared by Dismiss
 * or the destructor. A text tip gets its final size in SetupWindow, so that call belongs between
 * construction and showing. Keys the tip receives go on to the page of the current book, and a
 * click closes it.
 */
#include "display/InfoWnd.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cstring>

#include "core/BookStruct.h"
#include "core/ObjectManager.h"
#include "core/ObjectWindow.h"
#include "gdi/Gdi.h"
#include "text/QtText.h"

namespace {

TInfoWnd* g_current = nullptr;

constexpr Qt::WindowFlags kTipFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint;

}  // namespace

TInfoWnd* TInfoWnd::Current() { return g_current; }

TInfoWnd::TInfoWnd(QWidget* parent, const TToolTipInfo& tip, int x, int y) : QWidget(parent, kTipFlags), tip_(tip) {
    setObjectName("TInfoWindow");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    // The picture's bytes are copied into a block of the tip's own, so painting does not depend on
    // the object's picture staying loaded. Without a valid copy, a picture tip is painted as a
    // plain area in its colour.
    if (tip.Picture && tip.Picture->HasBlock()) {
        plat::HGlobal block = plat::GlobalAlloc(tip.Picture->Block()->Size());
        if (block) {
            std::memcpy(block->Lock(), tip.Picture->Block()->Lock(), block->Size());
            picture_ = std::make_unique<plat::TDib>(std::move(block));
            if (!picture_->Valid()) picture_.reset();
        }
    }
    tip_.Picture.reset();
    QRect r(x, y + kBelowMouse, kInitialWidth, kInitialHeight);
    if (tip_.Kind == kToolTipPicture && picture_) {
        r.setSize({picture_->Width(), picture_->Height()});
        // With x = 200 and a picture 80 wide, the left edge moves to 160.
        if (tip_.Flags & kToolTipCentred) r.moveLeft(x - picture_->Width() / 2);
    }
    setGeometry(r);
    if (g_current && g_current != this) g_current->Dismiss();
    g_current = this;
}

TInfoWnd::~TInfoWnd() {
    // A dismissed tip is destroyed later, when a newer one may already be current, so only its own
    // entry is cleared.
    if (g_current == this) g_current = nullptr;
}

void TInfoWnd::Dismiss() {
    if (g_current == this) g_current = nullptr;
    hide();
    deleteLater();
}

void TInfoWnd::SetupWindow() {
    if (tip_.Kind != kToolTipText) return;
    // The single pixel only supplies a drawing context for measuring; nothing is drawn on it.
    QImage scratch(1, 1, QImage::Format_RGB32);
    plat::TDC dc(scratch);
    dc.SelectFont(plat::FontFromLogFont(tip_.Font.LogFont));
    const QRect client = ClientRect();
    plat::TRect measured{0, 0, client.width(), client.height()};
    dc.DrawText(plat::FromCp1252(tip_.Text), measured, plat::DT_CALCRECT | plat::DT_WORDBREAK);
    resize(measured.Width() + 4, measured.Height() + 4);
}

void TInfoWnd::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_RGB32);
    {
        plat::TDC dc(image);
        // Drawn before the clip is set, which would otherwise cut the frame off.
        dc.FrameRect({0, 0, width(), height()}, plat::RGB(0, 0, 0));
        const plat::TRect client = plat::FromQRect(ClientRect());
        dc.SetClip(client);
        if (tip_.Kind == kToolTipPicture) {
            if (picture_)
                plat::DrawDib(dc, *picture_, {0, 0, picture_->Width(), picture_->Height()}, client);
            else
                dc.FillRect(client, tip_.Color);
        } else {
            dc.FillRect(client, tip_.Color);
            dc.SelectFont(plat::FontFromLogFont(tip_.Font.LogFont));
            dc.SetBkMode(plat::TRANSPARENT);
            dc.SetTextColor(tip_.Font.Color);
            plat::TRect text = client.Offset(2, 0);
            dc.DrawText(plat::FromCp1252(tip_.Text), text, plat::DT_WORDBREAK);
        }
    }
    QPainter(this).drawImage(0, 0, image);
}

void TInfoWnd::mousePressEvent(QMouseEvent*) {
    // Any button: the hovered object is forgotten, so the tick waits for the mouse to move.
    if (TBookStruct* book = CurrentBook(); book && book->PageManager) {
        book->PageManager->RestTicks = 0;
        book->PageManager->LastMousePoint = {0, 0};
        book->PageManager->HoverObjectId = -1;
    }
    // Queued, so the window closes, and with WA_DeleteOnClose is deleted, only after this handler
    // has returned.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TInfoWnd::keyPressEvent(QKeyEvent* e) {
    TBookStruct* book = CurrentBook();
    if (!book || !book->PageManager) return;
    TObjectManager& page = *book->PageManager;
    const int vk = VirtualKeyOf(e->key(), e->modifiers());
    if (e->modifiers() & Qt::AltModifier) {
        page.SysKeyDown(vk, 1, 0);
        return;
    }
    if (vk) page.KeyDown(vk, 1, 0);
    // KeyDown may have changed the book or its page, so both are checked again and the page is
    // fetched anew for Char.
    if (CurrentBook() != book || !book->PageManager) return;
    const std::string text = plat::ToCp1252(e->text());
    // Tab, Escape and Enter are passed on as key presses only, and so is a key whose text is not
    // exactly one character.
    if (text.size() == 1 && vk != 9 && vk != 27 && vk != 13) book->PageManager->Char(uint8_t(text[0]), 1, 0);
}
