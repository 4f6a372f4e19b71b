#pragma once
// What the browser engine needs before the application object exists: (only
// when running as root) its sandbox switched off, its messages kept off
// standard error unless QMV_WEB_MESSAGES is set, and, for a program that
// uses the engine from its start, shared GL contexts.
#include <functional>

namespace plat {
// engineAtStart false: the engine comes in later, as a library loaded after the
// application object exists (LoadBrowserEngine); no OpenGL context is made at start.
void PrepareBrowserEnvironment(bool engineAtStart = true);
// Makes the shared OpenGL context the engine needs, as the toolkit makes it at
// start for a program that sets the attribute before its application object,
// then runs load (which loads the engine's library) and gives its answer. The
// toolkit's note that the attribute came late stays off standard error (unless
// QMV_WEB_MESSAGES is set).
bool LoadBrowserEngine(const std::function<bool()>& load);
}
