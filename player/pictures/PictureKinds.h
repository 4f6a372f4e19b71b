#pragma once
// Registers the picture object (kind 1) in the core's factory tables and its
// texts. The player calls it once at start, before a book opens.
void RegisterPictureKinds();
