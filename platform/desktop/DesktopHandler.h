#pragma once
// The desktop's own handlers for documents: the application that the desktop
// associates with a MIME type (xdg-mime), its Exec line turned into an
// argument list by the Desktop Entry rules.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The MIME type of a file name by its extension ("" when unknown).
std::string MimeTypeForFile(std::string_view nativeName);

// The desktop file id of the default application of a MIME type, as
// `xdg-mime query default` answers it ("" when none).
std::string DefaultDesktopEntry(std::string_view mimeType);

// Where a desktop file id lies: $XDG_DATA_HOME/applications, then each of
// $XDG_DATA_DIRS/applications ("a-b.desktop" also as "a/b.desktop"). Empty when none.
std::filesystem::path FindDesktopEntry(std::string_view desktopId);

// The Exec value of an entry's [Desktop Entry] group (string escapes undone).
std::optional<std::string> ReadDesktopExec(const std::filesystem::path& entry);

// Splits an Exec value into arguments (blanks separate, double quotes group,
// backslash escapes `"`, `` ` ``, `$` and `\` inside quotes). %f %F %u %U
// become the document, %% a percent sign, other field codes are dropped.
// Without a file code the document is appended. Nothing for an empty or
// malformed line.
std::optional<std::vector<std::string>> ExecToArguments(std::string_view exec, const std::string& document);

// The program and arguments that open the document with the desktop's
// handler for mimeType (program first, UTF-8). Nothing when there is none.
std::optional<std::vector<std::string>> DesktopHandlerFor(std::string_view mimeType, const std::string& document);

}  // namespace plat
