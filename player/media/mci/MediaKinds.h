#pragma once
// Registers the media kinds: data and object factories 2 (video), 4 (sound),
// 5 (CD audio) and 7 (control bar), their strings and bitmaps, and the
// book's media-bar update.
void RegisterMediaKinds();
