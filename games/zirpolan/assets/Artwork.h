#pragma once
// The game's pictures, drawn by our own code: tiles, frame pieces, skins,
// captions, buttons, the pause and game-over pictures with their masks, the
// about window's pictures and the hand pointer.
#include <QImage>
#include <QString>
#include <vector>

namespace zirp::art {

struct NamedImage {
    QString file;  // file name in the program folder
    QImage image;
};

// Colour tile k (0..6) of the pieces, and the frame tile.
QImage MusterTile(int k);
QImage RahmenMusterTile();
QImage EmptyField();     // `TBoxSich`, 200 x 400
QImage RowHatch();       // `Reihe`, 20 x 20
QImage DigitStrip();     // `Digital`, 154 x 20
// Frame pieces of the skin: top edge 30 x 5, left edge 5 x 27, corner 5 x 5.
QImage FrameHorizontal();
QImage FrameVertical();
QImage FrameCorner();
// Masked picture: lettering on white; its mask is black wherever the picture is not white.
QImage MaskOf(const QImage& picture);
// The program's icon, 32 x 32.
QImage ProgramIcon();

// Every picture the program loads, with its file name.
std::vector<NamedImage> AllPictures();

}  // namespace zirp::art
