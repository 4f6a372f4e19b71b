/*
 * Reads and writes a book's font file and keeps track of which of its fonts are registered with
 * the process. Load drops the previous fonts, then registers each embedded font whose face is not
 * in SystemFaces and records the handle in its entry. RemoveAll gives those handles back through
 * the installer, and the destructor calls it too. CollectSystemFaces has to run before Load for
 * the face check to have names to compare with.
 */
#include "core/FontManager.h"

#include <filesystem>

#include "fs/Path.h"
#include "text/CaseMap.h"

namespace {
std::string Lower1252(const std::string& s) { return plat::ToLower1252(s); }
}  // namespace

std::string FontFileOf(const std::string& bookPath) {
    const size_t slash = bookPath.find_last_of("\\/");
    const size_t dot = bookPath.find_last_of('.');
    // A dot inside a folder name is no extension: "a.b\book" becomes "a.b\book.fdt", and "book.x"
    // becomes "book.fdt".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return bookPath.substr(0, hasExtension ? dot : bookPath.size()) + ".fdt";
}

std::string FontFileOfNative(const std::string& nativeBookPath) {
    return plat::CompanionFile(nativeBookPath, ".fdt").string();
}

TFontManager::TFontManager() : installer_(ApplicationFontInstaller()) {}

TFontManager::~TFontManager() { RemoveAll(); }

void TFontManager::CollectSystemFaces() {
    SystemFaces.clear();
    if (installer_.SystemFaces) SystemFaces = installer_.SystemFaces();
}

bool TFontManager::Load(TFile& file, bool install) {
    // Must come before the clear, since the handles to give back are stored in the entries.
    RemoveAll();
    Entries.clear();
    int32_t magic = 0, count = 0;
    if (!ReadLong(magic, file) || magic != kFontFileMagic) return false;
    ReadLong(count, file);
    // Each entry needs at least its three string lengths and its size.
    if (count < 0 || !FitsInFile(file, count, 10)) return false;
    for (int32_t i = 0; i < count; ++i) {
        TFontEntry entry;
        std::string tempName;
        ReadString(entry.FirstText, file);
        ReadString(tempName, file);
        ReadString(entry.FaceName, file);
        int32_t size = 0;
        if (!ReadLong(size, file)) return false;
        std::string data;
        if (size != 0) {
            // Checked before the resize, so a damaged size cannot cause a huge allocation. Entries
            // read before a failure stay in the list with their registrations.
            if (size < 0 || !FitsInFile(file, size, 1)) return false;
            data.resize(size_t(size));
            ReadBytes(data.data(), size, file);
        }
        if (!data.empty() && install && installer_.Add &&
            !SystemFaces.count(Lower1252(entry.FaceName)))
            entry.RegisteredId = installer_.Add(data);
        if (EntryRead) EntryRead(entry, data);
        Entries.push_back(std::move(entry));
    }
    return true;
}

void TFontManager::RemoveAll() {
    for (TFontEntry& e : Entries) {
        if (e.RegisteredId >= 0 && installer_.Remove) installer_.Remove(e.RegisteredId);
        // Resetting the handle makes a repeated call harmless, such as the destructor's after an
        // explicit one.
        e.RegisteredId = -1;
    }
}

void TFontManager::Save(const std::vector<TSaveEntry>& entries, TFile& file) {
    WriteLong(kFontFileMagic, file);
    WriteLong(int32_t(entries.size()), file);
    for (const TSaveEntry& e : entries) {
        WriteString(e.FirstText, file);
        // Fills the slot of the temporary file name, which Load reads and drops.
        WriteString(std::string(), file);
        WriteString(e.FaceName, file);
        WriteLong(int32_t(e.Data.size()), file);
        WriteBytes(e.Data.data(), int64_t(e.Data.size()), file);
    }
}
