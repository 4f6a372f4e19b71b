#pragma once
// Registers the DirectShow window (kind 17): its data and object factories, its name
// and our MPEG audio decoder for the library's sound-only elements.
void RegisterDXShowKind();
