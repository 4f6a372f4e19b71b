/*
 * Reads and writes a page's database settings through the one field list in TdBaseInfo::Fields,
 * and holds the loader and services that the database library installs. Read takes in the settings
 * first and then calls the loader, which so receives them filled in.
 */
#include "core/DBaseInfo.h"

#include <cstring>

#include "core/RecordFields.h"

namespace {
// A function-local static is built on first use, so another unit can register a loader during its
// own static initialisation.
TDatabaseLoader& Loader() {
    static TDatabaseLoader loader;
    return loader;
}
}  // namespace

const char* const TdBaseInfo::kDefaultColumns[33] = {
    "CAT",    "SUBCAT", "DATA",   "Feld01", "Feld02", "Feld03", "Feld04", "Feld05", "Feld06",
    "Feld07", "Feld08", "Memo01", "Memo02", "Feld09", "Feld10", "Feld11", "Feld12", "Feld13",
    "Feld14", "Feld15", "Feld16", "Memo03", "Memo04", "Feld17", "Feld18", "Feld19", "Feld20",
    "Feld21", "Feld22", "Feld23", "Feld24", "Memo05", "Memo06"};

void TdBaseInfo::SetDefaults() { fields::SetDefaults(*this); }

void SetDatabaseLoader(TDatabaseLoader loader) { Loader() = std::move(loader); }
bool HasDatabaseLoader() { return bool(Loader()); }

std::vector<std::string> EmptySlots(const TDatabaseServices& s) {
    std::vector<std::string> empty;
    if (!s.NewKeyIndex) empty.push_back("NewKeyIndex");
    if (!s.GoToRecord) empty.push_back("GoToRecord");
    if (!s.Navigate) empty.push_back("Navigate");
    return empty;
}

TDatabaseServices& DatabaseServices() {
    static TDatabaseServices services;
    return services;
}

void TdBaseInfo::Read(TFile& file, TObjectManager* manager) {
    ReadSettings(file);
    Load(manager);
}

void TdBaseInfo::Load(TObjectManager* manager) {
    if (IsBound() && Loader()) Loader()(*this, manager);
}

void TdBaseInfo::ReadSettings(TFile& file) {
    RecordFile.reset();
    fields::Read(*this, file);
}

// Fields is one non-const template shared by all visitors, hence the cast; the writing visitor
// must leave the members unchanged.
void TdBaseInfo::Write(TFile& file) const { fields::Write(const_cast<TdBaseInfo&>(*this), file); }
