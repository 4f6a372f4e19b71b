#pragma once
// The database settings a page carries: database name, flags and the names
// of its 33 columns. Loading the database itself belongs to the search library.
#include <cstdint>
#include <functional>
#include <string>

#include "core/FileIO.h"

class TObjectManager;

class TdBaseInfo {
public:
    TdBaseInfo() { SetDefaults(); }
    void SetDefaults();
    // Reads name, flag byte and column names, then hands the settings to the
    // installed database loader (none until the search library registers one).
    void Read(TFile& file, TObjectManager* manager);
    void Write(TFile& file) const;
    bool IsBound() const { return DbFlags & 0x1; }

    std::string Name;
    uint8_t DbFlags = 0;
    char Columns[33][11] = {};
};

using TDatabaseLoader = std::function<void(TdBaseInfo& info, TObjectManager* manager)>;
void SetDatabaseLoader(TDatabaseLoader loader);
