/*
 * Gives the game its pictures by number and does the drawing between them. An id stands for an
 * image in memory until Attach ties it to a widget; from then on ImageOf, BitBlt and ClearPicture
 * work on that widget's back buffer, so the game logic need not know which pictures are on the
 * screen. Beside the board stand the helpers the windows share: loading assets, playing sounds,
 * building picture boxes, painting skinned panels and translating keys.
 */
#include "PictureBoard.h"

#include <QMouseEvent>
#include <QPainter>

#include "Game.h"
#include "audio/Sound.h"
#include "audio/WaveOut.h"
#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "sys/ImageFile.h"

namespace zirp::app {

QImage LoadAsset(const QString& name) {
    const QImage img = plat::ReadImageFile(plat::ProgramFolderNative() / name.toStdString());
    if (img.isNull()) return img;
    // Both results have 32 bits per pixel, so later drawing does not meet palette or 24 bit
    // images. The alpha channel is kept only where the file has one.
    return img.hasAlphaChannel() ? img.convertToFormat(QImage::Format_ARGB32) : img.convertToFormat(QImage::Format_RGB32);
}

// Tests only that the files exist, not that they can be read. The list is kept by hand: a picture
// newly loaded through LoadAsset is checked only once its name is added here. Sounds are not
// covered.
std::vector<QString> MissingAssets() {
    static const char* const files[] = {
        "Muster0.bmp", "Muster1.bmp", "Muster2.bmp", "Muster3.bmp", "Muster4.bmp", "Muster5.bmp", "Muster6.bmp",
        "RahmenMuster.bmp", "TBoxSich.bmp", "Reihe.bmp", "Digital.bmp", "picRandHorizontal.bmp",
        "picRandVertikal.bmp", "picEcke.bmp", "PausePic.bmp", "PausePicBl.bmp", "GameOverPic1.bmp",
        "GameOverBl1.bmp", "GameOverPic2.bmp", "GameOverBl2.bmp", "Logo.bmp", "LogoBlack.bmp", "HSTitel.bmp",
        "HSTitelBl.bmp", "AnleitTitel.bmp", "AnleitTitelBl.bmp", "picHG.bmp", "HSpicHG.bmp", "ANpicHG.bmp",
        "EGpicHG.bmp", "btnNeuesSpiel.bmp", "btnHighscore.bmp", "btnCopyright.bmp", "btnAnleitung.bmp",
        "btnBeenden.bmp", "btnZurueck.bmp", "btnOK.bmp", "VorschauTitel.bmp", "PunkteTitel.bmp", "LevelTitel.bmp",
        "ReihenTitel.bmp", "HGPic.bmp", "InfoPic.bmp", "Hand.png"};
    std::vector<QString> missing;
    for (const char* f : files)
        if (plat::QueryPathNative(plat::ProgramFolderNative() / f, true).kind == plat::EntryKind::Missing)
            missing.push_back(f);
    return missing;
}

void PlayGameSound(const char* name, bool async) {
    // Sound counts as on only at -1; any other value, 1 included, is silent.
    if (Module1::SoundOn != -1 || !plat::HasWaveDevice()) return;
    std::string file = name;
    // Callers write names such as "\\CLICK.WAV"; without the leading backslash it is a plain file
    // name that can be looked up within the program folder.
    if (!file.empty() && file.front() == '\\') file.erase(0, 1);
    // found whatever the case of its name on disk, as Windows finds it
    plat::NativeNameIndex names;
    plat::PlayWavFile(names.Child(plat::ProgramFolderNative(), file, true), async);
}

PictureBoard::PictureBoard() {
    for (int id = 0; id < pic::Count; ++id) {
        const PicInfo info = PictureInfo(id);
        // Ids without a size get no image and stay null.
        if (info.width <= 0) continue;
        QImage img;
        if (info.asset) img = LoadAsset(info.asset);
        // A missing file is replaced by a blank of the declared size and colour, so blits from
        // this id still have a source. A file that loads keeps its own size, even if the table
        // says otherwise.
        if (img.isNull()) {
            img = QImage(info.width, info.height, QImage::Format_RGB32);
            img.fill(QColor::fromRgb(info.fill));
        }
        images_[size_t(id)] = img;
    }
}

// The buffer takes its size and colour from the picture table, not from the widget. Whatever the
// id held before is not carried over, so attach before drawing. The pointer is not owned, and the
// widget must live as long as the board is used.
void PictureBoard::Attach(int id, plat::TBufferedWidget* widget) {
    widgets_[size_t(id)] = widget;
    const PicInfo info = PictureInfo(id);
    widget->Buffer().Resize(info.width, info.height, plat::FromQColor(QColor::fromRgb(info.fill)));
    widget->Buffer().Image().fill(QColor::fromRgb(info.fill));
}

// The id must lie within 0 to pic::Count - 1, as nothing is checked here. The pointer leads to the
// live picture, so writing through it changes what the id shows.
QImage* PictureBoard::ImageOf(int id) {
    if (auto* w = widgets_[size_t(id)]) return &w->Buffer().Image();
    return &images_[size_t(id)];
}

void PictureBoard::BitBlt(int dst, int x, int y, int w, int h, int src, int sx, int sy, uint32_t rop) {
    // The source is copied first, so a picture can take part on both sides.
    const QImage source = *ImageOf(src);
    if (auto* widget = widgets_[size_t(dst)]) {
        plat::TDC dc(widget->Buffer());
        plat::BitBlt(dc, x, y, w, h, &source, sx, sy, rop);
    } else {
        plat::TDC dc(images_[size_t(dst)]);
        plat::BitBlt(dc, x, y, w, h, &source, sx, sy, rop);
    }
}

void PictureBoard::ClearPicture(int id) {
    ImageOf(id)->fill(QColor::fromRgb(PictureInfo(id).fill));
    // Filling the image directly does not tell the widget, so the repaint has to be requested.
    if (auto* w = widgets_[size_t(id)]) w->update();
}

void PictureBoard::Refresh(int id) {
    if (auto* w = widgets_[size_t(id)]) w->update();
}

plat::TBufferedWidget* MakePictureBox(QWidget* parent, int x, int y, int w, int h, QRgb fill) {
    auto* box = new plat::TBufferedWidget(parent);
    box->SetBufferFill(plat::FromQColor(QColor::fromRgb(fill)));
    box->setGeometry(x, y, w, h);
    // The buffer is sized by hand, because Qt delays the resize event of a hidden widget until it
    // is shown, while Tile and PaintSkin already draw during construction.
    box->Buffer().Resize(w, h, plat::FromQColor(QColor::fromRgb(fill)));
    box->Buffer().Image().fill(QColor::fromRgb(fill));
    return box;
}

// SkinBlits works out the positions from the picture sizes alone; this function maps each step to
// its image and carries it out. The steps must keep their order, since later ones are drawn over
// earlier ones.
void PaintSkin(plat::TBufferedWidget* panel, const QImage& tile, const QImage& heading, const QImage& headingMask,
               double headingLeft, int headingTop) {
    const QImage horizontal = LoadAsset("picRandHorizontal.bmp");
    const QImage vertical = LoadAsset("picRandVertikal.bmp");
    const QImage corner = LoadAsset("picEcke.bmp");
    SkinInput in;
    in.panel = {panel->width(), panel->height()};
    in.tile = {tile.width(), tile.height()};
    in.horizontal = {horizontal.width(), horizontal.height()};
    in.vertical = {vertical.width(), vertical.height()};
    in.corner = {corner.width(), corner.height()};
    in.heading = {heading.width(), heading.height()};
    in.headingLeft = headingLeft;
    in.headingTop = headingTop;
    plat::TDC dc(panel->Buffer());
    for (const SkinBlit& b : SkinBlits(in)) {
        const QImage* src = nullptr;
        switch (b.src) {
        case SkinSource::Tile: src = &tile; break;
        case SkinSource::Horizontal: src = &horizontal; break;
        case SkinSource::Vertical: src = &vertical; break;
        case SkinSource::Corner: src = &corner; break;
        case SkinSource::HeadingMask: src = &headingMask; break;
        case SkinSource::Heading: src = &heading; break;
        }
        // A missing picture costs only its own steps; the rest of the skin is still painted.
        if (!src || src->isNull()) continue;
        // A negative width or height mirrors the picture. The source size is its absolute value,
        // so nothing is scaled: a width of -20 lays 20 source columns down in reverse, leftwards
        // from x.
        if (b.stretch)
            plat::StretchBlt(dc, b.x, b.y, b.w, b.h, src, 0, 0, std::abs(b.w), std::abs(b.h), b.rop);
        else
            plat::BitBlt(dc, b.x, b.y, b.w, b.h, src, 0, 0, b.rop);
    }
}

StaticPicture::StaticPicture(QWidget* parent, const QImage& picture, int x, int y) : QWidget(parent) {
    SetPicture(picture);
    move(x, y);
    // A click on the picture leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void StaticPicture::SetPicture(const QImage& picture) {
    picture_ = picture;
    resize(picture.size());
    // Needed when the new picture has the same size, as resize then causes no repaint.
    update();
}

void StaticPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Drawn directly and not through the widget style, which would grey out a disabled label's
    // picture.
    p.drawImage(0, 0, picture_);
}

PictureButton::PictureButton(QWidget* parent, const QImage& picture, int x, int y, std::function<void()> onClick)
    : StaticPicture(parent, picture, x, y), onClick_(std::move(onClick)) {}

// Qt keeps sending mouse events to the widget that was pressed, so the release can arrive from
// outside it. Dragging off the picture before letting go thus cancels the click.
void PictureButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Click();
}

int VirtualKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_P: return VK_P;
    case Qt::Key_S: return VK_S;
    case Qt::Key_V: return VK_V;
    default: return 0;
    }
}

}  // namespace zirp::app
