// Drawing side of the FLIC reader: frames go to a device context unstretched.
#include "controls/DrawHelpers.h"
#include "gdi/Gdi.h"
#include "drawing/Flic.h"

void TFLX::Draw(plat::TDC& dc, plat::TPoint p) {
    if (!dib_) return;
    const int w = dib_->Width(), h = dib_->Height();
    DrawDibBlit(dc, dib_.get(), 0, 0, w, h, p.x, p.y, p.x + w, p.y + h, false, 0);
}

// If rewinding fails before a new DIB is made, nothing is drawn.
void TFLX::ShowFirst(plat::TDC& dc, plat::TPoint p) {
    if (currentFrame_ != 0) Rewind();
    Draw(dc, p);
}

void TFLX::ShowLast(plat::TDC& dc, plat::TPoint p) {
    StepToLast();
    Draw(dc, p);
}

bool TFLX::ShowNext(plat::TDC& dc, plat::TPoint p, bool* stepped) {
    const bool ok = Step();
    if (stepped) *stepped = ok;
    Draw(dc, p);
    // After a failed step the old frame is drawn again and the result reflects its number, so only
    // *stepped tells a failure from progress.
    return int(currentFrame_) != int(frameCount_) - 1;
}
