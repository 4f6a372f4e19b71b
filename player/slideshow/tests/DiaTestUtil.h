/*
 * Gives slide-window tests their surroundings: folders with real files, a picture loader that
 * keeps count, and a page holding one window. The saving helpers write through native paths but
 * return the Windows form, which serves both as a window's item path and as the name to ask the
 * loader's counts for. A CountingLoader must be alive while windows load pictures, since it
 * installs itself on construction and removes itself on destruction.
 */
#pragma once
// Picture folders made on the spot, a counting picture loader and page windows
// for slide windows under test.
#include <QImage>

#include <algorithm>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ObjectKind.h"
#include "TestEnv.h"
#include "core/ObjectInfo.h"
#include "core/ObjectWindow.h"
#include "controls/DrawHelpers.h"
#include "fs/Path.h"
#include "gdi/Gdi.h"
#include "slideshow/DiaWindow.h"

// Loads through Qt's readers and counts loads per file name (lower case);
// remembers the Photo CD resolution each load ran with.
struct CountingLoader {
    std::map<std::string, int> loads;
    std::vector<int> resolutions;
    int resolution = 3, depth = 2;
    CountingLoader() {
        // The callbacks hold this object's address, so it must stay where it was built for as long
        // as it is installed.
        SetPictureLoader({[this](const std::string& name) -> plat::HGlobal {
                              std::string key = name;
                              for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
                              // Counted before the file is opened, so failed loads count too.
                              ++loads[key];
                              resolutions.push_back(resolution);
                              QImage img;
                              if (!img.load(QString::fromStdString(plat::ToNativePath(name).string()))) return nullptr;
                              // Release gives the handle up, so the caller owns the block.
                              return plat::ImageToDib(img, 24).Release();
                          },
                          [this] { return std::pair<int, int>(resolution, depth); },
                          [this](int r, int d) { resolution = r, depth = d; }, {}});
    }
    // Installs an empty loader, not the one that was there before.
    ~CountingLoader() { SetPictureLoader({}); }
    // Takes the path in any case and gives 0 for a picture never asked for.
    int LoadsOf(const std::string& winPath) const {
        std::string key = winPath;
        for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
        auto it = loads.find(key);
        return it == loads.end() ? 0 : it->second;
    }
};

inline QImage SolidImage(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A fresh folder below the test root; its Windows-form path.
inline std::string MakeFolder(const std::string& name) { return plat::ToWindowsPath(testenv::MakeDir(name)); }

// Backslashes in the name become slashes, so "sub\a.bmp" names a file in a subfolder on systems
// where a backslash is an ordinary character.
inline std::filesystem::path NativeIn(const std::string& folder, std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return plat::ToNativePath(folder) / name;
}

// Missing subfolders of the name are made first. The returned path joins the arguments as given,
// so it keeps their spelling.
inline std::string SavePicture(const std::string& folder, const std::string& name, const QImage& img,
                               const char* format) {
    const std::filesystem::path native = NativeIn(folder, name);
    std::filesystem::create_directories(native.parent_path());
    img.save(QString::fromStdString(native.string()), format);
    return folder + "\\" + name;
}

// Binary mode keeps the bytes exactly as given, whether or not they form a picture.
inline std::string SaveBytes(const std::string& folder, const std::string& name, const std::string& bytes) {
    const std::filesystem::path native = NativeIn(folder, name);
    std::filesystem::create_directories(native.parent_path());
    FILE* f = std::fopen(native.string().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return folder + "\\" + name;
}

// The default rectangle is 400 wide and 200 high.
inline TObjectInfo DiaInfo(int32_t id = 8001, plat::TRect r = {10, 10, 410, 210}) {
    TObjectInfo info;
    info.Header.Kind = ObjectKind::DiaWindow;
    info.Header.Id = id;
    info.Geometry.Rect = r;
    return info;
}

// A page window with one slide window over the folder.
struct DiaPage {
    // Declared before the object, so that it is destroyed after the window that was built on it.
    std::unique_ptr<TObjectWindow> page = std::make_unique<TObjectWindow>("", true);
    std::unique_ptr<TDiaWindowObject> object;
    explicit DiaPage(const std::string& folder, int32_t flags = 0xB, const std::string& thumbs = {}) {
        auto* d = new TDiaWindowData();
        d->PictureFolder = folder;
        d->ThumbFolder = thumbs;
        d->Flags = flags;
        TObjectInfo info = DiaInfo();
        object = std::make_unique<TDiaWindowObject>(page.get(), info, d);
    }
    TDiaWindowObject& operator*() { return *object; }
    TDiaWindowObject* operator->() { return object.get(); }
};

inline QColor Centre(const QImage& img) { return QColor(img.pixel(img.width() / 2, img.height() / 2)); }
