#pragma once
// The decoder's byte sources and sinks over files of the platform layer.
#include <memory>
#include <string>
#include <string_view>

#include "Ibitstream.h"
#include "MpegIo.h"

namespace mpeg {

// Opens a file (Windows-form path) for reading; null when it cannot be opened.
std::unique_ptr<ByteSource> OpenFileSource(std::string_view path);
// Creates (or empties) a file for writing; null when it cannot be created.
std::unique_ptr<ByteSink> CreateFileSink(std::string_view path);

// The bit stream of a file; when the file cannot be opened it shows
// "Error opening file: <path>" / "Invalid handle" and has no usable file.
std::unique_ptr<Ibitstream> OpenBitstream(std::string_view path, const Report& report);

}  // namespace mpeg
