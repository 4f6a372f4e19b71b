#pragma once
// The desktop wallpaper. On desktops of the GNOME family that have the
// background schema the picture is set through gsettings (argument list);
// elsewhere the call does nothing and reports no error.
#include <filesystem>
#include <string>
#include <vector>

namespace plat {

// True when a wallpaper was set (or recorded).
bool SetDesktopWallpaper(const std::filesystem::path& nativePicture);

// While it lives, SetDesktopWallpaper records its picture instead.
class WallpaperRecorder {
public:
    WallpaperRecorder();
    ~WallpaperRecorder();
    WallpaperRecorder(const WallpaperRecorder&) = delete;
    WallpaperRecorder& operator=(const WallpaperRecorder&) = delete;
    const std::vector<std::filesystem::path>& Calls() const { return calls_; }
    void Record(const std::filesystem::path& p) { calls_.push_back(p); }

private:
    std::vector<std::filesystem::path> calls_;
    WallpaperRecorder* previous_;
};

// The gsettings arguments for a picture.
std::vector<std::string> WallpaperArguments(const std::filesystem::path& nativePicture);

}  // namespace plat
