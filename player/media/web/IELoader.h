#pragma once
// The browser window library loaded from the program folder: one loader for
// the whole run. Entries are looked up by name at each use; without the
// library (or without a needed entry) nothing is called.
#include <functional>
#include <memory>
#include <string>

class QLibrary;

class TIE_Dll_Loader {
public:
    // Loads <programFolder>/libqmv_iexp.so when it exists and the browser's helper process is installed.
    explicit TIE_Dll_Loader(const std::string& programFolder);
    ~TIE_Dll_Loader();
    TIE_Dll_Loader(const TIE_Dll_Loader&) = delete;
    TIE_Dll_Loader& operator=(const TIE_Dll_Loader&) = delete;

    bool Loaded() const;
    void* Resolve(const char* name) const;

    // The run's loader (made by InstallIELoader); null before.
    static TIE_Dll_Loader* Instance();
    // True when the browser engine's helper process can be found.
    static bool BrowserHelperInstalled();

private:
    std::unique_ptr<QLibrary> lib_;
};

// Makes the run's loader once (before the main window).
void InstallIELoader(const std::string& programFolder);

// Looks an entry up: through the test resolver when one is set, else through the run's loader.
void* ResolveIExpEntry(const char* name);
// Tests put a resolver in place of the library (empty: back to the loader).
void SetIExpResolver(std::function<void*(const char*)> resolver);
