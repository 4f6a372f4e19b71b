#pragma once
// Registers the picture, print, clipboard and export codes over the player's
// own kinds, windows and page database.
void RegisterBookPictureActions();
