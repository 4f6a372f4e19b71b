#pragma once
// The typed registry: keys ("Software\Foo\Bar", case-insensitive names) under
// three roots, each value a string or a 32-bit number. A missing or mistyped
// value reads as failure. Each root lives in one file under
// $XDG_CONFIG_HOME/qmv/registry, rewritten whole (temporary file, then rename)
// after every change. Names and strings are 1252 bytes; "" is the default value.
// A file of a later version ("QMV registry 2") is read for the lines this
// version understands; the others are kept as they stand, each after the key
// it follows, and a rewrite keeps the file's own first line.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class HKey { ClassesRoot, CurrentUser, LocalMachine };
enum class RegType { String, Dword };

class Registry {
public:
    // A registry kept in folder (one file per root); loads what is there.
    explicit Registry(std::filesystem::path folder);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The process's registry in $XDG_CONFIG_HOME/qmv/registry.
    static Registry& Default();
    // Drops the process registry so the next Default() reloads (tests).
    static void ResetDefault();

    const std::filesystem::path& Folder() const { return folder_; }

    // Creates a key with its missing parents; true when it exists afterwards.
    bool CreateKey(HKey root, std::string_view key);
    bool KeyExists(HKey root, std::string_view key) const;

    // Setting a value creates its key. False when the file cannot be written.
    bool SetString(HKey root, std::string_view key, std::string_view name, std::string_view value);
    bool SetDword(HKey root, std::string_view key, std::string_view name, uint32_t value);
    std::optional<std::string> GetString(HKey root, std::string_view key, std::string_view name) const;
    std::optional<uint32_t> GetDword(HKey root, std::string_view key, std::string_view name) const;
    std::optional<RegType> ValueType(HKey root, std::string_view key, std::string_view name) const;

    bool DeleteValue(HKey root, std::string_view key, std::string_view name);
    // Deletes a key that has no subkeys (false when it has some or is missing).
    bool DeleteKey(HKey root, std::string_view key);
    // Deletes a key with everything below it.
    bool DeleteKeyTree(HKey root, std::string_view key);

    // Names of the direct subkeys / values, in the order they were created.
    std::vector<std::string> EnumKeys(HKey root, std::string_view key) const;
    std::vector<std::string> EnumValues(HKey root, std::string_view key) const;

    // Rereads the files (picks up other processes' writes).
    void Reload();

    // The file and the cause of the last failed write, as 1252 text for a
    // message ("/home/u/.config/qmv/registry/HKEY_CURRENT_USER.reg: Permission
    // denied"); empty when the last write succeeded. A failed write keeps the
    // change in memory for the rest of the run.
    std::string LastWriteError() const;
    // The same as the file's native path and the cause's errno (0 and an
    // empty path when the last write succeeded), for messages of their own.
    std::filesystem::path LastWriteFile() const;
    int LastWriteCode() const;

    struct Node;
private:
    Node* Find(HKey root, std::string_view key) const;
    Node* Make(HKey root, std::string_view key);
    bool Save(HKey root);
    bool RemoveKey(HKey root, std::string_view key);
    void Load(HKey root) const;
    void Refresh(HKey root) const;
    std::filesystem::path FileOf(HKey root) const;

    std::filesystem::path folder_;
    mutable std::recursive_mutex mu_;
    mutable std::unique_ptr<Node> roots_[3];
    mutable std::string stamps_[3];  // file identity at the last load or save
    // What a file of a later version holds that this version does not read.
    struct Later {
        std::string header;                // its first line; empty for this version's files
        std::vector<std::string> leading;  // lines before its first key
        std::vector<std::string> foreign;  // keys this version cannot read, each with the lines after it
    };
    mutable Later later_[3];
    std::string lastWriteError_;
    std::filesystem::path lastWriteFile_;
    int lastWriteCode_ = 0;
};

// The root's name as written in files ("HKEY_CURRENT_USER" ...).
const char* HKeyName(HKey root);

}  // namespace plat
