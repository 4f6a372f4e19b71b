/*
 * Keeps a tree of typed values per root in memory and mirrors it in one text file per root. Public
 * calls that touch the trees take the object's mutex, and changes also take a lock file shared
 * with other processes. Find and Make first reload a root whose file stamp has changed, then walk
 * the tree; a change is applied to the tree and Save writes the whole root again. In a file, a K
 * line names a key by its full path, and the S (string) and D (number) lines after it belong to
 * that key.
 */
#include "store/Registry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "store/SettingsFile.h"
#include "text/CaseMap.h"

namespace plat {
namespace fsys = std::filesystem;

// One key; the root itself is a node with an empty name. A parent owns its children, and Load
// replaces a root's whole tree, so a Node pointer must not be held across a later Find or Make on
// that root.
struct Registry::Node {
    struct Value {
        std::string name;
        RegType type = RegType::String;
        std::string str;
        uint32_t dword = 0;
    };
    std::string name;
    std::vector<std::unique_ptr<Node>> children;  // in creation order
    std::vector<Value> values;
    std::vector<std::string> kept;  // lines of a later version's file that follow this key

    Node* Child(std::string_view n) const {
        for (const auto& c : children)
            if (EqualsNoCase1252(c->name, n)) return c.get();
        return nullptr;
    }
    Value* Val(std::string_view n) {
        for (auto& v : values)
            if (EqualsNoCase1252(v.name, n)) return &v;
        return nullptr;
    }
};

namespace {

constexpr const char* kMagic = "QMV registry 1";
constexpr std::string_view kMagicPrefix = "QMV registry ";

// The first line of a file written by a later version of this format.
bool LaterHeader(std::string_view line) {
    if (!line.starts_with(kMagicPrefix)) return false;
    const std::string_view number = line.substr(kMagicPrefix.size());
    // At most nine digits keep stoul within range. "QMV registry 2" passes, while "QMV registry 1"
    // and "QMV registry 2b" do not.
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    return std::stoul(std::string(number)) > 1;
}

// Empty parts are dropped, so "\Software\\Foo\" gives "Software" and "Foo", and "" gives no parts,
// which means the root. The parts are views into key; RemoveKey relies on that.
std::vector<std::string_view> Split(std::string_view key) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i <= key.size()) {
        size_t j = key.find('\\', i);
        if (j == std::string_view::npos) j = key.size();
        if (j > i) parts.push_back(key.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// Quoted text with \\, \" and \xHH for control bytes.
std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        // Unsigned, so that bytes from 0x80 up are not taken for control bytes where char is
        // signed; they are written as they are. A line feed becomes \x0A, which keeps each entry
        // on one line.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads a quoted text at s[i]; advances i past it.
bool Unquote(std::string_view s, size_t& i, std::string& out) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size() || s[i] != '"') return false;
    ++i;
    out.clear();
    while (i < s.size()) {
        const char c = s[i++];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i >= s.size()) return false;
        const char e = s[i++];
        if (e == 'x') {
            if (i + 2 > s.size() || Hex(s[i]) < 0 || Hex(s[i + 1]) < 0) return false;
            out += char(Hex(s[i]) * 16 + Hex(s[i + 1]));
            i += 2;
        } else {
            out += e;
        }
    }
    // The closing quote is missing. i and out have already changed, so a caller must not use them
    // after a false.
    return false;
}

// True when this version reads all of line; a later version's file keeps any other as it stands.
bool ReadsWhole(std::string_view line) {
    // line must not be empty; Load skips empty lines before it asks. Reading starts after the
    // letter, and a K or S line must end right after its last quoted text to count as read whole.
    size_t i = 1;
    std::string a, b;
    switch (line[0]) {
        case 'K': return Unquote(line, i, a) && i == line.size();
        case 'S': return Unquote(line, i, a) && Unquote(line, i, b) && i == line.size();
        case 'D': {
            if (!Unquote(line, i, a) || i >= line.size() || line[i] != ' ') return false;
            const std::string_view n = line.substr(i + 1);
            return !n.empty() && n.size() <= 10 && n.find_first_not_of("0123456789") == std::string_view::npos &&
                   std::stoull(std::string(n)) <= 0xFFFFFFFFull;
        }
        default: return false;
    }
}

void Write(const Registry::Node& n, const std::string& path, std::string& out) {
    // The root writes K "", so its own values have a key line to follow.
    out += "K " + Quote(path) + "\n";
    for (const auto& v : n.values) {
        if (v.type == RegType::String) out += "S " + Quote(v.name) + " " + Quote(v.str) + "\n";
        else out += "D " + Quote(v.name) + " " + std::to_string(v.dword) + "\n";
    }
    // Kept lines go out before the children, whose K lines would otherwise claim them on the next
    // load.
    for (const auto& line : n.kept) out += line + "\n";
    for (const auto& c : n.children) Write(*c, path.empty() ? c->name : path + "\\" + c->name, out);
}

std::string Stamp(const fsys::path& p) { return FileStampNative(p); }

// The lock file of a store folder, made with its folder when missing.
fsys::path LockFileIn(const fsys::path& folder) {
    MakeFolderPathNative(folder);
    return folder / ".lock";
}

// Serialises writers across processes: each change is reread, applied and saved under it.
class WriterLock {
public:
    // One lock covers the three roots. It sits on a file of its own because the root files are
    // replaced on saving, and a lock on a replaced file would not stop a writer that opens the new
    // one.
    explicit WriterLock(const fsys::path& folder) : lock_(LockFileIn(folder), false) {}

private:
    PathLock lock_;
};

std::mutex g_defaultLock;
std::unique_ptr<Registry> g_default;

}  // namespace

const char* HKeyName(HKey root) {
    switch (root) {
        case HKey::ClassesRoot: return "HKEY_CLASSES_ROOT";
        case HKey::CurrentUser: return "HKEY_CURRENT_USER";
        case HKey::LocalMachine: return "HKEY_LOCAL_MACHINE";
    }
    return "";
}

Registry::Registry(fsys::path folder) : folder_(std::move(folder)) {
    for (HKey r : {HKey::ClassesRoot, HKey::CurrentUser, HKey::LocalMachine}) Load(r);
}

Registry::~Registry() = default;

Registry& Registry::Default() {
    std::lock_guard g(g_defaultLock);
    // Made on first use. ResetDefault destroys the object, so a reference obtained earlier must
    // not be used after that.
    if (!g_default) g_default = std::make_unique<Registry>(ConfigHome() / "qmv" / "registry");
    return *g_default;
}

void Registry::ResetDefault() {
    std::lock_guard g(g_defaultLock);
    g_default.reset();
}

fsys::path Registry::FileOf(HKey root) const { return folder_ / (std::string(HKeyName(root)) + ".reg"); }

void Registry::Load(HKey root) const {
    const int r = int(root);
    roots_[r] = std::make_unique<Node>();
    Later& later = later_[r];
    later = Later{};
    const fsys::path file = FileOf(root);
    // The stamp is taken before the read. If another process replaces the file in between, the
    // stamp is the older one and the next Refresh loads again; taken afterwards, it would hide
    // that change.
    stamps_[r] = Stamp(file);
    const auto bytes = ReadWholeFileNative(file);
    if (!bytes) return;
    std::string_view rest = *bytes;
    Node* cur = nullptr;
    int bad = 0;
    bool first = true;
    // In a later version's file, a line is read only when this version reads
    // all of it; any other is kept where it stands.
    bool foreignKey = false;
    const auto keep = [&](std::string_view line) {
        if (foreignKey) later.foreign.emplace_back(line);
        else if (cur) cur->kept.emplace_back(line);
        else later.leading.emplace_back(line);
    };
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        // A file passed through a Windows editor ends its lines in CR LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            first = false;
            if (line == kMagic) continue;
            if (LaterHeader(line)) {
                later.header = std::string(line);
                continue;
            }
        }
        if (line.empty()) continue;
        size_t i = 1;
        std::string a, b;
        if (!later.header.empty()) {
            // A K line decides for the lines after it: when it cannot be read whole, it and its
            // followers go to foreign until a readable K line comes.
            if (line[0] == 'K') foreignKey = !ReadsWhole(line);
            if (foreignKey || (!cur && line[0] != 'K') || !ReadsWhole(line)) {
                keep(line);
                continue;
            }
        }
        if (line[0] == 'K' && Unquote(line, i, a)) {
            // Paths are absolute, so the walk restarts at the root and makes missing parents on
            // the way. A key listed twice is merged into one node.
            cur = roots_[r].get();
            for (std::string_view part : Split(a)) {
                Node* next = cur->Child(part);
                if (!next) {
                    cur->children.push_back(std::make_unique<Node>());
                    next = cur->children.back().get();
                    next->name = std::string(part);
                }
                cur = next;
            }
        } else if (cur && line[0] == 'S' && Unquote(line, i, a) && Unquote(line, i, b)) {
            // A repeated name overwrites the earlier value, so the last line counts.
            Node::Value* v = cur->Val(a);
            if (!v) v = &cur->values.emplace_back();
            *v = Node::Value{a, RegType::String, b, 0};
        } else if (cur && line[0] == 'D' && Unquote(line, i, a)) {
            const std::string num(line.substr(i));
            char* end = nullptr;
            const unsigned long n = std::strtoul(num.c_str(), &end, 10);
            if (end == num.c_str() || n > 0xFFFFFFFFul) {
                ++bad;
                continue;
            }
            Node::Value* v = cur->Val(a);
            if (!v) v = &cur->values.emplace_back();
            *v = Node::Value{a, RegType::Dword, {}, uint32_t(n)};
        } else {
            ++bad;
        }
    }
    if (bad) std::fprintf(stderr, "registry file %s: %d unreadable lines skipped\n", file.c_str(), bad);
}

void Registry::Refresh(HKey root) const {
    if (Stamp(FileOf(root)) != stamps_[int(root)]) Load(root);
}

bool Registry::Save(HKey root) {
    const Later& later = later_[int(root)];
    std::string out = (later.header.empty() ? std::string(kMagic) : later.header) + "\n";
    for (const auto& line : later.leading) out += line + "\n";
    Write(*roots_[int(root)], "", out);
    // The first of these is always a K line, so they do not attach to the last key written above.
    for (const auto& line : later.foreign) out += line + "\n";
    std::string folderCause;
    const bool folderMade = MakeFolderPathNative(folder_, &folderCause);
    // errno is saved at once, since the calls below may change it. It is then cleared so that an
    // old code is not blamed on the write; a failure that leaves it 0 is reported as EIO.
    const int folderCode = folderMade ? 0 : errno;
    errno = 0;
    const bool ok = ReplaceSettingsFile(FileOf(root), out);
    const int e = errno;
    // The stamp is renewed after a failed write too, so Refresh sees no difference and the unsaved
    // change stays in memory until the file itself changes or Reload is called.
    stamps_[int(root)] = Stamp(FileOf(root));
    if (ok) {
        lastWriteError_.clear();
        lastWriteFile_.clear();
        lastWriteCode_ = 0;
    } else {
        lastWriteFile_ = FileOf(root);
        lastWriteCode_ = !folderMade && folderCode ? folderCode : (e ? e : EIO);
        // the folder's own failure names the cause better (a read-only parent, a file in the way)
        const std::string cause = !folderMade ? folderCause : ErrorText(e ? e : EIO);
        lastWriteError_ = NativeNameTo1252(FileOf(root).string()) + ": " + NativeNameTo1252(cause);
    }
    return ok;
}

std::string Registry::LastWriteError() const {
    std::lock_guard g(mu_);
    return lastWriteError_;
}

fsys::path Registry::LastWriteFile() const {
    std::lock_guard g(mu_);
    return lastWriteFile_;
}

int Registry::LastWriteCode() const {
    std::lock_guard g(mu_);
    return lastWriteCode_;
}

void Registry::Reload() {
    std::lock_guard g(mu_);
    for (HKey r : {HKey::ClassesRoot, HKey::CurrentUser, HKey::LocalMachine}) Load(r);
}

// Callers hold mu_. An empty key gives the root node; a missing part gives null, and nothing is
// created.
Registry::Node* Registry::Find(HKey root, std::string_view key) const {
    Refresh(root);
    Node* n = roots_[int(root)].get();
    for (std::string_view part : Split(key)) {
        n = n->Child(part);
        if (!n) return nullptr;
    }
    return n;
}

// Works as Find does but adds missing nodes, so the result is not null. The additions are in
// memory only until the caller saves.
Registry::Node* Registry::Make(HKey root, std::string_view key) {
    Refresh(root);
    Node* n = roots_[int(root)].get();
    for (std::string_view part : Split(key)) {
        Node* next = n->Child(part);
        if (!next) {
            n->children.push_back(std::make_unique<Node>());
            next = n->children.back().get();
            next->name = std::string(part);
        }
        n = next;
    }
    return n;
}

bool Registry::CreateKey(HKey root, std::string_view key) {
    std::lock_guard g(mu_);
    // Each changing method takes the mutex first and the file lock second, so two threads cannot
    // block each other. The lock must be held before Find refreshes, or another process could
    // write between that refresh and Save and lose its change.
    WriterLock w(folder_);
    if (Find(root, key)) return true;
    Make(root, key);
    return Save(root);
}

bool Registry::KeyExists(HKey root, std::string_view key) const {
    std::lock_guard g(mu_);
    return Find(root, key) != nullptr;
}

bool Registry::SetString(HKey root, std::string_view key, std::string_view name, std::string_view value) {
    std::lock_guard g(mu_);
    WriterLock w(folder_);
    Node* n = Make(root, key);
    // An existing value keeps its spelling but takes the new type: setting "FOO" over a number
    // "Foo" leaves a string named "Foo". A fresh entry has an empty name and takes the one passed.
    Node::Value* v = n->Val(name);
    if (!v) v = &n->values.emplace_back();
    *v = Node::Value{v->name.empty() ? std::string(name) : v->name, RegType::String, std::string(value), 0};
    return Save(root);
}

bool Registry::SetDword(HKey root, std::string_view key, std::string_view name, uint32_t value) {
    std::lock_guard g(mu_);
    WriterLock w(folder_);
    Node* n = Make(root, key);
    Node::Value* v = n->Val(name);
    if (!v) v = &n->values.emplace_back();
    *v = Node::Value{v->name.empty() ? std::string(name) : v->name, RegType::Dword, {}, value};
    return Save(root);
}

std::optional<std::string> Registry::GetString(HKey root, std::string_view key, std::string_view name) const {
    std::lock_guard g(mu_);
    Node* n = Find(root, key);
    const Node::Value* v = n ? n->Val(name) : nullptr;
    // No conversion takes place: a number asked for as a string gives nullopt, the same as a
    // missing value.
    if (!v || v->type != RegType::String) return std::nullopt;
    return v->str;
}

std::optional<uint32_t> Registry::GetDword(HKey root, std::string_view key, std::string_view name) const {
    std::lock_guard g(mu_);
    Node* n = Find(root, key);
    const Node::Value* v = n ? n->Val(name) : nullptr;
    if (!v || v->type != RegType::Dword) return std::nullopt;
    return v->dword;
}

std::optional<RegType> Registry::ValueType(HKey root, std::string_view key, std::string_view name) const {
    std::lock_guard g(mu_);
    Node* n = Find(root, key);
    const Node::Value* v = n ? n->Val(name) : nullptr;
    if (!v) return std::nullopt;
    return v->type;
}

bool Registry::DeleteValue(HKey root, std::string_view key, std::string_view name) {
    std::lock_guard g(mu_);
    WriterLock w(folder_);
    Node* n = Find(root, key);
    if (!n) return false;
    for (auto it = n->values.begin(); it != n->values.end(); ++it) {
        if (EqualsNoCase1252(it->name, name)) {
            n->values.erase(it);
            // False here can also mean that the value is gone from memory but the file was not
            // written.
            return Save(root);
        }
    }
    return false;
}

bool Registry::DeleteKey(HKey root, std::string_view key) {
    std::lock_guard g(mu_);
    WriterLock w(folder_);
    Node* n = Find(root, key);
    if (!n || !n->children.empty() || Split(key).empty()) return false;
    return RemoveKey(root, key);
}

bool Registry::DeleteKeyTree(HKey root, std::string_view key) {
    std::lock_guard g(mu_);
    WriterLock w(folder_);
    return RemoveKey(root, key);
}

bool Registry::RemoveKey(HKey root, std::string_view key) {
    const auto parts = Split(key);
    if (parts.empty()) return false;
    // Cuts key just before its last part: in "Software\Foo\Bar" that part starts at 13, so the
    // parent is "Software\Foo\", whose closing backslash Split ignores. For "Software" the cut is
    // at 0 and the parent is the root.
    Node* parent = Find(root, key.substr(0, size_t(parts.back().data() - key.data())));
    if (!parent) return false;
    for (auto it = parent->children.begin(); it != parent->children.end(); ++it) {
        if (EqualsNoCase1252((*it)->name, parts.back())) {
            parent->children.erase(it);
            return Save(root);
        }
    }
    return false;
}

std::vector<std::string> Registry::EnumKeys(HKey root, std::string_view key) const {
    std::lock_guard g(mu_);
    std::vector<std::string> out;
    // A missing key gives an empty list, just as a key without subkeys does; KeyExists tells them
    // apart.
    if (Node* n = Find(root, key))
        for (const auto& c : n->children) out.push_back(c->name);
    return out;
}

std::vector<std::string> Registry::EnumValues(HKey root, std::string_view key) const {
    std::lock_guard g(mu_);
    std::vector<std::string> out;
    if (Node* n = Find(root, key))
        for (const auto& v : n->values) out.push_back(v.name);
    return out;
}

}  // namespace plat
