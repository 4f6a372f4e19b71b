#pragma once
// A private temporary folder per test process; XDG_CONFIG_HOME, XDG_DATA_HOME
// and HOME point below it, so no test touches the real user's files.
#include <filesystem>
#include <string>

namespace testenv {
// The process's scratch folder (created on first use, removed at exit).
const std::filesystem::path& Root();
// A fresh empty folder below Root().
std::filesystem::path MakeDir(const std::string& name);
// Writes bytes to a file below Root() (folders created) and returns its path.
std::filesystem::path WriteFile(const std::string& relPath, const std::string& bytes);
// Sets the XDG and HOME variables; called by the test mains.
void Install();
}  // namespace testenv
