#pragma once
// One page of the open book: every object it shows (book-wide and the page's
// own, in drawing order), the page's stored properties, actions, menu, tab
// order and options, read from the page record of the runtime file.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Action.h"
#include "core/Background.h"
#include "core/BookOptions.h"
#include "core/DBaseInfo.h"
#include "core/MenuData.h"
#include "core/ObjectElement.h"
#include "core/ObjectInfo.h"

class QWidget;
class TObjectWindow;
struct TObjectDrawInfo;
namespace plat { class TDC; }
class TKeyEntryArrayManager;
class TDBSpecial;

// 48 bytes on file; the natural layout has no padding.
// Bytes of a page header on file.
inline constexpr int kPageHeaderSize = 48;
struct TPageHeader {
    int32_t Magic = kRuntimeMagic;
    int32_t Position = -1;
    int32_t Length = 0;
    int32_t ObjectTableOffset = -1;
    int32_t DataTableOffset = -1;
    int32_t BackgroundOffset = -1;
    int32_t HiddenListOffset = -1;
    int32_t PageInfoOffset = -1;
    int32_t ExtensionOffset = -1;
    int32_t Reserved1 = 0;
    int32_t Reserved2 = 0;
    int16_t ObjectCount = 0;
    int16_t DataCount = 0;
};
// The page header field by field; a short read leaves it unchanged.
bool ReadPageHeader(TPageHeader& h, TFile& file);
void WritePageHeader(const TPageHeader& h, TFile& file);


// Set by LoadPage: the page being replaced had options of its own.
bool& PreviousPageHadOptions();

// The tables a load reads entries from.
enum class TLoadTable { PageObjects, PageData, GlobalObjects, PageDataObjects };

// Where the last LoadPage stopped reading its page record.
enum class TPageStop {
    None,         // read in full
    Header,       // no header with the runtime magic at the offset
    Parts,        // background, hidden list or page properties cannot be reached
    ObjectTable,  // the object table's head cannot be read
    ObjectEntry,  // an object entry of no kind, or no object made of it
    DataTable,    // the data table's head cannot be read
    Extension,    // the extension block cannot be reached or read
};

// A reader that describes a book rather than showing it watches a load entry
// by entry: each record is handed over as read (the rectangle unscaled, the
// name as stored), before an object is made of it.
class TLoadObserver {
public:
    virtual ~TLoadObserver() = default;
    // A table's stored position was read: its entries are corrected by shift.
    virtual void TableRead(TLoadTable table, int32_t shift) = 0;
    // An object entry read (data null for a page-data object).
    virtual void ObjectRead(TLoadTable table, int index, const TObjectInfo& info, TData* data) = 0;
    // A data-table entry given to the object with the id (of that kind).
    virtual void DataRead(int index, int32_t id, int16_t kind, TData& data) = 0;
    // An entry passed over; offset as corrected.
    virtual void EntrySkipped(TLoadTable table, int index, int64_t offset, const std::string& why) = 0;
    // The table stops at this entry (a kind outside the kinds, or no object made
    // of an entry already handed over as read); for a page the page stops too.
    virtual void TableStopped(TLoadTable table, int index, int64_t offset, int16_t kind) = 0;
};

class TObjectManager {
public:
    explicit TObjectManager(TObjectWindow* pageWindow = nullptr);
    virtual ~TObjectManager();
    TObjectManager(const TObjectManager&) = delete;
    TObjectManager& operator=(const TObjectManager&) = delete;

    void Init();
    bool LoadPage(int32_t offset, TPageHeader* header, double xScale, double yScale);
    bool ReadGlobalObjects(int32_t offset, double xScale, double yScale);
    bool ReadPageDataObjects(int32_t offset);
    void ClearPage();
    void ClearGlobalObjects();

    TObjectElement* CreateObject(TObjectInfo& info, TData* data);
    TData* CreateData(int kind);
    TObjectElement* AddNewObject(TObjectInfo& info, TData* data, bool newId);
    void InsertObject(std::unique_ptr<TObjectElement> object, bool newId);
    TObjectElement* FindObject(int32_t id);
    bool GetObject(int index, TObjectElement*& object) const;
    bool IsValidIndex(int index) const { return index >= 0 && index < int(Objects.size()); }
    int Count() const { return int(Objects.size()); }
    bool ReadPageHeader(int32_t offset, TPageHeader& header);
    bool ReadObjectInfo(int32_t offset, TObjectInfo& info);
    // The file offsets of an object table's records, nothing else read.
    bool ReadObjects(int32_t tableOffset, int count, std::vector<int64_t>& offsets);
    TObjectElement* FindObjectByWindow(uintptr_t handle) const;
    void FreeContents();

    // Input routing (points in page coordinates).
    bool HitTest(TPoint p, TObjectElement*& hit, bool notify);
    void MouseMove(uint32_t keys, TPoint p);
    void LButtonDown(uint32_t keys, TPoint p);
    // A click of any button, or the mouse leaving the page window: the tool
    // tip goes and the hovered object is forgotten until the mouse moves over
    // the page again.
    void ForgetHover();
    void LButtonUp(uint32_t keys, TPoint p);
    void LButtonDblClk(uint32_t keys, TPoint p);
    void KeyDown(int key, int repeat, uint32_t flags);
    void SysKeyDown(int key, int repeat, uint32_t flags);
    void KeyUp(int key, int repeat, uint32_t flags);
    void Char(int ch, int repeat, uint32_t flags);
    // Every object, from the bottom up, gets Timer (id) / KillFocus (next).
    void DispatchTimer(int id);
    void DispatchKillFocus(QWidget* next);
    // Every list box of the page (not the combo boxes) fills anew from the key index.
    void RefillRecordLists();
    // isChar: a character rather than a key-down code.
    bool IsExitKey(int code, bool isChar) const;
    // An exit key that the focus object does not take for itself.
    bool EndsPresentation(int code, bool isChar) const;
    TObjectElement* NextTabObject();
    bool IsHiddenOnPage(const TObjectElement& o) const;
    void PaintObjects(const TObjectDrawInfo& info);
    // Focus frame of the focus object; origin: the page point of dc's (0, 0).
    void PaintFrames(plat::TDC& dc, TPoint origin);
    // Media of the page.
    void StopMedia(bool all, bool pause);
    void StopSounds();
    void StartMedia(TObjectElement& o);
    void StopObjectMedia(TObjectElement& o);

    // Moving the frame by the page background: the outline on the screen
    // follows the mouse, the frame moves on release.
    struct TDrag {
        bool Active = false;
        TPoint Start{};
        TRect Last{};  // screen coordinates of the outline shown
    } Drag;

    std::vector<std::unique_ptr<TObjectElement>> Objects;
    std::vector<std::unique_ptr<TObjectElement>> Clipboard;
    bool KeyMoveActive = false;
    std::unique_ptr<TObjectElement> SearchKey;
    TFile* File = nullptr;
    int16_t CurrentGroup = 0;
    std::vector<std::unique_ptr<TQMVMenuData>> MenuItems;
    std::vector<std::shared_ptr<TDBSpecial>> DBSpecials;
    bool Active = true;
    TPageHeader Header;
    std::array<int32_t, 6> Extension{-1, -1, -1, -1, -1, -1};
    TStartBlock StartBlock;
    TObjectInfo PageInfo;
    TBackground Background;
    TLongArray HiddenObjects;
    TLongArray TabOrder;
    int32_t TabIndex = -1;
    TBookStructOptions PageOptions;
    int16_t HasPageOptions = 0;
    std::string Spare;
    std::array<TActionStruct, 4> EnterActions;
    std::array<TActionStruct, 4> LeaveActions;
    uint8_t Spare2 = 1;
    TObjectWindow* PageWindow = nullptr;
    // Watches loads when set (not owned).
    TLoadObserver* Observer = nullptr;
    // Where the last LoadPage stopped.
    TPageStop LastStop = TPageStop::None;
    // The page database's key index (null without the database library).
    std::shared_ptr<TKeyEntryArrayManager> KeyIndex;
    TdBaseInfo DBInfo;
    int16_t MenuBarOn = 0;
    int32_t RestTicks = 0;
    TPoint LastMousePoint{};
    int32_t HoverObjectId = -1;

private:
    void MoveFocusFrame(TObjectElement* from, TObjectElement* to);
    // Offsets of a table after its stored position: each corrected by
    // (tableOffset - stored position). False when the file cannot hold them.
    bool ReadEntryOffsets(int32_t tableOffset, int count, std::vector<int64_t>& offsets, TLoadTable table);
    bool ReadObjects(int32_t tableOffset, int count, double xScale, double yScale);
    // One entry of an object table: info, scaling, data record, insertion.
    enum class EntryResult { Added, Skipped, Failed };
    EntryResult ReadObjectEntry(TLoadTable table, int index, int64_t offset, double xScale, double yScale);
    bool ReadObjectEntries(TLoadTable table, const std::vector<int64_t>& offsets, double xScale, double yScale);
    bool ReadDataTable(int32_t tableOffset, int count, bool redraw);
    bool ReadGlobalTableHead(int32_t offset, std::vector<int64_t>& offsets, TLoadTable table);
    bool ReadExtension();
    // The page record after its header, without the resets of LoadPage.
    bool ReadPageParts(int32_t offset, TPageHeader& h, double xScale, double yScale);
    void BuildMenuBar();
};
