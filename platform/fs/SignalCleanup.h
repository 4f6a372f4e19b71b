#pragma once
// Temporary files and new folders taken away when the program is stopped by
// SIGINT, SIGTERM, SIGHUP or SIGPIPE: the files are removed, then the folders (each
// only when empty), and the program ends with the signal's usual status.
#include <string>

namespace plat {

// Installs the handlers (once); a signal the program was started to ignore
// stays ignored. Tools call this at start.
void CleanUpOnSignals();

// Paths to take away on a signal, noted and dropped again by their owners
// (StagedFile, MadeFolders, ZIP extraction); only once the handlers are in.
void NoteTempFile(const std::string& path);
void DropTempFile(const std::string& path);
void NoteMadeFolder(const std::string& path);
void DropMadeFolder(const std::string& path);
// Every noted folder is kept (the output is whole).
void KeepMadeFolders();

// Holds back these signals while a group of renames runs, so that a
// signal stops the program before or after the group, never inside it.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    unsigned long long saved_[16];  // room for a sigset_t
};

}  // namespace plat
