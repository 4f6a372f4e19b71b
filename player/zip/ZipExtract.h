#pragma once
// Unpacking a ZIP archive into a folder (ZipArchive over zlib). Paths are
// Windows-form 1252 strings. Before anything is written every name is checked
// as it will be used; outputs never leave the target folder.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "zip/ZipArchive.h"

#include "sys/StringTable.h"

enum : int32_t {
    kUnzipOk = 0,
    kUnzipWriteShort = -1,
    kUnzipNoMemory = -104,
    kUnzipBadMethod = -107,
    kUnzipFailed = -200,
    kUnzipCancelled = -201,
    kUnzipUnsafeEntry = -202,
};

struct TUnzipState;

// What a run reports to and asks of its caller; every member may be empty.
struct TUnzipRun {
    // The progress of the run: total -1 starts, -2 ends; else the total of
    // all uncompressed sizes and the bytes just written.
    std::function<void(int64_t total, int64_t step)> Progress;
    // Asked after each written block; true stops the run with -201.
    std::function<bool()> EscapeDown;
    // The entry name that stopped the run with -202.
    std::string RejectedEntry;
    // Where a failed run stopped (Windows form: the archive, or a file or folder
    // it wrote) and why (German, 1252; empty where the result's text says it).
    // A cause noted while the path is still empty is the archive's.
    std::string FailedPath;
    std::string Cause;
    // The archive read (native; ExtractZipArchive sets it): an entry that
    // would replace it is refused (-202) before anything is written.
    std::string Archive;
    // The folders the run made, in order; a failed run removes those left empty.
    std::vector<std::string> MadeFolders;
    // Kept from one entry to the next (folders checked, replacements waiting);
    // ExtractAllZipEntries starts it afresh.
    std::shared_ptr<TUnzipState> State;
};

// target empty: the archive's folder. The result is 0 or one of the codes above
// (or a negative code of the archive's reading, ZipArchive.h).
int32_t ExtractZipArchive(const std::string& archive, const std::string& target, bool keepPaths, bool overwrite,
                          TUnzipRun* run = nullptr);
int32_t ExtractAllZipEntries(TZipArchive& zip, const std::string& target, bool withoutPaths, bool overwrite,
                             TUnzipRun* run);
int32_t ExtractCurrentZipEntry(TZipArchive& zip, int64_t total, const std::string& target, bool withoutPaths,
                               bool overwrite, TUnzipRun* run);
// Creates each missing folder that a backslash at position 3 or later closes.
bool MakePathFolders(const std::string& path);
// Sets the modification time from a packed DOS date (high 16 bits) and time.
void SetFileTimeFromDos(const std::string& path, uint32_t dosDateTime);

// The current entry's name as 1252 bytes: UTF-8 when flag bit 11 or an
// Info-ZIP Unicode-path field says so, else the stored bytes. false when the
// name cannot be had or has no 1252 form (name then holds it with '?' for
// what 1252 lacks).
bool CurrentZipEntryName(const TZipArchive& zip, std::string& name, TZipEntryInfo* info = nullptr);

// The text of a result (1252), with the rejected name for -202.
std::string UnzipResultMessage(int32_t result, const std::string& rejected = {});
// One text of the ZIP extraction by number ("" when unknown).
std::string UnzipText(uint32_t id);
// The texts of the ZIP extraction by number.
std::span<const plat::ResString> UnzipStrings();
