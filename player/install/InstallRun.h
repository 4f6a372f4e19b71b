#pragma once
// The installation run (action code 45): SETUP.DAT into the target folder,
// file associations, the program group and "Uninstall.ini".
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "sys/StringTable.h"

// appTitle: the caption of every message box. The wait cursor shows while it
// runs; a second run of the same set meanwhile does nothing. due: when a timed
// action fell due; one that fell due while a run of the set waited (the engine
// holds its ticks while a box is open) does nothing either.
void RunInstallation(const std::string& name, const std::string& appTitle,
                     std::optional<uint32_t> due = std::nullopt);

// A path for a command line: short names do not exist here, so the path in
// double quotes.
const std::string& CommandPath(const std::string& path, bool shortForm);

// "DD.MM.YYYY h:mm:ss am|pm" of a time in seconds since 1970 (local time).
std::string FileDateText(int64_t seconds);

// The checked target folder's native form; false for an empty target, one
// without drive, a drive root or one outside C: after links are resolved.
bool IsAllowedInstallTarget(const std::string& target);
// Why such a target is refused (German, 1252); empty when it is allowed.
std::string InstallTargetProblem(const std::string& target);

// The installer's own texts (ids 29341 on).
std::span<const plat::ResString> InstallStrings();
