#pragma once
// Fonts a book brings in its font file (".fdt" beside the runtime file).
// They are registered for this process only and removed when the book closes.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/FileIO.h"

constexpr int32_t kFontFileMagic = 0x02D5C7C7;

// The font file of a runtime file: its name with the last extension replaced
// by ".fdt" (either separator ends a folder).
std::string FontFileOf(const std::string& bookPath);
// The font file of a runtime file given by its native path, found as a
// Windows-form name is: the exact name, else one equal to it ignoring case.
std::string FontFileOfNative(const std::string& nativeBookPath);

struct TFontEntry {
    std::string FirstText;
    std::string TempFileName;  // stays empty: fonts are registered from memory
    std::string FaceName;
    int RegisteredId = -1;     // handle of the registration, -1 when none
};

// How fonts reach the process's font list. Add returns a handle or -1.
struct TFontInstaller {
    std::function<int(const std::string& fontBytes)> Add;
    std::function<void(int handle)> Remove;
    std::function<std::set<std::string>()> SystemFaces;  // lower-case 1252 face names
};
// The Qt installer (application fonts of this process).
TFontInstaller ApplicationFontInstaller();

class TFontManager {
public:
    TFontManager();
    ~TFontManager();
    TFontManager(const TFontManager&) = delete;
    TFontManager& operator=(const TFontManager&) = delete;

    // Reads a font file from the current position, replacing the entries.
    // False for a wrong magic or a font that the file cannot hold.
    bool Load(TFile& file, bool install);
    void RemoveAll();
    // Writes a font file: magic, count, then each entry with its font bytes.
    struct TSaveEntry {
        std::string FirstText;
        std::string FaceName;
        std::string Data;
    };
    static void Save(const std::vector<TSaveEntry>& entries, TFile& file);

    // Fills SystemFaces from the installer.
    void CollectSystemFaces();
    void SetInstaller(TFontInstaller installer) { installer_ = std::move(installer); }

    std::vector<TFontEntry> Entries;
    std::set<std::string> SystemFaces;
    // Called for each entry Load appends, with its font bytes (tools that
    // show what the loader found).
    std::function<void(const TFontEntry& entry, const std::string& data)> EntryRead;

private:
    TFontInstaller installer_;
};
