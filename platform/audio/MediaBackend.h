#pragma once
// Whether Qt's media back end can be made. Qt ends the program when it cannot
// make the back end it is asked for (QT_MEDIA_BACKEND naming none, or no plugin
// at all), on the first use of anything media (devices, formats, players), so
// every such use asks here first.
namespace plat {

// True when a media plugin of the back end Qt will choose is found and its
// library loads; the answer is kept for the run.
bool MediaBackendUsable();

}  // namespace plat
