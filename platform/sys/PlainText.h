#pragma once
// Texts in labels, message boxes and tooltips shown as they stand, as the
// Windows controls show them: Qt would take a text that looks like markup
// ("<b>x</b>", "a<br>b", "<img src=...>") for rich text and render it.

namespace plat {

// From now on every label left at Qt's automatic format (also those of the
// toolkit's own dialogs) shows its text as plain text when it is first
// polished, and a tooltip that looks like markup shows its text as it stands.
// A label meant as rich text says so with Qt::RichText. Without a GUI
// application nothing.
void ShowTextsAsTheyStand();

}  // namespace plat
