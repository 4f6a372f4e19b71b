#pragma once
// The opened presentation: its runtime file, header, options, page table,
// fonts and page manager, with the version tests every record reader uses.
// Timing, windows, page changes and the event dispatcher build on this class.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BookOptions.h"
#include "core/FontManager.h"
#include "core/ObjectManager.h"
#include "core/SysTimeManager.h"

namespace plat {
class InputHold;
}

class TObjectWindow;

// A database position asked for by a search dialog.
struct TDbJumpRequest {
    int32_t Category = 0, Subcategory = 0, Entry = 0;
};

// Registry entries of the live animation objects. Messages name them by
// handle (Sender), so a message of an object that is gone finds nothing.
struct ABPInfo {
    TObjectElement* Object = nullptr;
    uint32_t Handle = 0;
    uint8_t Flag = 1;  // capture the page background before the next paint
    std::function<void()> Reload;
};
struct FLXInfo {
    TObjectElement* Object = nullptr;
    uint32_t Handle = 0;
};

// Why a runtime file was not accepted.
enum class TBookLoadError { None, CannotOpen, BadPageTableMagic, NotRuntimeFile, PageTableCut, NoReadablePage, NoPageArea };
const char* BookLoadErrorText(TBookLoadError e);
// A page of no width or height (an empty or inverted rectangle) has no window to show
// it, unless the book fills the work area (kOptFitWorkArea).
bool HasPageArea(const TBookStructOptions& options);
// Why the book would refuse the file, read without touching the current book.
TBookLoadError RuntimeFileRefusal(const std::string& fileName, bool nativePath);

class TBookStruct : public TTimersFriend {
public:
    // Becomes the current book; no file is opened yet.
    explicit TBookStruct(TObjectWindow* owner = nullptr);
    ~TBookStruct() override;
    TBookStruct(const TBookStruct&) = delete;
    TBookStruct& operator=(const TBookStruct&) = delete;

    // Opens a runtime file, reads header, options, fonts, page table and the
    // book-wide objects (no page is loaded). nativePath: a path of this system
    // rather than a Windows-form one. Sets Loaded and LoadError.
    bool OpenRuntimeFile(const std::string& fileName, bool nativePath = false);
    // The same over a file opened already (no font file is looked for).
    bool OpenRuntimeStream(std::unique_ptr<TFile> file);
    void ReadBook();
    void Close();

    bool ReadHeader(TFile& file);
    // False when the entries the table counts do not fit in the file (the
    // table is then empty).
    bool ReadPageTable(TFile& file, int32_t offset);
    // Authoring side: the 16-byte header at offset 0 followed by the options
    // (stamped with the writer's version), and the page table at the position.
    void WriteHeader(TFile& file);
    void WritePageTable(TFile& file) const;
    bool GetPageOffset(int n, int32_t& offset) const;
    bool FindPage(int32_t pageId, int& n) const;
    bool GetPageId(int n, int32_t& pageId) const;
    // The stored properties (name, keyword, ...) of page n; false when the
    // page is missing or its header or properties cannot be read.
    bool ReadPageInfo(int n, TObjectInfo& info);
    int PageCount() const { return int(PageTable.size()); }
    // Whether one of the first `pages` pages holds an object of the kind in its
    // object table (each object's kind read, nothing made; the book-wide
    // objects are not looked at).
    bool PagesHoldKind(int16_t kind, int pages);
    // Versions of 8-bit parts differ by at least 0.1 and stay below 512, where a
    // float tells them apart, so comparing major * 10 + minor gives the same
    // answer as comparing the rounded versions.
    bool VersionAbove(uint8_t major, uint8_t minor) const {
        return int(Options.Major) * 10 + Options.Minor > int(major) * 10 + minor;
    }
    bool VersionBelow(uint8_t major, uint8_t minor) const { return Options.Version() < BookVersion(major, minor); }
    TBookStructOptions& GetEffectiveOptions();

    // Scale factors of a page fitted to the work area; false means none.
    bool ReadPageOptions(int32_t offset, double& x, double& y);
    // Clears the previous page and loads page n with its scale factors.
    bool LoadPageRecord(int n);
    // Rewrites a media path by path mode (1 drive of the runtime file,
    // 2 program folder + data folder, 3 wherever the file is found).
    void ResolveMediaPath(std::string& path, const int16_t* mode = nullptr, std::string* folder = nullptr) const;

    // The whole start of a book: opens the file, shows page 0 (an empty
    // in-memory page when the book has none), posts the periodic tick and
    // starts the timer (when AutoTimer). False when the file is not accepted.
    bool Load(const std::string& fileName, bool nativePath = false);
    // Another runtime file in the same window, from page 0.
    bool LoadFile(const std::string& fileName);

    // The dispatcher of the book's timed messages.
    int HandleMessage(TSysTimeManager* manager, const TSysTimeManagerMsg& msg) override;
    void Post(int32_t kind, int32_t delay, int32_t lifeTime, int32_t p1 = 0, int32_t p2 = 0, uint32_t object = 0,
              uint32_t sender = 0);

    // Page changes.
    bool GoToPage(int n, bool withTransition, const TDbJumpRequest* jump = nullptr);
    void BuildPage(const TDbJumpRequest* jump);
    void StartTransition();
    void SetInitialVisibility();
    void ScheduleObjectTimes();
    void QueueEnterActions();
    void QueueLeaveActions();
    void ScheduleNextPage();
    void UpdateMediaBars();
    bool GoToDBRecord(int32_t category, int32_t subcategory, int32_t entry, bool levelOnly);
    void NavigateDBRecord(const TSysTimeManagerMsg& msg);
    void RefreshAfterRestore();
    // Queues the enabled ones of four actions as one chain (each waits for the one before).
    void QueueActions(const std::array<TActionStruct, 4>& list);
    // Animation registries: add gives the object's message handle.
    uint32_t AddABPInfo(TObjectElement* object, std::function<void()> reload);
    void RemoveABPInfo(TObjectElement* object);
    ABPInfo* FindABPInfo(const TObjectElement* object);
    uint32_t AddFLXInfo(TObjectElement* object);
    void RemoveFLXInfo(TObjectElement* object);
    void SetABPFlags();

private:
    void StartEngine();
    bool Accept(std::unique_ptr<TFile> file, TFile* fonts);
    // Why the page table makes a damaged file (None when it does not).
    TBookLoadError PageTableDamage(TFile& file);

public:
    TFontManager FontManager;
    std::vector<TPagePointer> PageTable;
    std::unique_ptr<TObjectManager> PageManager;
    TObjectWindow* OwnerWindow = nullptr;
    std::unique_ptr<TFile> File;
    std::string FileName;
    bool NativePath = false;
    // Media paths stay as stored (ResolveMediaPath leaves them alone): a
    // reader that prints or copies the records rather than playing them.
    bool KeepStoredPaths = false;
    // Handed to the page manager of every file opened (not owned).
    TLoadObserver* LoadObserver = nullptr;
    bool Loaded = false;
    TBookLoadError LoadError = TBookLoadError::None;
    int32_t CurrentPage = 0;
    int32_t PreviousPage = -1;
    TBookHeader Header;
    TStartBlock StartBlock;
    TBookStructOptions Options;
    std::string ProgramFolder;
    int32_t SequenceIndex = 0;
    int32_t TickPeriod = 125;
    uint32_t PageStartTime = 0;
    // While a timed action runs: when it fell due (the engine's clock).
    std::optional<uint32_t> ActionDueTime;
    // The engine and its 10 ms timer (the timer owns the engine).
    TSysTimeManager* TimeManager = nullptr;
    std::unique_ptr<TSystemTimer> Timer;
    bool AutoTimer = true;
    bool TransitionRunning = false;
    int32_t TransitionInterval = 55;
    // From a page change that starts a transition until the new page is
    // built: keys typed meanwhile, and what short waits keep, come to the new page.
    std::unique_ptr<plat::InputHold> PageChangeInput;
    bool PageChangePending() const { return PageChangeInput != nullptr; }
    std::vector<ABPInfo> ABPList;
    std::vector<FLXInfo> FLXList;
    uint32_t NextAnimHandle = 1;
};

// Magic, count and the 8-byte entries of a page table.
void WritePageTableEntries(const std::vector<TPagePointer>& table, TFile& file);
// The page table at offset: empty for a wrong magic or a count of 0 or less, false when cut.
bool ReadPageTableEntries(TFile& file, int32_t offset, std::vector<TPagePointer>& table);

// The current book (null when none).
TBookStruct* CurrentBook();
void SetCurrentBook(TBookStruct* book);

// The work area the objects of a fitted page are scaled to; installed by the
// program (no query installed: pages are not scaled).
using TWorkAreaQuery = std::function<bool(TRect& area)>;
void SetWorkAreaQuery(TWorkAreaQuery query);
bool HasWorkAreaQuery();
