#pragma once
// Registers the slide window (kind 16): its factories, texts, the action codes
// 47 to 52 and the thumbnail cache (InitSlideModule now, ExitSlideModule when
// the application ends). The player calls it once at start.
void RegisterSlideShow();
