#pragma once
// The button's system icons and cursors, drawn by our own code.
#include <QCursor>
#include <QImage>

// System icons 0..4 (application, hand, question, exclamation, asterisk), 32 x 32.
inline constexpr int kSystemIconCount = 5;
inline constexpr int kIconSize = 32;
QImage SystemIcon(int index);
// Resource identifiers of the system icons, in table order.
inline constexpr int kSystemIconIds[kSystemIconCount] = {32512, 32513, 32514, 32515, 32516};

// Cursor table 0..6: arrow, I-beam, up arrow, cross, wait, icon, and the
// program's pointing hand (resource 100).
inline constexpr int kCursorCount = 7;
inline constexpr int kCursorIds[kCursorCount] = {32512, 32513, 32516, 32515, 32514, 32641, 100};
QCursor CursorOfIndex(int index);
// The pointing hand's place in the table; links in documents show it too.
inline constexpr int kHandCursorIndex = 6;
// Cursor resource 100: a 32 x 32 pointing hand with its hot spot at (6, 0).
QImage PointingHandImage();
inline constexpr int kHandHotX = 6, kHandHotY = 0;
