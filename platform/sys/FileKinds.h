#pragma once
// File dialogs that list a folder without reading its files: a file's kind
// and icon come from its name and its stat alone, so a file whose read blocks
// (a device, a pseudo-file) cannot stop the window thread.
class QFileDialog;

namespace plat {

// Gives the dialog the name-only icon provider (it outlives every dialog).
void ListByNameOnly(QFileDialog& dialog);

}  // namespace plat
