#pragma once
// Action codes on pictures, documents and texts: picture windows, printing
// with the page-setup dialog, the clipboard, the wallpaper, slide overviews,
// document history and the record export.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actions/ActionHost.h"
#include "dib/Dib.h"

class TBasePrintOutInfo;

// Where the picture codes reach the rest of the player; the defaults run the
// real windows, tests put recorders in.
struct TPictureActionServices {
    // The picture window, modal.
    std::function<void(TActionHost& host, const plat::TDib& picture, bool fullScreen, plat::COLORREF colour)>
        ShowPicture;
    // The slide overview of a container file.
    std::function<void(TActionHost& host, const std::string& path)> OpenContainerOverview;
    // A rich-text file through the document print path (no page setup).
    std::function<void(TActionHost& host, const std::string& path)> PrintRichTextFile;
};
TPictureActionServices& PictureActionServices();
// The names of the slots still empty.
std::vector<std::string> EmptySlots(const TPictureActionServices& services);

// The page-setup choices of one print path, kept between runs.
enum class TPrintPath { Page, PictureFile, PictureObject, SlidePicture, TextFile };
TBasePrintOutInfo& PrintPathSettings(TPrintPath path);
// Before a path's dialog: takes the action's settings when its sender differs
// from the one remembered (initially -666); the text path never does.
TBasePrintOutInfo& SettingsForAction(TPrintPath path, TActionStruct& action);
// Forgets every path's settings (tests).
void ResetPrintPaths();

// Code 22 prints at most this many bytes of a text file.
inline constexpr std::size_t kPrintTextLimit = 32766;

// Folder of the wallpaper pictures.
inline constexpr const char* kWallpaperFolder = "C:\\QMV_Out\\Wallpaper\\";
// Where the wallpaper of a picture from source lands.
std::string WallpaperPath(const std::string& source);

enum : int { IDS_SELECT_ENTRY_FIRST = 2156 };

// Registers codes 22, 23, 25-28, 30, 31, 33-35, 53-58 and 72.
void RegisterPictureActions();
