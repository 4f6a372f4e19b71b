#pragma once
// The system clipboard: 1252 text and pictures. Every call opens, works and
// closes in one go; false when the clipboard is not there (no GUI).
#include <QImage>
#include <string>
#include <string_view>

namespace plat {

// Empties the clipboard.
bool ClipboardClear();
// Empties it, then puts the text on it (nothing for an empty text).
bool ClipboardSetText(std::string_view cp1252);
// Empties it, then puts the picture on it.
bool ClipboardSetImage(const QImage& image);
// What is on it now.
std::string ClipboardText();
QImage ClipboardImage();

}  // namespace plat
