#pragma once
// The widget a video device paints its frames into: a child of the window the
// device was given (or a window of its own), transparent to the mouse.
#include <QImage>
#include <QWidget>

namespace plat {

class VideoSurface : public QWidget {
public:
    explicit VideoSurface(QWidget* parent);
    void SetFrame(const QImage& frame);
    const QImage& Frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage frame_;
};

}  // namespace plat
