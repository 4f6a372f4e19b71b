#pragma once
// The browser window library loaded from the program folder: one loader for
// the whole run, which loads the library when the run first needs it (its
// first HTML window, or a book that has one). Entries are looked up by name at
// each use; without the library (or without a needed entry) nothing is called.
#include <functional>
#include <memory>
#include <string>

class QLibrary;

class TIE_Dll_Loader {
public:
    // Nothing is loaded yet (Load).
    explicit TIE_Dll_Loader(const std::string& programFolder);
    ~TIE_Dll_Loader();
    TIE_Dll_Loader(const TIE_Dll_Loader&) = delete;
    TIE_Dll_Loader& operator=(const TIE_Dll_Loader&) = delete;

    // Loads <programFolder>/libqmv_iexp.so when it exists and the browser's
    // helper process is installed, at the first call only; true when loaded.
    bool Load();
    bool Loaded() const;
    void* Resolve(const char* name) const;

    // The run's loader (made by InstallIELoader); null before.
    static TIE_Dll_Loader* Instance();
    // True when the browser engine's helper process can be found.
    static bool BrowserHelperInstalled();

private:
    std::string folder_;
    bool tried_ = false;
    std::unique_ptr<QLibrary> lib_;
};

// Makes the run's loader once (nothing is loaded).
void InstallIELoader(const std::string& programFolder);
// Loads the run's browser library when it is not loaded yet (the engine with
// it), and then makes the main frame ready for web views; true when loaded.
// False without a loader.
bool LoadIExpLibrary();

// Looks an entry up: through the test resolver when one is set, else through the run's loader.
void* ResolveIExpEntry(const char* name);
// Tests put a resolver in place of the library (empty: back to the loader).
void SetIExpResolver(std::function<void*(const char*)> resolver);
