#pragma once
// The game's shipped files, drawn and synthesised by our code: three skins
// (a skin text and six pictures each), five sounds, three language files and
// three help pages.
#include <QImage>
#include <string>
#include <vector>

namespace qw::assets {

struct TSkinLook {
    std::string Name;     // skin text file, e.g. "Scoarching red.skn"
    std::string Prefix;   // picture file names start with it
    std::string Title;    // first line of the skin text
    QColor Back1, Back2;  // background tile
    QColor Frame;         // buttons and frames
    QColor Glyph;         // bitmap font, letters
    QColor Digits;        // bitmap font, digits of font 2
    std::string OptionsTitle, FameTitle;  // title pictures in the skin's language
};
std::vector<TSkinLook> SkinLooks();

QImage MakeBackground(const TSkinLook& s);   // 100 x 100 tile
QImage MakeBricks(const TSkinLook& s);       // 180 x 300
QImage MakeCornerItems(const TSkinLook& s);  // 184 x 452
QImage MakePictograms(const TSkinLook& s);   // 310 x 170
QImage MakeTitles(const TSkinLook& s);       // 491 x 69
QImage MakeFont(const TSkinLook& s);         // 1680 x 38
std::string SkinText(const TSkinLook& s);

// The ten brick colours.
QColor BrickColour(int colour);

// 16-bit mono PCM WAV images: shoot, explosion, click, hall of fame, game over.
std::string SoundFile(int number);
// lang0 English, lang1 German, lang2 French: sixteen 1252 lines, CR LF.
std::string LangFile(int index);
// Qwerfo0..2.html
std::string HelpPage(int index);

}  // namespace qw::assets
