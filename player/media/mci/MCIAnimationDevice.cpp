/*
 * Plays FLI/FLC files as an MCI back end, decoding frames on a timer and handing them as images to
 * a video surface. OpenFlic checks the file and passes the reader to a FlicDevice, which owns it
 * from then on. Times come in as milliseconds and become frame numbers; playing or seeking first
 * moves the reader to the wanted frame, then the timer steps it until the end frame.
 * RegisterAnimationDevice makes both the device type and the file dialog's preview known, and the
 * preview turns the reader's bitmap into an image the same way as playback.
 */
#include "MCIAnimationDevice.h"

#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "controls/DrawHelpers.h"
#include "dialogs/MediaFileDialog.h"
#include "gdi/Gdi.h"
#include "drawing/AnimatedBmpList.h"
#include "drawing/Flic.h"
#include "fs/Path.h"
#include "media/Mci.h"
#include "media/MciDevice.h"
#include "media/VideoSurface.h"
#include "sys/Timer.h"

namespace {

// The pixels are drawn into a new image, so the result no longer depends on the dib; the preview
// loader needs this, as its dib is freed on return. A null or invalid dib gives a null image.
QImage FrameImage(const plat::TDib* dib) {
    if (!dib || !dib->Valid()) return {};
    QImage img(dib->Width(), dib->Height(), QImage::Format_RGB32);
    plat::TDC dc(img);
    DrawDibBlit(dc, dib, 0, 0, dib->Width(), dib->Height(), 0, 0, dib->Width(), dib->Height(), false, 0);
    return img;
}

class FlicDevice : public plat::MciBackend {
public:
    explicit FlicDevice(std::unique_ptr<TFLX> flx) : flx_(std::move(flx)) {
        timer_.SetCallback([this] { Tick(); });
        dest_ = QRect(0, 0, flx_->Width(), flx_->Height());
        Show();
    }
    ~FlicDevice() override {
        timer_.Stop();
        // A surface inside a parent may already have been deleted by that parent; the QPointer is
        // then null and the delete does nothing.
        delete surface_.data();
    }

    // Widened before multiplying so a long film cannot overflow 32 bits: 100 frames at 70 ms give
    // 7000.
    uint64_t LengthMs() const override { return uint64_t(flx_->FrameCount()) * flx_->Speed(); }
    uint64_t PositionMs() const override { return uint64_t(flx_->CurrentFrame()) * flx_->Speed(); }
    double FramesPerSecond() const override { return 1000.0 / double(flx_->Speed()); }

    bool Play(uint64_t from, uint64_t to) override {
        timer_.Stop();
        GoTo(FrameOf(from));
        toFrame_ = FrameOf(to);
        if (!surface_) SetWindow(nullptr);
        if (own_ && surface_) surface_->show();
        // An empty range, such as equal start and end times inside the film, reports its end
        // without starting the timer.
        if (flx_->CurrentFrame() >= toFrame_) {
            Ended();
            return true;
        }
        playing_ = true;
        timer_.Start(flx_->Speed());
        return true;
    }
    void Stop() override {
        playing_ = false;
        timer_.Stop();
    }
    bool Seek(uint64_t ms) override {
        Stop();
        GoTo(FrameOf(ms));
        return true;
    }
    bool Pause() override {
        // playing_ stays set, which is how Resume tells a paused film from a stopped one.
        timer_.Stop();
        return true;
    }
    bool Resume() override {
        if (playing_) timer_.Start(flx_->Speed());
        return true;
    }

    bool HasWindow() const override { return true; }
    bool SetWindow(QWidget* parent) override {
        delete surface_.data();
        // Without a parent the surface is a window of its own, and Play shows it; inside a parent
        // it is placed and shown here.
        own_ = parent == nullptr;
        surface_ = new plat::VideoSurface(parent);
        if (own_) surface_->resize(dest_.size());
        else {
            surface_->setGeometry(dest_);
            surface_->show();
        }
        Show();
        return true;
    }
    QWidget* Window() const override { return own_ ? surface_.data() : (surface_ ? surface_->parentWidget() : nullptr); }
    bool SetWindowState(plat::MciWindowState s) override {
        QWidget* w = own_ ? surface_.data() : Window();
        if (!w) return false;
        w->setVisible(s != plat::MciWindowState::Hide);
        return true;
    }
    bool PutRect(plat::MciRect which, const QRect& r) override {
        if (which == plat::MciRect::Destination) {
            // Kept even when there is no surface yet, because SetWindow sizes the next one from
            // it.
            dest_ = r;
            if (surface_ && !own_) surface_->setGeometry(r);
        } else if (which == plat::MciRect::Window && surface_ && own_) {
            surface_->setGeometry(r);
        }
        return true;
    }
    std::optional<QRect> WhereRect(plat::MciRect which) const override {
        if (which == plat::MciRect::Source) return QRect(0, 0, flx_->Width(), flx_->Height());
        if (which == plat::MciRect::Window && surface_) return surface_->geometry();
        return dest_;
    }
    bool UpdatePaint(QPainter* p) override {
        const QImage img = FrameImage(flx_->FrameDib());
        if (!img.isNull()) p->drawImage(dest_, img);
        return true;
    }

private:
    // Rounds down and caps at the frame count: at 70 ms a frame, 250 ms is frame 3. The cap is one
    // past the last frame, which suits an end position; GoTo lowers it for a start.
    uint32_t FrameOf(uint64_t ms) const {
        return uint32_t(std::min<uint64_t>(ms / flx_->Speed(), flx_->FrameCount()));
    }
    // Frames are decoded forward only: back means from the start.
    void GoTo(uint32_t frame) {
        const uint32_t last = flx_->FrameCount() ? flx_->FrameCount() - 1u : 0u;
        frame = std::min(frame, last);
        if (frame < flx_->CurrentFrame()) flx_->Rewind();
        while (flx_->CurrentFrame() < frame)
            if (!flx_->Step()) break;
        Show();
    }
    void Tick() {
        // toFrame_ itself is not shown: with 10 the film ends on frame 9, after that frame has
        // stood for a full tick.
        if (flx_->CurrentFrame() + 1u >= toFrame_ || flx_->CurrentFrame() + 1u >= flx_->FrameCount()) {
            Stop();
            Ended();
            return;
        }
        flx_->Step();
        Show();
    }
    void Show() {
        if (surface_) surface_->SetFrame(FrameImage(flx_->FrameDib()));
    }

    std::unique_ptr<TFLX> flx_;
    plat::Timer timer_;
    QPointer<plat::VideoSurface> surface_;
    bool own_ = false;
    bool playing_ = false;
    uint32_t toFrame_ = 0;
    QRect dest_;
};

std::unique_ptr<plat::MciBackend> OpenFlic(const plat::MciOpenRequest& req, uint32_t* error) {
    auto flx = std::make_unique<TFLX>(plat::ToWindowsPath(req.file), false);
    // Rewind must succeed too, so a device starts with its reader at the beginning.
    if (!flx->Valid() || flx->FrameCount() == 0 || !flx->Rewind()) {
        *error = plat::MCIERR_INVALID_FILE;
        return nullptr;
    }
    return std::make_unique<FlicDevice>(std::move(flx));
}

}  // namespace

QImage FlicFirstFrame(const std::string& path) {
    TFLX flx(path, false);
    if (!flx.Valid() || !flx.Rewind()) return {};
    return FrameImage(flx.FrameDib());
}

void RegisterAnimationDevice() {
    plat::RegisterMciDeviceType({"animation1", OpenFlic, {".fli", ".flc"}, true, {"frames", "milliseconds"}});
    // The media file dialog previews FLI/FLC files and ABP/FLX lists by their first frame.
    SetFirstFrameLoader([](const std::string& path, int kind) {
        if (kind == TPreviewWindow::Flic) return FlicFirstFrame(path);
        if (kind != TPreviewWindow::Animation) return QImage();
        TAnimatedBmpHeader header{};
        const std::unique_ptr<plat::TDib> dib = LoadAnimationFirstFrame(path, &header);
        return FrameImage(dib.get());
    });
}
