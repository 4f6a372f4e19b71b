#pragma once
// Icons of .ico files and of the icon resources of Windows .exe/.dll files,
// read from bytes. Plain C++: every offset and count is checked against the
// bytes before use.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// One image of an icon: its directory values and the raw image bytes (a DIB
// with doubled height followed by its mask, or a PNG stream).
struct TIconImage {
    int width = 0;   // 0 in the directory means 256
    int height = 0;
    int colorCount = 0;
    int bitCount = 0;
    std::vector<uint8_t> bytes;
};

// One icon: the images of one .ico file or one icon group resource.
struct TIconGroup {
    std::vector<TIconImage> images;
};

// The single icon of an .ico file; nothing when the bytes are not one.
std::optional<TIconGroup> ReadIcoFile(std::span<const uint8_t> bytes);
// The icon groups of a PE file in resource-directory order; nothing when the
// bytes are no PE file; an empty list when it has no icons.
std::optional<std::vector<TIconGroup>> ReadPeIcons(std::span<const uint8_t> bytes);
// Icons of either kind of file: an .ico gives one, a PE file one per group.
std::vector<TIconGroup> ReadIcons(std::span<const uint8_t> bytes);
// The image that suits a size best: exact size with the most colours, else
// the nearest size.
const TIconImage* BestIconImage(const TIconGroup& group, int size);
