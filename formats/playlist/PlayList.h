#pragma once
// Play lists and recent files of the stand-alone audio player: list items,
// file lists with their text format, play lists built from them, the recent
// files kept in the registry and shown in a menu, and small helpers.
// Paths are Windows-form texts (1252 bytes) mapped through platform/fs.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMenu;
class QUrl;
class QWidget;
template <typename T> class QList;

struct PlayListItem {
    explicit PlayListItem(std::string path) : Path(std::move(path)) {}
    // A copy: texts duplicated, sort key and marks cleared.
    PlayListItem(const PlayListItem& o)
        : Path(o.Path), Name(o.Name), LPath(o.LPath), IPath(o.IPath), Factor(o.Factor), Scale(o.Scale) {}
    PlayListItem& operator=(const PlayListItem&) = delete;

    std::string Path;
    std::optional<std::string> Name;
    std::optional<std::string> LPath;
    std::optional<std::string> IPath;
    float Factor = 1.0f;
    float Scale = 32768.0f;
    int32_t SortKey = 0;
    bool Marked = false;    // for removal
    bool Selected = false;  // for moving
};

class FileList {
public:
    static constexpr int kMaxItems = 1024;
    static constexpr int kMaxLoaded = 1023;
    static constexpr int kMaxDepth = 8;

    FileList() = default;
    virtual ~FileList() = default;
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;

    // Writes the list file; false when it cannot be written.
    virtual bool SaveToFile(const std::string& path);
    virtual void Clear();
    // Reads a list file; returns the number of entries added.
    virtual int LoadFromFile(const std::string& path, bool append, bool nested);
    // The same from the list file's text (null: the file could not be read); path names its folder.
    int LoadFromText(const std::string* content, const std::string& path, bool append, bool nested);
    // Inserts the files of a selection text (zero-ended texts, ended by an empty
    // one) at position (-1: the end). mode is used by PlayList only. Returns how many.
    virtual int AddFiles(const char* selection, size_t size, bool folderGiven, int mode, int position);
    virtual void Shuffle();
    virtual void SortRange(int from, int to);
    virtual bool InsertItem(std::unique_ptr<PlayListItem> item, int index);
    virtual bool InsertFile(const std::string& path, int index);
    virtual int RemoveMarked();
    virtual bool RemoveAt(int index);
    virtual int RemoveByName(const std::string& path);

    bool Append(const std::string& path);
    // "n. " and the display name (or the file name when there is none or when asked); nothing for a bad index.
    std::optional<std::string> ItemText(int index, bool fileNameOnly = false) const;
    bool MoveMarkedUp();
    bool MoveMarkedDown();

    int Count() const { return int(items_.size()); }
    PlayListItem* Item(int i) const { return i >= 0 && i < Count() ? items_[size_t(i)].get() : nullptr; }

    std::optional<std::string> Name;
    bool CheckExists = true;
    bool Warn = true;
    bool Relative = true;
    bool SaveSelf = false;
    int Depth = 0;
    QWidget* Window = nullptr;

protected:
    // Loads a nested list file one level deeper; false when the depth limit stopped the load.
    bool LoadNested(const std::string& path, int& added);
    static std::vector<std::string> SelectionNames(const char* selection, size_t size, bool folderGiven);

    std::vector<std::unique_ptr<PlayListItem>> items_;
    bool recursionStopped_ = false;
};

class PlayList : public FileList {
public:
    PlayList();

    bool SaveToFile(const std::string& path) override;
    void Clear() override;
    // Only nested loads: a play list is built from its source list.
    int LoadFromFile(const std::string& path, bool append, bool nested) override;
    // mode 0 replaces from the position, 1 appends, 2 inserts.
    int AddFiles(const char* selection, size_t size, bool folderGiven, int mode, int position) override;
    void Shuffle() override;
    void SortRange(int from, int to) override;
    bool InsertItem(std::unique_ptr<PlayListItem> item, int index) override;
    bool InsertFile(const std::string& path, int index) override;
    int RemoveMarked() override;
    bool RemoveAt(int index) override;
    int RemoveByName(const std::string& path) override;

    // Entries of the source, list files expanded; keeps a copy of the source.
    void BuildFrom(const FileList& source);

    int Current() const { return current_; }
    void SetCurrent(int i) { current_ = i; }
    // Moves to the next item; false at the end.
    bool Advance();
    FileList* Source() const { return source_.get(); }

private:
    void KeepCurrentInRange();

    int current_ = 0;
    std::unique_ptr<FileList> source_;
};

class RecentFileList {
public:
    static constexpr int kEntrySize = 260;
    static constexpr int kFileMenuId = 16000;
    static constexpr int kListMenuId = 16100;

    RecentFileList(int maxCount, bool lists);

    // From the registry; the used count is the number of values read up to the first empty one.
    void Load();
    void Save() const;
    void Add(const std::string& entry);
    bool Remove(const std::string& entry);
    void UpdateMenu(QMenu* menu);

    int Used() const { return used_; }
    const std::string& Entry(int i) const { return entries_[size_t(i)]; }
    std::string KeyName() const;

private:
    std::vector<std::string> entries_;
    std::vector<bool> inMenu_;
    int max_;
    int used_ = 0;
    bool lists_;
};

// The interpreter's text of an MCI error in a warning box.
void ShowMCIError(QWidget* window, uint32_t error, std::string_view caption);
// The dropped files' names as zero-ended texts and an empty one; returns the count.
int CollectDroppedFiles(char* buffer, size_t size, const QList<QUrl>& urls);
// With a program: starts it with the parameters and the file (an argument list,
// never through a shell); without: the desktop's handler opens the file.
bool LaunchFile(const std::string& file, QWidget* window, const std::string& parameters, const std::string& program);
// "mmm:ss" (minutes with at least three digits).
std::string FormatMinutesSeconds(uint64_t ms);
// The track number of a name such as Track07.cda; digits and next get the number and the next one as text.
int TrackNumberFromName(const std::string& name, std::string* digits, std::string* next);
bool IsListFileName(const std::string& path);

// Small text helpers.
std::string NumberToText(int64_t value, int base);
int64_t TextToNumber(std::string_view text);
// Appends a text to a list of zero-ended texts (kept ended by an empty text).
void AppendToMultiString(std::string& list, std::string_view text);
bool InMultiString(const std::string& list, std::string_view text);
std::string FileNamePart(const std::string& path);
bool EqualNoCase(std::string_view a, std::string_view b);
bool IsBlankLine(std::string_view line);
