#pragma once
// Folders every program knows: its program folder, its per-user data folder,
// the Windows and system folders. Windows-form results carry no trailing
// backslash, except a drive's root ("D:\").
#include <filesystem>
#include <string>
#include <string_view>

namespace plat {

// The executable, its native bytes as the system gives them (read once).
std::filesystem::path ProgramFileNative();
// Folder of the executable (tests may set another).
std::filesystem::path ProgramFolderNative();
std::string ProgramFolder();
void SetProgramFolder(const std::filesystem::path& native);

// Per-user data folder of the program: $XDG_DATA_HOME/qmv/<program name>
// (created on demand). The program name defaults to the executable's name.
void SetProgramName(std::string_view name);
std::string ProgramName();
std::filesystem::path UserDataFolderNative();
std::string UserDataFolder();

// Where a program reads a file that lives "beside the program": the per-user data
// folder's copy when it exists, else the program folder's. name is relative.
std::string ProgramFileForRead(std::string_view name);
// Where it writes such a file: always the per-user data folder (created).
std::string ProgramFileForWrite(std::string_view name);

// $XDG_DATA_HOME/qmv/windows and .../windows/system (created on demand).
std::filesystem::path WindowsFolderNative();
std::string WindowsFolder();
std::filesystem::path SystemFolderNative();
std::string SystemFolder();

// The user's home folder: $HOME when it is an absolute path, else the home of
// the user's account entry, as the system's libraries take it; "/" when neither.
std::filesystem::path HomeFolder();
// Sets HOME to the account entry's home when it is unset or empty, so that Qt
// and the other libraries agree with our folders. Called first in main, before
// any thread exists.
void TakeHomeFromAccount();

// $XDG_CONFIG_HOME (default ~/.config) and $XDG_DATA_HOME (default ~/.local/share).
std::filesystem::path ConfigHome();
std::filesystem::path DataHome();

}  // namespace plat
