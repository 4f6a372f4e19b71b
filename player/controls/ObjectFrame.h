#pragma once
// Frames around page objects: styles 0 to 10 drawn just outside the object's rectangle.
#include "gdi/Gdi.h"

// Style outside 0..10 is taken as 9.
int NormalizeFrameStyle(int style);
// Draws the frame (unless measureOnly or dc is null) and stores the outer
// rectangle into out when given.
void DrawObjectFrame(plat::TDC* dc, const plat::TRect& rect, int style, plat::TRect* out, bool measureOnly);
void GetObjectFrameRect(const plat::TRect& rect, int style, plat::TRect& out);
