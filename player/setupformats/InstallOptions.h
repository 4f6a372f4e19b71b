#pragma once
// Install option sets: the install options file, its element lists and the
// process-wide list of loaded sets (action codes 42 to 45 work on it).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TFile;

// One file-type association.
struct TVerknuepfung {
    std::string Extension;    // without the dot
    std::string ProgramName;  // part of an installed file's path
    std::string Description;
};

// One source path entry: read, copied and written, not used otherwise.
struct TQuellpfade {
    std::string Text1, Text2, Text3;
};

// One program-group item.
struct TProgrammItem {
    std::string ProgramName;
    std::string Title;
};

enum : uint32_t {
    kInstallUninstallItem = 0x01,
    kInstallDelMode0 = 0x08,
    kInstallDelMode1 = 0x10,
    kInstallDelMode2 = 0x20,
};

class TInstallOptionen {
public:
    uint8_t Version = 1;
    // Kept in ascending byte order of the first string; equal ones in arrival order.
    std::vector<TVerknuepfung> Associations;
    std::vector<TQuellpfade> SourcePaths;
    std::vector<TProgrammItem> ProgramItems;
    std::vector<int32_t> Numbers;
    uint32_t DiskSize = 1440;
    std::string SourceRoot = "A:\\";
    std::string TargetFolder = "C:\\TEST";
    std::string SpareText1;
    int16_t CreateGroup = 1;
    std::string GroupName = "Programmgruppe";
    std::string SpareText2;
    int16_t SpareWord = 0;
    uint32_t Flags = kInstallUninstallItem | kInstallDelMode1;
    std::array<uint8_t, 24> Reserved{};

    // Reads one set from the file's position. false when the file ends (or a
    // count exceeds what is left) before Reserved: the set is then unusable.
    bool Read(TFile& file);
    // Writes Version 1 and the set in the layout Read reads.
    bool Write(TFile& file);
    void Assign(const TInstallOptionen& other);

    void AddAssociation(TVerknuepfung v);
    void AddSourcePath(TQuellpfade q);
    void AddProgramItem(TProgrammItem p);
};

struct TInstallStructKey {
    std::string Name;
    TInstallOptionen Options;
    std::string SourcePath;  // the options file; SETUP.DAT lies beside it
    uint8_t Busy = 0;
    // The last run's start and end (plat::timeGetTime), once one has run.
    bool Ran = false;
    uint32_t RanFrom = 0, RanTo = 0;
};

// The loaded sets in load order.
std::vector<std::unique_ptr<TInstallStructKey>>& InstallSets();

// Loads an options file (Windows form) under name; a missing, too long or
// damaged file loads nothing and shows nothing.
void LoadInstallOptions(const std::string& path, const std::string& name);
// Index of the set whose name equals name ignoring case, or -1. The stored
// names and name are lower-cased in place on the way.
int FindInstallSet(std::string& name);
int FindInstallSet(const std::string& name);
