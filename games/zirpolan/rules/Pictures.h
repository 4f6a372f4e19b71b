#pragma once
// The pictures the game draws into or copies from, by number, with their
// sizes, and the drawing sink the window provides.
#include <cstdint>
#include <string>

namespace zirp {

namespace pic {
enum : int {
    TBox = 0,
    TBoxSich,
    SichBox,
    Schwarz,
    RahmenMuster,
    Reihe,
    Vorschau,
    PausePic,
    PausePicBl,
    PauseSich,
    GameOverPic1,
    GameOverBl1,
    GameOverSich1,
    GameOverPic2,
    GameOverBl2,
    GameOverSich2,
    Digital,
    PunkteDigAnz,
    LevelDigAnz,
    ReihenDigAnz,
    TBoxRahmen0 = 20,  // .. 22
    Muster0 = 30,      // .. 36
    N0 = 40,           // .. 67
    NB0 = 70,          // .. 97
    Count = 98,
};
inline constexpr int TBoxRahmen(int i) { return TBoxRahmen0 + i; }
inline constexpr int Muster(int i) { return Muster0 + i; }
inline constexpr int N(int i) { return N0 + i; }
inline constexpr int NB(int i) { return NB0 + i; }
}  // namespace pic

struct PicInfo {
    int width = 0, height = 0;
    uint32_t fill = 0xFFFFFF;  // 0xRRGGBB the picture starts with
    const char* asset = nullptr;  // file in the program folder it is loaded from, if any
};
PicInfo PictureInfo(int id);

inline constexpr uint32_t SRCCOPY = 0x00CC0020;
inline constexpr uint32_t MERGEPAINT = 0x00BB0226;
inline constexpr uint32_t SRCAND = 0x008800C6;

// Block copies between the game's pictures, done by the window.
class Surfaces {
public:
    virtual ~Surfaces() = default;
    virtual void BitBlt(int dst, int x, int y, int w, int h, int src, int sx, int sy, uint32_t rop) = 0;
    // The picture emptied to its background colour.
    virtual void ClearPicture(int id) = 0;
    // Shows the picture's persistent image.
    virtual void Refresh(int id) = 0;
};

}  // namespace zirp
