#pragma once
// Ids of the slide show's texts (registered by RegisterDiaStrings).
#include <cstdint>

enum : uint32_t {
    IDS_DIA_PICTURE_FILTER = 114,    // the file filter of "Einfügen"
    IDS_DIA_COPY_FAILED = 1004,
    IDS_PCD_DEPTH_FIRST = 1500,      // "16 Farben" .. "Graustufen"
    IDS_PCD_RESOLUTION_FIRST = 1510, // "128x192" .. "4096x6144"
    IDS_DIA_COPY_DONE = 2011,
    IDS_DIA_ALIGN_FIRST = 2136,      // "links", "zentriert", "rechts"
    IDS_DIA_TARGET_FOLDER = 2153,
    IDS_DIA_NO_PICTURES = 2154,
    IDS_DIA_CONFIG_CAPTION = 2159,
    IDS_DIA_TRANSITION_FIRST = 15300,  // "Kein Übergang" .. "Vorhang"
};
inline constexpr int kPcdDepthCount = 4;
inline constexpr int kPcdResolutionCount = 6;
inline constexpr int kDiaAlignCount = 3;
inline constexpr int kDiaTransitionCount = 24;
