/*
 * Keeps editable lists of sound files, loads and saves them as text, expands them into play order
 * and remembers recently used entries. A FileList holds the entries as read or added;
 * PlayList::BuildFrom copies one, replacing entries that name list files with those files'
 * contents, and keeps the unexpanded copy as its source for saving. Nested files run through
 * LoadNested, LoadFromFile and LoadFromText in turn, sharing Depth and recursionStopped_ to end
 * cycles. PlayList overrides the editing calls so that current_ follows its item when others are
 * inserted or removed. RecentFileList works apart from these: Add and Remove change memory alone,
 * and callers use Save and UpdateMenu to pass the change on.
 */
#include "PlayList.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "fs/FileOps.h"
#include "fs/Path.h"
#include "media/Mci.h"
#include "store/Registry.h"
#include "sys/MessageBox.h"
#include "sys/Shell.h"
#include "text/CaseMap.h"

namespace {

std::mt19937& Random() {
    // Seeded from the time once per process.
    static std::mt19937 gen(uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
    return gen;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && EqualNoCase(s.substr(s.size() - suffix.size()), suffix);
}

constexpr std::string_view kBaseDir = "%BASE_DIR%";

// The folder of a list file: the path up to its last backslash.
std::string FolderOf(const std::string& path) {
    const size_t b = path.rfind('\\');
    return b == std::string::npos ? std::string() : path.substr(0, b);
}

// A path as a message names it: its native form when a drive holds it.
std::string Shown(const std::string& path) {
    const std::filesystem::path native = plat::ToNativePath(path);
    return native.empty() ? path : plat::NativeNameTo1252(native.string());
}

// Reverse of Relativize: with folder C:\Music, "%BASE_DIR%\a.mp3" becomes "C:\Music\a.mp3". The
// folder carries no trailing backslash, because the text after the marker brings its own.
std::string Expand(const std::string& line, const std::string& folder) {
    if (StartsWithNoCase(line, kBaseDir)) return folder + line.substr(kBaseDir.size());
    return line;
}

// The character after the folder must be a backslash or the end of the path. With folder C:\Music,
// "C:\Music\a.mp3" becomes "%BASE_DIR%\a.mp3", but "C:\Music2\a.mp3" stays whole although it
// starts with the same text.
std::string Relativize(const std::string& path, const std::string& folder) {
    if (!folder.empty() && StartsWithNoCase(path, folder) &&
        (path.size() == folder.size() || path[folder.size()] == '\\'))
        return std::string(kBaseDir) + path.substr(folder.size());
    return path;
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

void ShowRecursionError(QWidget* w) {
    plat::MessageBox(w,
                     "The maximum level of list recursion has been exceeded. Check to make sure your list does not "
                     "contain a cycle.",
                     "List recursion error", plat::MB_ICONWARNING);
}

}  // namespace

// ---- FileList ----

bool FileList::SaveToFile(const std::string& path) {
    const std::string folder = FolderOf(path);
    auto out = [&](const std::string& p) { return Relative ? Relativize(p, folder) : p; };
    std::string text;
    if (Name) text += "#n " + *Name + "\r\n";
    for (const auto& it : items_) {
        text += out(it->Path) + "\r\n";
        if (it->Name) text += "#a " + *it->Name + "\r\n";
        if (it->LPath) text += "#l " + out(*it->LPath) + "\r\n";
        if (it->IPath) text += "#i " + out(*it->IPath) + "\r\n";
        // A factor of 1 is the default of a new item, so leaving it out loses nothing on
        // reloading.
        if (it->Factor != 1.0f) {
            char f[32];
            std::snprintf(f, sizeof f, "%g", double(it->Factor));
            text += std::string("#f ") + f + "\r\n";
        }
        text += "\r\n";
    }
    return plat::WriteFileAtomic(path, text);
}

void FileList::Clear() {
    (void)Random();
    items_.clear();
    Name.reset();
    Depth = 0;
}

// Loads at Depth 1 to 8 go ahead; a ninth level shows the message and sets recursionStopped_. That
// flag ends the reading loops of all enclosing loads too, so a list that names itself gives one
// message instead of one per level. Entries added before the stop stay in the list and in the
// count.
bool FileList::LoadNested(const std::string& path, int& added) {
    ++Depth;
    if (Depth > kMaxDepth) {
        if (!recursionStopped_) ShowRecursionError(Window);
        recursionStopped_ = true;
        --Depth;
        return false;
    }
    // Virtual call: in a PlayList it reaches the override, which lets it through because nested is
    // true.
    added += LoadFromFile(path, true, true);
    // Each nested load leaves the depth as it found it: siblings start on the same level.
    --Depth;
    return !recursionStopped_;
}

int FileList::LoadFromFile(const std::string& path, bool append, bool nested) {
    const auto content = plat::ReadWholeFile(path);
    return LoadFromText(content ? &*content : nullptr, path, append, nested);
}

// Shared by top-level and nested loads. Entries are added to items_ as they are read, and tag
// lines then change the latest one through last. A null content skips the loop and ends in the
// message at the bottom.
int FileList::LoadFromText(const std::string* content, const std::string& path, bool append, bool nested) {
    if (!append) Clear();
    // Has to follow Clear, which sets Depth back to 0. LoadNested raises Depth before it loads, so
    // a nested load is not top and leaves the stop flag of the outer load alone.
    const bool top = Depth == 0;
    if (top) recursionStopped_ = false;
    const std::string folder = FolderOf(path);
    int added = 0;
    PlayListItem* last = nullptr;
    size_t pos = 0;
    while (content && pos < content->size() && Count() < kMaxLoaded && !recursionStopped_) {
        size_t end = content->find('\n', pos);
        if (end == std::string::npos) end = content->size();
        // The carriage return goes first, then the line is cut to 255 bytes, so a longer path or
        // tag value loses its end.
        std::string line = Trimmed(content->substr(pos, end - pos)).substr(0, 255);
        pos = end + 1;
        // Empty lines count as blank, so line[0] below has a character to read.
        if (IsBlankLine(line)) continue;
        if (line[0] == '#') {
            // The second character decides, in either case; a lone # gives 0 and matches no tag.
            // Other # lines, such as #EXTM3U, fall through without effect.
            const char tag = char(std::tolower(static_cast<unsigned char>(line.size() > 1 ? line[1] : 0)));
            const std::string value = line.size() > 3 ? line.substr(3) : std::string();
            if (tag == 'n') {
                // The first name wins, and only while the list is still empty. A nested file's
                // title never replaces that of the list containing it.
                if (items_.empty() && !nested && !Name) Name = value;
                continue;
            }
            // Entry tags before any entry have nothing to apply to.
            if (!last) continue;
            if (tag == 'a') last->Name = value;
            else if (tag == 'l') last->LPath = Expand(value, folder);
            else if (tag == 'i') last->IPath = Expand(value, folder);
            else if (tag == 'f') {
                const float f = std::strtof(value.c_str(), nullptr);
                // Negative values and NaN fail this test and leave the factor as it was.
                if (f >= 0) last->Factor = f;
            }
            continue;
        }
        if (line.size() <= 1) continue;
        const std::string entry = Expand(line, folder);
        // Names ending in .cda pass by their ending alone, without a look at the disk.
        const bool usable = EndsWithNoCase(entry, ".cda") || plat::IsFile(entry);
        if (CheckExists && !usable) {
            if (Warn) {
                const std::string text = "Invalid file in playlist : \"" + Shown(entry) + "\". File will not be added.\n" +
                                         "Continue to warn? ";
                if (plat::MessageBox(Window, text, "Warning", plat::MB_ICONWARNING | plat::MB_YESNO) == plat::IDNO)
                    Warn = false;
            }
            continue;
        }
        // With nested false, a list file is kept as an ordinary entry, which BuildFrom can expand
        // later. With nested true, its contents take its place and last is reset, so tags after
        // that line don't land on an entry from before it.
        if (IsListFileName(entry) && nested) {
            last = nullptr;
            if (!LoadNested(entry, added)) break;
            continue;
        }
        if (Append(entry)) {
            last = items_.back().get();
            ++added;
        }
    }
    // A nested file that was read but added nothing stays silent; one that could not be read is
    // reported, as is a top-level load without entries. After a recursion stop the user has
    // already had a message.
    if (added == 0 && !recursionStopped_ && (top || !content)) {
        plat::MessageBox(Window, "Unable to open the playlist \"" + Shown(path) + "\".", "Error opening playlist",
                         plat::MB_ICONWARNING);
    }
    return added;
}

// Splits at zero bytes until an empty text or size is reached. With folderGiven the first text is
// put before the others: "C:\Music", "a.mp3", "b.mp3" gives "C:\Music\a.mp3" and "C:\Music\b.mp3".
std::vector<std::string> FileList::SelectionNames(const char* selection, size_t size, bool folderGiven) {
    std::vector<std::string> texts;
    size_t i = 0;
    while (selection && i < size && selection[i] != 0) {
        size_t j = i;
        while (j < size && selection[j] != 0) ++j;
        texts.emplace_back(selection + i, j - i);
        i = j + 1;
    }
    std::vector<std::string> names;
    if (folderGiven && !texts.empty()) {
        std::string folder = texts[0];
        // A drive root such as "C:\" already ends in a backslash and must not get a second one.
        if (folder.empty() || folder.back() != '\\') folder += '\\';
        for (size_t k = 1; k < texts.size(); ++k) names.push_back(folder + texts[k]);
        // A folder alone is a single full path.
        if (texts.size() == 1) names.push_back(texts[0]);
    } else {
        names = std::move(texts);
    }
    if (names.size() > size_t(kMaxItems)) names.resize(kMaxItems);
    return names;
}

int FileList::AddFiles(const char* selection, size_t size, bool folderGiven, int, int position) {
    int n = 0;
    int at = position < 0 ? Count() : std::min(position, Count());
    for (const std::string& name : SelectionNames(selection, size, folderGiven)) {
        // Stops at the first refusal, which means the list is full; n then counts the files that
        // did get in.
        if (!FileList::InsertFile(name, at)) break;
        ++at;
        ++n;
    }
    return n;
}

// Gives each item a random non-negative key and sorts the whole list by it; -1 stands for the last
// index.
void FileList::Shuffle() {
    for (auto& it : items_) it->SortKey = int32_t(Random()() & 0x7FFFFFFF);
    FileList::SortRange(0, -1);
}

// Both ends are inclusive, and a to that is negative or too large means the last item. Items with
// equal keys keep their order. An empty list gives to = -1 and returns early.
void FileList::SortRange(int from, int to) {
    if (to < 0 || to >= Count()) to = Count() - 1;
    from = std::max(from, 0);
    if (from >= to) return;
    std::stable_sort(items_.begin() + from, items_.begin() + to + 1,
                     [](const auto& a, const auto& b) { return a->SortKey < b->SortKey; });
}

// Takes ownership in either case: an item refused because the list is full is destroyed on return.
// A negative or too large index means the end.
bool FileList::InsertItem(std::unique_ptr<PlayListItem> item, int index) {
    if (!item || Count() >= kMaxLoaded) return false;
    index = index < 0 ? Count() : std::min(index, Count());
    items_.insert(items_.begin() + index, std::move(item));
    return true;
}

bool FileList::InsertFile(const std::string& path, int index) {
    return FileList::InsertItem(std::make_unique<PlayListItem>(path), index);
}

int FileList::RemoveMarked() {
    const auto before = items_.size();
    std::erase_if(items_, [](const auto& it) { return it->Marked; });
    return int(before - items_.size());
}

bool FileList::RemoveAt(int index) {
    if (index < 0 || index >= Count()) return false;
    items_.erase(items_.begin() + index);
    return true;
}

int FileList::RemoveByName(const std::string& path) {
    const auto before = items_.size();
    std::erase_if(items_, [&](const auto& it) { return EqualNoCase(it->Path, path); });
    return int(before - items_.size());
}

bool FileList::Append(const std::string& path) {
    if (Count() >= kMaxLoaded) return false;
    items_.push_back(std::make_unique<PlayListItem>(path));
    return true;
}

// Numbers are shown from 1: index 0 with path "C:\Music\a.mp3" and no name gives "1. a.mp3".
std::optional<std::string> FileList::ItemText(int index, bool fileNameOnly) const {
    const PlayListItem* it = Item(index);
    if (!it) return std::nullopt;
    const std::string shown = it->Name && !fileNameOnly ? *it->Name : FileNamePart(it->Path);
    return std::to_string(index + 1) + ". " + shown;
}

namespace {
// The block of selected items: first and last index, or nothing.
std::optional<std::pair<int, int>> SelectedBlock(const std::vector<std::unique_ptr<PlayListItem>>& items) {
    int first = -1, last = -1;
    for (int i = 0; i < int(items.size()); ++i)
        if (items[size_t(i)]->Selected) {
            if (first < 0) first = i;
            last = i;
        }
    if (first < 0) return std::nullopt;
    return std::make_pair(first, last);
}
}  // namespace

// Works on Selected, not on Marked. When the block is already at the top, or nothing is selected,
// the selection is cleared and false returned. With C and D selected, A B C D becomes A C D B.
bool FileList::MoveMarkedUp() {
    const auto block = SelectedBlock(items_);
    if (!block || block->first == 0) {
        for (auto& it : items_) it->Selected = false;
        return false;
    }
    // The item above the block goes below it.
    std::rotate(items_.begin() + block->first - 1, items_.begin() + block->first, items_.begin() + block->second + 1);
    return true;
}

// Mirror of MoveMarkedUp: with A and B selected, A B C D becomes C A B D, and a block at the end
// loses its selection.
bool FileList::MoveMarkedDown() {
    const auto block = SelectedBlock(items_);
    if (!block || block->second >= Count() - 1) {
        for (auto& it : items_) it->Selected = false;
        return false;
    }
    // The item below the block goes above it.
    std::rotate(items_.begin() + block->first, items_.begin() + block->second + 1, items_.begin() + block->second + 2);
    return true;
}

// ---- PlayList ----

PlayList::PlayList() {
    CheckExists = false;
    Warn = false;
}

// The two ways write different content: with SaveSelf the expanded items, otherwise the source, in
// which nested list files are still single entries.
bool PlayList::SaveToFile(const std::string& path) {
    if (SaveSelf) return FileList::SaveToFile(path);
    // Without a source list there is nothing to save from.
    return source_ ? source_->SaveToFile(path) : false;
}

void PlayList::Clear() {
    FileList::Clear();
    current_ = 0;
    source_.reset();
}

// A call that is not nested returns 0 and leaves the list untouched, even when append is false.
int PlayList::LoadFromFile(const std::string& path, bool append, bool nested) {
    if (!nested) return 0;
    return FileList::LoadFromFile(path, append, nested);
}

// Builds a temporary play list from the selection first, so that chosen list files are expanded
// before anything is inserted. Copies of its items then go in one by one at at + n.
int PlayList::AddFiles(const char* selection, size_t size, bool folderGiven, int mode, int position) {
    PlayList built;
    // Needed before BuildFrom, whose nested loads use it as the parent of their message boxes.
    built.Window = Window;
    FileList names;
    names.CheckExists = false;
    names.AddFiles(selection, size, folderGiven, 0, -1);
    built.BuildFrom(names);
    int at = position < 0 ? Count() : std::min(position, Count());
    if (mode == 1) at = Count();
    // Drops everything from the position on; a position of -1 means the end, so nothing is
    // dropped.
    if (mode == 0) {
        while (Count() > at) items_.pop_back();
    }
    int n = 0;
    for (int i = 0; i < built.Count(); ++i) {
        if (!FileList::InsertItem(std::make_unique<PlayListItem>(*built.Item(i)), at + n)) break;
        // Keeps current_ on the same item. With current_ 2 and two files inserted at 1, it goes to
        // 3 and then 4, where the old item 2 now is. The Count() test leaves current_ at 0 for the
        // first item of an empty list.
        if (mode == 2 && at + n <= current_ && Count() > 1) ++current_;
        ++n;
    }
    KeepCurrentInRange();
    return n;
}

void PlayList::Shuffle() {
    FileList::Shuffle();
    current_ = 0;
}

void PlayList::SortRange(int from, int to) {
    FileList::SortRange(from, to);
    current_ = 0;
}

// The place is worked out before the insertion changes Count(). Inserting at or before the current
// item pushes it back by one, so current_ moves with it.
bool PlayList::InsertItem(std::unique_ptr<PlayListItem> item, int index) {
    const int at = index < 0 ? Count() : std::min(index, Count());
    if (!FileList::InsertItem(std::move(item), at)) return false;
    if (at <= current_ && Count() > 1) ++current_;
    return true;
}

bool PlayList::InsertFile(const std::string& path, int index) {
    return PlayList::InsertItem(std::make_unique<PlayListItem>(path), index);
}

// Marked items before the current one are counted first, since the removal destroys their flags.
// With current_ 4 and items 1, 3 and 4 marked, two lie before it, so current_ becomes 2, which is
// the former item 5.
int PlayList::RemoveMarked() {
    int before = 0;
    for (int i = 0; i < current_ && i < Count(); ++i) before += items_[size_t(i)]->Marked;
    const int n = FileList::RemoveMarked();
    current_ -= before;
    KeepCurrentInRange();
    return n;
}

bool PlayList::RemoveAt(int index) {
    if (!FileList::RemoveAt(index)) return false;
    // Removing the current item itself leaves the index, which then points to the following item,
    // or to the new last one after clamping.
    if (index < current_) --current_;
    KeepCurrentInRange();
    return true;
}

// The source loses its matching entries too, otherwise a later save would write them again. path
// is read again after items are freed, so it must not refer to a removed item's own Path.
int PlayList::RemoveByName(const std::string& path) {
    int before = 0;
    for (int i = 0; i < current_ && i < Count(); ++i) before += EqualNoCase(items_[size_t(i)]->Path, path);
    const int n = FileList::RemoveByName(path);
    current_ -= before;
    KeepCurrentInRange();
    if (source_) source_->RemoveByName(path);
    return n;
}

// An empty list gives 0, so a current_ of 0 does not prove that an item exists.
void PlayList::KeepCurrentInRange() { current_ = std::clamp(current_, 0, std::max(0, Count() - 1)); }

// source must not be this list's own Source(), which Clear destroys.
void PlayList::BuildFrom(const FileList& source) {
    Clear();
    // LoadFromText resets this flag only at Depth 0, and the loads below start at Depth 1 through
    // LoadNested, so it has to be done here.
    recursionStopped_ = false;
    auto copy = std::make_unique<FileList>();
    for (int i = 0; i < source.Count() && !recursionStopped_; ++i) {
        const PlayListItem& it = *source.Item(i);
        copy->InsertItem(std::make_unique<PlayListItem>(it), -1);
        if (IsListFileName(it.Path)) {
            int added = 0;
            LoadNested(it.Path, added);
        } else {
            FileList::InsertItem(std::make_unique<PlayListItem>(it), -1);
        }
    }
    // Copied after the loop, so the nested loads above still ran with this list's earlier
    // CheckExists, Warn and Window.
    CheckExists = source.CheckExists;
    Warn = source.Warn;
    Relative = source.Relative;
    Name = source.Name;
    Window = source.Window;
    copy->CheckExists = source.CheckExists;
    copy->Warn = source.Warn;
    copy->Relative = source.Relative;
    copy->Name = source.Name;
    copy->Window = source.Window;
    source_ = std::move(copy);
}

bool PlayList::Advance() {
    if (current_ + 1 >= Count()) return false;
    ++current_;
    return true;
}

// ---- RecentFileList ----

RecentFileList::RecentFileList(int maxCount, bool lists)
    : entries_(size_t(std::max(maxCount, 1))), inMenu_(size_t(std::max(maxCount, 1)), false),
      max_(std::max(maxCount, 1)), lists_(lists) {
    // Makes the first UpdateMenu also remove an action that already carries the first id.
    inMenu_[0] = true;
}

std::string RecentFileList::KeyName() const {
    return std::string("Software\\QMV\\MP3\\") + (lists_ ? "Recent Lists" : "Recent Files");
}

// A missing key empties all slots and writes them out at once. Otherwise reading ends at the first
// missing or empty value, and the slots after it are cleared so that no old text remains.
void RecentFileList::Load() {
    auto& reg = plat::Registry::Default();
    const std::string key = KeyName();
    used_ = 0;
    if (!reg.KeyExists(plat::HKey::CurrentUser, key)) {
        std::fill(entries_.begin(), entries_.end(), std::string());
        Save();
        return;
    }
    for (int i = 0; i < max_; ++i) {
        const auto v = reg.GetString(plat::HKey::CurrentUser, key, "File " + std::to_string(i));
        if (!v || v->empty()) break;
        entries_[size_t(i)] = v->substr(0, kEntrySize - 1);
        used_ = i + 1;
    }
    for (int i = used_; i < max_; ++i) entries_[size_t(i)].clear();
}

// Writes the empty slots as well: they overwrite values left from a longer list and give Load its
// stopping point.
void RecentFileList::Save() const {
    auto& reg = plat::Registry::Default();
    for (int i = 0; i < max_; ++i)
        reg.SetString(plat::HKey::CurrentUser, KeyName(), "File " + std::to_string(i), entries_[size_t(i)]);
}

// Moves a known entry to the front, or puts a new one there and drops the oldest when full. With
// three slots holding A, B, C, adding D gives D, A, B; adding C gives C, A, B. The comparison
// ignores case, and the new spelling is kept.
void RecentFileList::Add(const std::string& entry) {
    const std::string e = entry.substr(0, kEntrySize - 1);
    int found = -1;
    for (int i = 0; i < used_; ++i)
        if (EqualNoCase(entries_[size_t(i)], e)) found = i;
    if (found < 0) {
        used_ = std::min(used_ + 1, max_);
        found = used_ - 1;
    }
    for (int i = found; i > 0; --i) entries_[size_t(i)] = entries_[size_t(i - 1)];
    entries_[0] = e;
}

bool RecentFileList::Remove(const std::string& entry) {
    for (int i = 0; i < used_; ++i) {
        if (!EqualNoCase(entries_[size_t(i)], entry)) continue;
        for (int k = i; k + 1 < max_; ++k) entries_[size_t(k)] = entries_[size_t(k + 1)];
        entries_[size_t(max_ - 1)].clear();
        --used_;
        return true;
    }
    return false;
}

// Old actions go first, found by the id in their data, then the current entries are added at the
// end of the menu. The ids of the file and list menus start 100 apart, so both can share a menu
// while neither has more than 100 slots.
void RecentFileList::UpdateMenu(QMenu* menu) {
    if (!menu) return;
    const int base = lists_ ? kListMenuId : kFileMenuId;
    for (int i = 0; i < max_; ++i) {
        if (!inMenu_[size_t(i)]) continue;
        for (QAction* a : menu->actions())
            if (a->data().toInt() == base + i) menu->removeAction(a), delete a;
        inMenu_[size_t(i)] = false;
    }
    for (int i = 0; i < used_; ++i) {
        // The entry is filled in last, so a %1 inside a file name is not taken for a placeholder.
        QAction* a = menu->addAction(QString::fromLatin1("&%1 %2").arg(i + 1).arg(QString::fromLatin1(entries_[size_t(i)])));
        a->setData(base + i);
        inMenu_[size_t(i)] = true;
    }
    menu->update();
}

// ---- helpers ----

void ShowMCIError(QWidget* window, uint32_t error, std::string_view caption) {
    plat::MessageBox(window, plat::MciErrorText(error), caption, plat::MB_ICONWARNING);
}

int CollectDroppedFiles(char* buffer, size_t size, const QList<QUrl>& urls) {
    if (!buffer || size == 0) return 0;
    size_t pos = 0;
    int count = 0;
    for (const QUrl& u : urls) {
        if (!u.isLocalFile()) continue;
        const std::string name = plat::ToWindowsPath(std::filesystem::path(u.toLocalFile().toStdString()));
        // Two bytes beyond the name are kept free, for its own zero and for the closing empty
        // text. The first name that doesn't fit ends the collection, even if a later one would
        // fit.
        if (pos + name.size() + 2 > size) break;
        std::copy(name.begin(), name.end(), buffer + pos);
        pos += name.size();
        buffer[pos++] = 0;
        ++count;
    }
    buffer[std::min(pos, size - 1)] = 0;
    return count;
}

// The file becomes the last argument, after the split parameters. Without a program the parameters
// are ignored.
bool LaunchFile(const std::string& file, QWidget*, const std::string& parameters, const std::string& program) {
    if (!program.empty()) {
        std::vector<std::string> args = plat::SplitWindowsArguments(parameters);
        args.push_back(file);
        return plat::StartProgram(plat::ToNativePath(program), args) == plat::ShellStatus::Ok;
    }
    return plat::OpenDocument(plat::ToNativePath(file)) == plat::ShellStatus::Ok;
}

// Part seconds are cut off and hours are not split out: 185,999 ms gives "003:05" and 6,000,000 ms
// gives "100:00".
std::string FormatMinutesSeconds(uint64_t ms) {
    const uint64_t s = ms / 1000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03llu:%02llu", static_cast<unsigned long long>(s / 60),
                  static_cast<unsigned long long>(s % 60));
    return buf;
}

// Drops the last four characters as the extension and reads the digits right after the last k.
// "Track07.cda" gives 7, with digits "7" and next "8"; a name without such digits gives 0 and next
// "1".
int TrackNumberFromName(const std::string& name, std::string* digits, std::string* next) {
    int n = 0;
    if (name.size() > 4) {
        const std::string stem = name.substr(0, name.size() - 4);
        const size_t k = stem.find_last_of("kK");
        if (k != std::string::npos) {
            size_t i = k + 1;
            while (i < stem.size() && stem[i] == '0') ++i;
            // The bound on n ends reading after six digits at most, so the int cannot overflow.
            while (i < stem.size() && std::isdigit(static_cast<unsigned char>(stem[i])) && n < 100000)
                n = n * 10 + (stem[i++] - '0');
        }
    }
    if (digits) *digits = std::to_string(n);
    if (next) *next = std::to_string(n + 1);
    return n;
}

bool IsListFileName(const std::string& path) {
    // Asks for at least one character before the four of the extension, so ".m3u" alone is no list
    // file.
    if (path.size() < 5) return false;
    return EndsWithNoCase(path, ".txt") || EndsWithNoCase(path, ".lst") || EndsWithNoCase(path, ".m3u");
}

// Bases outside 2 to 36 fall back to 10; -255 in base 16 gives "-ff".
std::string NumberToText(int64_t value, int base) {
    if (base < 2 || base > 36) base = 10;
    const bool neg = value < 0;
    // Negated as unsigned, because the smallest int64_t has no positive counterpart in its own
    // type.
    uint64_t v = neg ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    std::string r;
    do {
        r.insert(r.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[v % uint64_t(base)]);
        v /= uint64_t(base);
    } while (v);
    return neg ? "-" + r : r;
}

// Copied to a string because a string_view need not end in a zero. Text without a leading number
// gives 0, and values out of range are clamped to the int64_t limits.
int64_t TextToNumber(std::string_view text) { return std::strtoll(std::string(text).c_str(), nullptr, 10); }

// Closing zeros are stripped and one is put back as separator: a list holding "a" plus the text
// "b" becomes a, 0, b, 0, 0.
void AppendToMultiString(std::string& list, std::string_view text) {
    while (!list.empty() && list.back() == 0) list.pop_back();
    if (!list.empty()) list.push_back(0);
    list.append(text);
    list.push_back(0);
    list.push_back(0);
}

bool InMultiString(const std::string& list, std::string_view text) {
    size_t i = 0;
    while (i < list.size() && list[i] != 0) {
        // A last text without its closing zero runs to the end of the list.
        const size_t e = std::min(list.find('\0', i), list.size());
        if (EqualNoCase(std::string_view(list).substr(i, e - i), text)) return true;
        i = e + 1;
    }
    return false;
}

std::string FileNamePart(const std::string& path) {
    const size_t b = path.rfind('\\');
    return b == std::string::npos ? path : path.substr(b + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) { return plat::EqualsNoCase1252(a, b); }

// True for an empty line as well, which LoadFromText depends on.
bool IsBlankLine(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}
