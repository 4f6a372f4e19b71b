#pragma once
// Messages about files as the user reads them: the program's text, the file by
// its native path, the cause. Texts are Windows-1252 bytes.
#include <filesystem>
#include <string>
#include <string_view>

// The cause of a failed file-system call (errno) in German.
std::string CauseText(int code);
// A native path as a message shows it.
std::string ShownNativePath(const std::filesystem::path& native);
// A Windows-form path as a message shows it: its native path, or the name as
// given when no drive holds it.
std::string ShownPath(std::string_view winPath);
// text, then the path and the cause on lines of their own (left out when empty).
std::string FailureMessage(const std::string& text, const std::string& shownPath, const std::string& cause = {});
