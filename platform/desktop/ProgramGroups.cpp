/*
 * Carries out program-group command strings by writing and removing desktop menu files. Execute
 * needs a prior Connect; it parses the whole string, checks every command and only then acts on
 * them in order. The group named by CreateGroup is remembered in group_, and AddItem works on it
 * until it is replaced, deleted or the conversation ends. File names and the menu category derive
 * from GroupId, so a group's files are found again without an index. ProgramGroups() hands out
 * either the desktop service or the RecordingProgramGroups installed last.
 */
#include "desktop/ProgramGroups.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "fs/FileOps.h"
#include "fs/Folders.h"
#include "fs/Path.h"
#include "sys/Shell.h"
#include "text/CaseMap.h"
#include "text/Cp1252.h"

namespace fsys = std::filesystem;

namespace plat {

namespace {

// Returns a reference to the pointer so that the recorder can both read and replace it. Null means
// the desktop service is in use.
ProgramGroupService*& Installed() {
    static ProgramGroupService* service = nullptr;
    return service;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Folds case with the same function as GroupId, so names that are equal here also share an id and
// therefore files.
bool EqualNoCase(std::string_view a, std::string_view b) { return ToLower1252(a) == ToLower1252(b); }

// Desktop Entry string escapes.
std::string EscapeValue(std::string_view s) {
    std::string out;
    for (char c : s) {
        // ParseGroupCommands refuses control characters, so command text that comes through
        // Execute has no newline or tab to escape.
        if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

// One Exec argument, quoted when it holds a reserved character.
std::string ExecArgument(const std::string& arg) {
    static constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`=";
    std::string out;
    // An empty argument must be written as "" or it would disappear from the command line.
    if (!arg.empty() && arg.find_first_of(reserved) == std::string::npos) {
        out = arg;
    } else {
        out = "\"";
        for (char c : arg) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    std::string escaped;
    for (char c : out) {
        // A bare percent sign would start a field code, so it is doubled: 50% becomes 50%%.
        if (c == '%') escaped += '%';
        escaped += c;
    }
    return escaped;
}

// Covers what matters in element text. Quotes are left alone, so the result does not suit
// attribute values.
std::string XmlEscape(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// The one link between a group's menu and its items: the menu file includes this category and each
// item declares it, so both must get it from here.
std::string Category(std::string_view group) { return "X-Qmv-" + GroupId(group); }

// The file a failed write named and its cause.
struct WriteFailure {
    fsys::path file;
    int code = 0;
};

// One menu file written whole; on failure the file and the cause in *failed.
bool WriteMenuFile(const fsys::path& file, std::string_view text, WriteFailure* failed) {
    // Clears errno so that an older error is not reported as the cause. If a step fails without
    // setting it, EIO stands in, and a failed write thus never carries code 0.
    errno = 0;
    if (MakeFolderPathNative(file.parent_path()) && WriteFileAtomicNative(file, text)) return true;
    if (failed) *failed = {file, errno ? errno : EIO};
    return false;
}

bool WriteGroupFiles(std::string_view group, WriteFailure* failed) {
    const std::string id = GroupId(group);
    const std::string directory =
        "[Desktop Entry]\nType=Directory\nName=" + EscapeValue(Cp1252ToUtf8(group)) + "\n";
    // The outer Applications menu lets the file merge into the desktop's main menu. The inner one
    // selects entries by category instead of listing them, so adding an item does not touch this
    // file.
    const std::string menu =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
        "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>qmv-" + id + "</Name>\n"
        "    <Directory>qmv-" + id + ".directory</Directory>\n"
        "    <Include>\n      <Category>" + XmlEscape(Category(group)) + "</Category>\n    </Include>\n"
        "  </Menu>\n</Menu>\n";
    const fsys::path directoryFile = GroupDirectoryFile(group);
    // Has to be asked before the write, after which the file exists either way. It keeps the
    // cleanup below from removing the folder file of a group that was there before.
    const bool hadDirectory = QueryPathNative(directoryFile, false).kind != EntryKind::Missing;
    if (!WriteMenuFile(directoryFile, directory, failed)) return false;
    if (WriteMenuFile(GroupMenuFile(group), menu, failed)) return true;
    // A group without its menu shows nowhere: the folder file this call made goes again.
    if (!hadDirectory) RemoveFileNative(directoryFile);
    return false;
}

// Needs at least one argument, the command line; Execute has checked that. Title and icon may be
// absent and are then passed as empty strings.
bool AddGroupItem(std::string_view group, const std::vector<std::string>& args, WriteFailure* failed) {
    const fsys::path folder = DataHome() / "applications";
    const std::string prefix = "qmv-" + GroupId(group) + "-";
    int next = 1;
    for (const fsys::path& p : GroupItemFiles(group)) {
        const std::string name = p.filename().string();
        // The number follows the prefix, and atoi stops at the dot of ".desktop". Going one above
        // the highest number, not by the count, avoids overwriting after a gap: items 1 and 3 make
        // the next one 4. A name without a number reads as 0 and changes nothing.
        next = std::max(next, std::atoi(name.c_str() + prefix.size()) + 1);
    }
    const std::string text = DesktopItemText(group, args[0], args.size() > 1 ? args[1] : std::string(),
                                             args.size() > 2 ? args[2] : std::string());
    return WriteMenuFile(folder / (prefix + std::to_string(next) + ".desktop"), text, failed);
}

// Deleting a group that has no files also succeeds.
bool DeleteGroupFiles(std::string_view group) {
    for (const fsys::path& p : GroupItemFiles(group)) RemoveFileNative(p);
    RemoveFileNative(GroupDirectoryFile(group));
    RemoveFileNative(GroupMenuFile(group));
    return true;
}

}  // namespace

ProgramGroupService& ProgramGroups() {
    static DesktopProgramGroups desktop;
    // The choice is made anew on each call, so a reference kept from before a recorder was
    // installed still leads to the earlier service.
    return Installed() ? *Installed() : desktop;
}

// Hashes the lower-cased bytes one by one, with unsigned arithmetic that wraps at 64 bits. The
// names of files already on disk depend on the constants and the folding; after a change to
// either, existing groups would no longer be found.
std::string GroupId(std::string_view groupName) {
    uint64_t h = 1469598103934665603ull;
    for (char c : ToLower1252(groupName)) {
        h ^= uint8_t(c);
        h *= 1099511628211ull;
    }
    // Sixteen digits and the terminator. The zero padding gives every id the same length, so the
    // item prefix of one group cannot be the beginning of another's.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// The file name must match the Directory element that WriteGroupFiles puts into the menu.
fsys::path GroupDirectoryFile(std::string_view groupName) {
    return DataHome() / "desktop-directories" / ("qmv-" + GroupId(groupName) + ".directory");
}

fsys::path GroupMenuFile(std::string_view groupName) {
    return ConfigHome() / "menus" / "applications-merged" / ("qmv-" + GroupId(groupName) + ".menu");
}

std::vector<fsys::path> GroupItemFiles(std::string_view groupName) {
    std::vector<fsys::path> out;
    const std::string prefix = "qmv-" + GroupId(groupName) + "-";
    for (const fsys::path& p : FilesInFolderNative(DataHome() / "applications")) {
        const std::string name = p.filename().string();
        if (name.starts_with(prefix) && name.ends_with(".desktop")) out.push_back(p);
    }
    // The order is textual, so item 10 comes before item 2; AddGroupItem therefore looks at every
    // number instead of taking the last file.
    std::sort(out.begin(), out.end());
    return out;
}

// The command ends up in one of three forms: a Linux counterpart with its arguments, a Windows
// program or unmappable path that is written down but hidden by TryExec, or a document handed to
// xdg-open.
std::string DesktopItemText(std::string_view group, std::string_view command, std::string_view title,
                            std::string_view icon) {
    std::vector<std::string> words = SplitWindowsCommandLine(command);
    std::string program = words.empty() ? std::string() : words[0];
    const fsys::path native = ToNativePath(program);
    std::string exec, tryExec, path;
    std::vector<std::string> args;
    for (size_t i = 1; i < words.size(); ++i) args.push_back(Cp1252ToUtf8(words[i]));
    const fsys::path counterpart = native.empty() ? fsys::path() : FindLinuxCounterpart(native);
    if (!counterpart.empty()) {
        exec = ExecArgument(counterpart.string());
        tryExec = counterpart.string();
        // The entry starts its program in the program's own folder; the other two forms set no
        // Path.
        path = counterpart.parent_path().string();
    } else if (IsWindowsProgramName(program) || native.empty()) {
        // No Linux program stands for it: TryExec names a file that cannot run.
        const std::string shown = native.empty() ? Cp1252ToUtf8(program) : native.string();
        exec = ExecArgument(shown);
        tryExec = shown;
    } else {
        // xdg-open gets just the document, so the remaining words of the command are dropped.
        // TryExec stays empty and the entry is shown.
        exec = "xdg-open " + ExecArgument(native.string());
        args.clear();
    }
    for (const std::string& a : args) exec += " " + ExecArgument(a);
    std::string name = title.empty() ? fsys::path(Cp1252ToUtf8(program)).filename().string() : Cp1252ToUtf8(title);
    // An entry needs a Name to be valid, so there is a last resort when neither title nor program
    // gives one.
    if (name.empty()) name = "?";
    // Exec is escaped twice, first as an argument and then as a file value: an argument a\b is
    // quoted as "a\\b" and stands in the file as "a\\\\b". Readers undo the two layers in the
    // reverse order.
    std::string text = "[Desktop Entry]\nType=Application\nName=" + EscapeValue(name) + "\nExec=" + EscapeValue(exec) + "\n";
    if (!tryExec.empty()) text += "TryExec=" + EscapeValue(tryExec) + "\n";
    if (!path.empty()) text += "Path=" + EscapeValue(path) + "\n";
    if (!icon.empty()) {
        const fsys::path iconNative = ToNativePath(icon);
        // An icon path that does not lead to an existing file is left out, and the entry is
        // written without an icon.
        if (!iconNative.empty() && QueryPathNative(iconNative, true).kind == EntryKind::File)
            text += "Icon=" + EscapeValue(iconNative.string()) + "\n";
    }
    text += "Categories=" + Category(group) + ";\n";
    return text;
}

// Scans once from left to right with i as the shared position. On an error, out can still hold the
// commands before the fault, so callers should use it only after DMLERR_NO_ERROR.
uint32_t ParseGroupCommands(std::string_view s, std::vector<GroupCommand>& out) {
    out.clear();
    // Runs over the whole string first, so a control character takes precedence over faults of
    // form. Tabs are refused here too.
    for (char c : s)
        if (uint8_t(c) < 0x20 || c == 0x7F) return DMLERR_INVALIDPARAMETER;
    size_t i = 0;
    const size_t n = s.size();
    auto skip = [&] {
        while (i < n && IsBlank(s[i])) ++i;
    };
    for (skip(); i < n; skip()) {
        if (s[i] != '[') return DMLERR_NOTPROCESSED;
        ++i;
        GroupCommand cmd;
        skip();
        while (i < n && s[i] != '(' && s[i] != ']' && !IsBlank(s[i])) cmd.Name += s[i++];
        skip();
        // The argument list is optional: [Name] parses with no Args, and it is left to Execute to
        // refuse it.
        if (i < n && s[i] == '(') {
            ++i;
            for (;;) {
                skip();
                std::string field;
                if (i < n && s[i] == '"') {
                    // A quoted field runs to the next quote, with no way to escape one. Commas,
                    // brackets and blanks inside are kept: ("A, B",c) gives "A, B" and "c".
                    const size_t close = s.find('"', i + 1);
                    if (close == std::string_view::npos) return DMLERR_INVALIDPARAMETER;
                    field = std::string(s.substr(i + 1, close - i - 1));
                    i = close + 1;
                    skip();
                    if (i < n && s[i] != ',' && s[i] != ')') return DMLERR_INVALIDPARAMETER;
                } else {
                    while (i < n && s[i] != ',' && s[i] != ')') {
                        if (s[i] == '"') return DMLERR_INVALIDPARAMETER;
                        field += s[i++];
                    }
                    while (!field.empty() && IsBlank(field.back())) field.pop_back();
                }
                // The text ended before the closing parenthesis. Past this check s[i] is a comma
                // or a closing parenthesis, which the step below relies on.
                if (i >= n) return DMLERR_NOTPROCESSED;
                // Empty fields are kept so that later ones hold their position: (a,,c) gives three
                // fields, and AddItem still finds its icon in the third. Empty parentheses give
                // one empty field.
                cmd.Args.push_back(std::move(field));
                if (s[i++] == ')') break;
            }
            skip();
        }
        if (i >= n || s[i] != ']') return DMLERR_NOTPROCESSED;
        ++i;
        if (cmd.Name.empty()) return DMLERR_NOTPROCESSED;
        out.push_back(std::move(cmd));
    }
    return DMLERR_NO_ERROR;
}

bool DesktopProgramGroups::Connect() {
    connected_ = true;
    error_ = DMLERR_NO_ERROR;
    return true;
}

void DesktopProgramGroups::Disconnect() {
    connected_ = false;
    // The next conversation has to name its group again before it can add items. The last error
    // stays readable.
    group_.clear();
}

bool DesktopProgramGroups::Execute(std::string_view commands) {
    if (!connected_) {
        error_ = DMLERR_NO_CONV_ESTABLISHED;
        return false;
    }
    // Forgets the previous failure, so FailedFile and FailedCode describe this run alone.
    failedFile_.clear();
    failedCode_ = 0;
    std::vector<GroupCommand> list;
    if ((error_ = ParseGroupCommands(commands, list)) != DMLERR_NO_ERROR) return false;
    // Every command must be known and complete before any file changes.
    for (const auto& c : list) {
        const bool known = EqualNoCase(c.Name, "CreateGroup") || EqualNoCase(c.Name, "AddItem") ||
                           EqualNoCase(c.Name, "ShowGroup") || EqualNoCase(c.Name, "DeleteGroup");
        if (!known || c.Args.empty() || c.Args[0].empty()) {
            error_ = DMLERR_NOTPROCESSED;
            return false;
        }
    }
    WriteFailure failed;
    for (const auto& c : list) {
        bool ok = true;
        if (EqualNoCase(c.Name, "CreateGroup")) {
            // Remembered beyond this call, so the AddItem commands may follow in later strings of
            // the same conversation.
            group_ = c.Args[0];
            ok = WriteGroupFiles(group_, &failed);
        } else if (EqualNoCase(c.Name, "AddItem")) {
            // Without a current group this fails before any write, which leaves the failed file
            // empty and the code 0.
            ok = !group_.empty() && AddGroupItem(group_, c.Args, &failed);
        } else if (EqualNoCase(c.Name, "ShowGroup")) {
            // Nothing is opened or displayed; the command only succeeds if the group's folder file
            // exists.
            ok = QueryPathNative(GroupDirectoryFile(c.Args[0]), true).kind != EntryKind::Missing;
        } else {
            // The check above let only four names through, so this can only be DeleteGroup.
            ok = DeleteGroupFiles(c.Args[0]);
            // Without this, a following AddItem would write entries for a group that no longer has
            // a menu.
            if (EqualNoCase(c.Args[0], group_)) group_.clear();
        }
        // The first failure ends the run; what earlier commands in the string did stays in place.
        if (!ok) {
            error_ = DMLERR_NOTPROCESSED;
            failedFile_ = failed.file;
            failedCode_ = failed.code;
            return false;
        }
    }
    error_ = DMLERR_NO_ERROR;
    return true;
}

// Remembers the service installed before it, so recorders can be nested. They must be destroyed in
// reverse order, as each one puts its predecessor back.
RecordingProgramGroups::RecordingProgramGroups(bool available, bool writeEntries)
    : available_(available), write_(writeEntries), previous_(Installed()) {
    Installed() = this;
}

RecordingProgramGroups::~RecordingProgramGroups() { Installed() = previous_; }

bool RecordingProgramGroups::Connect() {
    // Counted before the availability check, so refused attempts are included.
    ++Connects;
    if (!available_) {
        error_ = DMLERR_NO_CONV_ESTABLISHED;
        return false;
    }
    connected_ = true;
    // The inner service checks its own connection in Execute and would refuse every command
    // without this.
    if (write_) desktop_.Connect();
    error_ = DMLERR_NO_ERROR;
    return true;
}

void RecordingProgramGroups::Disconnect() {
    ++Disconnects;
    connected_ = false;
    desktop_.Disconnect();
}

bool RecordingProgramGroups::Execute(std::string_view commands) {
    // Recorded before the connection check, so strings sent without a conversation appear in the
    // list too.
    Commands.emplace_back(commands);
    if (!connected_) {
        error_ = DMLERR_NO_CONV_ESTABLISHED;
        return false;
    }
    if (write_) {
        const bool ok = desktop_.Execute(commands);
        error_ = desktop_.LastError();
        return ok;
    }
    // Without writing, only the syntax is judged: an unknown command name or an AddItem without a
    // group succeeds here, while the desktop service refuses both.
    std::vector<GroupCommand> list;
    error_ = ParseGroupCommands(commands, list);
    return error_ == DMLERR_NO_ERROR;
}

}  // namespace plat
