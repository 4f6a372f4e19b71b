#include "actions/ProgramActions.h"

#include <QApplication>
#include <QWidget>

#include "actions/ActionExecutor.h"
#include "actions/ActionTexts.h"
#include "core/ActionCode.h"
#include "zip/ZipExtract.h"
#include "desktop/DesktopHandler.h"
#include "desktop/Process.h"
#include "foundation/FailureText.h"
#include "foundation/Paths.h"
#include "fs/Path.h"
#include "store/Profile.h"
#include "sys/MessageBox.h"
#include "sys/Shell.h"
#include "sys/StringTable.h"
#include "text/Cp1252.h"

namespace fsys = std::filesystem;

namespace {

std::string Trim(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    const size_t end = s.find_last_not_of(' ');
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

// ".ext" of the file name (not of a folder); empty when it has none.
std::string ExtensionOf(const std::string& path) {
    const size_t sep = path.find_last_of("\\/:");
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return {};
    return path.substr(dot);
}

bool IsPathItem(const std::string& program) {
    return plat::HasDrivePrefix(program) || program.find_first_of("\\/") != std::string::npos;
}

// A Windows-form path rather than a URL or a bare name.
bool IsWindowsPath(const std::string& text) {
    if (text.find("://") != std::string::npos) return false;
    return plat::HasDrivePrefix(text) || (!text.empty() && text[0] == '\\');
}

// A document as a program's argument: its native path (1252 bytes) when it has one.
std::string DocumentArgument(const std::string& document) {
    if (!IsWindowsPath(document)) return document;
    const fsys::path native = plat::ToNativePath(document);
    return native.empty() ? document : plat::NativeNameTo1252(native.string());
}

// One argument as a Windows command line writes it, so that splitting by the
// Windows rules gives it back unchanged.
std::string QuotedArgument(const std::string& arg) {
    std::string out = "\"";
    size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, '\\');
    return out + '"';
}

fsys::path FolderOf(const std::string& program) {
    std::string folder;
    if (!IsPathItem(program) || !ExtractFilePath(program, folder)) return {};
    return plat::ToNativePath(folder);
}

// The program item (Windows form or a bare name) started with an argument list.
plat::ShellStatus StartItem(const std::string& program, const std::vector<std::string>& args,
                            plat::StartFailure* why) {
    const std::string item = Trim(program);
    if (item.empty()) return plat::ShellStatus::BadArgument;
    const fsys::path native = IsPathItem(item) ? plat::ToNativePath(item) : fsys::path(item);
    if (native.empty()) return plat::ShellStatus::NotFound;
    return plat::StartProgram(native, args, FolderOf(item), why);
}

// Why an existing file did not start, in German; empty when unknown.
std::string FailureCause(plat::StartFailure why) {
    switch (why) {
    case plat::StartFailure::Unknown: return {};
    case plat::StartFailure::Folder: return "Das ist ein Ordner, kein Programm.";
    case plat::StartFailure::NotExecutable: return "Die Datei ist nicht als ausf\xFChrbar gekennzeichnet.";
    case plat::StartFailure::AccessDenied: return "Zugriff verweigert.";
    case plat::StartFailure::NotAProgram: return "Die Datei ist kein Programm.";
    case plat::StartFailure::NoInterpreter: return "Das Programm, das dieses Skript ausf\xFChrt, fehlt.";
    case plat::StartFailure::ForeignProgram:
        return "Das Programm ist f\xFCr ein anderes System gemacht oder besch\xE4" "digt.";
    }
    return {};
}

// Why a start failed, in German: the status, then what made it fail.
std::string StartCause(plat::ShellStatus status, plat::StartFailure why = plat::StartFailure::Unknown) {
    switch (status) {
    case plat::ShellStatus::Ok: return {};
    case plat::ShellStatus::NotFound: return "Das Programm existiert nicht.";
    case plat::ShellStatus::NoLinuxProgram: return "Zu diesem Windows-Programm gibt es kein Programm auf diesem System.";
    case plat::ShellStatus::NoHandler: return "F\xFCr das Dokument ist keine Anwendung eingerichtet.";
    case plat::ShellStatus::StartFailed: return FailureMessage("Das Programm lie\xDF sich nicht starten.", "", FailureCause(why));
    case plat::ShellStatus::BadArgument: return "Es ist kein Programm angegeben.";
    }
    return {};
}

// The command line as the user reads it: program and document by their native paths.
std::string ShownCommandLine(const std::string& program, const std::string& document) {
    const std::string p = Trim(program);
    std::string line = IsWindowsPath(p) ? ShownPath(p) : p;
    const std::string d = IsWindowsPath(Trim(document)) ? ShownPath(Trim(document)) : document;
    if (!d.empty()) line += (line.empty() ? "" : " ") + d;
    return line;
}

// The desktop's program and arguments for a document (1252 bytes each).
std::vector<std::string> DesktopCommand(const std::string& mime, const std::string& nativeDocument) {
    std::vector<std::string> out;
    if (mime.empty()) return out;
    if (const auto args = plat::DesktopHandlerFor(mime, nativeDocument))
        for (const std::string& a : *args) out.push_back(plat::Utf8ToCp1252(a));
    return out;
}

std::string NativeUtf8(const std::string& winPath) {
    if (!IsWindowsPath(winPath)) return plat::Cp1252ToUtf8(winPath);
    const fsys::path native = plat::ToNativePath(winPath);
    return native.empty() ? plat::Cp1252ToUtf8(winPath) : native.string();
}

void ErrorBox(TActionHost& host, const std::string& text) {
    QWidget* owner = QApplication::activeWindow();
    plat::MessageBox(owner ? owner : host.MessageOwner(), text, host.AppTitle(), plat::MB_OK | plat::MB_ICONERROR);
}

enum class Offer { GoOn, Ended };

// The installation table's offer for a document extension (without dot).
Offer OfferInstallation(TActionHost& host, const std::string& key) {
    const std::string ini = GetProgramDir() + "QMVRUN32.INI";
    const std::string value = plat::GetPrivateProfileString("INSTALLATION", key, "", ini).substr(0, 511);
    if (value.empty()) return Offer::GoOn;
    const size_t comma = value.find(',');
    const std::string name = comma == std::string::npos ? std::string() : value.substr(0, comma);
    std::string installer = comma == std::string::npos ? value : value.substr(comma + 1);
    std::string question = plat::LoadResString(2012);
    if (!name.empty())
        question += plat::LoadResString(2013) + name + plat::LoadResString(2014);
    else
        question += plat::LoadResString(2015);
    if (plat::MessageBox(host.MessageOwner(), question, host.AppTitle(), plat::MB_YESNO | plat::MB_ICONQUESTION) !=
        plat::IDYES)
        return Offer::Ended;
    installer = Trim(installer);
    host.ResolveBookPath(installer);
    if (installer.size() >= 260 || !plat::IsFile(installer)) return Offer::GoOn;
    plat::StartFailure why = plat::StartFailure::Unknown;
    if (const plat::ShellStatus s = StartItem(installer, {}, &why); s != plat::ShellStatus::Ok)
        ErrorBox(host, FailureMessage(ShownCommandLine(installer, ""), "", StartCause(s, why)));
    return Offer::Ended;
}

}  // namespace

void SplitAtFirstBlank(std::string& first, std::string& second) {
    if (first.empty() || !second.empty()) return;
    first = Trim(first);
    const size_t blank = first.find(' ');
    if (blank == std::string::npos) return;
    second = first.substr(blank + 1);
    first.resize(blank);
}

bool RunProgramAndWait(const char* program, const char* arguments, bool wait) {
    if (!program) return false;
    const std::string item = Trim(program);
    if (item.empty()) return false;
    fsys::path native = IsPathItem(item) ? plat::FindLinuxCounterpart(plat::ToNativePath(item)) : fsys::path(item);
    if (native.empty()) return false;
    const std::vector<std::string> args = arguments ? plat::SplitWindowsArguments(arguments) : std::vector<std::string>{};
    return plat::RunProcess(native, args, FolderOf(item), wait);
}

void StartProgramOrDocument(TActionHost& host, const TActionStruct& a) {
    if (a.Text1.empty() && !(a.Flags & kActionDocument)) return;
    std::string program = a.Text1;
    std::string document = a.Text2;
    host.ResolveMediaPath(program, a.PathMode1, a.Folder1);
    host.ResolveMediaPath(document, a.PathMode2, a.Folder2);
    const bool isDocument = (a.Flags & kActionDocument) != 0;

    std::vector<std::string> desktop;
    // A document whose extension found no application: its line's failure is that.
    bool noApplication = false;
    if (isDocument && !document.empty() && !IsExecutableName(document)) {
        const std::string extension = ExtensionOf(document);
        if (!extension.empty()) {
            std::string app;
            if (!FindAssociatedApp(extension, app)) {
                app = plat::GetProfileString("Extensions", extension.substr(1), "").substr(0, 255);
                app = Trim(app.substr(0, app.find(' ')));
            }
            program = app;
            if (program.empty()) {
                const std::string nativeDocument = NativeUtf8(document);
                desktop = DesktopCommand(plat::MimeTypeForFile(nativeDocument), nativeDocument);
            }
            noApplication = program.empty() && desktop.empty();
            if (noApplication && (a.Flags & kActionOfferInstall) &&
                OfferInstallation(host, extension.substr(1)) == Offer::Ended)
                return;
        }
    }

    plat::ShellStatus status = plat::ShellStatus::BadArgument;
    plat::StartFailure why = plat::StartFailure::Unknown;
    if (!desktop.empty()) {
        const std::vector<std::string> rest(desktop.begin() + 1, desktop.end());
        status = plat::StartProgram(plat::NameFrom1252(desktop[0]), rest, {}, &why);
    } else if (Trim(program).empty()) {
        // The document line alone: its first item is the program.
        std::vector<std::string> items = plat::SplitWindowsCommandLine(Trim(document));
        if (!items.empty()) {
            const std::string first = items.front();
            items.erase(items.begin());
            status = StartItem(first, items, &why);
        }
        if (noApplication && status != plat::ShellStatus::Ok) status = plat::ShellStatus::NoHandler;
    } else if (isDocument) {
        status = StartItem(program, {DocumentArgument(document)}, &why);
    } else {
        status = StartItem(program, plat::SplitWindowsArguments(document), &why);
    }
    // The command line, its files by their native paths, and the cause.
    if (status != plat::ShellStatus::Ok)
        ErrorBox(host, FailureMessage(ShownCommandLine(program, document), "", StartCause(status, why)));
}

void OpenDocumentAction(TActionHost& host, const TActionStruct& a) {
    const std::string& target = a.Text1;
    if (!(a.Flags & (kActionRunBrowser | kActionWaitForBrowser))) {
        plat::ShellOpen(target);
        return;
    }
    const bool wait = (a.Flags & kActionWaitForBrowser) != 0;
    std::string app;
    std::vector<std::string> desktop;
    if (!FindAssociatedApp(".htm", app) || Trim(app).empty()) {
        desktop = DesktopCommand("text/html", NativeUtf8(target));
        if (desktop.empty()) return;
    }
    if (wait) host.ShowMainFrameMinimised(true);
    if (!desktop.empty()) {
        const std::vector<std::string> rest(desktop.begin() + 1, desktop.end());
        plat::RunProcess(plat::NameFrom1252(desktop[0]), rest, {}, wait);
    } else {
        RunProgramAndWait(app.c_str(), QuotedArgument(DocumentArgument(target)).c_str(), wait);
    }
    if (wait) host.ShowMainFrameMinimised(false);
}

void ShellOpenOrPrintAction(TActionHost& host, const TActionStruct& a) {
    std::string file = a.Text1;
    host.ResolveMediaPath(file, a.PathMode1, a.Folder1);
    if (a.Param != 0) {
        // Printing goes to the print spooler's client; failures stay silent.
        if (!file.empty()) plat::StartProgram("lp", {DocumentArgument(file)});
        return;
    }
    plat::ShellOpen(file);
}

void RegisterProgramActions() {
    plat::RegisterStrings(UnzipStrings());
    plat::RegisterStrings(ProgramActionStrings());
    auto code = [](void (*f)(TActionHost&, const TActionStruct&)) {
        return [f](TActionHost& host, TActionStruct& action, int32_t, bool&) { f(host, action); };
    };
    RegisterActionCode(ActionCode::StartProgram, code(StartProgramOrDocument));
    RegisterActionCode(ActionCode::CopyFile, code(CopyFileAction));
    RegisterActionCode(ActionCode::Unzip, code(UnzipAction));
    RegisterActionCode(ActionCode::CopyFolder, code(CopyFolderAction));
    RegisterActionCode(ActionCode::OpenDocument, code(OpenDocumentAction));
    RegisterActionCode(ActionCode::ShellOpenOrPrint, code(ShellOpenOrPrintAction));
}
