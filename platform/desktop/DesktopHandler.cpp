/*
 * Turns a MIME type and a document into the command line of the user's default application.
 * DesktopHandlerFor runs the chain: DefaultDesktopEntry asks for an entry id, FindDesktopEntry
 * locates its file, ReadDesktopExec extracts the raw command and ExecToArguments splits it and
 * inserts the document. An empty result at one step ends the chain with nothing. No answer is
 * cached, so a changed default takes effect on the next call. MimeTypeForFile stands outside the
 * chain; callers use it to get the type first.
 */
#include "desktop/DesktopHandler.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>
#include <sstream>

#include "fs/FileOps.h"
#include "fs/Folders.h"

namespace plat {
namespace fsys = std::filesystem;
namespace {

std::string Trim(std::string s) {
    const char* ws = " \t\r\n";
    // For an all-blank string the first search gives npos, so this erase empties it and the one
    // below has nothing left to cut.
    s.erase(0, s.find_first_not_of(ws));
    const size_t end = s.find_last_not_of(ws);
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

std::vector<fsys::path> ApplicationFolders() {
    std::vector<fsys::path> out;
    // The user's own folder goes first because FindDesktopEntry takes the first match, which lets
    // a personal entry override a system one.
    out.emplace_back(DataHome() / "applications");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    // An empty variable counts as unset, and both get the default list.
    std::string list = (dirs && *dirs) ? dirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    // The bound includes size() so that a trailing colon just yields an empty last piece. Empty
    // pieces are dropped: "/a::/b" gives /a/applications and /b/applications.
    while (start <= list.size()) {
        const size_t colon = list.find(':', start);
        const std::string d = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!d.empty()) out.emplace_back(fsys::path(d) / "applications");
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return out;
}

// The string escapes of a desktop file value: \s \n \t \r \\.
std::string UnescapeValue(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to escape and stays as it is.
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const char c = v[++i];
        switch (c) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        // Unknown escapes keep their backslash, so a quoting escape such as \$ reaches
        // ExecToArguments intact and is undone there.
        default: out += '\\'; out += c; break;
        }
    }
    return out;
}

}  // namespace

std::string MimeTypeForFile(std::string_view nativeName) {
    const QMimeDatabase db;
    // MatchExtension looks at the name alone, so the file is not read and need not exist.
    const QMimeType t = db.mimeTypeForFile(QString::fromUtf8(nativeName.data(), qsizetype(nativeName.size())),
                                           QMimeDatabase::MatchExtension);
    // The database answers an unknown extension with its generic default type, which is reported
    // here as no type.
    if (!t.isValid() || t.isDefault()) return {};
    return t.name().toStdString();
}

std::string DefaultDesktopEntry(std::string_view mimeType) {
    if (mimeType.empty()) return {};
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty()) return {};
    QProcess p;
    p.start(tool, {QStringLiteral("query"), QStringLiteral("default"),
                   QString::fromUtf8(mimeType.data(), qsizetype(mimeType.size()))});
    // This is also false when the tool could not be started. After a timeout the process is killed
    // and given a second to end before p is destroyed.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    const std::string out = Trim(p.readAllStandardOutput().toStdString());
    // Only the first line counts. Without a newline nl is npos and substr takes the whole text.
    const size_t nl = out.find('\n');
    return Trim(out.substr(0, nl));
}

fsys::path FindDesktopEntry(std::string_view desktopId) {
    const std::string id(desktopId);
    if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos) return {};
    auto isFile = [](const fsys::path& p) { return QueryPathNative(p, true).kind == EntryKind::File; };
    for (const fsys::path& folder : ApplicationFolders()) {
        if (isFile(folder / id)) return folder / id;
        // "vendor-app.desktop" may live in vendor/app.desktop.
        std::string rel = id;
        // One dash at a time becomes a slash, each time in a fresh copy: "a-b-c.desktop" is tried
        // as a/b-c.desktop and a-b/c.desktop, but not as a/b/c.desktop. All forms are tried in one
        // folder before the next folder gets its turn.
        for (size_t dash = rel.find('-'); dash != std::string::npos; dash = rel.find('-', dash + 1)) {
            std::string sub = rel;
            sub[dash] = '/';
            if (isFile(folder / sub)) return folder / sub;
        }
    }
    return {};
}

std::optional<std::string> ReadDesktopExec(const fsys::path& entry) {
    const std::optional<std::string> text = ReadWholeFileNative(entry);
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Other groups, such as those for extra actions, can have an Exec of their own, so
            // each header switches the flag on or off.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup) continue;
        const size_t eq = line.find('=');
        // The whole key is compared, so TryExec does not match. The first Exec in the group wins,
        // and since the split is at the first equals sign, later ones stay in the value.
        if (eq == std::string::npos || Trim(line.substr(0, eq)) != "Exec") continue;
        return UnescapeValue(Trim(line.substr(eq + 1)));
    }
    return std::nullopt;
}

// Works in two passes, splitting before the document is inserted, so a document with blanks in its
// name stays one argument: app --file=%f with "/a b.txt" gives "app" and "--file=/a b.txt".
std::optional<std::vector<std::string>> ExecToArguments(std::string_view exec, const std::string& document) {
    // Split into words first; quoted words keep their field codes literal.
    struct Word {
        std::string text;
        bool quoted = false;
    };
    std::vector<Word> words;
    size_t i = 0;
    while (i < exec.size()) {
        while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) ++i;
        if (i >= exec.size()) break;
        Word w;
        while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') {
            // Quoted and bare parts that touch form one word: a"b c"d becomes "ab cd". One quoted
            // part marks the whole word as quoted, and the second pass then copies it unchanged.
            if (exec[i] == '"') {
                w.quoted = true;
                ++i;
                bool closed = false;
                while (i < exec.size()) {
                    const char c = exec[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    if (c == '\\' && i < exec.size() && std::string_view("\"`$\\").find(exec[i]) != std::string_view::npos)
                        w.text += exec[i++];
                    else
                        w.text += c;
                }
                if (!closed) return std::nullopt;
            } else {
                w.text += exec[i++];
            }
        }
        words.push_back(std::move(w));
    }
    if (words.empty()) return std::nullopt;

    std::vector<std::string> args;
    bool usedDocument = false;
    // An unquoted program word with a percent sign, even a doubled one, rejects the line, so the
    // document cannot become part of the program name.
    if (!words[0].quoted && words[0].text.find('%') != std::string::npos) return std::nullopt;
    for (const Word& w : words) {
        if (w.quoted) {
            args.push_back(w.text);
            continue;
        }
        std::string out;
        bool hadCode = false;
        for (size_t k = 0; k < w.text.size(); ++k) {
            // A percent sign at the end of a word has no code after it and is kept.
            if (w.text[k] != '%' || k + 1 == w.text.size()) {
                out += w.text[k];
                continue;
            }
            const char code = w.text[++k];
            hadCode = true;
            if (code == '%') {
                out += '%';
            } else if (code == 'f' || code == 'F' || code == 'u' || code == 'U') {
                out += document;
                usedDocument = true;
            }
        }
        // A word that consisted only of dropped codes vanishes instead of becoming an empty
        // argument: "app %i %U" gives the program and the document. A word with other text stays,
        // so --icon=%i becomes "--icon=".
        if (!out.empty() || !hadCode) args.push_back(out);
    }
    // A line that starts with "" has an empty program word and is refused here.
    if (args.empty() || args[0].empty()) return std::nullopt;
    if (!usedDocument) args.push_back(document);
    return args;
}

// The document is inserted exactly as given, for %u and %U as well as for %f and %F.
std::optional<std::vector<std::string>> DesktopHandlerFor(std::string_view mimeType, const std::string& document) {
    const std::string id = DefaultDesktopEntry(mimeType);
    if (id.empty()) return std::nullopt;
    const fsys::path entry = FindDesktopEntry(id);
    if (entry.empty()) return std::nullopt;
    const auto exec = ReadDesktopExec(entry);
    if (!exec) return std::nullopt;
    return ExecToArguments(*exec, document);
}

}  // namespace plat
