/*
 * Opens documents, URLs and programs named the Windows way through the Linux desktop. ShellOpen
 * sorts a target into URL, Windows program or document and passes it on; the program path splits
 * the arguments by Windows rules, finds a Linux executable for the name and starts it detached.
 * Each of the three ends checks its input first and then, if a recorder is installed, records the
 * call instead of carrying it out, so bad names fail alike in both cases. Command lines, arguments
 * and URLs are Windows-1252 bytes up to the moment Qt gets them.
 */
#include "sys/Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include "fs/FileOps.h"
#include "fs/Path.h"
#include "text/QtText.h"

namespace plat {
namespace fsys = std::filesystem;

namespace {
// The innermost living recorder; null lets calls through to the desktop.
ShellRecorder* g_recorder = nullptr;

QString ToQ(const fsys::path& p) { return QString::fromStdString(p.string()); }

// The opener's argument: the path, or where its bytes are no UTF-8 (which
// text would lose) a file URL of them percent-encoded.
QString OpenerArgument(const fsys::path& abs) {
    const QByteArray bytes = QByteArray::fromStdString(abs.string());
    if (QString::fromUtf8(bytes).toUtf8() == bytes) return QString::fromUtf8(bytes);
    return QString::fromLatin1("file://" + bytes.toPercentEncoding("/"));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsExecutableFile(const fsys::path& p) { return IsExecutableFileNative(p); }

bool Exists(const fsys::path& p) { return QueryPathNative(p, true).kind != EntryKind::Missing; }
}  // namespace

const char* ShellStatusText(ShellStatus s) {
    switch (s) {
    case ShellStatus::Ok: return "ok";
    case ShellStatus::NotFound: return "file not found";
    case ShellStatus::NoLinuxProgram: return "Windows program without a Linux counterpart";
    case ShellStatus::NoHandler: return "no application is registered for it";
    case ShellStatus::StartFailed: return "the program could not be started";
    case ShellStatus::BadArgument: return "empty or malformed name";
    }
    return "unknown";
}

// Looks at the last four characters only, in any ASCII case: "SETUP.EXE" has its dot at index 5 of
// 9 and matches, and so does a bare ".exe".
bool IsWindowsProgramName(std::string_view name) {
    if (name.size() < 4 || name[name.size() - 4] != '.') return false;
    std::string ext;
    for (char c : name.substr(name.size() - 3)) ext += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return ext == "exe" || ext == "com" || ext == "bat" || ext == "pif";
}

// A name without a Windows extension must itself be executable. Otherwise the extension is dropped
// and the rest looked for in the same folder, first as written, then in any case: "bin/EDIT.EXE"
// tries "bin/EDIT" and may then find "bin/edit". A name given without a folder comes back without
// one; an empty path means no counterpart.
fsys::path FindLinuxCounterpart(const fsys::path& program) {
    if (program.empty()) return {};
    const std::string name = program.filename().string();
    if (!IsWindowsProgramName(name)) return IsExecutableFile(program) ? program : fsys::path();
    const fsys::path folder = program.has_parent_path() ? program.parent_path() : fsys::path(".");
    const QString stem = QString::fromStdString(name.substr(0, name.size() - 4));
    fsys::path exact = folder / stem.toStdString();
    if (IsExecutableFile(exact)) return program.has_parent_path() ? exact : fsys::path(stem.toStdString());
    for (const fsys::path& file : FilesInFolderNative(folder)) {
        const std::string entry = file.filename().string();
        if (QString::fromStdString(entry).compare(stem, Qt::CaseInsensitive) == 0 && IsExecutableFile(file))
            return program.has_parent_path() ? file : fsys::path(entry);
    }
    return {};
}

std::vector<std::string> SplitWindowsCommandLine(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && IsBlank(s[i])) ++i;
    if (i == n) return out;

    // The program name: quotes group, backslashes are plain characters.
    std::string program;
    // A quote only toggles grouping and is dropped, so "C:\My Dir\a.exe" in quotes stays one name
    // with its blanks and backslashes.
    bool inQuote = false;
    for (; i < n; ++i) {
        char c = s[i];
        if (c == '"') {
            inQuote = !inQuote;
        } else if (IsBlank(c) && !inQuote) {
            break;
        } else {
            program += c;
        }
    }
    out.push_back(std::move(program));

    for (;;) {
        while (i < n && IsBlank(s[i])) ++i;
        if (i == n) break;
        std::string arg;
        inQuote = false;
        while (i < n) {
            char c = s[i];
            if (IsBlank(c) && !inQuote) break;
            if (c == '\\') {
                // Backslashes matter only before a quote. Two and a quote give one backslash, and
                // the quote is left for the next pass to open or close a group; three and a quote
                // give one backslash and a literal quote. Before anything else, as in C:\dir\file,
                // they all stay.
                size_t b = 0;
                while (i < n && s[i] == '\\') ++b, ++i;
                if (i < n && s[i] == '"') {
                    arg.append(b / 2, '\\');
                    if (b % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(b, '\\');
                }
                continue;
            }
            if (c == '"') {
                // A doubled quote inside a group is one literal quote, and the group stays open.
                if (inQuote && i + 1 < n && s[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    inQuote = !inQuote;
                    ++i;
                }
                continue;
            }
            arg += c;
            ++i;
        }
        // Reached for an empty pair of quotes as well, so an argument given as "" is kept as an
        // empty string.
        out.push_back(std::move(arg));
    }
    return out;
}

std::vector<std::string> SplitWindowsArguments(std::string_view arguments) {
    // The "x" takes the place of the program name, which has rules of its own; without it the
    // first argument would be read by those. It also makes sure there is an element to erase.
    auto parts = SplitWindowsCommandLine("x " + std::string(arguments));
    parts.erase(parts.begin());
    return parts;
}

namespace {
// "http://...", "mailto:..." and the like; a drive letter is no scheme.
bool LooksLikeUrl(std::string_view t) {
    if (t.find("://") != std::string_view::npos) return true;
    size_t colon = t.find(':');
    // A colon at index 1 is a drive, as in "C:\a.txt"; "mailto:x" has it at index 6 and passes if
    // all before it are scheme characters.
    if (colon < 2 || colon == std::string_view::npos) return false;
    for (size_t i = 0; i < colon; ++i) {
        char c = t[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}
}  // namespace

ShellStatus ShellOpen(std::string_view target, std::string_view params, std::string_view dir) {
    std::string t(target);
    while (!t.empty() && IsBlank(t.front())) t.erase(t.begin());
    while (!t.empty() && IsBlank(t.back())) t.pop_back();
    if (t.empty()) return ShellStatus::BadArgument;
    if (LooksLikeUrl(t)) return OpenUrl(t);
    std::string winPath = t;
    // Only a name with neither root nor drive is put under dir, so "C:a.txt" is left as it is.
    if (!dir.empty() && !IsAbsoluteWindowsPath(t) && !HasDrivePrefix(t)) {
        winPath = std::string(dir);
        if (winPath.back() != '\\' && winPath.back() != '/') winPath += '\\';
        winPath += t;
    }
    const fsys::path native = ToNativePath(winPath);
    const fsys::path nativeDir = dir.empty() ? fsys::path() : ToNativePath(dir);
    // Only this branch uses params; a URL or a document is opened without them.
    if (IsWindowsProgramName(t)) {
        if (native.empty()) return ShellStatus::NoLinuxProgram;
        return StartProgram(native, SplitWindowsArguments(params), nativeDir);
    }
    if (native.empty()) return ShellStatus::NotFound;
    return OpenDocument(native);
}

namespace {
// xdg-open's exit code when no program for the type exists.
constexpr int kXdgOpenNoTool = 3;

// Opens a local file through the desktop's opener; its exit gives the answer,
// so a handler that fails is reported rather than only one that could not start.
ShellStatus OpenFileThroughDesktop(const fsys::path& abs, OpenerAnswer answer, const QObject* context) {
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (opener.isEmpty()) {
        const QString target = OpenerArgument(abs);
        // Undoes the two forms of OpenerArgument: a leading slash means a plain path, anything
        // else is already an encoded URL.
        const QUrl url = target.startsWith('/') ? QUrl::fromLocalFile(target) : QUrl::fromEncoded(target.toLatin1());
        const ShellStatus s = QDesktopServices::openUrl(url) ? ShellStatus::Ok : ShellStatus::NoHandler;
        const QObject* receiver = context ? context : QCoreApplication::instance();
        // Answers from the event loop, not from within this call, so the caller sees the return
        // value first, as with xdg-open. A failure is told by the return value alone.
        if (answer && receiver && s == ShellStatus::Ok) QTimer::singleShot(0, receiver, [answer] { answer(ShellStatus::Ok); });
        return s;
    }
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(opener, {OpenerArgument(abs)});
    // Blocks until the opener runs or has failed to. On failure nothing is connected yet, so the
    // process is deleted here and answer is not called.
    if (!process->waitForStarted()) {
        delete process;
        return ShellStatus::NoHandler;
    }
    if (answer) {
        // With context as the receiver, Qt drops the connection when that object is destroyed, and
        // answer is then not called.
        QObject::connect(process, &QProcess::finished, context ? context : process,
                         [answer](int code, QProcess::ExitStatus status) {
                             if (status == QProcess::NormalExit && code == 0) answer(ShellStatus::Ok);
                             else if (status == QProcess::NormalExit && code == kXdgOpenNoTool) answer(ShellStatus::NoHandler);
                             else answer(ShellStatus::StartFailed);
                         });
    }
    // The process has no parent; this separate connection frees it even if context is gone or no
    // answer was asked for.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return ShellStatus::Ok;
}
}  // namespace

ShellStatus OpenDocument(const fsys::path& nativePath, OpenerAnswer answer, const QObject* context) {
    if (nativePath.empty()) return ShellStatus::BadArgument;
    if (!Exists(nativePath)) return ShellStatus::NotFound;
    const fsys::path abs = AbsolutePathNative(nativePath);
    if (g_recorder) return g_recorder->Record({ShellCall::Document, abs.string(), {}, {}, std::move(answer)});
    return OpenFileThroughDesktop(abs, std::move(answer), context);
}

ShellStatus OpenUrl(std::string_view url) {
    const QUrl u(FromCp1252(url).trimmed(), QUrl::TolerantMode);
    // A scheme is required, so plain text such as "readme.txt" is refused here.
    if (url.empty() || !u.isValid() || u.scheme().isEmpty()) return ShellStatus::BadArgument;
    if (g_recorder) return g_recorder->Record({ShellCall::Url, std::string(url), {}, {}, {}});
    return QDesktopServices::openUrl(u) ? ShellStatus::Ok : ShellStatus::NoHandler;
}

// Finds the likely cause after a failed start by going from the outside in: kind of entry,
// permission bits, access for this user, then the first bytes. Unknown means that none of these
// explains it.
StartFailure WhyNotStarted(const fsys::path& native) {
    const EntryInfo info = QueryPathNative(native, true);
    if (info.kind == EntryKind::Folder) return StartFailure::Folder;
    if (info.kind != EntryKind::File) return StartFailure::Unknown;
    // No execute bit for anyone; a file that has one but not for this user is caught by the next
    // test.
    if ((info.perm & 0111) == 0) return StartFailure::NotExecutable;
    if (!IsExecutableFileNative(native)) return StartFailure::AccessDenied;
    char head[256] = {};
    int64_t n = -1;
    if (FileHandle f = OpenNativeFile(native, NativeAccess{})) n = f.Read(head, sizeof head - 1);
    if (n < 0) return StartFailure::Unknown;
    const std::string_view text(head, static_cast<size_t>(n));
    if (text.starts_with("\x7F" "ELF")) return StartFailure::ForeignProgram;
    if (!text.starts_with("#!")) return StartFailure::NotAProgram;
    // "#!" then blanks, the interpreter, and what follows it.
    size_t from = 2;
    while (from < text.size() && IsBlank(text[from])) ++from;
    size_t to = from;
    while (to < text.size() && !IsBlank(text[to]) && text[to] != '\n' && text[to] != '\r') ++to;
    const fsys::path interpreter(std::string(text.substr(from, to - from)));
    // A script is refused by the system when its "#!" line names an interpreter that is not there,
    // though the script itself is fine. A relative one is counted as missing too.
    if (interpreter.empty() || !interpreter.is_absolute() || !IsExecutableFileNative(interpreter))
        return StartFailure::NoInterpreter;
    return StartFailure::Unknown;
}

ShellStatus StartProgram(const fsys::path& program, const std::vector<std::string>& args, const fsys::path& workDir,
                         StartFailure* why) {
    if (program.empty()) return ShellStatus::BadArgument;
    auto failed = [why](const fsys::path& file) {
        // The cause is set only together with StartFailed; on other answers the caller's value is
        // left alone.
        if (why) *why = WhyNotStarted(file);
        return ShellStatus::StartFailed;
    };
    fsys::path resolved;
    if (!program.has_parent_path() && !IsWindowsProgramName(program.string())) {
        // A bare Linux program name is looked up on the search path.
        resolved = QStandardPaths::findExecutable(ToQ(program)).toStdString();
    } else {
        fsys::path candidate = program;
        // A relative program is meant from workDir, not from the current folder of this process.
        if (!workDir.empty() && program.is_relative()) candidate = workDir / program;
        resolved = FindLinuxCounterpart(candidate);
    }
    if (resolved.empty()) {
        // Tells three cases apart: a Windows name without a counterpart, a file that is there but
        // cannot be run, and no file at all.
        if (IsWindowsProgramName(program.filename().string())) return ShellStatus::NoLinuxProgram;
        const fsys::path file = workDir.empty() || program.is_absolute() ? program : workDir / program;
        return Exists(file) ? failed(file) : ShellStatus::NotFound;
    }
    // Recorded after the lookup, so a test sees the resolved path and still gets the lookup's
    // failures.
    if (g_recorder) return g_recorder->Record({ShellCall::Program, resolved.string(), args, workDir, {}});
    QStringList qargs;
    for (const auto& a : args) qargs << FromCp1252(a);
    // The child starts in workDir, where a relative path would point elsewhere.
    const fsys::path absProgram = resolved.has_parent_path() ? AbsolutePathNative(resolved) : resolved;
    if (QProcess::startDetached(ToQ(absProgram), qargs, ToQ(workDir))) return ShellStatus::Ok;
    return failed(absProgram);
}

ShellStatus StartWindowsCommandLine(std::string_view commandLine, const fsys::path& workDir) {
    auto parts = SplitWindowsCommandLine(commandLine);
    if (parts.empty() || parts[0].empty()) return ShellStatus::BadArgument;
    const fsys::path program = ToNativePath(parts[0]);
    if (program.empty())
        return IsWindowsProgramName(parts[0]) ? ShellStatus::NoLinuxProgram : ShellStatus::NotFound;
    parts.erase(parts.begin());
    return StartProgram(program, parts, workDir);
}

// Recorders form a stack through previous_, so they must be destroyed in reverse order of
// creation; the destructor puts the outer one back.
ShellRecorder::ShellRecorder(ShellStatus answer) : answer_(answer), previous_(g_recorder) { g_recorder = this; }

ShellRecorder::~ShellRecorder() { g_recorder = previous_; }

ShellStatus ShellRecorder::Record(ShellCall call) {
    calls_.push_back(std::move(call));
    return answer_;
}

}  // namespace plat
