#pragma once
// One action of a button, page, menu item or database binding, and the
// book's sorted list of queued actions.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ActionCode.h"
#include "core/FileIO.h"
#include "core/PrintOutInfo.h"
#include "core/Version.h"

// Folder an action's files are looked for in unless it names one.
inline constexpr char kDefaultActionFolder[] = "\\DATA\\";

// Bits of TActionStruct::Flags. Most are options of single action codes.
enum : int32_t {
    kActionEnabled = 0x1,           // only enabled actions are queued
    kActionKeepExisting = 0x2,      // unpacking: files already there are kept
    kActionWithSubfolders = 0x4,    // copying a folder: with its subfolders; unpacking: with the archive's paths
    kActionMakeWritable = 0x8,      // copying a folder: the copies lose "read-only"
    kActionCategory = 0x10,         // record step: the category level
    kActionSubcategory = 0x20,      // record step: the subcategory level
    kActionEntry = 0x40,            // record step: the entry level
    kActionSetPosition = 0x80,      // record step: set the index rather than step it
    kActionCategoryNames = 0x800,   // search: in the category names
    kActionEntryNames = 0x1000,     // search: in the entry names
    kActionSubcategoryNames = 0x2000,  // search: in the subcategory names
    kActionRepeat = 0x4000,         // queued again after it ran, with RepeatDelay
    kActionWrapFirst = 0x8000,      // record step: wrap mode, first bit
    kActionBelowSourceFolder = 0x10000,  // copying a folder: the source's folder path goes below the target
    kActionDocument = 0x80000,      // starting a program: String2 is a document opened through its application
    kActionWrapSecond = 0x100000,   // record step: wrap mode, second bit
    kActionWaitForBrowser = 0x400000,      // opening a document: in the web-page application, waiting for it
    kActionRunBrowser = 0x800000,          // opening a document: in the web-page application
    kActionPictureBackground = 0x1000000,  // picture window: with the page's background
    kActionOfferInstall = 0x2000000,       // starting a program: offer the installer of a missing application
    kActionResultColumn = 0x4000000,     // search: a result column is named in Text1
    kActionHasPrintInfo = 0x8000000,     // on file: a print-settings presence byte follows
    kActionSplitContent = 0x10000000,    // content given to the button is split at "|"
    kActionHasExtraText = 0x20000000,    // on file: ExtraText and SearchOptions follow
};
// A new action: every option set, not enabled.
constexpr int32_t kActionDefaultFlags = 0x3ECC;

// Bits of TActionStruct::SearchOptions, the options of the search action.
enum : int32_t {
    kSearchSortValues = 0x1,     // search: result-column values sorted by text, the list emptied first
    kSearchKeywordIndex = 0x2,   // the keyword-index dialog instead of the search dialog
    kSearchSplitWords = 0x4,     // keyword index: texts cut into words at Separator
    kSearchAllPages = 0x8,       // every page is searched; the dialog stays open across page changes
    kSearchShowButton = 0x10,    // search: the "Anzeigen" button shows; a chosen hit is not shown at once
    kSearchOkButton = 0x20,      // keyword index: the OK button shows
    kSearchShowOnRequest = 0x40, // keyword index: a chosen word is not shown at once
};
// A new action's search options.
constexpr int32_t kSearchDefaultOptions = kSearchSortValues | kSearchSplitWords;  // 5

// The record-step level of the flags: 0 category, 1 subcategory, 2 entry
// (the last level bit set wins); -1 when no level bit is set.
inline int RecordStepLevel(int32_t flags) {
    int level = -1;
    if (flags & kActionCategory) level = 0;
    if (flags & kActionSubcategory) level = 1;
    if (flags & kActionEntry) level = 2;
    return level;
}

class TActionStruct {
public:
    TActionStruct();
    TActionStruct(const TActionStruct& src);
    TActionStruct& operator=(const TActionStruct& src) { return Assign(src); }
    virtual ~TActionStruct() = default;

    TActionStruct& Assign(const TActionStruct& src);
    // Back to the state of a new action (as Assign from one), keeping storage.
    void Reset();
    // False when the record cannot be read soundly (a negative IdCount, or an
    // identifier list longer than the file); what follows is then not read.
    virtual bool Read(TFile& file);
    virtual void Write(TFile& file);
    // The form of a book of the given version (older books lack the string list).
    void WriteForm(TFile& file, float version);
    TBasePrintOutInfo& GetPrintOutInfo();
    bool IsEnabled() const { return Flags & kActionEnabled; }

    int16_t Code = ActionCode::ShowInfoText;
    int32_t TargetId = 0;
    int32_t SourceId = 0;
    int32_t Flags = kActionDefaultFlags;
    int32_t Param = 0;
    int32_t MaxPage = -1;
    int32_t MinPage = -1;
    std::vector<int32_t> IdList;
    int16_t IdCount = 0;
    int16_t PathMode1 = 1;
    int16_t PathMode2 = 1;
    std::string Text1;
    std::string Text2;
    std::string Folder1 = kDefaultActionFolder;
    std::string Folder2 = kDefaultActionFolder;
    uint8_t WaitForPrevious = 0;
    int32_t StartDelay = 0;
    int32_t RepeatDelay = 1000;
    TUSStrings Strings;
    std::unique_ptr<TBasePrintOutInfo> PrintInfo;
    uint8_t Reserved[4] = {};
    std::string ExtraText;
    int32_t SearchOptions = kSearchDefaultOptions;
    uint8_t Separator = 44;
};

// Fewest bytes an action record takes on file (no ids, empty strings).
constexpr int kMinActionRecordSize = 2 + 4 + 16 + 2 + 4 + 4 * 2 + 1 + 8 + 2 + 1 + 4;

// Owning list of actions in ascending StartDelay order.
using TActionList = std::vector<std::unique_ptr<TActionStruct>>;

// Inserts behind every action whose StartDelay is not greater.
void InsertByStartDelay(TActionList& list, std::unique_ptr<TActionStruct> action);
// False when the count promises more actions than the file can hold, or an
// action could not be read (the list keeps those before it).
bool ReadActionList(TActionList& list, TFile& file);
void WriteActionList(const TActionList& list, TFile& file, float version);
void AssignActionList(TActionList& list, const TActionList& source);

struct TActionKeyStruct {
    virtual ~TActionKeyStruct() = default;
    std::unique_ptr<TActionStruct> Action;
    int32_t Key = 0;
    int32_t PreviousKey = -1;
    int32_t NextKey = -1;
};

// The book's action-key list (sorted by Key, equal keys in insertion order)
// with its running key counter.
class TActionKeyList {
public:
    int32_t NextKeyNumber();  // restarts at 0 from 0x7FFFFFFE
    void Insert(std::unique_ptr<TActionKeyStruct> key);
    TActionStruct* FindKeyedAction(int32_t key) const;
    TActionKeyStruct* FindActionKey(int32_t key) const;
    void RemoveActionKey(int32_t key);
    void RemoveActionKeyOf(int32_t objectId, int16_t code);
    void Clear() { keys_.clear(); }
    size_t Count() const { return keys_.size(); }
    const TActionKeyStruct& At(size_t i) const { return *keys_[i]; }
    int32_t Counter = 0;

private:
    std::vector<std::unique_ptr<TActionKeyStruct>> keys_;
};
