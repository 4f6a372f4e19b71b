#pragma once
// What the browser engine needs before the application object exists: shared
// GL contexts, (only when running as root) its sandbox switched off, and its
// messages kept off standard error unless QMV_WEB_MESSAGES is set.
class QWidget;

namespace plat {
void PrepareBrowserEnvironment();
// Makes a top-level window, before it is first shown, the kind of native
// window a web view inside it needs (an OpenGL surface), so that the first
// web view does not make the window anew (a new X id loses what the window
// manager was asked of the old one). Nothing when OpenGL does not work.
void PrepareBrowserHost(QWidget* window);
}
