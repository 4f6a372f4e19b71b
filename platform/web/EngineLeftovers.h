#pragma once
// What the browser engine's processes leave behind when they are killed.
namespace plat {

// Removes the engine's shared-memory files in /dev/shm that a render process
// killed while it sized one left (it names them ".org.chromium.Chromium.*" and
// removes them once mapped): empty, this user's, made since this process
// started, and open in no process. Every other file stays.
void RemoveEngineLeftovers();

}  // namespace plat
