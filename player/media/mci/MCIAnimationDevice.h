#pragma once
// The "animation1" device type of the MCI interpreter: FLI/FLC files played by
// our reader, frame after frame at the file's speed into the device window.
// Registered by RegisterMediaKinds (extensions .fli and .flc), with the first
// frame of such files as the media file dialog's preview.
#include <QImage>
#include <string>

void RegisterAnimationDevice();
// The first frame of an FLI/FLC file (Windows-form path); null when unreadable.
QImage FlicFirstFrame(const std::string& path);
