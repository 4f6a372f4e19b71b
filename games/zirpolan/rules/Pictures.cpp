/*
 * Gives each picture number its size, starting colour and, where it has one, the file to load. The
 * numbered groups (piece images, their masks, tiles) are handled by range first, and the switch
 * covers the single pictures. Piece images and masks take their size from the same shape, so image
 * and mask fit each other pixel for pixel.
 */
#include "Pictures.h"

#include "Shapes.h"

namespace zirp {

PicInfo PictureInfo(int id) {
    using namespace pic;
    // The offset from N0 is the image number: picture 45 is image 5, sized by ShapeOf(5).
    if (id >= N0 && id < N0 + 28) return {ImageWidthPx(id - N0), ImageHeightPx(id - N0), 0xFFFFFF, nullptr};
    if (id >= NB0 && id < NB0 + 28) return {ImageWidthPx(id - NB0), ImageHeightPx(id - NB0), 0xFFFFFF, nullptr};
    if (id >= Muster0 && id < Muster0 + 7) {
        static const char* names[7] = {"Muster0.bmp", "Muster1.bmp", "Muster2.bmp", "Muster3.bmp",
                                       "Muster4.bmp", "Muster5.bmp", "Muster6.bmp"};
        return {20, 20, 0, names[id - Muster0]};
    }
    switch (id) {
    case TBox: return {200, 400, 0, nullptr};
    case TBoxSich: return {200, 400, 0, "TBoxSich.bmp"};
    case SichBox: return {80, 80, 0, nullptr};
    case Schwarz: return {20, 20, 0, nullptr};
    case RahmenMuster: return {20, 20, 0, "RahmenMuster.bmp"};
    case Reihe: return {20, 20, 0, "Reihe.bmp"};
    case Vorschau: return {80, 40, 0, nullptr};
    case PausePic: return {190, 48, 0xFFFFFF, "PausePic.bmp"};
    case PausePicBl: return {190, 48, 0xFFFFFF, "PausePicBl.bmp"};
    case PauseSich: return {190, 48, 0, nullptr};
    case GameOverPic1: return {146, 39, 0xFFFFFF, "GameOverPic1.bmp"};
    case GameOverBl1: return {146, 39, 0xFFFFFF, "GameOverBl1.bmp"};
    case GameOverSich1: return {146, 39, 0, nullptr};
    case GameOverPic2: return {142, 39, 0xFFFFFF, "GameOverPic2.bmp"};
    case GameOverBl2: return {142, 39, 0xFFFFFF, "GameOverBl2.bmp"};
    case GameOverSich2: return {142, 39, 0, nullptr};
    case Digital: return {154, 20, 0, "Digital.bmp"};
    // The displays hold 6, 2 and 4 digits of 14 pixels with 2 black pixels between: 6 x 16 - 2 =
    // 94, 2 x 16 - 2 = 30, 4 x 16 - 2 = 62.
    case PunkteDigAnz: return {94, 20, 0, nullptr};
    case LevelDigAnz: return {30, 20, 0, nullptr};
    case ReihenDigAnz: return {62, 20, 0, nullptr};
    case TBoxRahmen0: return {20, 400, 0, nullptr};
    case TBoxRahmen0 + 1: return {240, 20, 0, nullptr};
    case TBoxRahmen0 + 2: return {20, 400, 0, nullptr};
    // Numbers in the gaps between groups, such as 23 or 68, come back as 0 x 0, white and without
    // a file.
    default: return {};
    }
}

}  // namespace zirp
