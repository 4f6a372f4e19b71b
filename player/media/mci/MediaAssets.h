#pragma once
// The media objects' bitmaps, drawn by our own code: the wave, MIDI and CD
// symbols (35-37, 33 x 34, 16 colours) and the bar's button strips (41: 288 x
// 11, 16 colours; 42: 396 x 18, 24-bit), six cels of up, pressed and edit thirds.
#include <QImage>

QImage DrawMediaSymbol(int id);
QImage DrawBarStrip(int id);
// Registers the five bitmaps and the media objects' strings (idempotent).
void RegisterMediaAssets();
