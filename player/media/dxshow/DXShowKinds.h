#pragma once
// Registers the DirectShow window (kind 17): its data and object factories and its name.
void RegisterDXShowKind();
