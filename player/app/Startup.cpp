/*
 * Settles what the player shows and whether it can start: it reads the command line and the ini
 * beside the program, examines the runtime file before the real load, places the frame and asks
 * about missing media. The functions keep no state between them; main passes the results of one on
 * to the next. A file that cannot be played comes back as a result with its cause, and the caller
 * does the reporting. RunMediaChecks needs the probe from ProbeMedia and, like the autostart
 * entry, takes its texts from the ini.
 */
#include "app/Startup.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "foundation/FailureText.h"
#include "foundation/File.h"
#include "audio/WaveOut.h"
#include "media/DirectShow.h"
#include "media/SoundFont.h"
#include "core/BookStruct.h"
#include "core/FileIO.h"
#include "core/ObjectManager.h"
#include "core/PlayerServices.h"
#include "fs/FileOps.h"
#include "store/Profile.h"
#include "sys/MessageBox.h"
#include "sys/Shell.h"

namespace {
// Strips blanks only, not tabs; blanks inside a name stay. A text of blanks alone becomes empty,
// which the callers treat as no entry.
std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Cancel ends the program at once; an empty text shows nothing.
bool Ask(const std::string& text) {
    // A message missing from the ini is read as empty, so leaving out its key switches that
    // question off.
    if (text.empty()) return true;
    return plat::MessageBox(nullptr, text, ApplicationTitle(), plat::MB_OKCANCEL) != plat::IDCANCEL;
}
}  // namespace

// The value holds one file or two, the first for screens of up to 8 bits, the second for more.
// "a.zqv,b.zqv" gives a.zqv at 8 bits and b.zqv at 24; a lone name is taken at any depth, on
// whichever side of the comma it stands.
std::string ChooseAutostartFile(const std::string& value, int colorBits) {
    const size_t comma = value.find(',');
    std::string first = value.substr(0, comma);
    std::string second;
    if (comma != std::string::npos) {
        // Further commas are dropped and the text around them joined: "a,b,c" gives "bc" as the
        // second name.
        for (char c : value.substr(comma + 1))
            if (c != ',') second += c;
    }
    first = Trimmed(first);
    second = Trimmed(second);
    if (!first.empty() && !second.empty()) return colorBits <= 8 ? first : second;
    return first.empty() ? second : first;
}

TAutostart ReadAutostart(const std::string& folder, const plat::ScreenMetrics& screen) {
    TAutostart a;
    std::string programFolder = folder;
    if (!programFolder.empty() && programFolder.back() != '\\') programFolder += '\\';
    const std::string ini = programFolder + "QMVRUN32.INI";
    if (!plat::IsFile(ini)) return a;
    a.IniExists = true;
    // On a 1024 by 768 screen the key is "FILE1024x768". Plain "FILE" is read only when that gives
    // nothing, and its value is taken whole, without a split at the comma.
    const std::string sized = "FILE" + std::to_string(screen.width) + "x" + std::to_string(screen.height);
    a.File = ChooseAutostartFile(plat::GetPrivateProfileString("AUTOSTART", sized, "", ini), screen.colorBits);
    if (a.File.empty()) a.File = plat::GetPrivateProfileString("AUTOSTART", "FILE", "", ini);
    a.TaskName = plat::GetPrivateProfileString("AUTOSTART", "TASKNAME", "", ini).substr(0, 255);
    if (!a.File.empty() && !programFolder.empty()) {
        // With the program in C:\QMV\, "\Books\a.zqv" becomes "C:\QMV\Books\a.zqv", and "D:\a.zqv"
        // becomes "C:\a.zqv": the drive follows the program, so a medium works under another drive
        // letter. Other names stay as written.
        if (a.File[0] == '\\')
            a.File = programFolder + a.File.substr(1);
        else if (a.File.size() >= 2 && a.File[1] == ':')
            a.File[0] = programFolder[0];
    }
    return a;
}

TCommandLine ReadCommandLine(const std::vector<std::string>& args) {
    TCommandLine c;
    // An unquoted name with blanks arrives in pieces: "My" and "Book.zqv" are joined to "My
    // Book.zqv".
    for (const std::string& a : args) c.Given += (c.Given.empty() ? "" : " ") + a;
    const auto exists = [](const std::string& p) {
        return !p.empty() && plat::QueryPathNative(p, true).kind != plat::EntryKind::Missing;
    };
    // The text is tried unchanged first, so a file whose name really holds quotes or leading
    // blanks is found. A folder counts as existing too; PreReadRuntimeFile turns it down with its
    // own cause.
    if (exists(c.Given)) {
        c.File = plat::AbsolutePathNative(c.Given);
        return c;
    }
    // As a Windows command line reads: leading blanks skipped, every double quote removed.
    std::string bare = c.Given.substr(std::min(c.Given.find_first_not_of(' '), c.Given.size()));
    bare.erase(std::remove(bare.begin(), bare.end(), '"'), bare.end());
    // When this fails as well, File stays empty while Given keeps the text, which main needs for
    // its notice.
    if (exists(bare)) c.File = plat::AbsolutePathNative(bare);
    return c;
}

const plat::ProgramCall& PlayerCall() {
    static const plat::ProgramCall call{
        "QMVRUN",
        "Zeigt eine Präsentation (eine Laufzeitdatei, .zqv). Alle Argumente nach den Optionen\n"
        "bilden zusammen, durch Leerzeichen getrennt, den Namen der Datei. Ohne Datei, oder\n"
        "wenn es die Datei nicht gibt, wird der AUTOSTART-Eintrag der QMVRUN32.INI neben dem\n"
        "Programm gezeigt, sonst fragt eine Dateiauswahl nach ihr.\n",
        "[DATEI.zqv]"};
    return call;
}

// FileOk turns true only at the very end; on each earlier return Cause holds the reason found so
// far.
TPreRead PreReadRuntimeFile(const std::string& path, bool nativePath) {
    TPreRead r;
    const plat::EntryInfo entry = nativePath ? plat::QueryPathNative(path, true) : plat::QueryPath(path, true);
    if (entry.kind == plat::EntryKind::Missing) {
        // errno is read straight after the query, before another call can change it.
        r.Cause = CauseText(errno);
        return r;
    }
    if (entry.kind == plat::EntryKind::Folder) {
        r.Cause = CauseText(EISDIR);
        return r;
    }
    TFile file;
    // Cleared so that a value left by an earlier call is not taken for the cause; if it is still 0
    // after a failed open, the general text is used.
    errno = 0;
    if (!(nativePath ? file.OpenNative(path, TFile::ReadOnly) : file.Open(path, TFile::ReadOnly))) {
        r.Cause = errno ? CauseText(errno) : BookLoadErrorText(TBookLoadError::CannotOpen);
        return r;
    }
    if (file.Length() == 0) {
        r.Cause = "Die Datei ist leer.";
        return r;
    }
    // Set in advance, so the returns below need no cause of their own unless they know a better
    // one.
    r.Cause = BookLoadErrorText(TBookLoadError::NotRuntimeFile);
    TBookHeader header;
    if (!ReadBookHeader(header, file)) return r;
    int32_t magic = -1, count = 0;
    if (!SeekTo(file, header.PageTableOffset) || !ReadLong(magic, file)) {
        // Options carrying the runtime marker before an unreachable page table: the file was cut.
        int32_t length = 0, flags = 0;
        // The options begin at byte 16 with their length and flags. A page table said to start at
        // 50000 in a file of 20000 bytes then shows that the end is missing.
        file.Seek(16);
        if (ReadLong(length, file) && ReadLong(flags, file) && (flags & kOptRuntimeFile) &&
            header.PageTableOffset > file.Length())
            r.Cause = "Die Datei ist abgeschnitten.";
        return r;
    }
    ReadLong(count, file);
    if (count > 0) {
        // Looks for options of the first page's own, which main needs for the desk window. A
        // failure in here does not reject the file.
        TPagePointer first{};
        TPageHeader page;
        if (ReadPagePointer(first, file) && SeekTo(file, first.Offset) && ReadPageHeader(page, file) &&
            page.ExtensionOffset != -1 && SeekTo(file, page.ExtensionOffset)) {
            int32_t ext[6] = {-1, -1, -1, -1, -1, -1};
            for (int32_t& e : ext) ReadLong(e, file);
            int16_t flag = 0;
            // The fifth offset counts from the extension's start: with the extension at 1000 and
            // an offset of 40, the flag is at 1040 and the options follow it directly. The sum is
            // made in 64 bits so that it cannot overflow.
            if (ext[4] != -1 && SeekTo(file, int64_t(page.ExtensionOffset) + ext[4]) && (ReadShort(flag, file), flag != 0)) {
                TBookStructOptions own;
                own.Read(file);
                r.FirstPageHasOptions = true;
                r.FirstPageFlags = own.Flags;
            }
        }
    }
    if (magic == kRuntimeMagic) {
        // The look at the first page has moved the file position, so the book's options are sought
        // anew.
        file.Seek(16);
        r.Options.Read(file);
        // A page without area gives a frame that never shows.
        if ((r.Options.Flags & kOptRuntimeFile) && !HasPageArea(r.Options)) {
            r.Cause = BookLoadErrorText(TBookLoadError::NoPageArea);
            return r;
        }
        r.FileOk = true;
        r.Cause.clear();
    }
    return r;
}

std::string LoadFailureMessage(const std::filesystem::path& native, const std::string& cause) {
    return FailureMessage("Kann Datei nicht laden!", ShownNativePath(native), cause);
}

plat::TRect FrameGeometry(const TBookStructOptions& o, const plat::ScreenMetrics& s) {
    const plat::TRect& g = o.Geometry.Rect;
    if ((o.Flags & kOptFitWorkArea) && !s.workArea.IsEmpty()) return s.workArea;
    const int32_t w = g.Width(), h = g.Height();
    // Centres the page and cuts it to the screen. 800 by 600 on 1920 by 1080 starts at 560, 240; a
    // page wider than the screen starts at 0 and gets the screen's width.
    const int32_t x = std::max(0, s.width - w) / 2;
    const int32_t y = std::max(0, s.height - h) / 2;
    return {x, y, x + std::min(s.width, w), y + std::min(s.height, h)};
}

TMediaProbe ProbeMedia() {
    TMediaProbe p;
    p.Wave = plat::HasWaveDevice();
    // Comes before DXS_Avail, whose answer depends on it.
    plat::DXS_Init();
    p.Video = plat::DXS_Avail() != 0;
    // The sequencer plays when it finds its General MIDI sound font.
    p.Midi = !plat::SoundFontPath().empty();
    return p;
}

bool RunMediaChecks(const std::string& ini, const TMediaProbe& probe, const plat::ScreenMetrics& screen,
                    const std::string& programFolder) {
    auto text = [&](const char* key) { return plat::GetPrivateProfileString("MESSAGES", key, "", ini); };
    // False means the user chose Cancel, and main then ends the player. The first Cancel returns
    // at once, so later questions are not asked.
    if (!probe.Wave && !Ask(text("NOWAVE"))) return false;
    if (!probe.Video && !Ask(text("NOAVI"))) return false;
    if (!probe.Midi && !Ask(text("NOMIDI"))) return false;
    if (screen.colorBits <= 8 && !Ask(text("NOHIGHCOLOR"))) return false;
    if (!probe.Video) {
        const std::string noShow = text("NODXSHOW");
        // Without this text no installation is offered, even if the ini names one.
        if (noShow.empty()) return true;
        auto install = [&](const char* key) {
            return plat::GetPrivateProfileString("INSTALLATION", key, "", ini).substr(0, 512);
        };
        const std::string player = install("MPLAYER");
        if (player.empty()) return Ask(noShow);
        // On the NT line the service entry comes first; each is "text|command".
        for (const std::string& entry : {install("NTSERVICE"), player}) {
            // Both entries are offered in turn; accepting the first does not skip the second.
            if (entry.empty()) continue;
            const size_t bar = entry.find('|');
            const std::string msg = entry.substr(0, bar);
            // "Install?|D:\setup.exe" asks "Install?" and runs D:\setup.exe on OK. An entry
            // without a bar has no command and is passed over without a box. Cancel here skips
            // only this entry and the player goes on.
            std::string command = bar == std::string::npos ? std::string() : entry.substr(bar + 1);
            if (command.empty() ||
                plat::MessageBox(nullptr, msg, ApplicationTitle(), plat::MB_OKCANCEL) != plat::IDOK)
                continue;
            // As with the autostart file, a drive letter is replaced by the one the program runs
            // from.
            if (command.size() >= 2 && command[1] == ':' && !programFolder.empty()) command[0] = programFolder[0];
            plat::ShellOpen(command);
        }
    }
    return true;
}
