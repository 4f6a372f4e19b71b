/*
 * Plays a page transition on a copy of the window's picture, held by an overlay widget or, without
 * an owner or with an empty area, by the transition itself. Start or StartRestoring creates the
 * effect and the step interval; a timer or the caller then triggers Step, which asks the effect
 * for its shapes, paints them and refreshes the overlay. The transition stops after its last step.
 * Its destructor removes the overlay or leaves it waiting for its release condition.
 */
#include "display/Transition.h"

#include <QEvent>
#include <QPainter>
#include <QPaintEvent>

#include <string>

#include "gdi/Gdi.h"
#include "sys/Clock.h"
#include "sys/Trace.h"

namespace {

constexpr int kTransitionTimerId = 1234;

}  // namespace

QImage CaptureWindowArea(QWidget* owner, const QRect& area) {
    QImage out(std::max(1, area.width()), std::max(1, area.height()), QImage::Format_RGB32);
    if (out.isNull()) return out;
    out.fill(Qt::black);
    if (!owner || area.isEmpty()) return out;
    auto* buffered = dynamic_cast<plat::TBufferedWidget*>(owner);
    // A widget without a back buffer is asked to render itself, children included.
    if (!buffered) return owner->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    QPainter p(&out);
    p.drawImage(QPoint(0, 0), buffered->Buffer().Image(), area);
    for (QObject* o : owner->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        // Child windows that are top-level are skipped, since they are not part of the owner's
        // surface.
        if (!child || !child->isVisible() || child->isWindow() || !child->geometry().intersects(area)) continue;
        // The target is relative to the area: a child at (50, 40) with the area at (20, 10) lands
        // at (30, 30).
        child->render(&p, child->pos() - area.topLeft(), QRegion(), QWidget::DrawChildren);
    }
    return out;
}

TTransitionOverlay::TTransitionOverlay(QWidget* owner, const QRect& area, QImage picture)
    : QWidget(owner), picture_(std::move(picture)) {
    setObjectName("TransitionOverlay");
    // The overlay only covers the view: mouse events and focus go on to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(area);
    raise();
    show();
}

void TTransitionOverlay::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.drawImage(e->rect().topLeft(), picture_, e->rect());
}

void TTransitionOverlay::ReleaseWhen(std::function<bool()> ready) {
    if (!parentWidget() || !ready || ready()) {
        deleteLater();
        return;
    }
    ready_ = std::move(ready);
    // The filter sees the owner's paint event before the owner does.
    parentWidget()->installEventFilter(this);
}

bool TTransitionOverlay::eventFilter(QObject* watched, QEvent* e) {
    if (watched == parentWidget() && e->type() == QEvent::Paint && ready_ && ready_()) {
        ready_ = nullptr;
        parentWidget()->removeEventFilter(this);
        hide();
        deleteLater();
    }
    // Never swallows the event, so the owner still paints itself in the same pass.
    return false;
}

TTransition::TTransition(QWidget* owner, const plat::TRect& area, bool callerDriven)
    : owner_(owner), area_(area), callerDriven_(callerDriven) {
    capture_ = CaptureWindowArea(owner, plat::ToQRect(area));
    // The steps draw on a picture of their own; without room for it (or for
    // the capture) there is no transition and the new page shows at once.
    QImage picture = capture_.copy();
    if (capture_.isNull() || picture.isNull()) {
        usable_ = false;
        return;
    }
    // As a child of the owner the overlay may be destroyed with it, so it is held by a guarded
    // pointer.
    if (owner && !area.IsEmpty())
        overlay_ = new TTransitionOverlay(owner, plat::ToQRect(area), std::move(picture));
    else
        screen_ = std::move(picture);
}

TTransition::~TTransition() {
    Stop();
    if (!overlay_) return;
    if (keepUntil_)
        overlay_->ReleaseWhen(keepUntil_);
    else
        delete overlay_.data();
}

QImage& TTransition::Surface() { return overlay_ ? overlay_->Picture() : screen_; }

const QImage& TTransition::Screen() const { return overlay_ ? overlay_->Picture() : screen_; }

uint32_t TTransition::Start(int effect, int32_t durationMs) {
    blackout_ = true;
    return Begin(effect, durationMs);
}

uint32_t TTransition::StartRestoring(int effect, int32_t durationMs) {
    blackout_ = false;
    return Begin(effect, durationMs);
}

// Restarting keeps the surface as it stands, so a restoring run can start from the black that an
// earlier run left.
uint32_t TTransition::Begin(int effect, int32_t durationMs) {
    if (running_) Stop();
    effect_ = std::make_unique<TTransitionEffect>(effect, area_, seeded_ ? seed_ : uint32_t(plat::GetTickCount()));
    step_ = 0;
    interval_ = TransitionInterval(durationMs, effect_->Steps());
    if (plat::TraceOn())
        plat::Trace("transition effect=" + std::to_string(effect_->Number()) +
                    (usable_ ? " steps=" + std::to_string(effect_->Steps()) : std::string(" skipped: no room")));
    // The effect and interval are set even when nothing can run, so the caller still gets a valid
    // interval.
    if (!usable_) {
        running_ = false;
    } else if (callerDriven_) {
        running_ = true;
    } else {
        if (!timer_) timer_ = std::make_unique<plat::Timer>([this] { Timer(kTransitionTimerId); });
        timer_->Start(interval_);
        running_ = timer_->IsActive();
    }
    return interval_;
}

void TTransition::Timer(int id) {
    if (id == kTransitionTimerId || callerDriven_) Step();
}

// The flag turns away a nested call while a step is being painted, so no step is drawn twice or
// skipped.
void TTransition::Step() {
    if (!stepAllowed_ || !running_ || !effect_) return;
    stepAllowed_ = false;
    QRect touched;
    {
        // The inner block ends the device context before the overlay is asked to repaint from the
        // same picture.
        plat::TDC dc(Surface());
        if (dc.IsNull()) {
            // Nothing to draw on: the transition ends here.
            usable_ = false;
            Stop();
            stepAllowed_ = true;
            return;
        }
        for (const TTransShape& shape : effect_->Shapes(step_)) {
            Paint(dc, shape);
            // Shapes are in the owner's coordinates, the overlay starts at 0: with the area's left
            // at 100, a shape at 116 refreshes from 16.
            touched |= plat::ToQRect(shape.Rect.Intersect(area_)).translated(-area_.left, -area_.top);
        }
    }
    if (overlay_ && !touched.isEmpty()) overlay_->Refresh(touched);
    if (++step_ >= effect_->Steps()) Stop();
    stepAllowed_ = true;
}

void TTransition::Paint(plat::TDC& dc, const TTransShape& shape) {
    const plat::TRect r = shape.Rect.Offset(-area_.left, -area_.top);
    switch (shape.Kind) {
        case TTransShapeKind::Paint:
            // The capture and the surface share size and origin, so the same rectangle serves as
            // source and target.
            if (blackout_)
                dc.FillRect(r, plat::RGB(0, 0, 0));
            else
                plat::BitBlt(dc, r.left, r.top, r.Width(), r.Height(), &capture_, r.left, r.top, plat::SRCCOPY);
            break;
        case TTransShapeKind::Black:
            dc.FillRect(r, plat::RGB(0, 0, 0));
            break;
        case TTransShapeKind::Circle:
            // Circles arrive uncut from the effect, so the clipping has to happen here.
            dc.SetClip({0, 0, area_.Width(), area_.Height()});
            dc.SetPen(plat::RGB(0, 0, 0));
            dc.SetBrush(plat::RGB(0, 0, 0));
            dc.Ellipse(r);
            dc.ClearClip();
            break;
    }
}

// Leaves the step number, the effect and the picture alone, so the final state can still be read
// and shown.
void TTransition::Stop() {
    if (timer_) timer_->Stop();
    running_ = false;
}
