/*
 * Owns the elements of the current page and the book-wide ones, and fills them from the file.
 * LoadPage resets the page state, then ReadPageParts follows the header's offsets from part to
 * part; the object table must come before the data table, whose records find their objects by id.
 * The readers share the position of File, report to Observer when one is set, and leave in
 * LastStop where a page load broke off. LoadPage does not empty the object list: ClearPage takes
 * out the page's objects, and ClearGlobalObjects the others.
 */
#include "core/ObjectManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/BookStruct.h"
#include "core/ObjectFactory.h"
#include "core/ObjectKind.h"
#include "core/PlayerServices.h"
#include "core/RecordView.h"

namespace {
// Scaling applies when either factor differs from 1; factors that are not
// positive and finite mean no scaling.
bool ScalingApplies(double x, double y) {
    if (!(std::isfinite(x) && std::isfinite(y) && x > 0 && y > 0)) return false;
    return x != 1.0 || y != 1.0;
}
}  // namespace

// One flag for all managers, handed out by reference so that LoadPage can store into it.
bool& PreviousPageHadOptions() {
    static bool flag = false;
    return flag;
}

TObjectManager::TObjectManager(TObjectWindow* pageWindow) : PageWindow(pageWindow) {
    // The database hook is optional; without it KeyIndex stays as it was constructed.
    if (DatabaseServices().NewKeyIndex) KeyIndex = DatabaseServices().NewKeyIndex();
}

TObjectManager::~TObjectManager() { FreeContents(); }

void TObjectManager::Init() {
    MenuItems.clear();
    Objects.clear();
    Clipboard.clear();
    TObjectInfo info;
    info.Header.Kind = ObjectKind::Text;
    // The search key is an element kept outside Objects, so no search returns it. FindObject
    // stores the id last asked for in it.
    SearchKey.reset(CreateObject(info, nullptr));
}

// The caller owns the returned element. Null comes back for a kind outside the kinds, and data is
// then still the caller's.
TObjectElement* TObjectManager::CreateObject(TObjectInfo& info, TData* data) {
    TObjectFactory factory = GetObjectFactory(info.Header.Kind);
    return factory ? factory(PageWindow, info, data) : nullptr;
}

TData* TObjectManager::CreateData(int kind) { return CreateDataOfKind(kind); }

TObjectElement* TObjectManager::AddNewObject(TObjectInfo& info, TData* data, bool newId) {
    TObjectElement* object = CreateObject(info, data);
    if (!object) return nullptr;
    InsertObject(std::unique_ptr<TObjectElement>(object), newId);
    // Named after the insertion, because a composed name contains the id that InsertObject may
    // just have assigned: an unnamed text object given the id 5 becomes "Text6".
    object->Info.GetName();
    object->Visible = false;
    return object;
}

void TObjectManager::InsertObject(std::unique_ptr<TObjectElement> object, bool newId) {
    if (newId) object->Info.Header.Id = ++StartBlock.ObjectIdCounter;
    const int16_t group = object->Group();
    // Keeps the list ascending by group, with a new object ahead of those of its own group: group
    // 2 added to 1, 2, 2, 3 lands at index 1.
    auto at = std::find_if(Objects.begin(), Objects.end(),
                           [group](const std::unique_ptr<TObjectElement>& o) { return o->Group() >= group; });
    Objects.insert(at, std::move(object));
}

TObjectElement* TObjectManager::FindObject(int32_t id) {
    if (SearchKey) SearchKey->Info.Header.Id = id;
    // If an id occurs twice, the object nearest the front wins; within a group that is the one
    // inserted last.
    for (const auto& o : Objects)
        if (o->Id() == id) return o.get();
    return nullptr;
}

bool TObjectManager::GetObject(int index, TObjectElement*& object) const {
    object = IsValidIndex(index) ? Objects[size_t(index)].get() : nullptr;
    return object != nullptr;
}

TObjectElement* TObjectManager::FindObjectByWindow(uintptr_t handle) const {
    for (const auto& o : Objects)
        if (o->GetHandle() == handle) return o.get();
    return nullptr;
}

bool ReadPageHeader(TPageHeader& h, TFile& file) {
    unsigned char b[kPageHeaderSize];
    // The block is read whole before a field is assigned, so a short read leaves h unchanged. The
    // order of the fields below must match WritePageHeader.
    plat::ByteReader r = ReadBlock(b, sizeof(b), file);
    if (!r.Ok()) return false;
    for (int32_t* f : {&h.Magic, &h.Position, &h.Length, &h.ObjectTableOffset, &h.DataTableOffset, &h.BackgroundOffset,
                       &h.HiddenListOffset, &h.PageInfoOffset, &h.ExtensionOffset, &h.Reserved1, &h.Reserved2})
        *f = r.I32();
    h.ObjectCount = r.I16();
    h.DataCount = r.I16();
    return true;
}

void WritePageHeader(const TPageHeader& h, TFile& file) {
    WriteLongFields({h.Magic, h.Position, h.Length, h.ObjectTableOffset, h.DataTableOffset, h.BackgroundOffset,
                     h.HiddenListOffset, h.PageInfoOffset, h.ExtensionOffset, h.Reserved1, h.Reserved2},
                    file);
    WriteShort(h.ObjectCount, file);
    WriteShort(h.DataCount, file);
}

bool TObjectManager::ReadPageHeader(int32_t offset, TPageHeader& header) {
    if (!File) return false;
    // The header and the rest of the page record come from one read; the
    // parts are then parsed from memory.
    if (offset >= 0 && int64_t(offset) + kPageHeaderSize <= File->Length()) File->Preload(offset, kPageHeaderSize);
    if (!SeekTo(*File, offset)) return false;
    // Read into a local, so the caller's header changes only once the magic number has proved
    // right.
    TPageHeader h;
    // The :: is needed: inside the class the member of the same name hides the free function.
    if (!::ReadPageHeader(h, *File) || h.Magic != kRuntimeMagic) return false;
    header = h;
    // The length is known only now, so the whole record is preloaded in a second step, and the
    // seek puts the position just behind the header.
    if (h.Length > kPageHeaderSize && File->Preload(offset, size_t(h.Length))) File->Seek(int64_t(offset) + kPageHeaderSize);
    return true;
}

bool TObjectManager::ReadObjectInfo(int32_t offset, TObjectInfo& info) {
    if (!File || !SeekTo(*File, offset)) return false;
    info.Read(*File);
    return true;
}

// Expects File to be set and positioned at the table's stored offset; the callers see to both.
bool TObjectManager::ReadEntryOffsets(int32_t tableOffset, int count, std::vector<int64_t>& offsets, TLoadTable table) {
    offsets.clear();
    int32_t stored = 0;
    if (!ReadLong(stored, *File)) return false;
    // Entries move with their table: if the table lies at 5000 but stores 4800, the shift is 200
    // and an entry stored as 4900 is read at 5100.
    const int64_t shift = int64_t(tableOffset) - stored;
    if (Observer) Observer->TableRead(table, int32_t(shift));
    if (count <= 0) return true;
    // Checked before the vector is sized, so a false count cannot ask for more memory than the
    // file could fill.
    if (!FitsInFile(*File, count, 4)) return false;
    std::vector<int32_t> raw(static_cast<size_t>(count));
    if (!ReadLongs(raw.data(), raw.size(), *File)) return false;
    offsets.reserve(raw.size());
    // Added in 64 bits, so a large shift cannot wrap round to a plausible position.
    for (int32_t r : raw) offsets.push_back(r + shift);
    return true;
}

TObjectManager::EntryResult TObjectManager::ReadObjectEntry(TLoadTable table, int index, int64_t offset, double xScale,
                                                            double yScale) {
    // An entry out of reach costs only itself: Skipped lets the table go on, while Failed ends it.
    if (!SeekTo(*File, offset)) {
        if (Observer) Observer->EntrySkipped(table, index, offset, "cannot be reached");
        return EntryResult::Skipped;
    }
    TObjectInfo info;
    info.Read(*File);
    const int16_t kind = info.Header.Kind;
    // Without a known kind there is no way to tell which data record follows, so the table stops
    // here.
    if (kind < 0 || kind >= kObjectKindCount) {
        if (Observer) Observer->TableStopped(table, index, offset, kind);
        return EntryResult::Failed;
    }
    // Kept aside because scaling overwrites the rectangle in info; the element receives this one
    // as StoredRect.
    const TRect stored = info.Geometry.Rect;
    // The data record starts right behind the object info, so its position must be taken before it
    // is read.
    const int64_t dataPosition = File->Position();
    TData* data = CreateData(kind);
    if (data) data->Read(*File);
    // Reported before scaling, so the observer sees the rectangle as stored.
    if (Observer) Observer->ObjectRead(table, index, info, data);
    if (ScalingApplies(xScale, yScale))
        info.Geometry.Rect = ScaleObjectRect(stored, xScale, yScale, info.Style.Flags & kStyleScaleSize);
    TObjectElement* object = CreateObject(info, data);
    if (!object) {
        // No element has taken the record over, so it is freed here.
        delete data;
        if (Observer) Observer->TableStopped(table, index, offset, kind);
        return EntryResult::Failed;
    }
    InsertObject(std::unique_ptr<TObjectElement>(object), false);
    object->Info.GetName();
    object->Visible = false;
    object->DataPosition = int32_t(dataPosition);
    object->StoredRect = stored;
    return EntryResult::Added;
}

bool TObjectManager::ReadObjectEntries(TLoadTable table, const std::vector<int64_t>& offsets, double xScale,
                                       double yScale) {
    // Objects added before a failing entry stay in the list.
    for (size_t i = 0; i < offsets.size(); ++i)
        if (ReadObjectEntry(table, int(i), offsets[i], xScale, yScale) == EntryResult::Failed) return false;
    return true;
}

bool TObjectManager::ReadObjects(int32_t tableOffset, int count, double xScale, double yScale) {
    std::vector<int64_t> offsets;
    if (!SeekTo(*File, tableOffset) || !ReadEntryOffsets(tableOffset, count, offsets, TLoadTable::PageObjects)) {
        LastStop = TPageStop::ObjectTable;
        return false;
    }
    if (ReadObjectEntries(TLoadTable::PageObjects, offsets, xScale, yScale)) return true;
    LastStop = TPageStop::ObjectEntry;
    return false;
}

bool TObjectManager::ReadObjects(int32_t tableOffset, int count, std::vector<int64_t>& offsets) {
    offsets.clear();
    if (!File || !SeekTo(*File, tableOffset)) return false;
    // Only the offsets are wanted here, so the observer is set aside for the call and put back for
    // either result.
    TLoadObserver* observer = std::exchange(Observer, nullptr);
    const bool ok = ReadEntryOffsets(tableOffset, count, offsets, TLoadTable::PageObjects);
    Observer = observer;
    return ok;
}

// Each entry is an object's id followed by a data record. An entry that cannot be used is reported
// and skipped; only an unreadable table makes the result false.
bool TObjectManager::ReadDataTable(int32_t tableOffset, int count, bool redraw) {
    std::vector<int64_t> offsets;
    if (!SeekTo(*File, tableOffset) || !ReadEntryOffsets(tableOffset, count, offsets, TLoadTable::PageData)) {
        LastStop = TPageStop::DataTable;
        return false;
    }
    auto skip = [this](int i, int64_t entry, const std::string& why) {
        if (Observer) Observer->EntrySkipped(TLoadTable::PageData, i, entry, why);
    };
    for (size_t i = 0; i < offsets.size(); ++i) {
        const int64_t entry = offsets[i];
        if (!SeekTo(*File, entry)) {
            skip(int(i), entry, "cannot be reached");
            continue;
        }
        int32_t id = 0;
        if (!ReadLong(id, *File)) {
            skip(int(i), entry, "ends with the file");
            continue;
        }
        TObjectElement* object = FindObject(id);
        if (!object) {
            skip(int(i), entry, "no object has the id " + std::to_string(id));
            continue;
        }
        object->DataPosition = int32_t(File->Position());
        // The entry names no kind: the object found by id decides which record type parses the
        // bytes that follow.
        TData* data = CreateData(object->Kind());
        if (!data) {
            skip(int(i), entry, "the object of the id " + std::to_string(id) + " takes no data record");
            continue;
        }
        data->Read(*File);
        if (Observer) Observer->DataRead(int(i), id, object->Kind(), *data);
        object->SetData(data);
        object->Spare = 0;
        if (redraw) object->Redraw(true);
    }
    return true;
}

// Global tables begin with a magic number and a 16-bit count, so the stored table offset comes 6
// bytes in. The shift is still measured from the start of the magic number.
bool TObjectManager::ReadGlobalTableHead(int32_t offset, std::vector<int64_t>& offsets, TLoadTable table) {
    if (!File || !SeekTo(*File, offset)) return false;
    int32_t magic = 0;
    int16_t count = 0;
    if (!ReadLong(magic, *File) || magic != kRuntimeMagic) return false;
    ReadShort(count, *File);
    return ReadEntryOffsets(offset, count, offsets, table);
}

bool TObjectManager::ReadGlobalObjects(int32_t offset, double xScale, double yScale) {
    std::vector<int64_t> offsets;
    if (!ReadGlobalTableHead(offset, offsets, TLoadTable::GlobalObjects)) return false;
    return ReadObjectEntries(TLoadTable::GlobalObjects, offsets, xScale, yScale);
}

// Unlike ReadGlobalObjects, reads no data record behind the object info and does no scaling: the
// objects are created with null data, and ReadDataTable can supply it by id.
bool TObjectManager::ReadPageDataObjects(int32_t offset) {
    constexpr TLoadTable table = TLoadTable::PageDataObjects;
    std::vector<int64_t> offsets;
    if (!ReadGlobalTableHead(offset, offsets, table)) return false;
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (!SeekTo(*File, offsets[i])) {
            if (Observer) Observer->EntrySkipped(table, int(i), offsets[i], "cannot be reached");
            continue;
        }
        TObjectInfo info;
        info.Read(*File);
        const int16_t kind = info.Header.Kind;
        // Reported before the object is created; a kind outside the range is reported only as the
        // stop of the table.
        if (kind >= 0 && kind < kObjectKindCount && Observer) Observer->ObjectRead(table, int(i), info, nullptr);
        if (kind < 0 || kind >= kObjectKindCount || !AddNewObject(info, nullptr, false)) {
            if (Observer) Observer->TableStopped(table, int(i), offsets[i], kind);
            return false;
        }
    }
    return true;
}

// Expects the file positioned at the extension. Both action lists are read whatever the offsets
// say, since the parts behind them can be reached only by reading through them.
bool TObjectManager::ReadExtension() {
    // The parts follow each other; their offsets only say which are present.
    for (int32_t& e : Extension) ReadLong(e, *File);
    for (auto& a : EnterActions)
        if (!a.Read(*File)) return false;
    for (auto& a : LeaveActions)
        if (!a.Read(*File)) return false;
    // Older files end here: menu, tab order and page options came with 3.2.
    if (!ReadingSince(*File, 3, 2)) return true;
    if (Extension[2] != -1) {
        int16_t count = 0;
        ReadShort(MenuBarOn, *File);
        ReadShort(count, *File);
        // An item holds at least its action count, two strings, target, flags and 32 bytes.
        if (count > 0 && !FitsInFile(*File, count, 2 + 2 + 2 + 4 + 4 + 32)) return false;
        for (int i = 0; i < count; ++i) {
            auto item = std::make_unique<TQMVMenuData>();
            if (!item->Read(*File)) return false;
            // Added only once read in full; items before a failing one stay in MenuItems.
            MenuItems.push_back(std::move(item));
        }
    }
    if (Extension[3] != -1) TabOrder.Read(*File);
    if (Extension[4] != -1) {
        ReadShort(HasPageOptions, *File);
        PageOptions.Read(*File);
    }
    return true;
}

bool TObjectManager::LoadPage(int32_t offset, TPageHeader* header, double xScale, double yScale) {
    // Nothing of the previous page survives a load that fails part way.
    Extension.fill(-1);
    for (auto& a : EnterActions) a.Reset();
    for (auto& a : LeaveActions) a.Reset();
    MenuItems.clear();
    MenuBarOn = 0;
    TabOrder.Clear();
    // Must come before the next line, which clears the value it saves.
    PreviousPageHadOptions() = HasPageOptions != 0;
    HasPageOptions = 0;
    // These refer to single elements, so none may be carried over from the page before.
    PressedObject() = nullptr;
    FocusObject() = nullptr;
    FrameRemovedFrom() = nullptr;
    KeyMoveActive = false;
    TabIndex = -1;
    // Without a header from the caller, the manager's own Header is filled.
    const bool ok = ReadPageParts(offset, header ? *header : Header, xScale, yScale);
    // Runs after a failed load as well, since MenuItems has changed in either case.
    BuildMenuBar();
    // A tab order of fewer than two entries sets no focus, and neither does a first entry whose
    // object is missing.
    if (ok && TabOrder.Count() >= 2) {
        if (TObjectElement* first = FindObject(TabOrder.Items[0])) FocusObject() = first;
    }
    return ok;
}

bool TObjectManager::ReadPageParts(int32_t offset, TPageHeader& h, double xScale, double yScale) {
    // Set ahead of each stage, so the plain returns below already carry the right stop.
    LastStop = TPageStop::Header;
    if (!File || !File->IsOpen()) return false;
    if (!ReadPageHeader(offset, h)) return false;
    LastStop = TPageStop::Parts;
    if (!SeekTo(*File, h.BackgroundOffset)) return false;
    Background.Read(*File);
    if (!SeekTo(*File, h.HiddenListOffset)) return false;
    HiddenObjects.Read(*File);
    if (!SeekTo(*File, h.PageInfoOffset)) return false;
    PageInfo.Read(*File);
    // The database info has no offset of its own: it directly follows the page info, from 2.8 on.
    if (ReadingSince(*File, 2, 8)) DBInfo.Read(*File, this);
    // From here on, the table readers and the extension branch set the stop themselves when they
    // fail.
    LastStop = TPageStop::None;
    if (!ReadObjects(h.ObjectTableOffset, h.ObjectCount, xScale, yScale)) return false;
    // An xScale of 0 means no redraw; ScalingApplies takes the same 0 as no scaling.
    if (!ReadDataTable(h.DataTableOffset, h.DataCount, xScale != 0)) return false;
    if (ReadingSince(*File, 2, 7) && h.ExtensionOffset != -1) {
        if (!SeekTo(*File, h.ExtensionOffset) || !ReadExtension()) {
            LastStop = TPageStop::Extension;
            return false;
        }
    }
    return true;
}

void TObjectManager::BuildMenuBar() {
    // The menu bar of the main frame is built by the window layer from
    // MenuItems and MenuBarOn.
    if (PlayerServices().BuildMenuBar) PlayerServices().BuildMenuBar(*this);
}

namespace {
// Frees objects in order. Each leaves the page's list before it goes, so
// whatever a destructor sets off meets a whole list of live objects.
void FreeInOrder(std::vector<std::unique_ptr<TObjectElement>>& doomed) {
    // Reset one by one, because vector does not specify the order in which clear() destroys its
    // elements.
    for (auto& o : doomed) o.reset();
}
}  // namespace

void TObjectManager::ClearPage() {
    // Page objects are freed in order; the others close up in place.
    std::vector<std::unique_ptr<TObjectElement>> doomed;
    doomed.reserve(Objects.size());
    size_t kept = 0;
    // Until the first object is taken out, the slot written is o itself. unique_ptr survives such
    // a move, because it releases the pointer before it resets.
    for (auto& o : Objects) {
        if (o->StyleFlags() & kStylePageObject) doomed.push_back(std::move(o));
        else Objects[kept++] = std::move(o);
    }
    // Cuts off the emptied tail before anything is freed, so a destructor that walks Objects meets
    // no null entry.
    Objects.resize(kept);
    FreeInOrder(doomed);
    // Book-wide objects whose data comes from the page stay, but lose the old page's data.
    for (size_t i = 0; i < Objects.size(); ++i)
        if (Objects[i]->StyleFlags() & kStyleGlobalPageData) Objects[i]->SetData(nullptr);
}

void TObjectManager::ClearGlobalObjects() {
    std::vector<std::unique_ptr<TObjectElement>> doomed, kept;
    for (auto& o : Objects) (o->StyleFlags() & kStylePageObject ? kept : doomed).push_back(std::move(o));
    // Replaced before the freeing, since the loop has left only null pointers in the old list.
    Objects = std::move(kept);
    FreeInOrder(doomed);
}

void TObjectManager::FreeContents() {
    std::vector<std::unique_ptr<TObjectElement>> doomed = std::move(Objects);
    // Both lists are emptied before their elements are destroyed, so a destructor finds none of
    // the doomed objects there.
    Objects.clear();
    FreeInOrder(doomed);
    // The pointers in doomed are null by now, so assigning over them frees nothing more.
    doomed = std::move(Clipboard);
    Clipboard.clear();
    FreeInOrder(doomed);
    SearchKey.reset();
    MenuItems.clear();
    DBSpecials.clear();
}

void TObjectManager::RefillRecordLists() {
    // By position: a refill may change the list it walks.
    for (size_t i = 0; i < Objects.size(); ++i) {
        TObjectElement* o = Objects[i].get();
        if (o->Kind() != ObjectKind::ListBox) continue;
        // The kind alone does not settle it: a list box kind still on its placeholder factory
        // yields a plain element, and the cast then gives null.
        if (auto* view = dynamic_cast<TRecordView*>(o)) view->RefillFromKeyIndex();
    }
}
