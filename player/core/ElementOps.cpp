// The operations every page object shares: showing, hiding, hit testing,
// frames, and the defaults of input, media and content operations.
#include <QCursor>
#include <QWidget>

#include "controls/ObjectFrame.h"
#include "core/DrawInfo.h"
#include "core/EditOptions.h"
#include "core/ObjectElement.h"
#include "core/ObjectWindow.h"
#include "core/PlayerServices.h"
#include "gdi/Gdi.h"

TPoint TObjectElement::GetScrollOrigin() const { return PageWindow ? PageWindow->ScrollOrigin() : TPoint{}; }

// With no border the result is the object rectangle itself; otherwise it is the outer frame that
// invalidation and intersection work with.
TRect TObjectElement::GetBorderRect() const {
    TRect r = Info.Geometry.Rect;
    if (Info.Style.Border != 0) GetObjectFrameRect(Info.Geometry.Rect, Info.Style.Border, r);
    return r;
}

bool TObjectElement::ContainsPoint(TPoint p) const {
    return (EditOptions().BorderHitTest ? GetBorderRect() : Info.Geometry.Rect).Contains(p);
}

bool TObjectElement::IntersectsRect(const TRect& r) const {
    const TRect b = GetBorderRect();
    return r.left < b.right && b.left < r.right && r.top < b.bottom && b.top < r.bottom;
}

TPoint TObjectElement::ToPageCoords(TPoint p) const {
    return {p.x + Info.Geometry.Rect.left, p.y + Info.Geometry.Rect.top};
}

// Without force an object already visible is left alone. Visible is set even when there is no page
// window, so the state holds without any drawing.
void TObjectElement::Show(bool update, bool force) {
    if (Visible && !force) return;
    Visible = true;
    if (!PageWindow) return;
    // Page coordinates become window coordinates by subtracting the scroll origin: left 100 with
    // the page scrolled by 30 gives 70.
    const TPoint origin = GetScrollOrigin();
    const TRect border = GetBorderRect().Offset(-origin.x, -origin.y);
    if (QWidget* child = ChildWidget()) {
        const TRect& r = Info.Geometry.Rect;
        const QRect place(r.left - origin.x, r.top - origin.y, r.Width(), ChildHeight(r.Height()));
        // The geometry is set only when it differs, which spares the child a needless move or
        // resize.
        if (child->geometry() != place) child->setGeometry(place);
        child->show();
        PageWindow->InvalidateRect(border);
        if (update) PageWindow->UpdateNow();
        return;
    }
    // Windowless objects are drawn through the page's double buffer at once.
    PageWindow->InvalidateRect(border);
    // Done whatever update says; that argument matters only for objects with a child window.
    PageWindow->UpdateNow();
}

void TObjectElement::Hide(bool /*erase*/, bool update) {
    if (!Visible) return;
    if (QWidget* child = ChildWidget()) child->hide();
    // Cleared before the repaint below, because Paint skips an object by this flag; set later, the
    // object would be drawn again.
    Visible = false;
    if (!PageWindow) return;
    const TPoint origin = GetScrollOrigin();
    PageWindow->InvalidateRect(GetBorderRect().Offset(-origin.x, -origin.y));
    if (update) PageWindow->UpdateNow();
}

void TObjectElement::MouseMove(uint32_t, TPoint) {
    if (PageWindow) PageWindow->Widget()->setCursor(Qt::ArrowCursor);
}

void TObjectElement::Paint(const TObjectDrawInfo& info) {
    // info.Origin is the page point at the context's (0, 0), so subtracting it places the
    // rectangle in context coordinates.
    if (!Visible || !info.Dc) return;
    const TRect r = Info.Geometry.Rect.Offset(-info.Origin.x, -info.Origin.y);
    DrawFrame(*info.Dc, r);
}

void TObjectElement::DrawFrame(plat::TDC& dc, const TRect& r) const {
    // Border 0 skips the fill colour as well as the frame.
    if (Info.Style.Border == 0) return;
    if (StyleFlags() & kStyleFillColor) dc.FillRect(r, Info.Style.Color);
    DrawObjectFrame(&dc, r, Info.Style.Border, nullptr, false);
}

// Acts only on content-driven objects: empty text hides them, other text shows them.
void TObjectElement::SetContent(const std::string& text) {
    if (!(StyleFlags() & kStyleContentDriven)) return;
    if (text.empty()) {
        Hide(false, true);
    } else if (PagePainted() || ChildWidget()) {
        Show(true, false);
    } else {
        // Neither a painted page nor a child window exists yet, so only the flag is set and
        // nothing is drawn.
        Visible = true;
    }
}

void TObjectElement::DrawFocusFrame(plat::TDC& dc, TPoint origin, bool onlyIfFocus) const {
    if (!Visible || !(StyleFlags() & kStyleFocusFrame)) return;
    if (onlyIfFocus && (FocusObject() != this || FrameRemovedFrom() == this)) return;
    const TRect& r = Info.Geometry.Rect;
    // Leaves one pixel between object and line: for left 10 and right 50 the lines stand at x 8
    // and 51, while the object covers 10 to 49.
    const int l = r.left - 2 - origin.x, t = r.top - 2 - origin.y;
    const int rr = r.right + 1 - origin.x, b = r.bottom + 1 - origin.y;
    // Inverting outline: drawn twice it leaves the screen as it was.
    dc.InvertRect({l, t, rr + 1, t + 1});
    dc.InvertRect({l, b, rr + 1, b + 1});
    // The sides start below the top line and end above the bottom one; a corner inverted twice
    // would vanish.
    dc.InvertRect({l, t + 1, l + 1, b});
    dc.InvertRect({rr, t + 1, rr + 1, b});
}
