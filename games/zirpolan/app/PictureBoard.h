#pragma once
// The game's pictures on the platform's back buffers: hidden pictures are
// memory bitmaps, shown ones are buffered widgets; blits run the platform's
// raster operations.
#include <QImage>
#include <QLabel>
#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "Pictures.h"
#include "Skin.h"
#include "gdi/Gdi.h"

namespace zirp::app {

// A picture from the program folder (null when it is missing).
QImage LoadAsset(const QString& name);
// Every file the program needs that is missing from its folder.
std::vector<QString> MissingAssets();
// Plays a game sound by the game's rule (sound on and a wave device present).
void PlayGameSound(const char* name, bool async = true);

class PictureBoard : public Surfaces {
public:
    PictureBoard();
    // A shown picture: its widget's back buffer takes the picture's place.
    void Attach(int id, plat::TBufferedWidget* widget);
    QImage* ImageOf(int id);
    plat::TBufferedWidget* WidgetOf(int id) const { return widgets_[size_t(id)]; }

    void BitBlt(int dst, int x, int y, int w, int h, int src, int sx, int sy, uint32_t rop) override;
    void ClearPicture(int id) override;
    void Refresh(int id) override;

private:
    std::array<QImage, pic::Count> images_;
    std::array<plat::TBufferedWidget*, pic::Count> widgets_{};
};

// A buffered picture box of a fixed size that starts in one colour.
plat::TBufferedWidget* MakePictureBox(QWidget* parent, int x, int y, int w, int h, QRgb fill);

// Paints a skinned panel (texture, bevel frame, masked heading) into its buffer.
void PaintSkin(plat::TBufferedWidget* panel, const QImage& tile, const QImage& heading, const QImage& headingMask,
               double headingLeft, int headingTop);

// A fixed picture; it looks the same whether its window is enabled or not.
class StaticPicture : public QWidget {
public:
    StaticPicture(QWidget* parent, const QImage& picture, int x, int y);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage picture_;
};

// A picture that reacts to a click.
class PictureButton : public StaticPicture {
public:
    PictureButton(QWidget* parent, const QImage& picture, int x, int y, std::function<void()> onClick);
    void Click() {
        if (onClick_) onClick_();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::function<void()> onClick_;
};

// Converts a Qt key to the Windows key code the game reads (0 for others).
int VirtualKey(int qtKey);

}  // namespace zirp::app
