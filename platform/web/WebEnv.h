#pragma once
// What the browser engine needs before the application object exists: shared
// GL contexts, and (only when running as root) its sandbox switched off.
namespace plat {
void PrepareBrowserEnvironment();
}
